// The data loader: only the latest run may update its screen, a run finishing after the
// screen closed changes nothing and crashes nothing, and a failure keeps its code.
#include "core/error.h"
#include "core/task.h"
#include "fixtures/test_db.h"
#include "ui/async/data_loader.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Holds a worker read until released; released at the latest when the test ends, so a
// failing check never leaves the worker waiting forever.
struct Gate {
    std::promise<void> open;
    // A promise gives out its future only once, so the shared form is kept here and a read running
    // on another thread can wait on it.
    std::shared_future<void> opened = open.get_future().share();
    bool released = false;
    void release() {
        // A second set_value on a promise throws, and release runs twice whenever a test opens the
        // gate itself before Release is destroyed. The flag has no lock, so call this from the
        // test's thread only.
        if (!released) open.set_value();
        released = true;
    }
};

// Declare it after the worker: locals are destroyed in reverse order, so an early return from a
// failed ASSERT opens the gate before the worker is torn down.
struct Release {
    std::shared_ptr<Gate> gate;
    ~Release() { gate->release(); }
};

} // namespace

TEST(DataLoader, DropsAResultThatArrivesAfterANewerRunStarted) {
    TestDb db;
    // The newer read has to finish while the first is still blocked at the gate, so a single
    // thread would not do.
    ui::Worker worker(host::db::connection_factory(db.path()), 2);
    QObject screen;
    auto slow = std::make_shared<Gate>();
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
    // Replacing the read also starts a run, which is why no reload() follows. The first run is
    // still blocked at this point.
    loader.set_read([](store::Store& s) { return s.list_projects().at(0).name; });
    ASSERT_TRUE(wait_until([&] { return !loader.loading(); }));
    EXPECT_EQ(loader.data().value(), "Fresh");

    slow->release(); // the first run finishes last
    // The old result must have had its chance to arrive before the checks below, or they would
    // pass merely because it was still queued.
    worker.wait_idle();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(loader.data().value(), "Fresh");
    EXPECT_FALSE(loader.loading());
    // reload() gives 1, set_read() 2 and the arrival of "Fresh" 3; an accepted "old" would make it
    // 4.
    EXPECT_EQ(changes, 3); // two starts and the one accepted result
}

TEST(DataLoader, AResultAfterTheScreenClosedIsDropped) {
    TestDb db;
    ui::Worker worker(host::db::connection_factory(db.path()), 2);
    auto gate = std::make_shared<Gate>();
    Release release{gate};
    // Written on a worker thread and read on the test's thread, hence atomic.
    std::atomic<bool> finished = false;
    auto* screen = new QObject;
    // Created with new because its parent, the screen, deletes it.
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
    // The start of the run already emitted changed, so the flag is cleared to catch only what
    // comes after the screen is deleted.
    touched = false;
    delete screen; // closes the screen, and its loader, while the read runs
    gate->release();
    worker.wait_idle();
    QApplication::processEvents();
    QApplication::processEvents();
    // Shows the read really ran to its end; otherwise an untouched flag would prove nothing.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(touched);
}

TEST(DataLoader, AFailureKeepsTheMessageAndRetrySucceeds) {
    TestDb db;
    ui::Worker worker(host::db::connection_factory(db.path()), 2);
    QObject screen;
    ui::DataLoader<int> loader(
        worker,
        [](store::Store& s) -> int {
            // The database has no projects, so this throws and the return below is not reached.
            s.get_project("deleted-meanwhile");
            return 1;
        },
        &screen);
    loader.reload();
    ASSERT_TRUE(wait_until([&] { return !loader.loading(); }));
    EXPECT_TRUE(loader.failed());
    EXPECT_EQ(loader.error(), "Project not found");
    // Screens tell a deleted project by this code, not by the text.
    EXPECT_EQ(loader.error_code(), ErrorCode::ProjectNotFound);
    EXPECT_FALSE(loader.data().has_value());

    loader.set_read([](store::Store& s) { return static_cast<int>(s.list_projects().size()); });
    ASSERT_TRUE(wait_until([&] { return !loader.loading(); }));
    EXPECT_FALSE(loader.failed());
    // General is also the code after a success, so failed() has to be asked first.
    EXPECT_EQ(loader.error_code(), ErrorCode::General);
    // Zero projects is a real result, unlike the missing value after the failure above.
    EXPECT_EQ(loader.data().value(), 0);
}

TEST(DataLoader, AFailureKeepsItsCodeAndKind) {
    TestDb db;
    ui::Worker worker(host::db::connection_factory(db.path()), 2);
    QObject screen;
    const struct {
        const char* name;
        std::function<void()> fail;
        ErrorCode code;
        // Both busy cases carry the same code, and only the refusal flag tells them apart.
        bool refusal, stopped;
    } cases[] = {
        {"busy refusal", [] { throw Refusal("Another import is running.", ErrorCode::Busy); },
         ErrorCode::Busy, true, false},
        {"SQLite busy", [] { throw SQLite::Exception("database is locked", SQLITE_BUSY); },
         ErrorCode::Busy, false, false},
        {"stop", [] { throw Stopped("Discovery stopped."); }, ErrorCode::Stopped, false, true},
        {"bad input", [] { throw Error("Not valid JSON", ErrorCode::InvalidInput); },
         ErrorCode::InvalidInput, false, false},
        {"other", [] { throw std::runtime_error("bad_alloc"); }, ErrorCode::General, false, false},
    };
    for (const auto& c : cases) {
        std::optional<ui::Outcome<int>> got;
        // Runs on the worker directly, without a loader, to check how each exception type is
        // turned into an Outcome.
        worker.run<int>(
            &screen,
            [fail = c.fail](store::Store&) -> int {
                fail();
                return 0;
            },
            [&](ui::Outcome<int> o) { got = std::move(o); });
        ASSERT_TRUE(wait_until([&] { return got.has_value(); })) << c.name;
        EXPECT_EQ(got->code, c.code) << c.name;
        EXPECT_EQ(got->refusal, c.refusal) << c.name;
        EXPECT_EQ(got->stopped, c.stopped) << c.name;
    }
}

TEST(DataLoader, WorkersUseTheirOwnConnectionAndSeeCommittedRows) {
    TestDb db;
    ui::Worker worker(host::db::connection_factory(db.path()), 2);
    QObject screen;
    for (int i = 0; i < 3; ++i)
        db.store().create_project({"P" + std::to_string(i), {}, "azure", "inherited", {}});
    // Holds an address for comparison only; it is never dereferenced.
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
    // A different database object from the test's own, yet all three rows were visible through it.
    EXPECT_NE(seen_db.load(), static_cast<const void*>(&db.db()));
}
