/*
 * Raises mmap_size to the requested bytes unless the connection's current value is already as
 * large.
 */
#include "core/store/memory_map.h"

#include <string>

namespace vantrel::store {

ScopedMemoryMap::ScopedMemoryMap(SQLite::Database& db, long long bytes)
    : setting_(db, "mmap_size") {
    const long long current = setting_.read();
    if (current >= bytes) return;
    setting_.change(std::to_string(bytes), current);
}

} // namespace vantrel::store
