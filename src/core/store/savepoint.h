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
    bool joined_ = false;
    bool done_ = false;
};

// For the length of one write that is all or nothing as a whole (its caller rolls back
// everything on any failure), savepoints opened inside it on the same connection join its
// transaction instead of nesting. A nested savepoint copies the original of every page it
// changes into a sub-journal so that it alone could be undone; for a bulk write that is tens
// of MB written to a temporary file for a partial undo nobody asks for. Construct it after
// the enclosing transaction began; a failure must still leave that transaction's scope.
class JoinedSavepoints {
public:
    explicit JoinedSavepoints(SQLite::Database& db);
    ~JoinedSavepoints();
    JoinedSavepoints(const JoinedSavepoints&) = delete;
    JoinedSavepoints& operator=(const JoinedSavepoints&) = delete;

private:
    SQLite::Database& db_;
    bool registered_ = false;
};

} // namespace vantrel::store
