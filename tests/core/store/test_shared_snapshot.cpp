// A pass split over two connections reads one committed state: what is committed after the
// snapshot is taken (writers are not held up) stays out of both, and where no shared
// snapshot can be had at once there are no readers. Ranges of positions cover a project's rows
// exactly.
#include "core/store/inventory_scan.h"
#include "core/store/savepoint.h"
#include "core/store/shared_snapshot.h"
#include "fixtures/test_db.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::store {
namespace {

std::int64_t count(SQLite::Database& db, const std::string& project) {
    SQLite::Statement st(db, "SELECT count(*) FROM resources WHERE project_id = ?");
    st.bind(1, project);
    st.executeStep();
    return st.getColumn(0).getInt64();
}

class SharedSnapshotTest : public ::testing::Test {
protected:
    testing::TestDb t;
    std::string project = t.store().create_project({.name = "P", .project_type = "x"}).id;
    std::string other = t.store().create_project({.name = "Q", .project_type = "x"}).id;

    void add(const std::string& to, const std::string& name) {
        t.store().add_resource({.project_id = to, .name = name, .type = "vm"});
    }
    std::vector<std::string> names_in(SQLite::Database& db, PositionRange range) {
        std::vector<std::string> names;
        visit_resource_texts(db, project, range,
                             [&](const ResourceTextView& row) { names.emplace_back(row.name); });
        return names;
    }
};

TEST_F(SharedSnapshotTest, BothConnectionsReadTheStateOfTheMoment) {
    add(project, "a");
    SQLite::Database writer(t.path().string(), SQLite::OPEN_READWRITE);
    {
        SharedSnapshot snapshot(t.db());
        ASSERT_TRUE(snapshot.ready());
        writer.exec("INSERT INTO resources (id, project_id, name, type) VALUES "
                    "('late', '" +
                    project + "', 'b', 'vm')");
        EXPECT_EQ(count(t.db(), project), 2);
        EXPECT_EQ(count(snapshot.first(), project), 1);
        EXPECT_EQ(count(snapshot.second(), project), 1);
    }
}

TEST_F(SharedSnapshotTest, NoSecondConnectionWhereNoneCanBeHadAtOnce) {
    {
        SQLite::Database writer(t.path().string(), SQLite::OPEN_READWRITE);
        writer.exec("BEGIN IMMEDIATE");
        SharedSnapshot snapshot(t.db());
        EXPECT_FALSE(snapshot.ready());
        writer.exec("ROLLBACK");
    }
    {
        Savepoint outer(t.db());
        SharedSnapshot snapshot(t.db());
        EXPECT_FALSE(snapshot.ready());
        add(project, "inside");
        outer.commit();
    }
    EXPECT_EQ(count(t.db(), project), 1);
    SQLite::Database memory(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    SharedSnapshot snapshot(memory);
    EXPECT_FALSE(snapshot.ready());
}

TEST_F(SharedSnapshotTest, PositionRangesCoverTheProjectsRowsOnly) {
    EXPECT_FALSE(resource_position_range(t.db(), project));
    // Interleaved with another project's rows, which lie inside the range.
    for (int i = 0; i < 5; ++i) {
        add(project, "p" + std::to_string(i));
        add(other, "q" + std::to_string(i));
    }
    const auto range = resource_position_range(t.db(), project);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->rows, 5);
    EXPECT_EQ(range->last - range->first, 8);
    EXPECT_EQ(names_in(t.db(), *range), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4"}));
    // Split at every position: each row once, in stored order.
    std::vector<std::string> pieces;
    for (std::int64_t at = range->first; at <= range->last; ++at)
        for (auto& name : names_in(t.db(), {at, at}))
            pieces.push_back(name);
    EXPECT_EQ(pieces, names_in(t.db(), *range));
    EXPECT_TRUE(names_in(t.db(), {range->last + 1, range->last + 100}).empty());
}

} // namespace
} // namespace vantrel::store
