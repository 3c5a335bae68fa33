#include "core/store/savepoint.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <atomic>

namespace vantrel::store {

namespace {
std::atomic<unsigned> g_counter{0};
}

Savepoint::Savepoint(SQLite::Database& db, Kind kind)
    : db_(db), name_("sp_" + std::to_string(++g_counter)),
      outermost_(sqlite3_get_autocommit(db.getHandle()) != 0) {
    if (outermost_)
        db_.exec(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    else
        db_.exec("SAVEPOINT " + name_);
}

Savepoint::~Savepoint() {
    if (done_) return;
    try {
        if (outermost_) {
            db_.exec("ROLLBACK");
        } else {
            db_.exec("ROLLBACK TO " + name_);
            db_.exec("RELEASE " + name_);
        }
    } catch (...) {
        // The connection is already in trouble; the original failure is what the
        // caller reports.
    }
}

void Savepoint::commit() {
    db_.exec(outermost_ ? "COMMIT" : "RELEASE " + name_);
    done_ = true;
}

} // namespace vantrel::store
