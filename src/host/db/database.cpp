#include "host/db/database.h"

#include "core/build_config.h"
#include "core/error.h"
#include "host/db/migrations.h"

#include <QStandardPaths>
#include <SQLiteCpp/Database.h>

namespace vantrel::host::db {

namespace {

constexpr int kBusyTimeoutMs = 5000;

std::unique_ptr<SQLite::Database> open_connection(const std::filesystem::path& file, int flags) {
    auto db = std::make_unique<SQLite::Database>(file, flags, kBusyTimeoutMs);
    db->exec("PRAGMA foreign_keys = ON");
    // Inventories are written and read in bulk (tens of MB per import or stored
    // assessment), where 16 KiB pages cost about a fifth less than 4 KiB ones. The size only
    // takes on a new, empty file; existing databases keep theirs.
    db->exec("PRAGMA page_size = 16384");
    db->exec("PRAGMA journal_mode = WAL");
    db->exec("PRAGMA synchronous = NORMAL");
    return db;
}

} // namespace

std::filesystem::path default_database_path() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) throw Error("Could not resolve the application configuration directory");
    return std::filesystem::path(base.toStdString()) / build::kAppIdentifier /
           build::kDatabaseFileName;
}

std::unique_ptr<SQLite::Database> open_database(const std::filesystem::path& file) {
    const std::filesystem::path dir = file.parent_path();
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec || !std::filesystem::is_directory(dir)) {
            throw Error("Could not create the application configuration directory " + dir.string() +
                        ": " + (ec ? ec.message() : "not a directory"));
        }
    }
    std::unique_ptr<SQLite::Database> db;
    try {
        db = open_connection(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Reading the schema proves the file really is a database before migrating it.
        db->exec("SELECT count(*) FROM sqlite_master");
    } catch (const std::exception& e) {
        throw Error("Could not open the database " + file.string() + ": " + e.what());
    }
    migrate(*db);
    return db;
}

std::unique_ptr<SQLite::Database> connect(const std::filesystem::path& file) {
    try {
        return open_connection(file, SQLite::OPEN_READWRITE);
    } catch (const std::exception& e) {
        throw Error("Could not open the database " + file.string() + ": " + e.what());
    }
}

store::ConnectionFactory connection_factory(const std::filesystem::path& file) {
    return [file] { return connect(file); };
}

} // namespace vantrel::host::db
