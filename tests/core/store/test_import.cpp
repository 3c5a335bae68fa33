/*
 * Imports small inventories and checks that a data source ends either with all its rows and the
 * status "parsed", or with no rows, the status "failed" and the error text. Triggers cause the
 * failures, so the rollback runs through real database errors. One test wraps reset and import in
 * an outer savepoint to show that the import's own unit nests in it. The last compares the short
 * outline of an inventory with the full listing.
 */
#include "core/store/savepoint.h"
#include "fixtures/test_db.h"

#include <gtest/gtest.h>

using vantrel::testing::TestDb;
namespace store = vantrel::store;

namespace {

// Names are the prefix and a counter from 0, so inventory(p, 3, "new") gives new0, new1 and new2.
// A trigger in a later test relies on these names.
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
    // The trigger runs before each insert and counts the rows already stored for the source: 0 and
    // 1 let the first two through, and 2 stops the third. Rows of other sources are neither
    // counted nor blocked.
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
    // All rows of one import share a creation time, so they can be recognised as one batch even if
    // the import runs across a second.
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
    // Set up after the second source exists, because the trigger needs its id, and after the first
    // import, which has more than two rows.
    fail_third_insert(t, second.id);
    try {
        s.import_resources(p.id, second.id, inventory(p.id, 3, "new"));
        FAIL() << "import should fail";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "database or disk is full");
    }
    // Two rows were accepted before the third failed, and they must be gone as well.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources WHERE data_source_id = '" + second.id + "'"),
              0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources WHERE data_source_id = '" + first.id + "'"),
              4);
    auto sources = s.list_data_sources(p.id);
    auto failed =
        std::find_if(sources.begin(), sources.end(), [&](auto& d) { return d.id == second.id; });
    ASSERT_NE(failed, sources.end());
    // The failure mark has to outlive the rollback of the rows, so it cannot be undone together
    // with them.
    EXPECT_EQ(failed->status, "failed");
    EXPECT_EQ(failed->error_message, std::optional<std::string>("database or disk is full"));
    // The record count stays null rather than 0, since no import of this source was completed.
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
    // "new1" is the second row of the new inventory, so the failure comes after the reset, the new
    // source and one insert have already been done.
    t.db().exec("CREATE TEMP TRIGGER fail_new BEFORE INSERT ON resources WHEN NEW.name = 'new1' "
                "BEGIN SELECT RAISE(ABORT, 'constraint failed'); END");
    try {
        // When the import throws, this savepoint is destroyed without a commit, which undoes
        // everything since this line. It must therefore be opened before the reset.
        store::Savepoint unit(t.db());
        s.reset_project_data(p.id);
        auto fresh = s.create_data_source(p.id, "csv", std::string("new.csv"), 1);
        s.import_resources(p.id, fresh.id, inventory(p.id, 3, "new"));
        unit.commit();
        // FAIL returns from the test instead of throwing, so the broad catch below does not
        // swallow it.
        FAIL();
    } catch (const std::exception&) {
    }
    auto after = s.get_project(p.id);
    EXPECT_EQ(after.resource_count, 3);
    EXPECT_EQ(after.datasource_count, 1);
    // The reset alone would have left "created"; the old status shows that the project row was
    // rolled back too.
    EXPECT_EQ(after.status, "ingesting");
}

// Outlines are what whole-inventory passes read instead of full rows: same rows, same
// order (same-named rows in the order stored), linking fields only.
TEST(Import, OutlinesListTheSameRowsInTheSameOrderWithLinkingFieldsOnly) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    auto ds = s.create_data_source(p.id, "csv", std::string("inv.csv"), 1);
    std::vector<store::NewResource> rows;
    // The literal is split after \xa9 because a hex escape takes every hex digit that follows, and
    // the "c" of "cole" is one. The repeated names test the order of ties, and "Zeta" and the
    // accented name test that order goes by bytes.
    for (const char* name : {"web", "app",
                             "\xc3\xa9"
                             "cole",
                             "web", "db", "Zeta", "web", "app"}) {
        store::NewResource r;
        r.project_id = p.id;
        r.name = name;
        r.type = "virtual-machine";
        r.resource_group = "rg";
        r.subscription = "sub";
        r.azure_resource_id = std::string("/x/") + name;
        r.properties = R"({"a":1})";
        r.location = "westeurope";
        r.sku = "B1";
        r.tags = R"({"env":"prod"})";
        r.raw_data = R"({"NAME":"x"})";
        rows.push_back(r);
    }
    s.import_resources(p.id, ds.id, rows);
    const auto full = s.list_resources(p.id);
    const auto outlines = s.list_resource_outlines(p.id);
    ASSERT_EQ(outlines.size(), full.size());
    std::vector<std::int64_t> stored_order;
    for (size_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& f = full[i];
        const auto& o = outlines[i];
        // Both sides are tuples of references, so the fields are compared in pairs and must be
        // listed in the same order on each side.
        EXPECT_EQ(std::tie(o.id, o.project_id, o.name, o.type, o.resource_group, o.subscription,
                           o.azure_resource_id, o.properties),
                  std::tie(f.id, f.project_id, f.name, f.type, f.resource_group, f.subscription,
                           f.azure_resource_id, f.properties));
        // The rows were imported with all of these set, so an empty value here means that the
        // outline left it out.
        EXPECT_FALSE(o.location || o.sku || o.tags || o.raw_data);
        // The rowid stands for the order of storing, which the ids are not asked to prove here.
        stored_order.push_back(t.count("SELECT rowid FROM resources WHERE id = '" + f.id + "'"));
    }
    // Names ascending, ties by the order the rows were stored.
    for (size_t i = 1; i < full.size(); ++i) {
        if (full[i - 1].name == full[i].name) {
            EXPECT_LT(stored_order[i - 1], stored_order[i]);
        }
        // Strings compare byte by byte, so the order is Zeta, app, app, db, web, web, web and then
        // the accented name, whose first byte is 0xc3.
        EXPECT_LE(full[i - 1].name, full[i].name);
    }
}
