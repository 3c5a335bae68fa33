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
    explicit Savepoint(SQLite::Database& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void commit();

private:
    SQLite::Database& db_;
    std::string name_;
    bool done_ = false;
};

} // namespace vantrel::store
