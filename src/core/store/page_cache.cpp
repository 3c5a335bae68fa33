#include "core/store/page_cache.h"

#include <SQLiteCpp/Database.h>

#include <string>

namespace vantrel::store {

ScopedPageCache::ScopedPageCache(SQLite::Database& db, long long kibibytes) : db_(db) {
    const int current = db_.execAndGet("PRAGMA cache_size").getInt();
    // A negative size is in KiB, a positive one in pages.
    const long long page = db_.execAndGet("PRAGMA page_size").getInt64();
    const long long have = current < 0 ? -static_cast<long long>(current) : current * page / 1024;
    if (have >= kibibytes) return;
    db_.exec("PRAGMA cache_size = -" + std::to_string(kibibytes));
    previous_ = current;
}

ScopedPageCache::~ScopedPageCache() {
    if (!previous_) return;
    try {
        db_.exec("PRAGMA cache_size = " + std::to_string(*previous_));
    } catch (...) {
        // Only the cache size is lost; the work itself is already decided.
    }
}

} // namespace vantrel::store
