// Raises a connection's page cache for the length of one large piece of work and
// restores it after. Bulk reads and writes over tens of thousands of rows touch pages at
// random (ids are random); with SQLite's small default cache they spend most of their time
// re-reading and spilling pages.
#pragma once

#include "core/store/scoped_pragma.h"

namespace vantrel::store {

// For writes that replace a whole inventory: they remove and append rows, touching each page
// about once, so a cache this small, which spills its pages into the log before the commit,
// writes no more than a large one and keeps the program's memory flat whatever the size.
inline constexpr long long kBulkWriteCacheKib = 8 * 1024;

class ScopedPageCache {
public:
    // Does nothing when the cache is already at least this large, so scopes can nest.
    explicit ScopedPageCache(SQLite::Database& db, long long kibibytes = 128 * 1024);

private:
    ScopedPragma setting_;
};

} // namespace vantrel::store
