#include "core/store/shared_snapshot.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace vantrel::store {

namespace {

// Used by one thread at a time: SQLite's own locking of every call is not needed.
std::unique_ptr<SQLite::Database> reader(const char* file) {
    return std::make_unique<SQLite::Database>(file, SQLite::OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

// Reading the schema is what makes a deferred transaction take its snapshot.
void begin_read(SQLite::Database& db) {
    db.exec("BEGIN");
    db.execAndGet("SELECT count(*) FROM sqlite_master");
}

} // namespace

SharedSnapshot::SharedSnapshot(SQLite::Database& db) {
    if (!sqlite3_get_autocommit(db.getHandle())) return;
    const char* file = sqlite3_db_filename(db.getHandle(), "main");
    if (!file || !*file) return;
    try {
        auto first = reader(file);
        auto second = reader(file);
        // While a third connection holds the write lock nobody can commit, so two
        // snapshots taken then are the same one; the lock is let go as soon as both are.
        SQLite::Database gate(file, SQLite::OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
        gate.exec("BEGIN IMMEDIATE"); // no wait: a busy database is read the usual way
        begin_read(*first);
        begin_read(*second);
        gate.exec("ROLLBACK");
        first_ = std::move(first);
        second_ = std::move(second);
    } catch (...) {
        // Closing a reader ends its transaction; the gate's lock ends with the gate.
    }
}

SharedSnapshot::~SharedSnapshot() = default; // closing a reader ends its transaction

} // namespace vantrel::store
