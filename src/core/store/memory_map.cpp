#include "core/store/memory_map.h"

#include <SQLiteCpp/Database.h>

#include <string>

namespace vantrel::store {

ScopedMemoryMap::ScopedMemoryMap(SQLite::Database& db, long long bytes) : db_(db) {
    const long long current = db_.execAndGet("PRAGMA mmap_size").getInt64();
    if (current >= bytes) return;
    db_.exec("PRAGMA mmap_size = " + std::to_string(bytes));
    previous_ = current;
}

ScopedMemoryMap::~ScopedMemoryMap() {
    if (!previous_) return;
    try {
        db_.exec("PRAGMA mmap_size = " + std::to_string(*previous_));
    } catch (...) {
        // Only the map's size is left as it was during the pass.
    }
}

} // namespace vantrel::store
