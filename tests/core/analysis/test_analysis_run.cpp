// Runs as a whole: a failure while storing keeps the previous rows, one run at a time per
// project, stopping on request, progress reports.
#include "analysis_fixture.h"
#include "core/analysis/cancelled.h"
#include "core/project_lock.h"
#include "core/store/analysis_write.h"
#include "core/store/busy.h"
#include "core/store/savepoint.h"
#include "host/db/database.h"

#include <SQLiteCpp/Exception.h>

namespace vantrel::testing {
namespace {

// Each test starts with the rows of one finished run and an inventory that has changed since, so a
// run that wrongly went through would be noticed.
class AnalysisRunTest : public AnalysisTest {
protected:
    void SetUp() override {
        add({"kv1", "key-vault", "rg1"});
        // Even numbers become disks and odd ones VMs, because names link only across types. All
        // share "app" and "web" and the vault's group, which gives both the name rule and the key
        // vault rule something to find.
        for (int i = 0; i < 6; ++i)
            add({"app-web-" + std::to_string(i), i % 2 ? "virtual-machine" : "disk", "rg1"});
        analysis::map_and_generate(db.store(), project);
        relationships_ = ids("resource_relationships");
        findings_ = ids("findings");
        // The injected failure comes at the third insert, so a run has to produce at least three
        // rows in each table for it to fire.
        ASSERT_GT(relationships_.size(), 4u);
        ASSERT_GT(findings_.size(), 2u);
        add({"app-web-new", "nic", "rg1"}); // the next run would change both tables
    }

    std::vector<std::string> ids(const std::string& table) {
        // The table name is joined into the text because SQLite cannot bind identifiers; only
        // fixed names are passed in.
        SQLite::Statement st(db.db(), "SELECT id FROM " + table + " ORDER BY rowid");
        std::vector<std::string> out;
        while (st.executeStep())
            out.push_back(st.getColumn(0).getString());
        return out;
    }

    void expect_unchanged() {
        EXPECT_EQ(ids("resource_relationships"), relationships_);
        EXPECT_EQ(ids("findings"), findings_);
    }

    // Lets the delete and the first inserts through, then fails the next insert.
    void fail_third_insert(const std::string& table) {
        // The count is taken before each insert: once the old rows are gone the first insert sees
        // 0, the second 1, and the third sees 2 and fails. ABORT undoes only the failing statement
        // and leaves the transaction open, so getting the old rows back is up to the run's own
        // rollback. A TEMP trigger exists on this connection alone.
        db.db().exec("CREATE TEMP TRIGGER fail_midway BEFORE INSERT ON " + table +
                     " WHEN (SELECT count(*) FROM " + table +
                     " WHERE project_id = NEW.project_id) >= 2 "
                     "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    }

    std::vector<std::string> relationships_, findings_;
};

TEST_F(AnalysisRunTest, FailureWhileStoringRelationshipsKeepsPreviousRows) {
    fail_third_insert("resource_relationships");
    EXPECT_THROW(
        {
            try {
                analysis::map_and_generate(db.store(), project);
            } catch (const std::exception& e) {
                // Checks that the error is the injected one, then passes it on so that
                // EXPECT_THROW can check its type.
                EXPECT_NE(std::string(e.what()).find("injected failure"), std::string::npos);
                throw;
            }
        },
        SQLite::Exception);
    expect_unchanged();
}

TEST_F(AnalysisRunTest, FailureWhileStoringFindingsKeepsPreviousFindings) {
    fail_third_insert("findings");
    EXPECT_THROW(analysis::generate_findings(db.store(), project), SQLite::Exception);
    expect_unchanged();
    // The trigger gone, the same run stores a full list again.
    db.db().exec("DROP TRIGGER fail_midway");
    // The count covers the whole table, which works because this test has a single project.
    EXPECT_EQ(analysis::generate_findings(db.store(), project).size(),
              static_cast<size_t>(db.count("SELECT count(*) FROM findings")));
}

TEST_F(AnalysisRunTest, ConnectionPageCacheIsLeftAsItWas) {
    // A negative cache size is in KiB. This value differs from SQLite's usual default, so a run
    // that reset the setting instead of restoring it would show, both after success and after a
    // failure.
    db.db().exec("PRAGMA cache_size = -3000");
    analysis::map_relationships(db.store(), project);
    EXPECT_EQ(db.db().execAndGet("PRAGMA cache_size").getInt(), -3000);
    fail_third_insert("resource_relationships");
    EXPECT_THROW(analysis::map_relationships(db.store(), project), SQLite::Exception);
    EXPECT_EQ(db.db().execAndGet("PRAGMA cache_size").getInt(), -3000);
}

TEST_F(AnalysisRunTest, SecondRunOnTheSameProjectIsRefused) {
    ProjectLock running(project, db.path().string());
    try {
        analysis::map_relationships(db.store(), project);
        FAIL() << "a second run was allowed";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), kProjectBusy);
    }
    EXPECT_THROW(analysis::generate_findings(db.store(), project), Error);
    expect_unchanged();
    // Another project is not held up.
    const auto other = db.store().create_project({.name = "Other", .project_type = "inherited"});
    EXPECT_NO_THROW(analysis::map_and_generate(db.store(), other.id));
}

TEST_F(AnalysisRunTest, GuardIsReleasedAfterAFailedRun) {
    fail_third_insert("resource_relationships");
    EXPECT_THROW(analysis::map_relationships(db.store(), project), SQLite::Exception);
    // The trigger has to go first, or the second run would fail for the injected reason and tell
    // nothing about the guard.
    db.db().exec("DROP TRIGGER fail_midway");
    EXPECT_NO_THROW(analysis::map_relationships(db.store(), project));
}

TEST_F(AnalysisRunTest, StopRequestWhileInferringWritesNothing) {
    std::stop_source stop;
    TaskControl control;
    control.stop = stop.get_token();
    control.progress = [&](const TaskProgress& p) {
        if (p.phase == analysis::kInferringPhase) stop.request_stop();
    };
    // A stop like every other action's, so front ends show it as stopped, not failed.
    EXPECT_THROW(analysis::map_and_generate(db.store(), project, control), Stopped);
    expect_unchanged();
}

TEST_F(AnalysisRunTest, ProgressWalksTheStagesInOrder) {
    std::vector<std::string> stages;
    size_t last_done = 0, total = 0;
    TaskControl control;
    control.progress = [&](const TaskProgress& p) {
        if (stages.empty() || stages.back() != p.phase) stages.push_back(p.phase);
        if (p.phase == analysis::kInferringPhase) {
            EXPECT_GE(p.done, last_done);
            last_done = p.done;
            total = p.total;
        }
    };
    analysis::map_and_generate(db.store(), project, control);
    using namespace analysis;
    EXPECT_EQ(stages, (std::vector<std::string>{kLoadingPhase, kInferringPhase, kStoringPhase,
                                                kFindingsPhase, kDonePhase}));
    EXPECT_EQ(total, 8u);
    EXPECT_EQ(last_done, total);
}

// The write checks its references once for all rows instead of per row; whatever way the
// inventory changes under it, no relationship may point at a missing resource.
TEST_F(AnalysisRunTest, WriteRefusesLinksToResourcesRemovedSinceTheInventoryWasRead) {
    struct Case {
        const char* name;
        bool remove, from_other_connection, pass_version;
    };
    const Case cases[] = {
        {"unchanged, version known", false, false, true},
        {"unchanged, version unknown", false, false, false},
        {"removed by another connection, version known", true, true, true},
        {"removed on this connection, version unknown", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read before the inventory, so that a commit from another connection in between also
        // counts as a change. SQLite's data version does not move for changes made on the same
        // connection, which is why that case passes no version.
        const auto version = store::data_version(db.db());
        // Read again for each case, because the cases share one database and a removed resource
        // stays removed.
        const auto resources = db.store().list_resources(project);
        const auto links = analysis::infer_relationships(resources, {});
        ASSERT_FALSE(links.empty());
        // Links hold positions in the resource list, not ids, so they make sense only together
        // with the list they were inferred from.
        const std::string& victim = resources.at(links.front().target).id;
        if (c.remove) {
            auto other = c.from_other_connection ? host::db::connect(db.path()) : nullptr;
            SQLite::Database& conn = other ? *other : db.db();
            SQLite::Statement del(conn, "DELETE FROM resources WHERE id = ?");
            del.bind(1, victim);
            del.exec();
        }
        // Taken after the removal, so the comparison sees only what the write itself does.
        const auto before = ids("resource_relationships");
        // Insert and commit sit in one call, so a refusal at either step reaches the checks below,
        // and the write object is then destroyed without a commit.
        auto write = [&] {
            store::RelationshipWrite w(db.db(), project);
            w.insert(resources, links, c.pass_version ? std::optional(version) : std::nullopt);
            w.commit();
        };
        if (c.remove) {
            try {
                write();
                ADD_FAILURE() << "links to a removed resource were stored";
            } catch (const Error& e) {
                EXPECT_STREQ(e.what(), "The inventory changed while relationships were being "
                                       "mapped. Run the mapping again.");
            }
            EXPECT_EQ(ids("resource_relationships"), before);
        } else {
            EXPECT_NO_THROW(write());
            EXPECT_EQ(db.count("SELECT count(*) FROM resource_relationships"),
                      static_cast<std::int64_t>(links.size()));
        }
        // Checked after refusals as well as successes: enforcement of foreign keys has to be on
        // again whichever way the write ended.
        EXPECT_EQ(db.count("PRAGMA foreign_keys"), 1);
        EXPECT_EQ(db.count("SELECT count(*) FROM resource_relationships r WHERE NOT EXISTS "
                           "(SELECT 1 FROM resources WHERE id = r.target_resource_id)"),
                  0);
    }
}

// Inside a caller's transaction the per-row checks stay on and still refuse the row.
TEST_F(AnalysisRunTest, WriteInsideACallersTransactionKeepsPerRowChecks) {
    const auto resources = db.store().list_resources(project);
    const auto links = analysis::infer_relationships(resources, {});
    // SQLite ignores changes to the foreign_keys setting while a transaction is open, so with this
    // savepoint active the per-row checks cannot be switched off.
    store::Savepoint outer(db.db());
    SQLite::Statement del(db.db(), "DELETE FROM resources WHERE id = ?");
    del.bind(1, resources.at(links.front().source).id);
    del.exec();
    // The error type matters: here the refusal comes from the database's own constraint, not from
    // the check on a changed inventory, which throws Error.
    EXPECT_THROW(store::replace_relationships(db.db(), project, resources, links),
                 SQLite::Exception);
}

// The previous rows are removed beside the inference; when that removal cannot get the
// database within the busy timeout, the run fails saying what is in the way (not SQLite's
// "database is locked") once the inference is done, and nothing changes.
TEST_F(AnalysisRunTest, LockedDatabaseFailsTheRunAndKeepsPreviousRows) {
    db.db().exec("PRAGMA busy_timeout = 50");
    auto other = host::db::connect(db.path());
    other->exec("BEGIN IMMEDIATE");
    try {
        analysis::map_and_generate(db.store(), project);
        ADD_FAILURE() << "the run ignored the other writer";
    } catch (const Refusal& e) {
        EXPECT_STREQ(e.what(), store::kDatabaseBusy);
    }
    other->exec("ROLLBACK");
    expect_unchanged();
    EXPECT_EQ(db.count("PRAGMA foreign_keys"), 1);
    EXPECT_NO_THROW(analysis::map_and_generate(db.store(), project));
}

} // namespace
} // namespace vantrel::testing
