// Ingestion sessions: the book a live discovery keeps of its run.
#include "core/project_lock.h"
#include "core/store/clock.h"
#include "core/store/sql_util.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>

namespace vantrel::store {

using namespace sql;

namespace {

// Reaches callers in two ways: read_live_session puts it into the returned record only, while
// close_interrupted_sessions writes it into the row.
constexpr const char* kInterrupted = "interrupted";

// The order is part of the contract: read_session takes columns 0 to 20 by position and
// read_live_session reads is_open at 21. A column added before is_open shifts that index, so the
// list, the member list and the 21 change together.
constexpr const char* kSessionColumns =
    "id, project_id, source_type, connection_profile_id, data_source_id, status, "
    "total_discovered, total_imported, total_skipped, total_errors, warnings, error_message, "
    "started_at, completed_at, created_at, scan_mode, scope, total_inspected, "
    "total_inspection_failed, total_inspection_skipped, duration_ms, is_open";

IngestionSession read_session(SQLite::Statement& st) {
    IngestionSession s;
    read_columns(st, 0, s, &IngestionSession::id, &IngestionSession::project_id,
                 &IngestionSession::source_type, &IngestionSession::connection_profile_id,
                 &IngestionSession::data_source_id, &IngestionSession::status,
                 &IngestionSession::total_discovered, &IngestionSession::total_imported,
                 &IngestionSession::total_skipped, &IngestionSession::total_errors,
                 &IngestionSession::warnings, &IngestionSession::error_message,
                 &IngestionSession::started_at, &IngestionSession::completed_at,
                 &IngestionSession::created_at, &IngestionSession::scan_mode,
                 &IngestionSession::scope, &IngestionSession::total_inspected,
                 &IngestionSession::total_inspection_failed,
                 &IngestionSession::total_inspection_skipped, &IngestionSession::duration_ms);
    return s;
}

// A session stays open until its whole scan (the deep inspection too) has ended. An open
// session whose project no live discovery holds was cut off: killed, or ended by a stop or a
// failure before it could record its totals.
IngestionSession read_live_session(SQLite::Statement& st, const std::string& database_file) {
    IngestionSession s = read_session(st);
    // is_open is tested first, so a closed session keeps its stored status without a lock lookup.
    // The stored status does not matter for an open one: a row that complete_ingestion_session has
    // already updated still reads as interrupted if the lock is gone before record_session_scan
    // closes it. Only the returned copy changes.
    if (integer(st, 21) != 0 && !ProjectLock::is_held_anywhere(s.project_id, database_file))
        s.status = kInterrupted;
    return s;
}

} // namespace

// Inserts the row and reads it back through get_ingestion_session, so the result passes the same
// lock check as later reads. The project's lock has to be held before this call for the returned
// status to be "running".
IngestionSession Store::start_ingestion_session(const std::string& project_id,
                                                const OptText& connection_profile_id) {
    const std::string id = new_id();
    const std::string now = now_timestamp();
    exec(db_,
         "INSERT INTO ingestion_sessions (id, project_id, source_type, connection_profile_id, "
         "status, started_at, created_at, is_open) VALUES ($1, $2, 'azure_connection', $3, "
         "'running', $4, $4, 1)",
         {v(id), v(project_id), v(connection_profile_id), v(now)});
    return *get_ingestion_session(id);
}

// Leaves is_open at 1 on purpose of the protocol: the import's totals are known here, but the
// session counts as running until record_session_scan or fail_ingestion_session closes it.
void Store::complete_ingestion_session(const std::string& session_id, const SessionOutcome& o) {
    exec(db_,
         "UPDATE ingestion_sessions SET status = $1, total_discovered = $2, total_imported = $3, "
         "total_skipped = $4, total_errors = $5, warnings = $6, completed_at = $7 WHERE id = $8",
         {v(o.status), v(o.total_discovered), v(o.total_imported), v(o.total_skipped),
          v(o.total_errors), v(o.warnings), v(now_timestamp()), v(session_id)});
}

// Status and is_open change in one statement, so a reader sees the failure itself and not
// "interrupted". Totals written earlier stay in the row.
void Store::fail_ingestion_session(const std::string& session_id, const std::string& message) {
    exec(db_,
         "UPDATE ingestion_sessions SET status = 'failed', error_message = $1, completed_at = $2, "
         "is_open = 0 WHERE id = $3",
         {v(message), v(now_timestamp()), v(session_id)});
}

// Clears scope along with the change of mode, so a scope stored earlier does not stay beside the
// new mode.
void Store::set_session_scan_mode(const std::string& session_id, const std::string& scan_mode) {
    exec(db_, "UPDATE ingestion_sessions SET scan_mode = $1, scope = NULL WHERE id = $2",
         {v(scan_mode), v(session_id)});
}

// Closes the session but leaves status and completed_at as complete_ingestion_session wrote them.
// A NULL for $5 keeps the warnings already stored; any other value replaces them.
void Store::record_session_scan(const std::string& session_id, const SessionScanTotals& t) {
    exec(db_,
         "UPDATE ingestion_sessions SET total_inspected = $1, total_inspection_failed = $2, "
         "total_inspection_skipped = $3, duration_ms = $4, warnings = COALESCE($5, warnings), "
         "is_open = 0 WHERE id = $6",
         {v(t.total_inspected), v(t.total_inspection_failed), v(t.total_inspection_skipped),
          v(t.duration_ms), v(t.warnings), v(session_id)});
}

std::optional<IngestionSession> Store::get_ingestion_session(const std::string& session_id) {
    SQLite::Statement st(db_, std::string("SELECT ") + kSessionColumns +
                                  " FROM ingestion_sessions WHERE id = $1");
    bind_all(st, {v(session_id)});
    if (!st.executeStep()) return std::nullopt;
    return read_live_session(st, db_.getFilename());
}

void Store::close_interrupted_sessions() noexcept {
    try {
        // The ids are collected first and the SELECT ends with the inner block, because updating a
        // table that a query is still stepping through can change which rows the query returns.
        std::vector<std::string> cut_off;
        {
            SQLite::Statement open(
                db_, "SELECT id, project_id FROM ingestion_sessions WHERE is_open = 1");
            while (open.executeStep())
                if (!ProjectLock::is_held_anywhere(text(open, 1), db_.getFilename()))
                    cut_off.push_back(text(open, 0));
        }
        // The lock check and the update are separate steps, so is_open is tested again: a session
        // closed in between keeps its own status. COALESCE keeps a completion time that is already
        // there. Outside a transaction each update commits by itself, so a failure on the third id
        // leaves the first two closed.
        for (const std::string& id : cut_off)
            exec(db_,
                 "UPDATE ingestion_sessions SET status = $1, is_open = 0, "
                 "completed_at = COALESCE(completed_at, $2) WHERE id = $3 AND is_open = 1",
                 {v(kInterrupted), v(now_timestamp()), v(id)});
    } catch (...) {
        // Another writer holds the database; the next start or any read still tells.
    }
}

std::vector<IngestionSession> Store::list_ingestion_sessions(const std::string& project_id) {
    // Rows with an equal created_at fall back to rowid, so the later insert normally comes first.
    SQLite::Statement st(db_, std::string("SELECT ") + kSessionColumns +
                                  " FROM ingestion_sessions WHERE project_id = $1 "
                                  "ORDER BY created_at DESC, rowid DESC");
    bind_all(st, {v(project_id)});
    std::vector<IngestionSession> out;
    while (st.executeStep())
        out.push_back(read_live_session(st, db_.getFilename()));
    return out;
}

} // namespace vantrel::store
