/*
 * Works out provider, model and API key for an AI call from the settings map and the host's secret
 * store. ai_call_settings does the reading and enforces the key rule from key_optional; agent_call
 * builds on it and fills in a recommended model where none is set.
 */
#include "core/ai/ai_call.h"

#include "core/error.h"
#include "core/settings/ai_endpoints.h"
#include "core/settings/ai_settings.h"
#include "core/settings/secret_vault.h"

namespace vantrel::ai {

namespace {

std::string provider_of(const std::map<std::string, std::string>& settings) {
    const std::string p = settings::provider_setting(settings);
    return p.empty() ? settings::kDefaultProvider : p;
}

} // namespace

bool key_optional(const std::map<std::string, std::string>& settings) {
    // Both must hold: another provider, or a compatible server at a non-loopback address, needs a
    // key.
    return provider_of(settings) == settings::kCompatibleProvider &&
           settings::is_loopback_host(
               settings::address_host(settings::ai_endpoints(settings).compatible_base));
}

AiCallSettings ai_call_settings(const std::map<std::string, std::string>& settings,
                                host::Host& host, const char* missing_key_error) {
    AiCallSettings call;
    call.provider = provider_of(settings);
    auto model = settings.find(settings::kAiModelKey);
    // An empty model setting counts as unset, which lets agent_call and model_used fall back to
    // the recommended one.
    if (model != settings.end() && !model->second.empty()) call.model = model->second;
    const bool optional = key_optional(settings);
    try {
        call.api_key = host.get_secret(settings::kApiKeySecret).value_or("");
    } catch (const Error&) {
        // A local model server works without the keychain, even where there is none.
        if (!optional) throw;
    }
    // The key is empty both when none is stored and when a failed lookup was tolerated above; the
    // latter passes since optional is true.
    if (call.api_key.empty() && !optional) throw Error(missing_key_error, ErrorCode::MissingKey);
    return call;
}

AgentCall agent_call(const std::map<std::string, std::string>& settings, host::Host& host,
                     const char* missing_key_error) {
    const AiCallSettings call = ai_call_settings(settings, host, missing_key_error);
    return {call.provider, call.model.value_or(settings::recommended_model(call.provider)),
            call.api_key};
}

std::string model_used(const std::string& reported, const AiCallSettings& call) {
    if (!reported.empty()) return reported;
    if (call.model) return *call.model;
    return settings::recommended_model(call.provider);
}

} // namespace vantrel::ai
