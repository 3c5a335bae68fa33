// Keeps the copy of a large write from the write-ahead log into the database file (the
// checkpoint, with its flush to disk) off the writer's path: the write's commit leaves the
// log as it is, and a background thread copies it right after, with a connection of its own.
#pragma once

#include "core/store/scoped_pragma.h"

namespace vantrel::store {

// Construct it before the write's transaction begins and let it go after that transaction
// ends. A commit is as durable as without it (the log is the durable copy either way); only
// the copy into the database file waits. Does nothing inside a caller's transaction, for a
// database without a file, or outside WAL mode.
class DeferredCheckpoint {
public:
    explicit DeferredCheckpoint(SQLite::Database& db);
    ~DeferredCheckpoint();

    // Waits until every checkpoint handed to the background thread so far has ended.
    static void wait_for_background();

private:
    ScopedPragma threshold_; // the connection's automatic checkpoint threshold
};

} // namespace vantrel::store
