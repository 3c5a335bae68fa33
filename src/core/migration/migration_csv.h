// The shown assessment as a CSV file: one row per assessed resource, cells guarded against
// spreadsheet formulas and quoted where they must be.
#pragma once

#include "core/migration/assessment.h"

#include <string>
#include <string_view>

namespace vantrel::store {
class Store;
}

namespace vantrel::migration {

inline constexpr std::string_view kNoAssessment =
    "No migration assessment found. Run an assessment first.";

// A cell as written: a leading "=", "+", "-", "@", tab or carriage return gets a quote
// prefixed; then a cell with a double quote, comma or line break is enclosed in quotes.
std::string csv_cell(std::string_view value);

// Rows joined with line feeds, no trailing line break and no byte-order mark.
std::string assessment_csv(const AssessmentResult& result);

// The project's latest assessment as CSV. Throws vantrel::Error kNoAssessment when there is
// none that can be read.
std::string latest_assessment_csv(store::Store& store, const std::string& project_id);

} // namespace vantrel::migration
