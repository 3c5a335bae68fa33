// Lets a connection read the database file through a memory map for the length of one pass
// over a whole inventory, and turns the map off after. Pages are then read in place instead
// of being copied by a system call each: most of the cost of reading tens of MB of rows.
#pragma once

#include "core/store/scoped_pragma.h"

namespace vantrel::store {

class ScopedMemoryMap {
public:
    // Does nothing when the connection already maps at least this much, so scopes can nest.
    explicit ScopedMemoryMap(SQLite::Database& db, long long bytes = 1LL << 30);

private:
    ScopedPragma setting_;
};

} // namespace vantrel::store
