// A second connection to a connection's database file, reading exactly the committed state
// the first one reads, so that one pass over an inventory can be split across two threads.
#pragma once

#include <memory>

namespace SQLite {
class Database;
}

namespace vantrel::store {

class SharedSnapshot {
public:
    // Begins a read transaction on `db` and on a second connection at the same committed
    // state. second() is null (and `db` left as it was) when that cannot be had at once: a
    // database without a file, `db` inside a transaction, or a writer holding the database.
    explicit SharedSnapshot(SQLite::Database& db);
    ~SharedSnapshot(); // ends both read transactions
    SharedSnapshot(const SharedSnapshot&) = delete;
    SharedSnapshot& operator=(const SharedSnapshot&) = delete;

    // For one other thread; both connections read only while this lives.
    SQLite::Database* second() const { return second_.get(); }

private:
    SQLite::Database& db_;
    std::unique_ptr<SQLite::Database> second_;
};

} // namespace vantrel::store
