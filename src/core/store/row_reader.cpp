/*
 * Runs one prepared SQLite statement from SQL text to column values, holding the statement for the
 * reader's lifetime and borrowing the connection, which must outlive it. Parameters are bound
 * first, then next() moves from row to row, and the column readers apply to the row it last
 * reached. Error codes from prepare, bind and step become exceptions, while the column readers
 * report none.
 */
#include "core/store/row_reader.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

namespace vantrel::store::sql {

RowReader::RowReader(SQLite::Database& db, const std::string& sql) : db_(db.getHandle()) {
    const int rc =
        sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr);
    // The destructor does not run when a constructor throws, but a failed prepare leaves st_ null,
    // so nothing leaks.
    if (rc != SQLITE_OK) throw SQLite::Exception(db_, rc);
}

RowReader::~RowReader() {
    sqlite3_finalize(st_);
}

void RowReader::bind(int index, const std::string& text) {
    const int rc =
        sqlite3_bind_text(st_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throw SQLite::Exception(db_, rc);
}

void RowReader::bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(st_, index, value);
    if (rc != SQLITE_OK) throw SQLite::Exception(db_, rc);
}

bool RowReader::next() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SQLite::Exception(db_, rc);
}

bool RowReader::is_null(int col) const {
    // Ask this before text() or view() on the same column: they may convert the value, after which
    // SQLite no longer defines the type it reports.
    return sqlite3_column_type(st_, col) == SQLITE_NULL;
}

std::string RowReader::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
    if (!p) return {};
    // The length is asked after the text, since fetching the text may convert the value and change
    // its byte count. Passing it keeps embedded zero bytes.
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))};
}

std::string_view RowReader::view(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
    if (!p) return {};
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(st_, col))};
}

std::int64_t RowReader::integer(int col) const {
    // NULL comes back as 0 here, so a caller that must tell them apart asks is_null() first.
    return sqlite3_column_int64(st_, col);
}

double RowReader::real(int col) const {
    return sqlite3_column_double(st_, col);
}

} // namespace vantrel::store::sql
