// Bulk writes leave the copy of their log into the database file to a background thread
// that runs after they return. A benchmark waits for it outside the timed part, so the next
// iteration starts from the same state, and reports the wait on its own as checkpoint_ms.
#pragma once

#include "core/store/deferred_checkpoint.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace vantrel::bench {

class CheckpointWait {
public:
    // Waits with the timer paused and counts the wait.
    void untimed(benchmark::State& state) {
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        store::DeferredCheckpoint::wait_for_background();
        total_ms_ +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.ResumeTiming();
    }

    void report(benchmark::State& state) const {
        state.counters["checkpoint_ms"] =
            benchmark::Counter(total_ms_, benchmark::Counter::kAvgIterations);
    }

private:
    double total_ms_ = 0;
};

} // namespace vantrel::bench
