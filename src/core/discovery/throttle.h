// The one throttle of a scan: a throttled reply to any request pauses every worker of the
// scan until the wait Resource Manager asked for has passed.
#pragma once

#include "core/host/host.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace vantrel::discovery {

class SharedThrottle : public host::ThrottleGate {
public:
    explicit SharedThrottle(std::stop_token stop = {}) : stop_(std::move(stop)) {}

    // Returns at once when a stop was requested, so a stopped scan is never held.
    void wait_open() override;
    void hold_for(std::chrono::seconds wait) override;

private:
    using Clock = std::chrono::steady_clock;
    std::stop_token stop_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    Clock::time_point open_at_{};
};

} // namespace vantrel::discovery
