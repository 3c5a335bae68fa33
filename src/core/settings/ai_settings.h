// The AI provider settings: their keys, the providers, the model catalogue every AI
// feature picks from, and which provider an API key belongs to.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::settings {

inline constexpr const char* kAiProviderKey = "ai_provider";
inline constexpr const char* kAiModelKey = "ai_model";
inline constexpr const char* kDefaultProvider = "openai";
inline constexpr const char* kFallbackModel = "gpt-5.6-terra";

struct ProviderInfo {
    const char* id;
    const char* label;
    const char* key_placeholder;
    const char* key_prefix;
};

// In display order.
inline constexpr ProviderInfo kProviders[] = {
    {"openai", "OpenAI", "sk-...", "sk-"},
    {"anthropic", "Anthropic (Claude)", "sk-ant-...", "sk-ant-"},
    // A local model server or company gateway speaking the chat-completions format; its
    // model is named freely.
    {"openai-compatible", "OpenAI-compatible endpoint", "Optional for a server on this machine",
     ""},
};

struct ModelInfo {
    const char* provider;
    const char* id;
    const char* label;
    const char* hint;
    bool recommended;
};

// Per provider in display order.
inline constexpr ModelInfo kModels[] = {
    {"openai", "gpt-5.6-sol", "GPT-5.6 Sol", "Deepest reasoning", false},
    {"openai", "gpt-5.6-terra", "GPT-5.6 Terra", "Balanced, recommended", true},
    {"openai", "gpt-5.6-luna", "GPT-5.6 Luna", "Fastest, lowest cost", false},
    {"openai", "gpt-5.5", "GPT-5.5", "Previous generation", false},
    {"anthropic", "claude-fable-5", "Claude Fable 5", "Most capable, premium cost", false},
    {"anthropic", "claude-opus-4-8", "Claude Opus 4.8", "Deep reasoning", false},
    {"anthropic", "claude-sonnet-5", "Claude Sonnet 5", "Balanced, recommended", true},
    {"anthropic", "claude-haiku-4-5-20251001", "Claude Haiku 4.5", "Fastest, lowest cost", false},
};

const ProviderInfo* find_provider(const std::string& id);
std::vector<ModelInfo> models_for(const std::string& provider);
bool is_model_of(const std::string& provider, const std::string& model);
// The provider's recommended model, or kFallbackModel for a provider without models.
std::string recommended_model(const std::string& provider);
// What an unset "ai_model" stands for: the recommended model, or nothing for a provider
// without a catalogue (its model is named freely).
std::string default_model(const std::string& provider);

// Models that take `max_completion_tokens` and no temperature.
bool is_reasoning_model(const std::string& model);

// The stored provider, or "openai" when absent.
std::string provider_setting(const std::map<std::string, std::string>& settings);
// The model the settings page shows: the stored model when it belongs to the provider,
// else the provider's recommended one, which is also what AI calls use when nothing is
// stored (the first entry is the most expensive, and Save would switch the user to it);
// for a provider without a catalogue, the stored name.
std::string model_for_page(const std::map<std::string, std::string>& settings);

// "anthropic", "openai" or nothing. Anthropic's prefix starts with OpenAI's, so it is
// tested first.
std::optional<std::string> detect_key_provider(const std::string& api_key);

} // namespace vantrel::settings
