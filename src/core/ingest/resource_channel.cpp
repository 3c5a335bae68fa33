#include "core/ingest/resource_channel.h"

#include <utility>

namespace vantrel::ingest {

void ResourceChannel::expect(std::size_t at_most) {
    const std::lock_guard lock(mutex_);
    expected_ = at_most;
}

void ResourceChannel::push(store::NewResource&& row) {
    if (filling_.empty()) filling_.reserve(kBatch);
    filling_.push_back(std::move(row));
    if (filling_.size() == kBatch) hand_over(std::exchange(filling_, Batch()));
}

void ResourceChannel::close() {
    if (!filling_.empty()) hand_over(std::exchange(filling_, Batch()));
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
        if (ready_.empty()) return nullptr;
        drained = std::exchange(reading_, std::move(ready_.front()));
        ready_.pop_front();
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
    changed_.notify_all();
}

} // namespace vantrel::ingest
