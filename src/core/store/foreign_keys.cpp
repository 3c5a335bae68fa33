#include "core/store/foreign_keys.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace vantrel::store {

// Outside a transaction turning the checks back on cannot fail short of a broken connection.
ForeignKeysCheckedInBulk::ForeignKeysCheckedInBulk(SQLite::Database& db)
    : setting_(db, "foreign_keys") {
    if (!sqlite3_get_autocommit(db.getHandle())) return;
    const long long current = setting_.read();
    if (current == 0) return;
    setting_.change("OFF", current);
}

} // namespace vantrel::store
