// What every AI feature sends with its prompts: the provider and model the settings page
// stores and the key from the keychain. Read once per action, never cached.
#pragma once

#include "core/host/host.h"

#include <map>
#include <optional>
#include <string>

namespace vantrel::ai {

inline constexpr const char* kNoApiKeyError = "Please configure your AI API key in Settings first";

struct AiCallSettings {
    std::string provider;             // "openai" when the setting is absent or empty
    std::optional<std::string> model; // the "ai_model" setting, only when set
    std::string api_key;              // may be empty only for a loopback private endpoint
};

// True when the provider can be used without a key: the private endpoint on a loopback
// address (a model server on this machine).
bool key_optional(const std::map<std::string, std::string>& settings);

// Throws vantrel::Error(missing_key_error) when no key is stored and one is needed.
AiCallSettings ai_call_settings(const std::map<std::string, std::string>& settings,
                                host::Host& host, const char* missing_key_error = kNoApiKeyError);

// What the agent features send: the model resolved up front, since their usage records
// name the model that was requested.
struct AgentCall {
    std::string provider, model, api_key;
};

// Provider "ai_provider" or "openai"; model "ai_model", else the provider's recommended
// one. Throws vantrel::Error(missing_key_error) when no key is stored and one is needed.
AgentCall agent_call(const std::map<std::string, std::string>& settings, host::Host& host,
                     const char* missing_key_error);

// The model a stored record names: the one the host reports, else the "ai_model" setting,
// else the provider's recommended model.
std::string model_used(const std::string& reported, const AiCallSettings& call);

} // namespace vantrel::ai
