// The prompts of the AI migration analysis: the fixed system prompt and the user prompt
// built line by line from an assessment result.
#pragma once

#include "core/migration/assessment.h"

#include <string>

namespace vantrel::ai {

extern const char* const kMigrationSystemPrompt;

// Lists at most the first kPromptRowCap resources; the rest are counted by type in a note.
std::string migration_user_prompt(const std::string& project_name,
                                  const migration::AssessmentResult& result);

} // namespace vantrel::ai
