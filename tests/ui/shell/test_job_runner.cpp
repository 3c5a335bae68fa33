// Long actions as jobs: they run apart from screen reads, outlive the screen that started
// them, report progress, stop when asked (as "stopped", not as an error), and a quit waits
// for them only within its bound.
#include "fixtures/test_db.h"
#include "host/db/database.h"
#include "ui/async/job_runner.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace vantrel;
using namespace vantrel::testing;
using namespace std::chrono_literals;

namespace {

// Reports progress until stopped, then ends the way use cases end when stopped.
int run_until_stopped(const TaskControl& control) {
    for (int i = 0;; ++i) {
        control.report("Working...", static_cast<std::size_t>(i), 0);
        control.throw_if_stopped();
        std::this_thread::sleep_for(2ms);
    }
}

} // namespace

TEST(JobRunner, AJobOutlivesItsScreenAndAnotherScreenFollowsIt) {
    TestDb db;
    ui::JobRunner jobs(host::db::connection_factory(db.path()));
    std::promise<void> open;
    auto gate = open.get_future().share();
    int completed = 0;
    const quint64 id = jobs.start<int>(
        "p1", "assessment", "Assessing resources",
        [gate](store::Store&, const TaskControl& control) {
            control.report("Loading resources...");
            gate.wait();
            return 42;
        },
        [&](const ui::Outcome<int>& o) {
            ++completed;
            EXPECT_EQ(o.value, 42);
        });
    ASSERT_NE(id, 0u);
    // A second of the same kind for the same project is refused; another project is not.
    EXPECT_EQ(jobs.start<int>("p1", "assessment", "again",
                              [](store::Store&, const TaskControl&) { return 0; }, {}),
              0u);
    ASSERT_TRUE(jobs.find("p1", "assessment"));
    EXPECT_FALSE(jobs.find("p2", "assessment"));
    EXPECT_TRUE(
        wait_until([&] { return jobs.state(id)->progress.phase == "Loading resources..."; }));

    // The screen that started it is gone; a screen opened later watches the same job.
    std::optional<int> seen_by_closed, seen_by_new;
    {
        QObject closed;
        jobs.watch<int>(id, &closed, [&](const ui::Outcome<int>& o) { seen_by_closed = *o.value; });
    }
    QObject reopened;
    jobs.watch<int>(jobs.find("p1", "assessment")->id, &reopened,
                    [&](const ui::Outcome<int>& o) { seen_by_new = *o.value; });
    open.set_value();
    jobs.wait_idle();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(seen_by_new, 42);
    EXPECT_EQ(seen_by_closed, std::nullopt);
    EXPECT_FALSE(jobs.find("p1", "assessment"));
}

TEST(JobRunner, StopEndsAJobAsStoppedAndAQuitWaitsOnlyWithinItsBound) {
    TestDb db;
    auto jobs = std::make_unique<ui::JobRunner>(host::db::connection_factory(db.path()));
    std::optional<ui::Outcome<int>> outcome;
    const quint64 id = jobs->start<int>(
        "p1", "mapping", "Mapping relationships",
        [](store::Store&, const TaskControl& control) { return run_until_stopped(control); },
        [&](const ui::Outcome<int>& o) { outcome = o; });
    ASSERT_TRUE(wait_until([&] { return jobs->state(id)->progress.done > 3; }));
    jobs->stop(id);
    EXPECT_TRUE(jobs->state(id)->stopping);
    jobs->wait_idle();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->stopped);
    EXPECT_FALSE(outcome->ok());

    // A job that ignores Stop (stuck in a call) does not hold up a quit past the bound.
    std::promise<void> never;
    auto stuck = never.get_future().share();
    jobs->start<int>("p1", "discovery", "Discovering",
                     [stuck](store::Store&, const TaskControl&) {
                         stuck.wait_for(10s);
                         return 0;
                     },
                     {});
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(jobs->stop_all(300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
    never.set_value();
    jobs->wait_idle();
}
