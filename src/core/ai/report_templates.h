// What a documentation is made of: the built-in report templates, the default section list,
// the writing styles and, per section key, the resource filter and context instruction.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::ai {

inline constexpr const char* kDetailedTechnical = "detailed_technical";
inline constexpr const char* kArchitectural = "architectural";
inline constexpr const char* kExecutive = "executive";
inline constexpr const char* kMigration = "migration";

struct SectionDefinition {
    const char* key;
    const char* title;
    const char* prompt_style;
    bool include_evidence;
};

struct ReportTemplate {
    const char* id;
    const char* name;
    const char* audience;
    const char* description;
    std::span<const SectionDefinition> sections;
};

// In display order.
std::span<const ReportTemplate> report_templates();
const ReportTemplate* find_template(std::string_view id);
// The built-in template whose section keys are exactly these, in any order (same number of
// keys, every key present); nullptr when none is. Runs do not store their template, so the
// export view recognises it this way.
const ReportTemplate* template_of_sections(std::span<const std::string> section_keys);
// The eleven sections used when no template is chosen.
std::span<const SectionDefinition> default_sections();

// "Technical Ops", "Architecture", "Executive"; another audience shows as it is.
std::string audience_label(std::string_view audience);

// The opening of a section's system prompt; an unknown style writes as "detailed_technical".
const char* style_text(std::string_view style);

// The normalised resource types a section key is about; empty when it has no filter.
std::span<const char* const> resource_filter(std::string_view section_key);

// The fixed part of the context instruction of a section key, or nullptr when it has none
// (the opening and risk sections add data after it).
const char* context_instruction(std::string_view section_key);

} // namespace vantrel::ai
