#include "core/discovery/token_keeper.h"

#include "core/text/strings.h"

#include <algorithm>
#include <cctype>

namespace vantrel::discovery {

TokenKeeper::TokenKeeper(Authenticate authenticate, std::function<Clock::time_point()> now)
    : authenticate_(std::move(authenticate)),
      now_(now ? std::move(now) : [] { return Clock::now(); }) {}

std::string TokenKeeper::renew_locked() {
    // Read before authenticating, so the time the reply takes shortens the assumed lifetime
    // instead of extending it.
    const Clock::time_point asked = now_();
    host::TokenResponse t = authenticate_();
    token_ = std::move(t.access_token);
    ++renewals_;
    // With no stated lifetime there is no deadline, and current() keeps the token until it is
    // rejected or renewed.
    renew_at_.reset();
    if (t.expires_in > 0) {
        // A margin of five minutes, or half the lifetime when that is shorter, so a request
        // never leaves with a token that expires on the way.
        const auto lifetime = std::chrono::seconds(static_cast<std::int64_t>(
            std::min<std::uint64_t>(t.expires_in, 10ULL * 365 * 24 * 3600)));
        // A lifetime of 3600 seconds gives renewal after 3300, one of 400 after 200.
        const auto margin = std::min<std::chrono::seconds>(std::chrono::seconds(300), lifetime / 2);
        renew_at_ = asked + lifetime - margin;
    }
    return token_;
}

std::string TokenKeeper::renew() {
    std::lock_guard lock(mutex_);
    return renew_locked();
}

std::string TokenKeeper::current() {
    std::lock_guard lock(mutex_);
    if (token_.empty() || (renew_at_ && now_() >= *renew_at_)) return renew_locked();
    return token_;
}

std::optional<std::string> TokenKeeper::after_rejection(const std::string& used) {
    std::lock_guard lock(mutex_);
    // Two requests rejected with the same token cause one renewal: the second finds a different
    // token here and takes it.
    if (used != token_) return token_;
    if (rejection_renewal_spent_) return std::nullopt;
    // Set before authenticating, so a failed attempt spends it too.
    rejection_renewal_spent_ = true;
    return renew_locked();
}

int TokenKeeper::renewals() const {
    std::lock_guard lock(mutex_);
    return renewals_;
}

namespace {

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Matches "http 401:" but not "14012" or "error_401", as digits and underscores belong to a word.
bool has_whole_word(const std::string& text, const std::string& word) {
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool left = at == 0 || !word_char(text[at - 1]);
        const auto end = at + word.size();
        const bool right = end >= text.size() || !word_char(text[end]);
        if (left && right) return true;
    }
    return false;
}

// `first` followed by `second` with at most `gap` characters between them.
bool near(const std::string& text, const std::string& first, const std::string& second,
          std::size_t gap) {
    for (auto at = text.find(first); at != std::string::npos; at = text.find(first, at + 1)) {
        const auto from = at + first.size();
        // The nearest match decides, since later ones lie farther away.
        const auto hit = text.find(second, from);
        if (hit != std::string::npos && hit - from <= gap) return true;
    }
    return false;
}

} // namespace

bool is_token_failure(const std::string& text) {
    const std::string t = text::ascii_lower(text);
    return has_whole_word(t, "401") || t.find("unauthorized") != std::string::npos ||
           t.find("invalidauthenticationtoken") != std::string::npos ||
           near(t, "token", "expired", 20) || near(t, "expired", "token", 20);
}

} // namespace vantrel::discovery
