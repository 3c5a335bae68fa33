#include "core/settings/ai_settings.h"

namespace vantrel::settings {

const ProviderInfo* find_provider(const std::string& id) {
    for (const ProviderInfo& p : kProviders)
        if (id == p.id) return &p;
    return nullptr;
}

std::vector<ModelInfo> models_for(const std::string& provider) {
    std::vector<ModelInfo> out;
    for (const ModelInfo& m : kModels)
        if (provider == m.provider) out.push_back(m);
    return out;
}

bool is_model_of(const std::string& provider, const std::string& model) {
    for (const ModelInfo& m : kModels)
        if (provider == m.provider && model == m.id) return true;
    return false;
}

std::string recommended_model(const std::string& provider) {
    for (const ModelInfo& m : kModels)
        if (provider == m.provider && m.recommended) return m.id;
    return kFallbackModel;
}

std::string default_model(const std::string& provider) {
    return models_for(provider).empty() ? std::string() : recommended_model(provider);
}

bool is_reasoning_model(const std::string& model) {
    return model.starts_with("gpt-5") || model.starts_with("o3") || model.starts_with("o4");
}

std::string provider_setting(const std::map<std::string, std::string>& settings) {
    auto it = settings.find(kAiProviderKey);
    return it == settings.end() ? kDefaultProvider : it->second;
}

std::string model_for_page(const std::map<std::string, std::string>& settings) {
    const std::string provider = provider_setting(settings);
    auto it = settings.find(kAiModelKey);
    if (it != settings.end() && is_model_of(provider, it->second)) return it->second;
    if (models_for(provider).empty() && it != settings.end()) return it->second;
    return default_model(provider);
}

std::optional<std::string> detect_key_provider(const std::string& api_key) {
    // Only the public providers have recognisable key prefixes.
    if (api_key.rfind(kProviders[1].key_prefix, 0) == 0) return std::string(kProviders[1].id);
    if (api_key.rfind(kProviders[0].key_prefix, 0) == 0) return std::string(kProviders[0].id);
    return std::nullopt;
}

} // namespace vantrel::settings
