// Two more connections to a connection's database file, reading one committed state
// together, so that one pass over an inventory can be split across two threads.
#pragma once

#include <memory>

namespace SQLite {
class Database;
}

namespace vantrel::store {

class SharedSnapshot {
public:
    // Opens both readers on `db`'s file and begins a read transaction on each at the same
    // committed state, the latest. Not ready (and nothing opened) when that cannot be had
    // at once: a database without a file, `db` inside a transaction (whose own changes the
    // readers would miss), or a writer holding the database.
    explicit SharedSnapshot(SQLite::Database& db);
    ~SharedSnapshot(); // ends both read transactions
    SharedSnapshot(const SharedSnapshot&) = delete;
    SharedSnapshot& operator=(const SharedSnapshot&) = delete;

    bool ready() const { return second_ != nullptr; }
    // Each for one thread at a time; only while ready().
    SQLite::Database& first() const { return *first_; }
    SQLite::Database& second() const { return *second_; }

private:
    std::unique_ptr<SQLite::Database> first_, second_;
};

} // namespace vantrel::store
