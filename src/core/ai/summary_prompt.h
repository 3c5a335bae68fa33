// The prompts of the environment summary and the reading of its answer into sections.
#pragma once

#include "core/ai/prompt_data.h"
#include "core/store/records.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace vantrel::ai {

// The section names the prompt demands, in the order it demands them.
inline constexpr std::array<const char*, 6> kSummarySections = {
    "Architecture Overview", "Resource Distribution", "Architectural Patterns",
    "Risks & Concerns",      "Missing Documentation", "Onboarding Notes"};

// The written sections of a stored summary in reading order, titled as the prompt names
// them; the resource distribution is shown apart, as figures.
struct SummaryText {
    const char* title;
    const std::string* text;
};
std::array<SummaryText, 5> summary_texts(const store::Summary& summary);

extern const char* const kSummarySystemPrompt;

// `resources` in name order.
std::string summary_user_prompt(const store::Project& project,
                                const std::vector<store::Resource>& resources);

// Section name -> collected text (untrimmed), for every "## " heading of the answer; a
// heading naming none of the six sections keeps its own title as the name.
std::map<std::string, std::string> split_sections(const std::string& answer);

// {"type": count, ...} in order of first appearance, compact.
std::string distribution_json(const TypeCounts& counts);

// The stored columns made from an answer (model_used is left to the caller).
store::SummaryInput summary_from_answer(const std::string& project_id, const std::string& answer,
                                        const TypeCounts& counts);

} // namespace vantrel::ai
