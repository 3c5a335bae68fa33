// One connection setting changed for the length of a piece of work and put back as it was
// when the piece ends: what the bulk-work scopes (page cache, memory map, freed pages,
// foreign keys, checkpoints) are built on.
#pragma once

#include <optional>
#include <string>

namespace SQLite {
class Database;
}

namespace vantrel::store {

class ScopedPragma {
public:
    // `name` is a PRAGMA's own name ("cache_size"); nothing changes until change().
    ScopedPragma(SQLite::Database& db, std::string name);
    ~ScopedPragma();
    ScopedPragma(const ScopedPragma&) = delete;
    ScopedPragma& operator=(const ScopedPragma&) = delete;

    // The connection's value as it stands.
    long long read() const;
    // Sets the pragma to `value`; `previous` is what the end of the scope sets it back to.
    void change(const std::string& value, long long previous);
    // The value to be put back, when change() was called and restore() was not yet.
    std::optional<long long> previous() const { return previous_; }
    // Puts the previous value back now (once: a failure is not tried again at the end).
    void restore();

    SQLite::Database& database() const { return db_; }

private:
    SQLite::Database& db_;
    std::string name_;
    std::optional<long long> previous_;
};

} // namespace vantrel::store
