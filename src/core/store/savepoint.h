// A nestable transaction: commits on commit(), rolls back when left without it. Savepoints
// let a caller wrap several data-layer writes (reset, then import) into one unit while
// each write stays atomic on its own.
#pragma once

#include <string>

namespace SQLite {
class Database;
}

namespace vantrel::store {

class Savepoint {
public:
    // An outermost write takes the database's write lock at once (BEGIN IMMEDIATE): a
    // transaction that read first and wrote later would fail outright, past any busy
    // timeout, when another connection wrote in between. A read-only snapshot need not.
    enum class Kind { Write, Read };

    explicit Savepoint(SQLite::Database& db, Kind kind = Kind::Write);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void commit();

private:
    SQLite::Database& db_;
    std::string name_;
    bool outermost_ = false;
    bool done_ = false;
};

} // namespace vantrel::store
