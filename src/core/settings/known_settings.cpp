/*
 * Merges the stored settings with the defaults for listing and reading, and decides which key and
 * value pairs may be stored. known_defaults fixes the known keys and their order,
 * effective_settings lays the stored values over them, and effective_setting picks one from that
 * result. check_setting is a separate path: it picks a rule by key and throws when the value
 * breaks it. A new setting has to be added both to known_defaults and to check_setting. The stored
 * map is passed in and left unchanged.
 */
#include "core/settings/known_settings.h"

#include "core/discovery/scan.h"
#include "core/error.h"
#include "core/settings/ai_concurrency.h"
#include "core/settings/ai_endpoints.h"
#include "core/settings/ai_settings.h"
#include "core/settings/cloud.h"
#include "core/settings/endpoints.h"
#include "core/settings/import_limit.h"
#include "core/settings/move_support_docs.h"
#include "core/settings/update_check.h"
#include "core/settings/whole_number.h"

namespace vantrel::settings {

namespace {

// Key and default, in the order a listing shows them.
std::vector<std::pair<std::string, std::string>>
known_defaults(const std::map<std::string, std::string>& stored) {
    // The default model depends on the provider in effect, so a stored provider changes the model
    // shown while none is stored.
    const std::string provider = provider_setting(stored);
    std::vector<std::pair<std::string, std::string>> out = {
        {kAiProviderKey, kDefaultProvider},
        {kAiModelKey, default_model(provider)},
    };
    for (const AiEndpointSetting& e : kAiEndpointSettings)
        out.emplace_back(e.key, e.default_base);
    // The first entry of kClouds serves as the default, so reordering that table changes it.
    out.emplace_back(kAzureCloudKey, kClouds[0].value);
    // Only a custom cloud reads these; the named clouds bring their own addresses.
    out.emplace_back(kAzureLoginBaseKey, "");
    out.emplace_back(kAzureArmBaseKey, "");
    out.emplace_back(discovery::kConcurrencyKey, std::to_string(discovery::kDefaultConcurrency));
    out.emplace_back(kImportMaxMbKey, std::to_string(kDefaultImportMaxMb));
    out.emplace_back(kMoveSupportDocsUrlKey, kDefaultMoveSupportDocsUrl);
    out.emplace_back(kAiConcurrencyKey, std::to_string(kDefaultAiConcurrency));
    out.emplace_back(kUpdateCheckOnStartKey, kDefaultUpdateCheckOnStart);
    return out;
}

} // namespace

std::vector<SettingValue> effective_settings(const std::map<std::string, std::string>& stored) {
    std::vector<SettingValue> out;
    // A working copy: known keys are taken out as they are listed, and what remains at the end are
    // the stored keys known_defaults lacks.
    std::map<std::string, std::string> rest = stored;
    for (auto& [key, fallback] : known_defaults(stored)) {
        auto it = rest.find(key);
        if (it == rest.end()) {
            out.push_back({key, std::move(fallback), true});
        } else {
            // A stored empty text still counts as stored and is not replaced by the default.
            out.push_back({key, it->second, false});
            rest.erase(it);
        }
    }
    for (auto& [key, value] : rest)
        out.push_back({key, value, false});
    return out;
}

std::optional<SettingValue> effective_setting(const std::map<std::string, std::string>& stored,
                                              const std::string& key) {
    // Builds the whole list for one key, so the answer cannot differ from the listing.
    for (SettingValue& s : effective_settings(stored))
        if (s.key == key) return std::move(s);
    return std::nullopt;
}

void check_model_for_provider(const std::string& provider, const std::string& model) {
    const auto models = models_for(provider);
    if (models.empty()) {
        // With no catalogue to compare against, only a name that is empty or all spaces and tabs
        // is refused.
        if (model.find_first_not_of(" \t") == std::string::npos)
            throw Error("ai_model must name the model the endpoint serves");
        return;
    }
    if (is_model_of(provider, model)) return;
    std::string known;
    for (const ModelInfo& m : models)
        known += (known.empty() ? "" : ", ") + std::string(m.id);
    throw Error("ai_model " + model + " is not one of the " + provider + " models: " + known);
}

void check_setting(const std::string& key, const std::string& value,
                   const std::map<std::string, std::string>& stored) {
    if (key == kAiModelKey) {
        // Checked against the provider in `stored`, not one about to be set: when both change,
        // `stored` must already hold the new provider.
        check_model_for_provider(provider_setting(stored), value);
    } else if (key == kAiProviderKey) {
        if (!find_provider(value))
            throw Error("ai_provider must be openai, anthropic or openai-compatible");
    } else if (key == kAzureCloudKey) {
        bool known = false;
        for (const CloudChoice& cloud : kClouds)
            known = known || value == cloud.value;
        if (!known) throw Error("azure_cloud must be public, china, usgov or custom");
    } else if (key == discovery::kConcurrencyKey) {
        // The message spells out the bound, so it must be edited along with kMaxConcurrency.
        if (!whole_number(value, 1, discovery::kMaxConcurrency))
            throw Error("discovery_concurrency must be a whole number from 1 to 16");
    } else if (key == kMoveSupportDocsUrlKey) {
        if (!is_docs_address(value))
            throw Error("move_support_docs_url must be an http:// or https:// address");
    } else if (key == kImportMaxMbKey) {
        // Called only for its exception; the parsed number is dropped, since the setting is stored
        // as text.
        parse_import_max_mb(value);
    } else if (key == kAiConcurrencyKey) {
        parse_ai_concurrency(value);
    } else if (key == kUpdateCheckOnStartKey) {
        parse_update_check_on_start(value);
    } else if (const EndpointSetting* endpoint = find_endpoint_setting(key)) {
        check_endpoint_setting(*endpoint, value);
    } else {
        // The endpoint keys come from their table, so a new one shows up here by itself; the other
        // names are written by hand.
        std::string known = "ai_provider, ai_model, azure_cloud";
        for (const EndpointSetting& e : kEndpointSettings)
            known += std::string(", ") + e.key;
        throw Error(
            "Unknown setting " + key + " (known: " + known +
            ", import_max_mb, move_support_docs_url, discovery_concurrency, ai_concurrency, "
            "update_check_on_start; API "
            "keys are kept in the keychain)");
    }
}

} // namespace vantrel::settings
