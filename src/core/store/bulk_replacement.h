// The transaction of a wholesale replacement of a project's inventory (a file import, a
// discovery): tens of MB of pages written at once, references the write itself guarantees,
// and a log worth copying into the database file only after the writer has moved on.
#pragma once

#include "core/store/deferred_checkpoint.h"
#include "core/store/foreign_keys.h"
#include "core/store/freed_pages.h"
#include "core/store/page_cache.h"
#include "core/store/savepoint.h"

namespace vantrel::store {

// Rolls back unless committed, as a whole: the data layer's own savepoints inside it (the
// removal, the insert) join it rather than nest. Its references are guaranteed by the write: the
// project is read inside it, the data source is made inside it, and every row that refers to a
// resource carries the resource's project and is removed with the project's data before
// the resources are, so per-row foreign-key work would find nothing to do.
class BulkReplacement {
public:
    explicit BulkReplacement(SQLite::Database& db)
        : checkpoint_(db), references_(db), freed_(db), cache_(db, kBulkWriteCacheKib), tx_(db),
          joined_(db) {}

    void commit() { tx_.commit(); }

private:
    // Declared in the order they must end in reverse: the joined savepoints and the
    // transaction first, then the cache and the connection's settings, and the deferred
    // copy of the log last.
    DeferredCheckpoint checkpoint_;
    ForeignKeysCheckedInBulk references_;
    FreedPagesKept freed_;
    ScopedPageCache cache_;
    Savepoint tx_;
    JoinedSavepoints joined_;
};

} // namespace vantrel::store
