// Work side by side, taken in order: a failure while taking stops the workers instead of
// letting them fetch every remaining item first.
#include "core/discovery/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <stop_token>
#include <thread>

namespace vantrel::discovery {
namespace {

TEST(OrderedWork, AThrowingStepStopsTheWorkersAtOnce) {
    struct Case {
        const char* name;
        bool throw_in_before;
    };
    for (const Case c : {Case{"take", false}, Case{"before", true}}) {
        SCOPED_TRACE(c.name);
        constexpr std::size_t kCount = 500, kThreads = 3, kFailAt = 2;
        std::atomic<std::size_t> started{0};
        std::stop_source stop;
        const auto fail = [&](std::size_t i) {
            if (i == kFailAt) throw std::runtime_error("stored nothing");
        };
        EXPECT_THROW(run_in_order<int>(
                         kCount, kThreads, stop.get_token(),
                         [&](std::size_t i) {
                             ++started;
                             // As long as a small request takes, so the failure comes first.
                             std::this_thread::sleep_for(std::chrono::milliseconds(2));
                             return static_cast<int>(i);
                         },
                         [&](std::size_t i) {
                             if (c.throw_in_before) fail(i);
                         },
                         [&](std::size_t i, Outcome<int>&) {
                             if (!c.throw_in_before) fail(i);
                         }),
                     std::runtime_error);
        // The items up to the failure and those the workers had in hand; nothing like all.
        EXPECT_LT(started.load(), kCount / 2);
    }
}

TEST(OrderedWork, ResultsArriveInItemOrder) {
    std::vector<std::size_t> taken;
    std::stop_source stop;
    const auto n = run_in_order<std::size_t>(
        40, 4, stop.get_token(), [](std::size_t i) { return i * 2; }, {},
        [&](std::size_t i, Outcome<std::size_t>& o) {
            ASSERT_TRUE(o.value);
            EXPECT_EQ(*o.value, i * 2);
            taken.push_back(i);
        });
    EXPECT_EQ(n, 40u);
    for (std::size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i], i);
}

} // namespace
} // namespace vantrel::discovery
