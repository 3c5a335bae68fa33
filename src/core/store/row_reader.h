// A query stepped through SQLite's own interface, for listings of tens of thousands of
// rows. SQLiteCpp wraps every column read in an object holding a shared pointer; over a
// whole inventory that wrapper costs as much as the database work itself.
#pragma once

#include "core/store/records.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace SQLite {
class Database;
}

namespace vantrel::store::sql {

class RowReader {
public:
    RowReader(SQLite::Database& db, const std::string& sql);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Parameters are numbered from 1; the text is copied.
    void bind(int index, const std::string& text);
    void bind(int index, std::int64_t value);
    // Steps to the next row; false when there is none. Throws SQLite::Exception on error.
    bool next();

    bool is_null(int col) const;
    std::string text(int col) const; // empty for NULL
    // The same without a copy, valid until the next step; empty for NULL.
    std::string_view view(int col) const;
    std::int64_t integer(int col) const;
    double real(int col) const;

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

inline std::string text(const RowReader& r, int col) {
    return r.text(col);
}
inline OptText opt_text(const RowReader& r, int col) {
    if (r.is_null(col)) return std::nullopt;
    return r.text(col);
}
inline std::int64_t integer(const RowReader& r, int col) {
    return r.integer(col);
}
inline OptInt opt_int(const RowReader& r, int col) {
    if (r.is_null(col)) return std::nullopt;
    return r.integer(col);
}
inline double real(const RowReader& r, int col) {
    return r.real(col);
}

} // namespace vantrel::store::sql
