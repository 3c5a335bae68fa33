// The scan's token: which failures count as a refused token, renewal ahead of expiry, and
// the one renewal after a refusal shared by requests running side by side.
#include "core/discovery/token_keeper.h"

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

using discovery::TokenKeeper;

TEST(TokenFailure, RecognisesRefusalsAndNothingElse) {
    const std::pair<const char*, bool> cases[] = {
        {"Get resource details failed (401 Unauthorized): {}", true},
        {"error 401", true},
        {"correlation 84013a: 4015 items", false},
        {"x401 and 401y", false},
        {R"({"error":{"code":"InvalidAuthenticationToken"}})", true},
        {"UNAUTHORIZED", true},
        {"The token has expired", true},
        {"Lifetime validation failed, the token is expired", true},
        {"expired: the access token", true},
        {"token ........................ expired", false},
        {"Get resource details failed (404 Not Found): {}", false},
        {"Get resource details failed (403 Forbidden): AuthorizationFailed", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(discovery::is_token_failure(text), expected) << text;
}

struct FakeClock {
    TokenKeeper::Clock::time_point now{};
};

TEST(TokenKeeper, RenewsAheadOfExpiry) {
    FakeClock clock;
    int grants = 0;
    TokenKeeper keeper(
        [&] {
            return host::TokenResponse{"t" + std::to_string(++grants), 3600};
        },
        [&] { return clock.now; });
    EXPECT_EQ(keeper.current(), "t1");
    clock.now += std::chrono::seconds(3000);
    EXPECT_EQ(keeper.current(), "t1");
    clock.now += std::chrono::seconds(301); // inside the five-minute margin
    EXPECT_EQ(keeper.current(), "t2");

    int short_grants = 0;
    TokenKeeper short_lived(
        [&] {
            return host::TokenResponse{"s" + std::to_string(++short_grants), 60};
        },
        [&] { return clock.now; });
    EXPECT_EQ(short_lived.current(), "s1");
    clock.now += std::chrono::seconds(31); // half of a short lifetime
    EXPECT_EQ(short_lived.current(), "s2");
}

TEST(TokenKeeper, RenewsOnceAfterARefusalAndHandsTheNewTokenToLateFailures) {
    int grants = 0;
    TokenKeeper keeper([&] { return host::TokenResponse{"t" + std::to_string(++grants), 3600}; });
    EXPECT_EQ(keeper.renew(), "t1");
    EXPECT_EQ(keeper.after_rejection("t1"), "t2"); // the one renewal
    EXPECT_EQ(keeper.after_rejection("t1"), "t2"); // a request that left with t1 repeats with t2
    EXPECT_EQ(keeper.after_rejection("t2"), std::nullopt);
    EXPECT_EQ(grants, 2);
}

} // namespace
} // namespace vantrel::testing
