// Hands the rows to store from the thread that parses a file to the thread that owns the
// database connection, in batches, holding only a few at a time: memory stays bounded
// whatever the file's size, and parsing and inserting overlap.
#pragma once

#include "core/store/records.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace vantrel::ingest {

class ResourceChannel {
public:
    // Writer side. push() waits while the reader is a few batches behind; after abandon()
    // it drops the rows. close() ends the rows (call it on failure too).
    void expect(std::size_t at_most);
    void push(store::NewResource&& row);
    void close();

    // Reader side. next() waits for a row: nullptr once the writer has closed and every
    // row was read; the row stays valid until the following call. expected() is the
    // writer's bound, known once next() has returned. abandon() lets the writer run to its
    // end without the reader.
    const store::NewResource* next();
    std::size_t expected() const;
    void abandon();

private:
    static constexpr std::size_t kBatch = 256;
    static constexpr std::size_t kBatchesHeld = 4;
    using Batch = std::vector<store::NewResource>;

    void hand_over(Batch&& batch); // with the lock not held
    void hand_over_filled();

    // Writer-only: the batch being filled, possibly a spent one whose first filled_ rows
    // are new.
    Batch filling_;
    std::size_t filled_ = 0;
    // Reader-only.
    Batch reading_;
    std::size_t read_ = 0;
    // Shared, under the lock.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> ready_;
    std::deque<Batch> spent_; // read batches handed back for the writer to refill
    std::size_t expected_ = 0;
    bool closed_ = false, abandoned_ = false;
};

} // namespace vantrel::ingest
