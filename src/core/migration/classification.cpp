/*
 * Exact, case-sensitive lookups over the small classification table; a text outside it is no
 * blocker and serves as its own label.
 */
#include "core/migration/classification.h"

namespace vantrel::migration {

const ClassificationInfo* classification_info(std::string_view value) {
    for (const auto& info : kClassifications)
        if (info.value == value) return &info;
    return nullptr;
}

std::string_view short_label(std::string_view value) {
    const auto* info = classification_info(value);
    // For an unlisted value the view still points at the caller's text, which must outlive it.
    return info ? info->short_label : value;
}

bool is_blocker(std::string_view value) {
    return value == kNotSupported || value == kRequiresManualRecreation;
}

} // namespace vantrel::migration
