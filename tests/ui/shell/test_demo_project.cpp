// The demo project offered where a first-time user looks: each place loads it through the
// same action, and the open screen shows it without being reopened.
#include "core/store/demo_seed.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/ui_harness.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

QString last_toast(UiHarness& ui) {
    const auto shown = ui.toasts().shown();
    return shown.empty() ? QString() : shown.back().title;
}

TEST(DemoProject, OfferedWhereAFirstTimeUserLooks) {
    const struct {
        const char* address;
        const char* shown_after; // what the open screen reads once the demo is in
    } places[] = {
        {"/dashboard", "Contoso Azure Migration"},
        {"/projects", "Contoso Azure Migration"},
        {"/getting-started", "Getting Started"},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.address);
        UiHarness ui;
        ui.open(place.address);
        ui.window().resize(1280, 800);
        ui.settle();
        save_screenshot(&ui.window(),
                        QString("demo-offer") + QString(place.address).replace('/', '-'));
        QWidget* screen = ui.screen();
        auto* button = find_by_text<QPushButton>(screen, "Load demo project");
        ASSERT_TRUE(button);
        button->click();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text(), "Loading...");
        ASSERT_TRUE(wait_until([&] {
            ui.settle();
            return last_toast(ui) == "Loaded 27 demo resources";
        }));
        EXPECT_EQ(ui.screen(), screen); // reloaded in place, never reopened
        EXPECT_EQ(ui.store().list_projects().size(), 1u);
        EXPECT_TRUE(label_texts(screen).contains(place.shown_after));
        if (auto* dashboard = qobject_cast<ui::dashboard::DashboardScreen*>(screen)) {
            EXPECT_EQ(dashboard->figure("Discovered Resources"), "27");
        }
        // Offered again (Getting Started keeps its button), the demo is not loaded twice.
        if (auto* again = find_by_text<QPushButton>(screen, "Load demo project")) {
            again->click();
            ASSERT_TRUE(wait_until([&] {
                ui.settle();
                return last_toast(ui) == "Demo data already loaded";
            }));
            EXPECT_TRUE(again->isEnabled());
            EXPECT_EQ(ui.store().list_resources(store::kDemoProjectId).size(), 27u);
        }
    }
}

} // namespace
