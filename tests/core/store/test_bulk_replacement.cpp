// A wholesale replacement of one project's inventory: all or nothing, the other projects'
// rows untouched whichever way the removal goes, and the connection as it was afterwards.
#include "core/store/bulk_replacement.h"
#include "core/store/savepoint.h"
#include "fixtures/test_db.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vantrel::store {
namespace {

using vantrel::testing::TestDb;

// Three projects with three resources and one relationship each; ids in ascending order.
std::vector<std::string> three_projects(TestDb& t) {
    auto& s = t.store();
    std::vector<std::string> ids;
    for (const char* name : {"A", "B", "C"})
        ids.push_back(s.create_project({name, {}, "azure", "inherited", {}}).id);
    std::sort(ids.begin(), ids.end());
    for (const std::string& p : ids) {
        const auto ds = s.create_data_source(p, "csv", std::string("old.csv"), 1);
        std::vector<NewResource> rows(3);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].project_id = p;
            rows[i].name = p.substr(0, 8) + "-" + std::to_string(i);
            rows[i].type = i == 0 ? "virtual-machine" : "disk"; // index order is not row order
        }
        s.import_resources(p, ds.id, rows);
        const auto stored = s.list_resources(p);
        s.add_relationship({p, stored[0].id, stored[1].id, "depends_on"});
    }
    return ids;
}

std::map<std::string, std::int64_t> resources_by_project(TestDb& t) {
    std::map<std::string, std::int64_t> out;
    SQLite::Statement st(t.db(), "SELECT project_id, COUNT(*) FROM resources GROUP BY 1");
    while (st.executeStep())
        out[st.getColumn(0).getString()] = st.getColumn(1).getInt64();
    return out;
}

TEST(BulkReplacement, RemovesOnlyTheProjectsOwnRowsWhereverItsIdSorts) {
    for (const bool in_bulk : {false, true}) {
        for (std::size_t target = 0; target < 3; ++target) {
            SCOPED_TRACE(std::string(in_bulk ? "in a bulk replacement" : "alone") + ", project " +
                         std::to_string(target) + " of 3 in id order");
            TestDb t;
            const auto ids = three_projects(t);
            if (in_bulk) {
                BulkReplacement tx(t.db());
                t.store().reset_project_data(ids[target]);
                tx.commit();
            } else {
                t.store().reset_project_data(ids[target]);
            }
            std::map<std::string, std::int64_t> expected;
            for (std::size_t i = 0; i < 3; ++i)
                if (i != target) expected[ids[i]] = 3;
            EXPECT_EQ(resources_by_project(t), expected);
            EXPECT_EQ(t.count("SELECT COUNT(*) FROM resource_relationships"), 2);
            EXPECT_EQ(t.count("SELECT COUNT(*) FROM resource_relationships WHERE project_id = '" +
                              ids[target] + "'"),
                      0);
        }
    }
}

// A project that holds every resource is emptied as a whole table; that too is undone when
// the replacement is not committed, and done when it is.
TEST(BulkReplacement, TheSoleProjectsRowsComeBackUnlessCommitted) {
    for (const bool commit : {false, true}) {
        TestDb t;
        auto& s = t.store();
        const auto p = s.create_project({"P", {}, "azure", "inherited", {}}).id;
        const auto ds = s.create_data_source(p, "csv", std::string("old.csv"), 1);
        std::vector<NewResource> rows(50);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].project_id = p;
            rows[i].name = "r" + std::to_string(i);
            rows[i].type = "disk";
        }
        s.import_resources(p, ds.id, rows);
        {
            BulkReplacement tx(t.db());
            s.reset_project_data(p);
            EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources"), 0);
            if (commit) tx.commit();
        }
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources"), commit ? 0 : 50) << commit;
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM data_sources"), commit ? 0 : 1) << commit;
        EXPECT_EQ(t.db().execAndGet("PRAGMA integrity_check").getString(), "ok");
    }
}

// Inside the replacement a savepoint left without commit undoes nothing by itself: only the
// replacement as a whole decides. Once it ends, savepoints nest on the connection as before.
TEST(BulkReplacement, SavepointsJoinItAndNestAgainAfterIt) {
    TestDb t;
    t.db().exec("CREATE TABLE marks (x INTEGER)");
    const auto marks = [&] { return t.count("SELECT COUNT(*) FROM marks"); };
    {
        BulkReplacement tx(t.db());
        {
            Savepoint inner(t.db());
            t.db().exec("INSERT INTO marks VALUES (1)");
        }
        EXPECT_EQ(marks(), 1);
        {
            Savepoint inner(t.db());
            t.db().exec("INSERT INTO marks VALUES (2)");
            inner.commit();
        }
        EXPECT_EQ(marks(), 2);
    }
    EXPECT_EQ(marks(), 0);

    Savepoint outer(t.db());
    t.db().exec("INSERT INTO marks VALUES (3)");
    {
        Savepoint inner(t.db());
        t.db().exec("INSERT INTO marks VALUES (4)");
    }
    EXPECT_EQ(marks(), 1);
    outer.commit();
    EXPECT_EQ(marks(), 1);
}

// Zeroing freed pages is switched to "fast" for the replacement only, from whatever the
// connection had; a setting already off or fast is left alone.
TEST(BulkReplacement, FreedPagesAreZeroedAgainAfterIt) {
    const struct {
        const char* set;
        int before, during;
    } cases[] = {{"ON", 1, 2}, {"OFF", 0, 0}, {"FAST", 2, 2}};
    for (const auto& c : cases) {
        TestDb t;
        const auto secure = [&] { return t.db().execAndGet("PRAGMA secure_delete").getInt(); };
        t.db().exec(std::string("PRAGMA secure_delete = ") + c.set);
        ASSERT_EQ(secure(), c.before);
        {
            BulkReplacement tx(t.db());
            EXPECT_EQ(secure(), c.during) << c.before;
            tx.commit();
        }
        EXPECT_EQ(secure(), c.before);
    }
}

} // namespace
} // namespace vantrel::store
