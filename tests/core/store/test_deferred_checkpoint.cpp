// Large writes leave their checkpoint to a background thread: the connection's own
// automatic checkpoint is off only for the write, and the log still reaches the database.
#include "core/store/deferred_checkpoint.h"
#include "core/store/savepoint.h"
#include "fixtures/test_db.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace vantrel::store {
namespace {

int automatic_threshold(SQLite::Database& db) {
    return db.execAndGet("PRAGMA wal_autocheckpoint").getInt();
}

TEST(DeferredCheckpoint, TheLogReachesTheDatabaseAfterTheWrite) {
    testing::TestDb t;
    t.db().exec("CREATE TABLE bulk (x BLOB)");
    DeferredCheckpoint::wait_for_background();
    const auto before = std::filesystem::file_size(t.path());
    ASSERT_EQ(automatic_threshold(t.db()), 1000);
    {
        DeferredCheckpoint checkpoint(t.db());
        EXPECT_EQ(automatic_threshold(t.db()), 0);
        Savepoint tx(t.db());
        t.db().exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO bulk SELECT randomblob(4000) FROM n");
        tx.commit();
    }
    EXPECT_EQ(automatic_threshold(t.db()), 1000);
    DeferredCheckpoint::wait_for_background();
    EXPECT_GT(std::filesystem::file_size(t.path()), before + 2000 * 4000);

    // Another connection reads the rows, and the next ordinary write works as before.
    SQLite::Database other(t.path().string(), SQLite::OPEN_READWRITE);
    EXPECT_EQ(other.execAndGet("SELECT count(*) FROM bulk").getInt(), 2000);
    t.db().exec("INSERT INTO bulk VALUES (x'00')");
    EXPECT_EQ(other.execAndGet("SELECT count(*) FROM bulk").getInt(), 2001);
}

TEST(DeferredCheckpoint, InsideATransactionOrWithoutAFileNothingChanges) {
    testing::TestDb t;
    {
        Savepoint outer(t.db());
        DeferredCheckpoint checkpoint(t.db());
        EXPECT_EQ(automatic_threshold(t.db()), 1000);
        outer.commit();
    }
    SQLite::Database memory(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    const int own = automatic_threshold(memory);
    {
        DeferredCheckpoint checkpoint(memory);
        EXPECT_EQ(automatic_threshold(memory), own);
    }
    EXPECT_EQ(automatic_threshold(memory), own);
}

} // namespace
} // namespace vantrel::store
