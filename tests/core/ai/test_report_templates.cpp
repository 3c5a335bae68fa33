// Recognising a documentation's built-in template from its section keys alone, as the export
// view does: the exact key set in any order, nothing more, nothing less.
#include "core/ai/report_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vantrel::ai;

namespace {

std::vector<std::string> keys_of(std::span<const SectionDefinition> sections) {
    std::vector<std::string> keys;
    for (const auto& s : sections)
        keys.emplace_back(s.key);
    return keys;
}

std::string matched(const std::vector<std::string>& keys) {
    const ReportTemplate* t = template_of_sections(keys);
    return t ? t->name : "(none)";
}

TEST(TemplateOfSections, EveryBuiltInTemplateIsRecognisedInAnyOrder) {
    for (const auto& t : report_templates()) {
        auto keys = keys_of(t.sections);
        EXPECT_EQ(matched(keys), t.name);
        std::reverse(keys.begin(), keys.end());
        EXPECT_EQ(matched(keys), t.name) << "reversed";
    }
}

TEST(TemplateOfSections, NearMissesAreCustom) {
    const auto ops = keys_of(find_template("template-technical-ops")->sections);
    const auto exec = keys_of(find_template("template-executive")->sections);
    auto missing_one = ops;
    missing_one.pop_back();
    auto one_extra = exec;
    one_extra.push_back("appendix");
    auto one_swapped = exec;
    one_swapped.back() = "support-notes";
    // Same count as the executive template but a key twice, so one of its keys is absent.
    auto duplicated = exec;
    duplicated.back() = duplicated.front();
    const struct {
        const char* name;
        std::vector<std::string> keys;
    } cases[] = {
        {"one key missing", missing_one},
        {"one key more", one_extra},
        {"one key replaced", one_swapped},
        {"a key twice", duplicated},
        // The list used when no template is chosen is not a built-in template.
        {"default sections", keys_of(default_sections())},
        {"no sections", {}},
        {"keys differ in case",
         {"EXEC-OVERVIEW", "major-services", "complexity", "business-risks", "next-actions"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matched(c.keys), "(none)") << c.name;
}

} // namespace
