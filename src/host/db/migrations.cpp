/*
 * Brings a database's schema up to the list of migrations built into the program. A bookkeeping
 * table records which were applied, with a digest of their SQL. migrate() first compares every
 * recorded row with the built-in list and throws on a disagreement before it changes the schema;
 * then it applies the unrecorded ones in list order, each in its own transaction together with its
 * row. A failure therefore leaves the earlier migrations in place, and the next run resumes at the
 * one that failed.
 */
#include "host/db/migrations.h"

#include "core/error.h"
#include "host/db/migration_sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sodium.h>

#include <array>
#include <chrono>
#include <map>

namespace vantrel::host::db {

namespace {

// Applied in this order, so a new migration goes at the end and the array size grows with it. The
// SQL of one already applied must not change, not even in its spacing: its digest would no longer
// match, and migrate() would refuse existing databases.
constexpr std::array<Migration, 7> kMigrations{{
    {1, "create base tables", sql::k0001},
    {2, "add connection profiles, ingestion, relationships, findings, templates", sql::k0002},
    {3, "add deep inspection and migration assessment tables", sql::k0003},
    {4, "add topology drafts table", sql::k0004},
    {5, "add AI analysis report to migration assessments", sql::k0005},
    {6, "add token usage tracking table", sql::k0006},
    {7, "add inventory generation, documentation runs and open discovery sessions", sql::k0007},
}};

constexpr const char* kBookkeeping = "CREATE TABLE IF NOT EXISTS schema_migrations ("
                                     "version INTEGER PRIMARY KEY, "
                                     "description TEXT NOT NULL, "
                                     "installed_on TEXT NOT NULL DEFAULT (datetime('now')), "
                                     "success INTEGER NOT NULL, "
                                     "checksum TEXT NOT NULL, "
                                     "execution_time_ms INTEGER NOT NULL)";

struct Recorded {
    bool success;
    std::string checksum;
};

} // namespace

// The span refers to static storage and stays valid for the whole run.
std::span<const Migration> migrations() {
    return kMigrations;
}

std::string sql_digest(std::string_view sql) {
    if (sodium_init() < 0) throw Error("Could not initialise the hashing library");
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(sql.data()),
                       sql.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Two lowercase digits per byte, high half first: 0x3f becomes "3f", and the 32-byte digest 64
    // characters.
    for (unsigned char b : digest) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0f]);
    }
    return out;
}

std::int64_t schema_version(SQLite::Database& db) {
    // Without this test the query would throw on a database never migrated; that case and an empty
    // table, where MAX gives NULL, both count as version 0.
    if (!db.tableExists("schema_migrations")) return 0;
    SQLite::Statement st(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    st.executeStep();
    return st.getColumn(0).getInt64();
}

void migrate(SQLite::Database& db) {
    db.exec(kBookkeeping);

    std::map<std::int64_t, Recorded> recorded;
    {
        SQLite::Statement st(db, "SELECT version, success, checksum FROM schema_migrations");
        while (st.executeStep()) {
            recorded[st.getColumn(0).getInt64()] = {st.getColumn(1).getInt() != 0,
                                                    st.getColumn(2).getString()};
        }
    }
    // The map is ordered by version, so the lowest one in disagreement is the one reported.
    for (const auto& [version, row] : recorded) {
        if (!row.success) {
            throw Error("Database migration " + std::to_string(version) +
                        " was only partially applied; the database needs repair");
        }
        const Migration* known = nullptr;
        for (const Migration& m : kMigrations)
            if (m.version == version) known = &m;
        if (!known) {
            throw Error("Database migration " + std::to_string(version) +
                        " is recorded but unknown to this version of Vantrel; the database was "
                        "written by a newer version");
        }
        if (sql_digest(known->sql) != row.checksum) {
            throw Error("Database migration " + std::to_string(version) +
                        " was applied with different SQL than this version of Vantrel holds");
        }
    }

    for (const Migration& m : kMigrations) {
        // With versions 1 to 5 recorded, only 6 and 7 run; with all recorded, nothing does.
        if (recorded.count(m.version)) continue;
        const auto started = std::chrono::steady_clock::now();
        try {
            SQLite::Transaction tx(db);
            db.exec(std::string(m.sql));
            // Taken before the insert because it goes into the row; the commit is not counted.
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count();
            SQLite::Statement rec(db, "INSERT INTO schema_migrations (version, description, "
                                      "success, checksum, execution_time_ms) "
                                      "VALUES (?, ?, 1, ?, ?)");
            rec.bind(1, static_cast<std::int64_t>(m.version));
            rec.bind(2, std::string(m.description));
            rec.bind(3, sql_digest(m.sql));
            rec.bind(4, static_cast<std::int64_t>(elapsed));
            rec.exec();
            tx.commit();
        } catch (const Error&) {
            // Already worded for the user, as from sql_digest, so it is not wrapped a second time
            // below.
            throw;
        } catch (const std::exception& e) {
            throw Error("Database migration " + std::to_string(m.version) + " (" +
                        std::string(m.description) + ") failed: " + e.what());
        }
    }
}

} // namespace vantrel::host::db
