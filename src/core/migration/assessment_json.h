// The assessment result as the compact JSON document stored in `assessment_data`, with its
// members in their fixed order, and reading a stored document back for the screens.
#pragma once

#include "core/migration/assessment.h"

#include <optional>
#include <string>

namespace vantrel::migration {

std::string to_json_text(const AssessmentResult& result);

// Nothing when the text is not an assessment document.
std::optional<AssessmentResult> parse_assessment(const std::string& text);

} // namespace vantrel::migration
