// The six move-support classifications every rule value and assessed resource carries, in
// their canonical order, with the labels badges, tables and prompts show.
#pragma once

#include <string_view>

namespace vantrel::migration {

inline constexpr std::string_view kSupported = "SUPPORTED";
inline constexpr std::string_view kSupportedWithPrerequisites = "SUPPORTED_WITH_PREREQUISITES";
inline constexpr std::string_view kConditionallySupported = "CONDITIONALLY_SUPPORTED";
inline constexpr std::string_view kNotSupported = "NOT_SUPPORTED";
inline constexpr std::string_view kRequiresManualRecreation = "REQUIRES_MANUAL_RECREATION";
inline constexpr std::string_view kUnknownRequiresReview = "UNKNOWN_REQUIRES_REVIEW";

struct ClassificationInfo {
    std::string_view value;
    std::string_view short_label; // badges, tables, exports
    std::string_view long_label;  // the AI migration prompt
};

// Canonical order: the order of the filter chips.
inline constexpr ClassificationInfo kClassifications[] = {
    {kSupported, "Supported", "Supported"},
    {kSupportedWithPrerequisites, "With Prerequisites", "With Prerequisites"},
    {kConditionallySupported, "Conditional", "Conditional"},
    {kNotSupported, "Not Supported", "Not Supported"},
    {kRequiresManualRecreation, "Recreate", "Requires Recreation"},
    {kUnknownRequiresReview, "Review Needed", "Review Needed"},
};

// The entry of a value, or nullptr for a text that is none of the six.
const ClassificationInfo* classification_info(std::string_view value);

// The short label, or the value itself when it is none of the six.
std::string_view short_label(std::string_view value);

// NOT_SUPPORTED and REQUIRES_MANUAL_RECREATION: the resource blocks the move.
bool is_blocker(std::string_view value);

} // namespace vantrel::migration
