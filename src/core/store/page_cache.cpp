#include "core/store/page_cache.h"

#include <SQLiteCpp/Database.h>

#include <string>

namespace vantrel::store {

ScopedPageCache::ScopedPageCache(SQLite::Database& db, long long kibibytes)
    : setting_(db, "cache_size") {
    const long long current = setting_.read();
    // A negative size is in KiB, a positive one in pages.
    const long long page = db.execAndGet("PRAGMA page_size").getInt64();
    const long long have = current < 0 ? -current : current * page / 1024;
    if (have >= kibibytes) return;
    setting_.change("-" + std::to_string(kibibytes), current);
}

} // namespace vantrel::store
