#include "core/store/freed_pages.h"

#include <SQLiteCpp/Database.h>

#include <string>

namespace vantrel::store {

FreedPagesKept::FreedPagesKept(SQLite::Database& db) : db_(db) {
    const int current = db_.execAndGet("PRAGMA secure_delete").getInt();
    if (current != 1) return; // already off (0) or fast (2)
    db_.exec("PRAGMA secure_delete = FAST");
    previous_ = current;
}

FreedPagesKept::~FreedPagesKept() {
    if (!previous_) return;
    try {
        db_.exec("PRAGMA secure_delete = " + std::to_string(*previous_));
    } catch (...) {
        // A connection that cannot set a pragma is already failing its caller.
    }
}

} // namespace vantrel::store
