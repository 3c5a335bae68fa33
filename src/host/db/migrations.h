// The schema's migration list and the rules that apply it: each version once, in order,
// each in its own transaction, and never over a history this build does not recognise.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace SQLite {
class Database;
}

namespace vantrel::host::db {

struct Migration {
    std::int64_t version;
    std::string_view description;
    std::string_view sql;
};

std::span<const Migration> migrations();

// Lower-case hex SHA-256 of a migration's SQL text, as recorded in the bookkeeping table.
std::string sql_digest(std::string_view sql);

// Brings the schema up to the newest version. Throws vantrel::Error when the recorded
// history is partial, unknown or altered, or when a migration fails.
void migrate(SQLite::Database& db);

// The highest recorded version, 0 for a new file.
std::int64_t schema_version(SQLite::Database& db);

} // namespace vantrel::host::db
