/*
 * Loads the built-in demo project into a fresh database and checks what the project list and the
 * tables then hold. Loading is all or nothing and is refused while the project row exists, so the
 * order load, reset, delete, load matters. The second test breaks the load part way with a trigger
 * and expects empty tables.
 */
#include "core/error.h"
#include "core/store/demo_seed.h"
#include "fixtures/test_db.h"

#include <gtest/gtest.h>

using vantrel::testing::TestDb;
namespace store = vantrel::store;

TEST(DemoSeed, LoadsOnceAndShowsInTheProjectList) {
    TestDb t;
    EXPECT_EQ(store::load_demo_data(t.store()), 27);
    auto list = t.store().list_projects();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Contoso Azure Migration");
    EXPECT_EQ(list[0].resource_count, 27);
    EXPECT_EQ(list[0].datasource_count, 1);
    EXPECT_EQ(list[0].status, "ingesting");
    const std::string updated = list[0].updated_at;

    try {
        store::load_demo_data(t.store());
        FAIL();
    } catch (const vantrel::Error& e) {
        EXPECT_STREQ(e.what(), "Demo data already loaded");
    }
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources"), 27);
    // The refused load must not touch the project, not even its update time.
    EXPECT_EQ(t.store().list_projects()[0].updated_at, updated);
    EXPECT_EQ(
        t.count("SELECT COUNT(*) FROM resources WHERE type = 'Microsoft.Compute/virtualMachines'"),
        5);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources WHERE sku IS NULL"), 14);

    // After a reset the project still exists, so loading again is refused; after a delete
    // it can be loaded anew.
    t.store().reset_project_data(store::kDemoProjectId);
    EXPECT_THROW(store::load_demo_data(t.store()), vantrel::Error);
    t.store().delete_project(store::kDemoProjectId);
    EXPECT_EQ(store::load_demo_data(t.store()), 27);
}

TEST(DemoSeed, FailureAtTheTenthResourceLeavesNothing) {
    TestDb t;
    // A temporary trigger belongs to the connection that creates it, so it fires because the store
    // writes through this same connection.
    t.db().exec(
        "CREATE TEMP TRIGGER fail_tenth BEFORE INSERT ON resources WHEN NEW.name = 'vm-dev-01' "
        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    try {
        store::load_demo_data(t.store());
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "disk I/O error");
    }
    // The project and its data source must be rolled back along with the resources.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM projects"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM data_sources"), 0);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources"), 0);
}
