// Two pieces of independent work at once on a two-core machine: one on a second thread, the
// other on the caller's, both finished before it returns.
#pragma once

#include <exception>
#include <thread>

namespace vantrel {

// Runs `side` on a second thread while `here` runs on this one, waits for both, then
// rethrows the first failure (this thread's before the other's).
template <class Side, class Here> void run_alongside(Side&& side, Here&& here) {
    std::exception_ptr side_failure;
    std::thread helper([&] {
        try {
            side();
        } catch (...) {
            side_failure = std::current_exception();
        }
    });
    try {
        here();
    } catch (...) {
        helper.join();
        throw;
    }
    helper.join();
    if (side_failure) std::rethrow_exception(side_failure);
}

} // namespace vantrel
