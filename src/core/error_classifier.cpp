#include "core/error_classifier.h"

#include "core/store/busy.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>

namespace vantrel {

namespace {

bool contains_any(const std::string& text, std::initializer_list<const char*> needles) {
    return std::any_of(needles.begin(), needles.end(),
                       [&](const char* n) { return text.find(n) != std::string::npos; });
}

bool is_word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Status codes count only as whole numbers, so an id such as "a401f" or "14010" in a
// correlation id is not read as a credential or throttling failure.
bool contains_number(const std::string& text, std::string_view number) {
    for (auto at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
        const auto end = at + number.size();
        if ((at == 0 || !is_word_char(text[at - 1])) &&
            (end >= text.size() || !is_word_char(text[end])))
            return true;
    }
    return false;
}

} // namespace

std::string classify_error(const std::string& failure, ErrorContext context) {
    std::string t = failure;
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // SQLite's own words when another writer outlasted the busy timeout.
    if (contains_any(t, {"database is locked", "database table is locked"}))
        return store::kDatabaseBusy;
    const bool azure =
        context == ErrorContext::AzureAuth || context == ErrorContext::AzureDiscovery;
    if (azure && contains_number(t, "401")) return "Azure rejected the credentials provided.";
    if (azure && contains_number(t, "403"))
        return "The service principal lacks required permissions.";
    if (contains_any(
            t, {"insufficient_quota", "exceeded your current quota", "credit balance is too low"}))
        return "Your AI provider account is out of credit. This is a billing issue, not a "
               "temporary rate limit, so retrying will not help.";
    if (contains_number(t, "429") || contains_any(t, {"rate limit", "too many requests"}))
        return "Too many requests sent. Please wait and try again.";
    if (contains_any(t, {"timeout", "timed out", "econnaborted"}))
        return context == ErrorContext::AiGeneration
                   ? "The AI provider took too long to respond. Your data is saved locally."
                   : "The request timed out. Check your network connection.";
    if (contains_any(t, {"network", "enotfound", "econnrefused"}))
        return "Unable to reach the remote service.";
    if (context == ErrorContext::FileUpload && contains_any(t, {"unsupported", "format", "parse"}))
        return "The file could not be parsed.";
    if (context == ErrorContext::MigrationAssessment) return failure;
    if (contains_any(t, {"api key", "api_key", "apikey"}))
        return "The AI API key is missing or invalid.";
    return failure;
}

} // namespace vantrel
