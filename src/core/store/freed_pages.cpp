#include "core/store/freed_pages.h"

namespace vantrel::store {

FreedPagesKept::FreedPagesKept(SQLite::Database& db) : setting_(db, "secure_delete") {
    const long long current = setting_.read();
    if (current != 1) return; // already off (0) or fast (2)
    setting_.change("FAST", current);
}

} // namespace vantrel::store
