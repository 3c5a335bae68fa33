/*
 * Holds the fixed lists that pair stored values with display text, and looks labels up in them.
 * The lists are function-local statics, built on first use and returned by const reference, so
 * callers may keep pointers into them.
 */
#include "ui/projects/project_vocabulary.h"

namespace vantrel::ui::projects {

namespace {

// Linear, case-sensitive search: "azure" among the providers gives "Microsoft Azure", while
// "Azure" matches nothing and comes back unchanged.
QString label_of(const std::vector<Choice>& choices, const QString& value) {
    for (const auto& c : choices)
        if (value == QLatin1String(c.value)) return QString::fromLatin1(c.label);
    return value;
}

} // namespace

const std::vector<Choice>& project_types() {
    // The new project form adds these in order, so the first entry is its initial choice.
    static const std::vector<Choice> kTypes = {{"inherited", "Inherited Environment"},
                                               {"documentation", "Documentation"},
                                               {"onboarding", "Onboarding"},
                                               {"assessment", "Assessment"}};
    return kTypes;
}

const std::vector<Choice>& cloud_providers() {
    static const std::vector<Choice> kProviders = {{"azure", "Microsoft Azure"}};
    return kProviders;
}

QString project_type_label(const QString& value) {
    return label_of(project_types(), value);
}

QString cloud_provider_label(const QString& value) {
    return label_of(cloud_providers(), value);
}

const std::vector<DuplicationMode>& duplication_modes() {
    // The duplicate dialog checks the first entry at the start and finds the chosen mode by index,
    // so reordering changes its default.
    static const std::vector<DuplicationMode> kModes = {
        {store::DuplicateMode::Full, "Full Copy",
         "Project + resources + relationships + findings + documentation. No secrets."},
        {store::DuplicateMode::StructureOnly, "Structure Only",
         "Project + resources + relationships. No AI-generated content."},
        {store::DuplicateMode::TemplateOnly, "Template Only",
         "Project metadata and preferences only. No resource data."},
    };
    return kModes;
}

} // namespace vantrel::ui::projects
