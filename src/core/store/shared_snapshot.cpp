#include "core/store/shared_snapshot.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace vantrel::store {

namespace {

// Reading the schema is what makes a deferred transaction take its snapshot.
void begin_read(SQLite::Database& db) {
    db.exec("BEGIN");
    db.execAndGet("SELECT count(*) FROM sqlite_master");
}

} // namespace

SharedSnapshot::SharedSnapshot(SQLite::Database& db) : db_(db) {
    if (!sqlite3_get_autocommit(db.getHandle())) return;
    const char* file = sqlite3_db_filename(db.getHandle(), "main");
    if (!file || !*file) return;
    bool begun = false;
    try {
        auto second = std::make_unique<SQLite::Database>(file, SQLite::OPEN_READONLY);
        // While a third connection holds the write lock nobody can commit, so two
        // snapshots taken then are the same one; the lock is let go as soon as both are.
        SQLite::Database gate(file, SQLite::OPEN_READWRITE);
        gate.exec("BEGIN IMMEDIATE"); // no wait: a busy database reads on one connection
        begun = true;
        begin_read(db_);
        begin_read(*second);
        gate.exec("ROLLBACK");
        second_ = std::move(second);
    } catch (...) {
        if (begun && !sqlite3_get_autocommit(db_.getHandle())) {
            try {
                db_.exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
}

SharedSnapshot::~SharedSnapshot() {
    if (!second_) return;
    try {
        second_->exec("ROLLBACK");
        db_.exec("ROLLBACK");
    } catch (...) {
        // A read transaction has nothing to lose; closing the second ends its own anyway.
    }
}

} // namespace vantrel::store
