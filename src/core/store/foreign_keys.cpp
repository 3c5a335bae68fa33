#include "core/store/foreign_keys.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace vantrel::store {

ForeignKeysCheckedInBulk::ForeignKeysCheckedInBulk(SQLite::Database& db) : db_(db) {
    if (!sqlite3_get_autocommit(db_.getHandle())) return;
    if (db_.execAndGet("PRAGMA foreign_keys").getInt() == 0) return;
    db_.exec("PRAGMA foreign_keys = OFF");
    off_ = true;
}

ForeignKeysCheckedInBulk::~ForeignKeysCheckedInBulk() {
    if (!off_) return;
    try {
        db_.exec("PRAGMA foreign_keys = ON");
    } catch (...) {
        // Outside a transaction this cannot fail short of a broken connection.
    }
}

} // namespace vantrel::store
