// The prompts of one documentation section: the project's inventory prepared once per run
// (types normalised, deep-scan configurations parsed) and the builder that turns it, with a
// section's key, title and style, into the system and user prompts.
#pragma once

#include "core/ai/prompt_data.h"
#include "core/store/records.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vantrel::ai {

inline constexpr std::size_t kDeepScanEntryCap = 30;
inline constexpr std::size_t kDeepScanTextCap = 1500;

// Resource id -> the deep-scan normalised properties of its newest inspection that has
// parseable ones. Rows without them, or whose text is not JSON, are skipped.
using ConfigMap = std::unordered_map<std::string, nlohmann::ordered_json>;
ConfigMap inspection_config_map(const std::vector<store::Inspection>& newest_first);

// What every section of a run reads, prepared once.
struct PromptInventory {
    std::vector<store::Resource> resources; // in name order
    std::vector<std::string> types;         // normalised type of each resource, same order
    ConfigMap configs;
    TypeCounts counts;
    std::vector<std::string> rule_findings;
};
PromptInventory prepare_inventory(std::vector<store::Resource> resources_by_name,
                                  ConfigMap configs);

struct SectionPromptInput {
    std::string section_key, section_title;
    std::string prompt_style; // empty: "detailed_technical"
    std::string project_name;
    store::OptText client_name;
    std::optional<std::string> existing_summary;
    // The project's stored findings, only for sections that include evidence.
    const std::vector<store::Finding>* findings = nullptr;
};

struct SectionPrompt {
    std::string system, user;
};

SectionPrompt build_section_prompt(const PromptInventory& inventory,
                                   const SectionPromptInput& input);

} // namespace vantrel::ai
