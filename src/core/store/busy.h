// When another writer holds the database past the busy timeout, the user reads what is in
// the way instead of SQLite's "database is locked".
#pragma once

#include "core/error.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <exception>

namespace vantrel::store {

// The writer in the way may be any long write (an import, a mapping, an assessment, a
// diagram, a documentation run, in this process or another), so the text names none.
inline constexpr const char* kDatabaseBusy =
    "Another task is writing to the database. Try again when it finishes.";

inline bool is_busy(const std::exception& e) {
    const auto* sql = dynamic_cast<const SQLite::Exception*>(&e);
    return sql && ((sql->getErrorCode() & 0xff) == SQLITE_BUSY ||
                   (sql->getErrorCode() & 0xff) == SQLITE_LOCKED);
}

// Runs `write`; a busy database becomes vantrel::Refusal(kDatabaseBusy).
template <class F> decltype(auto) refuse_when_busy(F&& write) {
    try {
        return write();
    } catch (const std::exception& e) {
        if (is_busy(e)) throw Refusal(kDatabaseBusy, ErrorCode::Busy);
        throw;
    }
}

} // namespace vantrel::store
