// The data loader: only the latest run may update its screen, and a run finishing after
// the screen closed changes nothing and crashes nothing.
#include "core/error.h"
#include "fixtures/test_db.h"
#include "ui/async/data_loader.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Holds a worker read until released; released at the latest when the test ends, so a
// failing check never leaves the worker waiting forever.
struct Gate {
    std::promise<void> open;
    // Built from the promise above it, so the two members must stay in this order. Waiting on a
    // shared future takes nothing out of it, and a wait that begins after the gate has opened
    // returns at once.
    std::shared_future<void> opened = open.get_future().share();
    bool released = false;
    void release() {
        // A promise accepts one value and throws on a second. The flag makes release() repeatable,
        // which matters because the test body and then Release both call it. It is a plain bool,
        // since workers touch only the future.
        if (!released) open.set_value();
        released = true;
    }
};

struct Release {
    // Shared with the lambda that waits on it, so the gate lives until both the test and the read
    // have let go of it.
    std::shared_ptr<Gate> gate;
    ~Release() { gate->release(); }
};

} // namespace

TEST(DataLoader, DropsAResultThatArrivesAfterANewerRunStarted) {
    TestDb db;
    ui::Worker worker(host::db::connection_factory(db.path()), 2);
    QObject screen;
    auto slow = std::make_shared<Gate>();
    // Declared after the worker and so destroyed before it: if an assertion leaves the test early,
    // the gate is open by the time the worker is torn down.
    Release release{slow};
    ui::DataLoader<std::string> loader(
        worker,
        [slow](store::Store&) {
            slow->opened.wait();
            return std::string("old");
        },
        &screen);
    int changes = 0;
    QObject::connect(&loader, &ui::LoaderBase::changed, [&] { ++changes; });
    loader.reload();
    EXPECT_TRUE(loader.loading());

    db.store().create_project({"Fresh", {}, "azure", "inherited", {}});
    // set_read() starts a run by itself, with no reload() after it. That run has to finish while
    // the first is still blocked at the gate, so the worker must be able to run two reads at once.
    loader.set_read([](store::Store& s) { return s.list_projects().at(0).name; });
    ASSERT_TRUE(wait_until([&] { return !loader.loading(); }));
    EXPECT_EQ(loader.data().value(), "Fresh");

    slow->release(); // the first run finishes last
    // The stale result can reach this thread only after its read has returned. Processing events
    // before the worker is idle would let the checks pass without that result ever having had its
    // chance.
    worker.wait_idle();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(loader.data().value(), "Fresh");
    EXPECT_FALSE(loader.loading());
    // reload() gives 1, set_read() gives 2 and "Fresh" gives 3; a fourth signal would mean the old
    // result was announced too.
    EXPECT_EQ(changes, 3); // two starts and the one accepted result
}

TEST(DataLoader, AResultAfterTheScreenClosedIsDropped) {
    TestDb db;
    ui::Worker worker(host::db::connection_factory(db.path()), 2);
    auto gate = std::make_shared<Gate>();
    Release release{gate};
    // Written on a worker thread and read here, hence atomic. It is captured by reference, so the
    // read must end before this test returns.
    std::atomic<bool> finished = false;
    auto* screen = new QObject;
    auto* loader = new ui::DataLoader<int>(
        worker,
        [gate, &finished](store::Store& s) {
            gate->opened.wait();
            finished = true;
            return static_cast<int>(s.list_projects().size());
        },
        screen);
    bool touched = false;
    QObject::connect(loader, &ui::LoaderBase::changed, [&] { touched = true; });
    loader->reload();
    // The start of the run may signal as well; clearing the flag leaves only what happens from the
    // deletion onwards.
    touched = false;
    delete screen; // closes the screen, and its loader, while the read runs
    gate->release();
    worker.wait_idle();
    QApplication::processEvents();
    QApplication::processEvents();
    // Shows that the read really ran to its end; without it, an untouched flag would prove
    // nothing.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(touched);
}

TEST(DataLoader, AFailureKeepsTheMessageAndRetrySucceeds) {
    TestDb db;
    ui::Worker worker(host::db::connection_factory(db.path()), 2);
    QObject screen;
    bool fail = true;
    // The flag is copied into the lambda, so this read fails on each run. The retry therefore
    // installs another read instead of changing the flag.
    ui::DataLoader<int> loader(
        worker,
        [fail](store::Store& s) -> int {
            if (fail) throw vantrel::Error("Project not found");
            return static_cast<int>(s.list_projects().size());
        },
        &screen);
    loader.reload();
    ASSERT_TRUE(wait_until([&] { return !loader.loading(); }));
    EXPECT_TRUE(loader.failed());
    EXPECT_EQ(loader.error(), "Project not found");
    EXPECT_FALSE(loader.data().has_value());

    loader.set_read([](store::Store& s) { return static_cast<int>(s.list_projects().size()); });
    ASSERT_TRUE(wait_until([&] { return !loader.loading(); }));
    EXPECT_FALSE(loader.failed());
    // An empty database gives a value of 0, which is different from the missing value after the
    // failure.
    EXPECT_EQ(loader.data().value(), 0);
}

TEST(DataLoader, WorkersUseTheirOwnConnectionAndSeeCommittedRows) {
    TestDb db;
    ui::Worker worker(host::db::connection_factory(db.path()), 2);
    QObject screen;
    for (int i = 0; i < 3; ++i)
        db.store().create_project({"P" + std::to_string(i), {}, "azure", "inherited", {}});
    // Holds an address for comparison only and is never dereferenced.
    std::atomic<const void*> seen_db = nullptr;
    ui::DataLoader<std::size_t> loader(
        worker,
        [&seen_db](store::Store& s) {
            seen_db = &s.database();
            return s.list_projects().size();
        },
        &screen);
    loader.reload();
    ASSERT_TRUE(wait_until([&] { return !loader.loading(); }));
    EXPECT_EQ(loader.data().value(), 3u);
    // The count of 3 shows that the worker reads the same database; the differing address shows
    // that it does so through another database object.
    EXPECT_NE(seen_db.load(), static_cast<const void*>(&db.db()));
}
