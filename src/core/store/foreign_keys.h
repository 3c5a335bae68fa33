// Turns a connection's per-row foreign-key checks off for one bulk write whose references
// the write itself guarantees (a wholesale replacement of a project's rows), and back on
// after it.
#pragma once

#include "core/store/scoped_pragma.h"

namespace vantrel::store {

// Per-row checks cost index lookups (and, for deletes, a cascade program) for every row:
// a third of such a write. The setting only changes outside a transaction, so inside a
// caller's transaction the per-row checks simply stay on. Construct it before the write's
// transaction begins and let it go after that transaction ends.
class ForeignKeysCheckedInBulk {
public:
    explicit ForeignKeysCheckedInBulk(SQLite::Database& db);

    // True when the checks are off, so the write must check its references itself.
    bool checked_in_bulk() const { return setting_.previous().has_value(); }

private:
    ScopedPragma setting_;
};

} // namespace vantrel::store
