// Where the database file lives and how a connection to it is opened.
#pragma once

#include "core/store/connection.h"

#include <filesystem>
#include <memory>

namespace SQLite {
class Database;
}

namespace vantrel::host::db {

// "<per-user configuration directory>/<application identifier>/vantrel.db".
std::filesystem::path default_database_path();

// Creates the directory and the file when missing, opens the database with foreign keys,
// WAL and a busy timeout, and applies pending migrations. Throws vantrel::Error with a
// message fit for standard error.
std::unique_ptr<SQLite::Database> open_database(const std::filesystem::path& file);

// A further connection for another thread, to a database already opened and migrated.
std::unique_ptr<SQLite::Database> connect(const std::filesystem::path& file);

// Makes further connections to that file, for worker threads.
store::ConnectionFactory connection_factory(const std::filesystem::path& file);

} // namespace vantrel::host::db
