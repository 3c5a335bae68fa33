// How a thread gets a connection of its own to the one database file: the program makes the
// factory once (the host knows where the file lives and how it is opened) and hands it to
// whatever runs work on other threads.
#pragma once

#include <functional>
#include <memory>

namespace SQLite {
class Database;
}

namespace vantrel::store {

using ConnectionFactory = std::function<std::unique_ptr<SQLite::Database>()>;

} // namespace vantrel::store
