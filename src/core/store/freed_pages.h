// Leaves the pages a bulk write frees as they are instead of overwriting them with zeros.
#pragma once

#include "core/store/scoped_pragma.h"

namespace vantrel::store {

// Debian's SQLite zeroes every freed page by default (secure delete), so removing a
// project's 30,000 rows writes each of their pages into the log once more before the new
// rows take the same pages over. The inventory holds no secrets (they live only in the
// keychain), and in the "fast" mode the removed rows' cells are still zeroed wherever that
// costs no extra write; only whole freed pages keep their bytes until they are reused,
// which a replacement does at once. Restores the connection's own setting after.
class FreedPagesKept {
public:
    explicit FreedPagesKept(SQLite::Database& db);

private:
    ScopedPragma setting_;
};

} // namespace vantrel::store
