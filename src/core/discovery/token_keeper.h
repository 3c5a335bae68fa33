// The access token of one scan: renewed ahead of its stated expiry, and renewed once more
// after Resource Manager rejects it.
#pragma once

#include "core/host/host.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace vantrel::discovery {

class TokenKeeper {
public:
    using Authenticate = std::function<host::TokenResponse()>;
    using Clock = std::chrono::steady_clock;

    explicit TokenKeeper(Authenticate authenticate, std::function<Clock::time_point()> now = {});

    // Requests a new token now; throws what authentication throws.
    std::string renew();
    // The token to send; renewed first when it is close to its expiry.
    std::string current();
    // After a request with `used` failed as a token failure: the token to repeat it with,
    // or nothing when the one renewal of the scan is already spent on this token. A token
    // renewed meanwhile (by another request or ahead of expiry) is handed out as is.
    std::optional<std::string> after_rejection(const std::string& used);
    int renewals() const;

private:
    std::string renew_locked();

    Authenticate authenticate_;
    std::function<Clock::time_point()> now_;
    mutable std::mutex mutex_;
    std::string token_;
    std::optional<Clock::time_point> renew_at_;
    bool rejection_renewal_spent_ = false;
    int renewals_ = 0;
};

// True for failure texts that say the token was refused or has expired: "401" as a whole
// word, "unauthorized", "invalidauthenticationtoken", or "token" and "expired" within 20
// characters of each other, in any letter case.
bool is_token_failure(const std::string& text);

} // namespace vantrel::discovery
