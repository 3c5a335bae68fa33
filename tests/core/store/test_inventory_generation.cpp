// The inventory generation, the write that stores a result only while it holds, the write
// lock an outermost transaction takes at once, and discovery sessions cut off midway.
#include "core/project_lock.h"
#include "core/store/demo_seed.h"
#include "core/store/inventory_generation.h"
#include "core/store/savepoint.h"
#include "fixtures/test_db.h"
#include "host/db/database.h"

#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel::testing {
namespace {

// Drives the store through a real database file and checks what other connections and processes
// would see. A project's generation is read, something is done to the inventory, and the
// generation is read again; a guarded write given the older value must then refuse and store
// nothing. A second connection probes when the write lock is held, and a project lock, held in
// this process or a forked one, decides how a half-finished session reads. Both fixtures give each
// test its own database and project.
store::NewResource resource(const std::string& project, const std::string& name) {
    store::NewResource r;
    r.project_id = project;
    r.name = name;
    r.type = "Microsoft.Compute/virtualMachines";
    return r;
}

// Members initialise in declaration order: the store reference needs the database, and creating
// the project needs the store, so these three must keep their order.
struct GenerationTest : ::testing::Test {
    TestDb t;
    store::Store& s = t.store();
    std::string project = s.create_project({"P", {}, "azure", "inherited", {}}).id;

    std::int64_t generation() { return store::inventory_generation(t.db(), project); }
};

TEST_F(GenerationTest, EveryChangeOfTheResourcesRaisesItAndNothingElseDoes) {
    struct Case {
        const char* name;
        bool changes;
        std::function<void(GenerationTest&)> act;
    };
    // The cases share one database and run in order, so the reset finds the rows that the import
    // and the manual entry left behind.
    const Case cases[] = {
        {"import", true,
         [](GenerationTest& f) {
             const auto ds = f.s.create_data_source(f.project, "csv", "a.csv", 1);
             f.s.import_resources(f.project, ds.id, {resource(f.project, "vm-1")});
         }},
        {"manual entry", true,
         [](GenerationTest& f) { f.s.add_resource(resource(f.project, "x")); }},
        {"reset", true, [](GenerationTest& f) { f.s.reset_project_data(f.project); }},
        {"reading", false, [](GenerationTest& f) { f.s.list_resources(f.project); }},
        {"a summary", false,
         [](GenerationTest& f) {
             store::SummaryInput in;
             in.project_id = f.project;
             f.s.save_summary(in);
         }},
        {"a documentation", false,
         [](GenerationTest& f) { f.s.save_documentation(f.project, "Doc", {}, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for every case, so a change made by an earlier case is not counted against a
        // later one.
        const std::int64_t before = generation();
        c.act(*this);
        EXPECT_EQ(generation() != before, c.changes);
    }
    // A replacement rolled back leaves it as it was, with the rows.
    const std::int64_t before = generation();
    {
        // Never committed, so leaving the scope rolls the reset back. The generation has to be
        // written in the same transaction as the rows to come back with them.
        store::Savepoint outer(t.db());
        s.reset_project_data(project);
    }
    EXPECT_EQ(generation(), before);
}

TEST(InventoryGeneration, TheDemoProjectStartsPastTheFirst) {
    TestDb t;
    store::load_demo_data(t.store());
    EXPECT_GT(store::inventory_generation(t.db(), store::kDemoProjectId), 0);
}

TEST_F(GenerationTest, AResultIsStoredOnlyWhileItsInventoryHolds) {
    const std::int64_t read_at = generation();
    // Both calls pass the same read_at, taken before anything was stored. The first still matches;
    // the second comes after the reset and does not. The callback's result is handed back, which
    // is why the overview can be read from it.
    const auto save = [&] {
        return store::write_if_unchanged(t.db(), project, read_at, "the summary", [&] {
            store::SummaryInput in;
            in.project_id = project;
            in.overview = "from the first inventory";
            return s.save_summary(in);
        });
    };
    EXPECT_EQ(save().overview, "from the first inventory");
    s.reset_project_data(project); // removes the summary and raises the generation
    try {
        save();
        ADD_FAILURE() << "stored over a replaced inventory";
    } catch (const Refusal& e) {
        EXPECT_STREQ(e.what(), "The inventory changed while the summary ran. Run it again.");
    }
    // The reset removed the first summary, so finding none shows that the refused write left
    // nothing either.
    EXPECT_FALSE(s.get_summary(project));
}

// Another writer past the busy timeout: the refusal says so in words, and nothing is stored.
TEST_F(GenerationTest, ABusyDatabaseIsRefusedInWords) {
    // Keeps the wait short: the other connection holds its lock until the end of the test, so
    // waiting longer could not help.
    t.db().exec("PRAGMA busy_timeout = 50");
    auto other = host::db::connect(t.path());
    other->exec("BEGIN IMMEDIATE");
    try {
        store::write_if_unchanged(t.db(), project, generation(), "the diagram", [&] {
            return s.save_topology_draft({project, "Default", "{}", std::nullopt, std::nullopt});
        });
        ADD_FAILURE() << "wrote past another writer";
    } catch (const Refusal& e) {
        EXPECT_STREQ(e.what(), store::kDatabaseBusy);
    }
    other->exec("ROLLBACK");
    EXPECT_FALSE(s.active_topology_draft(project));
}

// Reading first and writing later in a deferred transaction fails outright when another
// connection writes in between; an outermost write holds the lock from its start instead.
TEST_F(GenerationTest, AnOutermostWriteHoldsTheWriteLockFromItsStart) {
    auto other = host::db::connect(t.path());
    // With no timeout a held lock fails at once. Waiting would be pointless, as the holder is on
    // this same thread.
    other->exec("PRAGMA busy_timeout = 0");
    {
        store::Savepoint write(t.db());
        // Nothing has been written through the savepoint yet, so the failure shows that
        // constructing it took the lock.
        EXPECT_THROW(other->exec("BEGIN IMMEDIATE"), SQLite::Exception);
        store::Savepoint nested(t.db());
        nested.commit();
        write.commit();
    }
    {
        // A read savepoint leaves the write lock free; if it did not, this BEGIN IMMEDIATE would
        // throw and fail the test.
        store::Savepoint read(t.db(), store::Savepoint::Kind::Read);
        other->exec("BEGIN IMMEDIATE");
        other->exec("ROLLBACK");
        read.commit();
    }
}

struct SessionTest : GenerationTest {
    // Leaves the session between its two steps: completed, but with no scan totals recorded. What
    // it reads as from here depends on whether the project is locked.
    std::string open_session() {
        const auto id = s.start_ingestion_session(project, std::nullopt).id;
        store::SessionOutcome done;
        done.status = "completed";
        s.complete_ingestion_session(id, done); // the inventory is in; the deep scan follows
        return id;
    }
    std::string status(const std::string& id) { return s.get_ingestion_session(id)->status; }
};

TEST_F(SessionTest, ASessionCutOffBeforeItsTotalsReadsInterrupted) {
    const std::string finished = open_session();
    s.record_session_scan(finished, {});
    const std::string cut_off = open_session();
    {
        ProjectLock running(project, t.path().string());
        EXPECT_EQ(status(cut_off), "completed"); // still scanning in this process
    }
    // Only the lock's release lies between this reading and the one above.
    EXPECT_EQ(status(cut_off), "interrupted");
    EXPECT_EQ(status(finished), "completed");
    // The front entry is the cut-off session, since the finished one reads completed.
    EXPECT_EQ(s.list_ingestion_sessions(project).front().status, "interrupted");
    // No lock is held here either, yet a recorded failure is not turned into an interruption.
    const std::string failed = s.start_ingestion_session(project, std::nullopt).id;
    s.fail_ingestion_session(failed, "Network down");
    EXPECT_EQ(status(failed), "failed");
}

// The scan holding the project in another process is alive until killed with SIGKILL.
TEST_F(SessionTest, ASessionOfAKilledProcessReadsInterrupted) {
    const std::string id = open_session();
    // The child sends one byte once it holds the lock; without that the parent could read the
    // status too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ProjectLock lock(project, t.path().string());
        const char one = 1;
        (void)!write(ready[1], &one, 1);
        // Waits to be killed. _exit would skip the destructors of the fixture copied by fork,
        // which belongs to the parent.
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(status(id), "completed");
    kill(child, SIGKILL);
    // The kill is only a request; waiting for the child makes sure the process has ended, and its
    // hold on the project with it, before the status is read. SIGKILL cannot be caught, so the
    // child's own destructor never releases the lock.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(status(id), "interrupted");
    close(ready[0]);
    close(ready[1]);
}

} // namespace
} // namespace vantrel::testing
