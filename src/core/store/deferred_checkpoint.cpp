#include "core/store/deferred_checkpoint.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace vantrel::store {

namespace {

// One thread for the program, started on first use and joined at exit; checkpoints run one
// after another in the order they were asked for.
class Checkpointer {
public:
    static Checkpointer& instance() {
        static Checkpointer checkpointer;
        return checkpointer;
    }

    void post(std::unique_ptr<SQLite::Database> db) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(db));
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    void wait_idle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    Checkpointer() = default;

    void run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping
            std::unique_ptr<SQLite::Database> db = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            const bool stopping = stopping_;
            lock.unlock();
            // Passive: copies what no reader still needs and never waits for a lock. At
            // exit the remaining connections only close; the last connection to a database
            // checkpoints it as it closes anyway.
            if (!stopping)
                sqlite3_wal_checkpoint_v2(db->getHandle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                          nullptr, nullptr);
            db.reset();
            lock.lock();
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::unique_ptr<SQLite::Database>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

bool in_wal_mode(SQLite::Database& db) {
    return db.execAndGet("PRAGMA journal_mode").getString() == "wal";
}

} // namespace

DeferredCheckpoint::DeferredCheckpoint(SQLite::Database& db)
    : threshold_(db, "wal_autocheckpoint") {
    if (!sqlite3_get_autocommit(db.getHandle())) return;
    const char* file = sqlite3_db_filename(db.getHandle(), "main");
    if (!file || !*file || !in_wal_mode(db)) return;
    threshold_.change("0", threshold_.read());
}

DeferredCheckpoint::~DeferredCheckpoint() {
    const std::optional<long long> previous = threshold_.previous();
    if (!previous) return;
    try {
        threshold_.restore();
        if (*previous <= 0) return;
        // Opened and attached to the log here, while the database is certainly open, so
        // the background thread never creates a file: if every other connection has
        // closed by the time it runs, it is the last one and closes the database cleanly.
        auto second = std::make_unique<SQLite::Database>(
            sqlite3_db_filename(threshold_.database().getHandle(), "main"), SQLite::OPEN_READWRITE);
        second->exec("PRAGMA schema_version");
        Checkpointer::instance().post(std::move(second));
    } catch (...) {
        // Left as it is, the log is copied by the next automatic checkpoint instead.
    }
}

void DeferredCheckpoint::wait_for_background() {
    Checkpointer::instance().wait_idle();
}

} // namespace vantrel::store
