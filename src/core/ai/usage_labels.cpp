/*
 * Maps stored operation and provider identifiers to the names shown to users, passing unknown
 * values through so that a new identifier still appears.
 */
#include "core/ai/usage_labels.h"

#include "core/settings/ai_endpoints.h"

#include <utility>

namespace vantrel::ai {

std::string operation_display_name(const std::string& operation) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"summary", "Environment Summary"},           {"documentation", "Documentation"},
        {"migration_analysis", "Migration Analysis"}, {"ai_analyst", "AI Analyst"},
        {"architect", "Topology Architect"},
    };
    // The comparison is exact and case-sensitive, so "Summary" would be returned unchanged.
    for (const auto& [id, name] : kNames)
        if (operation == id) return name;
    return operation;
}

std::string provider_display_name(const std::optional<std::string>& provider) {
    // Only an absent provider gets the dash; an empty string falls through and is returned empty.
    if (!provider) return "\u2014";
    if (*provider == settings::kOpenAiProvider) return "OpenAI";
    if (*provider == settings::kAnthropicProvider) return "Anthropic";
    if (*provider == settings::kCompatibleProvider) return "OpenAI-compatible";
    return *provider;
}

} // namespace vantrel::ai
