#include "core/discovery/throttle.h"

namespace vantrel::discovery {

void SharedThrottle::wait_open() {
    std::unique_lock lock(mutex_);
    // The deadline may move later while waiting (another 429), so it is read afresh.
    while (!stop_.stop_requested() && Clock::now() < open_at_)
        changed_.wait_until(lock, stop_, open_at_, [] { return false; });
}

void SharedThrottle::hold_for(std::chrono::seconds wait) {
    {
        std::lock_guard lock(mutex_);
        open_at_ = std::max(open_at_, Clock::now() + wait);
    }
    changed_.notify_all();
}

} // namespace vantrel::discovery
