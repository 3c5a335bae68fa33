// Where the AI providers are reached: one base address per provider, kept as settings so
// private gateways, local model servers and test peers can stand in for the public hosts.
#pragma once

#include "core/settings/endpoints.h" // is_loopback_host, for what address_host returns

#include <map>
#include <string>

namespace vantrel::settings {

inline constexpr const char* kOpenAiProvider = "openai";
inline constexpr const char* kAnthropicProvider = "anthropic";
inline constexpr const char* kCompatibleProvider = "openai-compatible";

struct AiEndpointSetting {
    const char* key;
    const char* provider;
    const char* default_base; // empty: the user must set it
};

// Every endpoint setting in one place, so checks can be attached by key.
inline constexpr AiEndpointSetting kAiEndpointSettings[] = {
    {"ai_openai_base", kOpenAiProvider, "https://api.openai.com"},
    {"ai_anthropic_base", kAnthropicProvider, "https://api.anthropic.com"},
    {"ai_compatible_base", kCompatibleProvider, ""},
};

const AiEndpointSetting* find_ai_endpoint_setting(const std::string& key);

struct AiEndpoints {
    std::string openai_base, anthropic_base, compatible_base; // without a trailing "/"
};

// The configured bases, defaults filled in for the public providers.
AiEndpoints ai_endpoints(const std::map<std::string, std::string>& settings);

// The base that `provider`'s calls go to ("openai" for any provider id not named above),
// checked again as when it was set: a value stored before a check existed, or written
// into the database around the settings, is not trusted with the key. Throws
// vantrel::Error naming the setting; empty when the provider has no base configured.
std::string checked_ai_base(const AiEndpoints& endpoints, const std::string& provider);

// The full address of an interface ("/v1/chat/completions") under a base; a base that
// already ends in "/v1" (as many OpenAI-compatible servers are described) is not doubled.
std::string ai_endpoint_url(const std::string& base, const std::string& v1_path);

// The host part of an absolute http(s) address, lower-cased; IPv6 keeps its brackets.
// Empty when the text is not such an address.
std::string address_host(const std::string& url);

} // namespace vantrel::settings
