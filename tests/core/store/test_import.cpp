#include "core/store/savepoint.h"
#include "fixtures/test_db.h"

#include <gtest/gtest.h>

using vantrel::testing::TestDb;
namespace store = vantrel::store;

namespace {

std::vector<store::NewResource> inventory(const std::string& project, int n, const char* prefix) {
    std::vector<store::NewResource> out;
    for (int i = 0; i < n; ++i) {
        store::NewResource r;
        r.project_id = project;
        r.name = std::string(prefix) + std::to_string(i);
        r.type = "storage-account";
        r.tags = R"({"env":"prod"})";
        out.push_back(r);
    }
    return out;
}

// Fails the third insert of the given data source, as a full disk or a constraint would.
void fail_third_insert(TestDb& t, const std::string& data_source_id) {
    t.db().exec("CREATE TEMP TRIGGER fail_third BEFORE INSERT ON resources "
                "WHEN NEW.data_source_id = '" +
                data_source_id +
                "' AND "
                "(SELECT COUNT(*) FROM resources WHERE data_source_id = NEW.data_source_id) >= 2 "
                "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
}

} // namespace

TEST(Import, StoresAllRowsUnderOneTimestampAndMarksSourceParsed) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    auto ds = s.create_data_source(p.id, "csv", std::string("inv.csv"), 1234);
    EXPECT_EQ(ds.status, "pending");
    EXPECT_EQ(s.import_resources(p.id, ds.id, inventory(p.id, 5, "r")), 5);
    auto sources = s.list_data_sources(p.id);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].status, "parsed");
    EXPECT_EQ(sources[0].record_count, 5);
    auto rows = s.list_resources(p.id);
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& r : rows) {
        EXPECT_EQ(r.created_at, rows[0].created_at);
        EXPECT_EQ(r.data_source_id, ds.id);
        EXPECT_EQ(r.tags, std::optional<std::string>(R"({"env":"prod"})"));
    }
}

TEST(Import, FailureLeavesNoRowOfTheSourceAndKeepsEarlierData) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    auto first = s.create_data_source(p.id, "csv", std::string("old.csv"), 1);
    s.import_resources(p.id, first.id, inventory(p.id, 4, "old"));
    auto second = s.create_data_source(p.id, "json", std::string("new.json"), 1);
    fail_third_insert(t, second.id);
    try {
        s.import_resources(p.id, second.id, inventory(p.id, 3, "new"));
        FAIL() << "import should fail";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "database or disk is full");
    }
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources WHERE data_source_id = '" + second.id + "'"),
              0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources WHERE data_source_id = '" + first.id + "'"),
              4);
    auto sources = s.list_data_sources(p.id);
    auto failed =
        std::find_if(sources.begin(), sources.end(), [&](auto& d) { return d.id == second.id; });
    ASSERT_NE(failed, sources.end());
    EXPECT_EQ(failed->status, "failed");
    EXPECT_EQ(failed->error_message, std::optional<std::string>("database or disk is full"));
    EXPECT_FALSE(failed->record_count.has_value());
}

TEST(Import, ResetAndImportInOneOuterUnitRollBackTogether) {
    // Replacing an inventory is reset + new source + import; if the import fails the old
    // inventory must still be there.
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    auto old = s.create_data_source(p.id, "csv", std::string("old.csv"), 1);
    s.import_resources(p.id, old.id, inventory(p.id, 3, "old"));
    t.db().exec("CREATE TEMP TRIGGER fail_new BEFORE INSERT ON resources WHEN NEW.name = 'new1' "
                "BEGIN SELECT RAISE(ABORT, 'constraint failed'); END");
    try {
        store::Savepoint unit(t.db());
        s.reset_project_data(p.id);
        auto fresh = s.create_data_source(p.id, "csv", std::string("new.csv"), 1);
        s.import_resources(p.id, fresh.id, inventory(p.id, 3, "new"));
        unit.commit();
        FAIL();
    } catch (const std::exception&) {
    }
    auto after = s.get_project(p.id);
    EXPECT_EQ(after.resource_count, 3);
    EXPECT_EQ(after.datasource_count, 1);
    EXPECT_EQ(after.status, "ingesting");
}
