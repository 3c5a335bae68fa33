/*
 * Passes rows between two threads in batches, so the lock is taken about once per batch and not
 * once per row. The writer fills a private batch and queues it; the reader takes it over whole,
 * walks it without the lock, and gives its previous batch back for refilling. One condition
 * variable serves both directions: a full queue holds the writer, an empty one holds the reader.
 */
#include "core/ingest/resource_channel.h"

#include <utility>

namespace vantrel::ingest {

void ResourceChannel::expect(std::size_t at_most) {
    const std::lock_guard lock(mutex_);
    expected_ = at_most;
}

void ResourceChannel::push(store::NewResource&& row) {
    if (filled_ == 0 && filling_.empty()) {
        const std::lock_guard lock(mutex_);
        if (!spent_.empty()) {
            filling_ = std::move(spent_.front());
            spent_.pop_front();
        }
    }
    // Assigning over a spent row frees its texts here, on the thread that made them.
    if (filled_ < filling_.size()) {
        filling_[filled_] = std::move(row);
    } else {
        if (filling_.empty()) filling_.reserve(kBatch);
        filling_.push_back(std::move(row));
    }
    if (++filled_ == kBatch) hand_over_filled();
}

void ResourceChannel::hand_over_filled() {
    // A refilled batch may still carry old rows past filled_: with 10 new rows in a spent batch of
    // 256, the other 246 must go or the reader would store them again.
    filling_.resize(filled_);
    filled_ = 0;
    hand_over(std::exchange(filling_, Batch()));
}

void ResourceChannel::close() {
    // The last, partly filled batch is queued before closed_ is set, since the reader takes an
    // empty queue on a closed channel as the end.
    if (filled_ > 0) hand_over_filled();
    filling_.clear();
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

void ResourceChannel::hand_over(Batch&& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return abandoned_ || ready_.size() < kBatchesHeld; });
    if (abandoned_) return;
    ready_.push_back(std::move(batch));
    changed_.notify_all();
}

const store::NewResource* ResourceChannel::next() {
    if (read_ < reading_.size()) return &reading_[read_++];
    Batch drained;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return closed_ || !ready_.empty(); });
        // The wait ended with nothing queued, so the channel is closed; batches queued before the
        // close are still delivered first.
        if (ready_.empty()) return nullptr;
        drained = std::exchange(reading_, std::move(ready_.front()));
        ready_.pop_front();
        // Back to the writer, which refills it: freeing its texts on this thread would
        // contend for the allocator with the writer making the next ones.
        if (!drained.empty() && !closed_ && spent_.size() < kBatchesHeld) {
            spent_.push_back(std::move(drained));
            drained = Batch();
        }
        changed_.notify_all();
    }
    read_ = 0;
    return &reading_[read_++];
}

std::size_t ResourceChannel::expected() const {
    const std::lock_guard lock(mutex_);
    return expected_;
}

void ResourceChannel::abandon() {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    ready_.clear();
    spent_.clear();
    changed_.notify_all();
}

} // namespace vantrel::ingest
