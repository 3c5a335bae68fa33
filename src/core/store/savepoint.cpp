#include "core/store/savepoint.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace vantrel::store {

namespace {

std::atomic<unsigned> g_counter{0};

// Connections inside a JoinedSavepoints scope. Connections are used from several threads
// (workers, the background checkpoint), so the set is shared and guarded.
std::mutex g_joined_mutex;
std::unordered_set<const sqlite3*> g_joined;

bool joins(const sqlite3* handle) {
    std::lock_guard lock(g_joined_mutex);
    return g_joined.count(handle) != 0;
}

} // namespace

Savepoint::Savepoint(SQLite::Database& db, Kind kind)
    : db_(db), name_("sp_" + std::to_string(++g_counter)),
      outermost_(sqlite3_get_autocommit(db.getHandle()) != 0) {
    joined_ = !outermost_ && joins(db.getHandle());
    if (joined_) return;
    if (outermost_)
        db_.exec(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    else
        db_.exec("SAVEPOINT " + name_);
}

Savepoint::~Savepoint() {
    if (done_ || joined_) return;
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
    if (joined_) {
        done_ = true;
        return;
    }
    db_.exec(outermost_ ? "COMMIT" : "RELEASE " + name_);
    done_ = true;
}

JoinedSavepoints::JoinedSavepoints(SQLite::Database& db) : db_(db) {
    if (sqlite3_get_autocommit(db_.getHandle())) return; // nothing to join
    std::lock_guard lock(g_joined_mutex);
    registered_ = g_joined.insert(db_.getHandle()).second;
}

JoinedSavepoints::~JoinedSavepoints() {
    if (!registered_) return;
    std::lock_guard lock(g_joined_mutex);
    g_joined.erase(db_.getHandle());
}

} // namespace vantrel::store
