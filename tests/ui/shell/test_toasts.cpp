// Toasts: ids that replace, actions and cancel buttons, durations.
#include "ui/shell/toast_host.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace vantrel::ui;
using vantrel::testing::wait_until;

// The "Other" toast is there so the count means something: two toasts after three calls show that
// the shared id replaced the loading toast instead of adding a third.
TEST(Toasts, AnIdReplacesTheVisibleToastInPlace) {
    ToastHost host;
    host.message("Other");
    const QString id = host.loading("Exporting...", {.id = "export"});
    EXPECT_EQ(id, "export");
    host.success("Exported", {.id = "export", .description = "report.pdf"});
    const auto shown = host.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].id, "export");
    EXPECT_EQ(shown[1].kind, ToastKind::Success);
    EXPECT_EQ(shown[1].title, "Exported");
    EXPECT_EQ(shown[1].description, "report.pdf");

    host.error("Failed", {.id = "export"});
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(host.shown()[1].kind, ToastKind::Error);
    EXPECT_EQ(host.shown()[1].description, ""); // a replacement carries only its own parts
}

TEST(Toasts, ActionAndCancelRunOnceAndCloseTheToast) {
    ToastHost host;
    int actions = 0, cancels = 0;
    const QString a = host.info("Update available", {.action_label = "Install",
                                                     .on_action = [&] { ++actions; },
                                                     .cancel_label = "Later",
                                                     .on_cancel = [&] { ++cancels; }});
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].action_label, "Install");
    EXPECT_EQ(host.shown()[0].cancel_label, "Later");
    EXPECT_TRUE(host.trigger_action(a));
    // The first trigger closed the toast, so its id no longer matches anything and the second
    // returns false without running the callback.
    EXPECT_FALSE(host.trigger_action(a));
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(host.shown().empty());

    const QString b =
        host.warning("Careful", {.cancel_label = "Dismiss", .on_cancel = [&] { ++cancels; }});
    // A refused trigger must also leave the toast open, or the cancel on the next line would fail.
    EXPECT_FALSE(host.trigger_action(b)); // no action button on this one
    EXPECT_TRUE(host.trigger_cancel(b));
    // Both toasts count into the same variable, so 1 also shows that running the first toast's
    // action did not run its cancel callback.
    EXPECT_EQ(cancels, 1);
}

TEST(Toasts, DurationsExpireExceptUnlimitedAndLoading) {
    ToastHost host;
    host.success("Short", {.duration_ms = 30});
    host.info("Stays", {.id = "stay", .duration_ms = ToastOptions::kUnlimited});
    host.loading("Working");
    ASSERT_TRUE(wait_until([&] { return host.shown().size() == 2; }, 2000));
    QElapsedTimer t;
    t.start();
    // Events are pumped for 150 ms, five times the short toast's lifetime, because expiry timers
    // fire only while events are processed. The two remaining toasts must outlast it.
    while (t.elapsed() < 150)
        QApplication::processEvents();
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(host.shown()[0].id, "stay");
    EXPECT_EQ(host.shown()[1].kind, ToastKind::Loading);
    host.dismiss("stay");
    EXPECT_EQ(host.shown().size(), 1u);
}

TEST(Toasts, OnlyTheNewestFiveStay) {
    ToastHost host;
    for (int i = 0; i < 7; ++i)
        host.message(QString::number(i));
    const auto shown = host.shown();
    ASSERT_EQ(shown.size(), static_cast<size_t>(ToastHost::kMaxVisible));
    // Seven messages, "0" to "6", with room for five: the two oldest go, and the list runs from
    // oldest to newest.
    EXPECT_EQ(shown.front().title, "2");
    EXPECT_EQ(shown.back().title, "6");
}
