// Every setting the program reads, with the value in effect: the stored one or the default
// that applies while none is stored. The command line lists and reads settings through it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::settings {

struct SettingValue {
    std::string key;
    std::string value; // stored, else the default ("" when there is none)
    bool is_default = false;
};

// The known keys in a fixed order, then any other stored keys in key order.
std::vector<SettingValue> effective_settings(const std::map<std::string, std::string>& stored);

// One key of effective_settings; nullopt for a key that is neither known nor stored.
std::optional<SettingValue> effective_setting(const std::map<std::string, std::string>& stored,
                                              const std::string& key);

// Throws vantrel::Error when `model` is not a model of `provider`'s catalogue. A provider
// without a catalogue (the OpenAI-compatible endpoint) takes any non-empty name.
void check_model_for_provider(const std::string& provider, const std::string& model);

// Throws vantrel::Error, naming the key and what it takes, unless `value` is one `key`
// accepts. Only the program's own keys pass: above all, no secret may land in the table.
void check_setting(const std::string& key, const std::string& value,
                   const std::map<std::string, std::string>& stored);

} // namespace vantrel::settings
