// The desktop program's start as a user meets it: database first, window only after.
#include "core/build_config.h"
#include "fixtures/process.h"
#include "fixtures/temp_dir.h"
#include "host/db/database.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace vantrel::testing;

namespace {

// XDG_CONFIG_HOME moves the program's configuration and database into the test's own folder, and
// the offscreen platform lets it run without a display.
std::map<std::string, std::string> env_for(const std::filesystem::path& config_home) {
    return {{"XDG_CONFIG_HOME", config_home.string()}, {"QT_QPA_PLATFORM", "offscreen"}};
}

std::filesystem::path db_file(const std::filesystem::path& config_home) {
    return config_home / vantrel::build::kAppIdentifier / "vantrel.db";
}

} // namespace

TEST(Startup, FirstStartCreatesDirectoryAndDatabaseAndKeepsRunning) {
    TempDir home;
    // Neither "fresh" nor ".config" exists yet, so the program has to create the whole chain of
    // parents.
    const auto config = home / "fresh" / ".config";
    // Running into the time limit is the pass here: a program that is still alive after 4 seconds
    // did not quit on its own.
    auto r = run_process(VANTREL_APP_PATH, {}, env_for(config), {}, std::chrono::seconds(4));
    EXPECT_TRUE(r.timed_out) << "the program ended by itself: " << r.err;
    ASSERT_TRUE(std::filesystem::exists(db_file(config)));
    SQLite::Database db(db_file(config), SQLite::OPEN_READONLY);
    SQLite::Statement st(db, "SELECT COUNT(*) FROM schema_migrations");
    st.executeStep();
    // One row per applied migration. A new migration raises this number, and the version 8 row in
    // the next test must then move up too.
    EXPECT_EQ(st.getColumn(0).getInt(), 7);
}

TEST(Startup, RefusedDatabaseOrDirectoryEndsBeforeAnyWindow) {
    struct Case {
        const char* name;
        void (*prepare)(const std::filesystem::path& config);
        const char* expected;
    };
    const Case cases[] = {
        {"newer build's database",
         [](const std::filesystem::path& config) {
             // Opening creates a fully migrated database first, so the added row is the only thing
             // out of place; the connection closes when the lambda returns, before the program
             // starts.
             auto db = vantrel::host::db::open_database(db_file(config));
             db->exec(
                 "INSERT INTO schema_migrations VALUES (8, 'future', datetime('now'), 1, 'x', 0)");
         },
         "migration 8 is recorded but unknown"},
        {"changed migration",
         [](const std::filesystem::path& config) {
             auto db = vantrel::host::db::open_database(db_file(config));
             db->exec("UPDATE schema_migrations SET checksum = 'x' WHERE version = 1");
         },
         "migration 1 was applied with different SQL"},
        {"directory is a file",
         [](const std::filesystem::path& config) {
             // Only the parent is created, so that a plain file can take the name the program
             // needs for its directory.
             std::filesystem::create_directories(config);
             std::ofstream(config / vantrel::build::kAppIdentifier) << "x";
         },
         "Could not create the application configuration directory"},
        {"not a database",
         [](const std::filesystem::path& config) {
             std::filesystem::create_directories(db_file(config).parent_path());
             std::ofstream(db_file(config)) << std::string(4096, 'z');
         },
         "Could not open the database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case keeps one case's damage out of the next.
        TempDir home;
        const auto config = home / ".config";
        c.prepare(config);
        auto r = run_process(VANTREL_APP_PATH, {}, env_for(config), {}, std::chrono::seconds(20));
        // The reverse of the first test: a program that got as far as its event loop would still
        // be running after 20 seconds.
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    }
}
