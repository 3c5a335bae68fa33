/*
 * Checks the documentation link by its form alone and falls back to the default when the stored
 * one fails.
 */
#include "core/settings/move_support_docs.h"

#include "core/text/strings.h"

namespace vantrel::settings {

bool is_docs_address(const std::string& value) {
    const std::string lowered = text::ascii_lower(value);
    for (const char* scheme : {"https://", "http://"}) {
        const std::string_view s(scheme);
        // The scheme alone is refused: something must follow it. Matching ignores case, but the
        // caller gets the address as stored.
        if (lowered.rfind(s, 0) == 0 && lowered.size() > s.size() &&
            lowered.find_first_of(" \t\r\n\"<>") == std::string::npos)
            return true;
    }
    return false;
}

std::string move_support_docs_url(const std::map<std::string, std::string>& settings) {
    const auto it = settings.find(kMoveSupportDocsUrlKey);
    if (it == settings.end() || !is_docs_address(it->second)) return kDefaultMoveSupportDocsUrl;
    return it->second;
}

} // namespace vantrel::settings
