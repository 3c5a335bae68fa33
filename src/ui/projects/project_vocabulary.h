// The project record's vocabularies as the screens show them: project types, cloud
// providers and duplication modes.
#pragma once

#include "core/store/records.h"

#include <QString>

#include <vector>

namespace vantrel::ui::projects {

struct Choice {
    const char* value;
    const char* label;
};

// In display order; "inherited" is the default.
const std::vector<Choice>& project_types();
const std::vector<Choice>& cloud_providers();

// The label of a stored value; a value outside the list is shown as it is.
QString project_type_label(const QString& value);
QString cloud_provider_label(const QString& value);

struct DuplicationMode {
    store::DuplicateMode mode;
    const char* label;
    const char* description;
};
// "Full Copy" (the default), "Structure Only", "Template Only".
const std::vector<DuplicationMode>& duplication_modes();

} // namespace vantrel::ui::projects
