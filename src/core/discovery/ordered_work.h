// Work done side by side but taken in order: up to N items run at once on worker threads,
// and their results reach the calling thread strictly in item order, so what is stored
// and announced is the same as if the items had run one after another.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace vantrel::discovery {

template <typename R> struct Outcome {
    std::optional<R> value;
    std::exception_ptr error; // set when the item threw
};

// Runs `work(i)` for i in [0, count) on up to `concurrency` threads. On the calling thread,
// `before(i)` runs when item i becomes the next in order, and `take(i, outcome)` once it is
// done. Stops early, without waiting for later items, when a stop is requested; items
// already running finish before this returns. Returns the number of items taken.
template <typename R>
std::size_t run_in_order(std::size_t count, std::size_t concurrency, const std::stop_token& stop,
                         const std::function<R(std::size_t)>& work,
                         const std::function<void(std::size_t)>& before,
                         const std::function<void(std::size_t, Outcome<R>&)>& take) {
    if (count == 0) return 0;
    std::vector<Outcome<R>> outcomes(count);
    std::vector<char> done(count, 0);
    std::mutex mutex;
    std::condition_variable_any finished;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> quit{false};

    auto worker = [&] {
        for (;;) {
            if (quit.load() || stop.stop_requested()) return;
            const std::size_t i = next.fetch_add(1);
            if (i >= count) return;
            Outcome<R> outcome;
            try {
                outcome.value.emplace(work(i));
            } catch (...) {
                outcome.error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                outcomes[i] = std::move(outcome);
                done[i] = 1;
            }
            finished.notify_all();
        }
    };
    const std::size_t threads = std::clamp<std::size_t>(concurrency, 1, count);
    std::vector<std::jthread> pool;
    // Destroyed before the pool joins, also when `before` or `take` throws: without it the
    // workers would go on through every remaining item before the error got out.
    struct QuitOnExit {
        std::atomic<bool>& quit;
        ~QuitOnExit() { quit = true; }
    } quit_on_exit{quit};
    pool.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t)
        pool.emplace_back(worker);

    std::size_t taken = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (stop.stop_requested()) break;
        if (before) before(i);
        Outcome<R> outcome;
        {
            std::unique_lock lock(mutex);
            if (!finished.wait(lock, stop, [&] { return done[i] != 0; })) break;
            outcome = std::move(outcomes[i]);
        }
        take(i, outcome);
        ++taken;
    }
    quit = true;
    pool.clear(); // joins: requests in flight end before the caller goes on
    return taken;
}

} // namespace vantrel::discovery
