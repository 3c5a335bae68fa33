#include "core/error_classifier.h"

#include "core/store/busy.h"
#include "core/text/strings.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>

namespace vantrel {

namespace {

bool is_alnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The characters that join the parts of one token in a service's message: a resource type
// ("Microsoft.Network/virtualNetworks"), an id path, a resource name ("vnet-network-01").
bool is_joiner(char c) {
    return c == '.' || c == '/' || c == '-' || c == '_';
}

// True when `needle` stands in `text` as words of its own: no letter or digit next to it,
// and no joiner that ties it to one ("network." ending a sentence still counts).
bool has_words(std::string_view text, std::string_view needle) {
    for (auto at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + 1)) {
        const auto end = at + needle.size();
        const bool open_before =
            at == 0 || (!is_alnum(text[at - 1]) &&
                        !(is_joiner(text[at - 1]) && at >= 2 && is_alnum(text[at - 2])));
        const bool open_after =
            end >= text.size() ||
            (!is_alnum(text[end]) &&
             !(is_joiner(text[end]) && end + 1 < text.size() && is_alnum(text[end + 1])));
        if (open_before && open_after) return true;
    }
    return false;
}

bool has_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    return std::any_of(needles.begin(), needles.end(),
                       [&](std::string_view n) { return has_words(text, n); });
}

// What a failure without a code says about its kind, read from its words; status numbers
// count only as whole numbers, so "a401f" or "14010" in a correlation id is no status.
ErrorCode code_from_words(std::string_view t) {
    if (has_any(t, {"401"})) return ErrorCode::Auth;
    if (has_any(t, {"403"})) return ErrorCode::Forbidden;
    if (has_any(t, {"429", "rate limit", "too many requests", "throttled"}))
        return ErrorCode::RateLimit;
    if (has_any(t, {"timeout", "timed out", "econnaborted", "etimedout"}))
        return ErrorCode::Timeout;
    if (has_any(t, {"network", "enotfound", "econnrefused"})) return ErrorCode::Network;
    return ErrorCode::General;
}

constexpr const char* kOutOfCredit =
    "Your AI provider account is out of credit. This is a billing issue, not a "
    "temporary rate limit, so retrying will not help.";

} // namespace

std::string classify_error(ErrorCode code, const std::string& failure, ErrorContext context) {
    const std::string t = text::ascii_lower(failure);
    // SQLite's own words when another writer outlasted the busy timeout.
    if (t.find("database is locked") != std::string::npos ||
        t.find("database table is locked") != std::string::npos)
        return store::kDatabaseBusy;
    // These texts are complete as they stand: the user's Stop, the busy project, the
    // missing record and the missing key.
    switch (code) {
    case ErrorCode::Stopped:
    case ErrorCode::Busy:
    case ErrorCode::NotFound:
    case ErrorCode::ProjectNotFound:
    case ErrorCode::MissingKey:
        return failure;
    default:
        break;
    }
    const ErrorCode kind = code == ErrorCode::General ? code_from_words(t) : code;
    const bool azure =
        context == ErrorContext::AzureAuth || context == ErrorContext::AzureDiscovery;
    if (azure && kind == ErrorCode::Auth) return "Azure rejected the credentials provided.";
    if (azure && kind == ErrorCode::Forbidden)
        return "The service principal lacks required permissions.";
    // A provider refuses an account out of credit with the status of a rate limit.
    if (has_any(t,
                {"insufficient_quota", "exceeded your current quota", "credit balance is too low"}))
        return kOutOfCredit;
    if (kind == ErrorCode::RateLimit) return "Too many requests sent. Please wait and try again.";
    if (kind == ErrorCode::Timeout)
        return context == ErrorContext::AiGeneration
                   ? "The AI provider took too long to respond. Your data is saved locally."
                   : "The request timed out. Check your network connection.";
    if (kind == ErrorCode::Network) return "Unable to reach the remote service.";
    if (context == ErrorContext::FileUpload && has_any(t, {"unsupported", "format", "parse"}))
        return "The file could not be parsed.";
    if (context == ErrorContext::MigrationAssessment) return failure;
    if (has_any(t, {"api key", "api_key", "apikey", "invalid_api_key"}))
        return "The AI API key is missing or invalid.";
    return failure;
}

std::string classify_error(const std::string& failure, ErrorContext context) {
    return classify_error(ErrorCode::General, failure, context);
}

std::string classify_error(const std::exception& e, ErrorContext context) {
    return classify_error(error_code_of(e), e.what(), context);
}

} // namespace vantrel
