/*
 * Runs the database opener against real files in a temporary folder and checks the schema, the
 * recorded history and the refusals. Some tests first build an older or altered file over a raw
 * SQLite connection, then hand it to open_database, which has to upgrade it or throw. All state
 * passes through the file, so the inner blocks close one connection before the next opens. The
 * expected version 7 and the pinned digests follow the migration list, so a new migration means
 * updating both.
 */
#include "core/error.h"
#include "fixtures/temp_dir.h"
#include "host/db/database.h"
#include "host/db/migrations.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

using vantrel::testing::TempDir;
namespace db = vantrel::host::db;

namespace {

// Leaves out SQLite's own objects, such as the automatic indexes behind primary keys, and the
// history table, so what remains is the application's schema. A set makes comparisons independent
// of creation order.
std::set<std::string> names(SQLite::Database& d, const char* type) {
    SQLite::Statement st(d, "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE "
                            "'sqlite_%' AND name <> 'schema_migrations'");
    st.bind(1, type);
    std::set<std::string> out;
    while (st.executeStep())
        out.insert(st.getColumn(0).getString());
    return out;
}

std::vector<std::string> columns(SQLite::Database& d, const std::string& table) {
    SQLite::Statement st(d, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    st.bind(1, table);
    std::vector<std::string> out;
    while (st.executeStep())
        out.push_back(st.getColumn(0).getString());
    return out;
}

// Reads the first column of the first row, so the query must yield a row; COUNT and MAX without
// GROUP BY do so even on an empty table. A NULL reads as 0.
std::int64_t scalar(SQLite::Database& d, const std::string& sql) {
    SQLite::Statement st(d, sql);
    st.executeStep();
    return st.getColumn(0).getInt64();
}

// Applies only the first `upto` migrations, as an older build would have left the file.
void migrate_partially(const std::filesystem::path& file, std::int64_t upto) {
    SQLite::Database d(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Built by hand because open_database would apply every migration. The columns have to suit
    // what it later reads from the history.
    d.exec("CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, description TEXT NOT "
           "NULL, installed_on TEXT NOT NULL DEFAULT (datetime('now')), success INTEGER NOT "
           "NULL, checksum TEXT NOT NULL, execution_time_ms INTEGER NOT NULL)");
    for (const auto& m : db::migrations()) {
        // Relies on the list being in ascending version order: with upto 2, versions 1 and 2 run
        // and the loop stops at 3.
        if (m.version > upto) break;
        d.exec(std::string(m.sql));
        SQLite::Statement rec(d, "INSERT INTO schema_migrations (version, description, success, "
                                 "checksum, execution_time_ms) VALUES (?, ?, 1, ?, 0)");
        rec.bind(1, static_cast<int64_t>(m.version));
        rec.bind(2, std::string(m.description));
        // The digest must be that of the SQL just run, since open_database refuses a history whose
        // checksum differs.
        rec.bind(3, db::sql_digest(m.sql));
        rec.exec();
    }
}

} // namespace

TEST(Migrations, DigestsOfReleasedMigrationsNeverChange) {
    // A released migration's text is frozen: changing it would make every existing
    // database refuse to open.
    const std::vector<std::pair<std::int64_t, std::string>> pinned = {
        {1, "c398226a667687a631c0c7ace077e4bc24a22c24a4060dee5155b14491328d51"},
        {2, "27f80cb19af80dce03b2dacfba275243135744e1397b3b7326f9dd7f8f1627b8"},
        {3, "8f8d3b13af35d1115389916027897a9f5a9603d85397081e3b96e40503130d6b"},
        {4, "7feec579bff28033018be243dc2290deb7a22236a00d8e919c4a217d65b40edd"},
        {5, "281127fa95333acfffef02504a6363def52e9ecb46aeb3b74a78d18142607d29"},
        {6, "7af893e78ee3910afcb0f5d553b9cae27555a8d90172ad75554fe5731a715274"},
        {7, "38d1ee9fb4913d870e65e38e91d962db8492456dd41437832999989df1094f46"},
    };
    // Stops here on a mismatch because the loop uses one index for both lists. It also makes a new
    // migration fail until its digest is pinned.
    ASSERT_EQ(db::migrations().size(), pinned.size());
    for (size_t i = 0; i < pinned.size(); ++i) {
        EXPECT_EQ(db::migrations()[i].version, pinned[i].first);
        EXPECT_EQ(db::sql_digest(db::migrations()[i].sql), pinned[i].second)
            << "migration " << pinned[i].first;
    }
}

TEST(Migrations, NewFileGetsWholeSchemaAndSecondStartAppliesNothing) {
    TempDir dir;
    // The two parent folders do not exist yet, so opening has to create them as well as the file.
    const auto file = dir / "nested" / "config" / "vantrel.db";
    {
        auto d = db::open_database(file);
        EXPECT_EQ(names(*d, "table").size(), 20u);
        const std::set<std::string> indexes = {
            "idx_resources_project_type",    "idx_doc_sections_order",
            "idx_relationships_project",     "idx_relationships_source",
            "idx_relationships_target",      "idx_evidence_resource",
            "idx_evidence_project",          "idx_findings_project",
            "idx_inspections_resource",      "idx_inspections_project",
            "idx_assessments_project",       "idx_topology_drafts_project",
            "idx_token_usage_created_at",    "idx_token_usage_operation",
            "idx_documentation_runs_project"};
        // Comparing whole sets catches an unexpected index as well as a missing one.
        EXPECT_EQ(names(*d, "index"), indexes);
        EXPECT_EQ(db::schema_version(*d), 7);
        EXPECT_EQ(scalar(*d, "SELECT COUNT(*) FROM schema_migrations WHERE success = 1"), 7);
        // SQLite keeps this setting per connection, not in the file, so it is read from the
        // connection that open_database returned.
        EXPECT_EQ(scalar(*d, "PRAGMA foreign_keys"), 1);
        EXPECT_EQ(scalar(*d, "PRAGMA page_size"), 16384);
    }
    {
        auto d = db::open_database(file);
        // Counts rows whatever their success flag, so a failed second attempt that left a record
        // would show up too.
        EXPECT_EQ(scalar(*d, "SELECT COUNT(*) FROM schema_migrations"), 7);
        const auto cols = columns(*d, "ingestion_sessions");
        auto pos = [&](const char* c) {
            return std::find(cols.begin(), cols.end(), c) - cols.begin();
        };
        // ALTER TABLE adds a column at the end, so scan_mode comes after the columns the table was
        // created with.
        EXPECT_LT(pos("created_at"), pos("scan_mode"));
    }
}

TEST(Migrations, OlderDatabaseCatchesUpKeepingRows) {
    TempDir dir;
    const auto file = dir / "vantrel.db";
    migrate_partially(file, 2);
    {
        // A raw connection keeps the file at version 2 while the rows go in; open_database would
        // upgrade it first.
        SQLite::Database d(file, SQLite::OPEN_READWRITE);
        d.exec("INSERT INTO projects (id, name, project_type) VALUES ('p1', 'Old', 'inherited')");
        d.exec("INSERT INTO ingestion_sessions (id, project_id, source_type, status) "
               "VALUES ('s1', 'p1', 'azure_connection', 'completed')");
    }
    auto d = db::open_database(file);
    EXPECT_EQ(db::schema_version(*d), 7);
    // A file made with the old page size keeps it: changing it would rewrite the file.
    EXPECT_EQ(scalar(*d, "PRAGMA page_size"), 4096);
    const auto cols = columns(*d, "ingestion_sessions");
    // The last seven columns are those added after version 2, in the order the migrations append
    // them.
    const std::vector<std::string> tail(cols.end() - 7, cols.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"scan_mode", "scope", "total_inspected",
                                              "total_inspection_failed", "total_inspection_skipped",
                                              "duration_ms", "is_open"}));
    SQLite::Statement st(*d, "SELECT scan_mode, total_inspected, duration_ms, is_open FROM "
                             "ingestion_sessions WHERE id = 's1'");
    ASSERT_TRUE(st.executeStep());
    // The row predates these columns, so it shows what each migration gives existing rows: a
    // default mode, a zero count, and NULL for a duration nobody measured.
    EXPECT_EQ(st.getColumn(0).getString(), "quick");
    EXPECT_EQ(st.getColumn(1).getInt64(), 0);
    EXPECT_TRUE(st.getColumn(2).isNull());
    // A session an older build finished is not taken for one cut off.
    EXPECT_EQ(st.getColumn(3).getInt64(), 0);
    EXPECT_EQ(scalar(*d, "SELECT COUNT(*) FROM projects"), 1);
    EXPECT_EQ(scalar(*d, "SELECT inventory_generation FROM projects"), 0);
    EXPECT_EQ(columns(*d, "document_sections").back(), "run_id");
}

TEST(Migrations, RefusesHistoriesItDoesNotRecognise) {
    struct Case {
        const char* name;
        const char* tamper;
        const char* expected;
    };
    // Each statement damages a complete history in one way. The unknown version must stay one
    // above the newest real migration, so 8 has to move when a migration 8 is added.
    const Case cases[] = {
        {"partial", "UPDATE schema_migrations SET success = 0 WHERE version = 4",
         "migration 4 was only partially applied"},
        {"unknown",
         "INSERT INTO schema_migrations VALUES (8, 'future', datetime('now'), 1, 'x', 0)",
         "migration 8 is recorded but unknown"},
        {"changed", "UPDATE schema_migrations SET checksum = 'abc' WHERE version = 2",
         "migration 2 was applied with different SQL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "vantrel.db";
        // Creates a fully migrated file; the result is not kept, so the tampering below works on
        // its own connection.
        db::open_database(file);
        {
            SQLite::Database d(file, SQLite::OPEN_READWRITE);
            d.exec(c.tamper);
        }
        try {
            db::open_database(file);
            // Records the failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << "opened a database it should refuse";
        } catch (const vantrel::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(Migrations, FailingMigrationRollsBackAndRecordsNothing) {
    TempDir dir;
    const auto file = dir / "vantrel.db";
    migrate_partially(file, 2);
    {
        // A column that migration 3 adds already exists, so its ALTER TABLE fails.
        SQLite::Database d(file, SQLite::OPEN_READWRITE);
        // Makes the migration fail partway through real SQL instead of on a made-up error.
        d.exec("ALTER TABLE ingestion_sessions ADD COLUMN total_inspected INTEGER");
    }
    EXPECT_THROW(db::open_database(file), vantrel::Error);
    // Opened directly and read-only, so looking at the result cannot trigger another migration or
    // alter what the failure left.
    SQLite::Database d(file, SQLite::OPEN_READONLY);
    EXPECT_EQ(scalar(d, "SELECT MAX(version) FROM schema_migrations"), 2);
    // SQLite's schema changes are transactional, so neither the table nor the scan_mode column may
    // survive. Checking the version alone would miss a half-changed schema.
    EXPECT_EQ(scalar(d, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'resource_inspections'"),
              0);
    EXPECT_EQ(scalar(d, "SELECT COUNT(*) FROM pragma_table_info('ingestion_sessions') "
                        "WHERE name = 'scan_mode'"),
              0);
}

TEST(Migrations, UnopenableFilesAreReportedNotCreated) {
    TempDir dir;
    const auto not_a_db = dir / "vantrel.db";
    { std::ofstream(not_a_db) << "this is not a database file, just some text long enough"; }
    // SQLite reads the header lazily, so merely opening such a file can succeed; the error has to
    // surface by the time open_database first uses it.
    EXPECT_THROW(db::open_database(not_a_db), vantrel::Error);

    const auto blocker = dir / "file";
    { std::ofstream(blocker) << "x"; }
    // The parent path runs through a regular file, so the folder cannot be created, and that
    // failure too must arrive as the program's own error type.
    EXPECT_THROW(db::open_database(blocker / "sub" / "vantrel.db"), vantrel::Error);
}
