/*
 * Gathers a project's documentation, resources and, if asked for, findings from the store into one
 * ReportModel that layout can draw without going back to the store. Missing documentation stops
 * the build with an error, while unreadable findings only add a warning. Other exceptions from the
 * store reach the caller. Resources are counted by type along the way, and the summary is sorted
 * last.
 */
#include "core/report/report_model.h"

#include "core/ai/report_templates.h"
#include "core/error.h"
#include "core/ingest/type_vocabulary.h"
#include "core/report/documentation_export.h"
#include "core/store/store.h"

#include <algorithm>
#include <unordered_map>

namespace vantrel::report {

namespace {

// A type without a display entry is shown under its raw name.
std::string type_label(const std::string& type) {
    const auto display = ingest::type_display(type);
    return display ? display->label : type;
}

} // namespace

// An unknown key comes back unchanged, so a new report type still prints something.
std::string report_type_label(std::string_view key) {
    if (key == "technical_ops") return "Technical Operations";
    if (key == "architecture") return "Architecture Handoff";
    if (key == "executive") return "Executive Summary";
    if (key == "migration") return "Migration Assessment";
    return std::string(key);
}

ReportModel build_report_model(store::Store& store, const std::string& project_id,
                               const ExportOptions& options, const std::string& generated_at) {
    const auto docs = store.get_documentation(project_id);
    if (!docs) throw Error(std::string(kNoDocumentation));
    ReportModel m;
    m.title = docs->documentation.title;
    // If the project isn't found, both names stay empty and the build goes on.
    if (const auto project = store.find_project(project_id)) {
        m.project_name = project->name;
        m.client_name = project->client_name.value_or("");
    }
    m.generated_at = generated_at;
    // The cover names what the documentation is: its template's audience when its sections
    // are one template's, else the export's own report type.
    std::vector<std::string> keys;
    for (const auto& s : docs->sections)
        keys.push_back(s.section_key);
    // A null result means no single template matched, and the export's report type is used
    // instead.
    const ai::ReportTemplate* kind = ai::template_of_sections(keys);
    m.report_type = report_type_label(kind ? kind->audience : options.report_type);
    m.organization_name = options.organization_name;
    m.logo_png = options.logo_png;
    int order = 0;
    // Sections are numbered from 1 in the order the store returns them, so the numbers have no
    // gaps and the findings entry can take the next one.
    for (const auto& s : docs->sections)
        m.sections.push_back({s.section_key, s.title, s.content, ++order});
    if (options.include_findings) {
        try {
            for (const auto& f : store.list_findings(project_id))
                m.findings.push_back(
                    {f.title, f.severity, f.description.value_or(""), f.category.value_or("")});
        } catch (const std::exception& e) {
            // Drops any findings already copied, so the report holds the full list or none, never
            // a part that looks complete.
            m.findings.clear();
            m.warnings.push_back(std::string("The findings could not be read and are left out: ") +
                                 e.what());
        }
    }
    const auto resources = store.list_resources(project_id);
    std::unordered_map<std::string, std::size_t> index;
    ingest::EffectiveTypes effective;
    for (const auto& r : resources) {
        const std::string& type = effective.of(r.type);
        // The candidate position is the current size, exactly where the push_back below puts a new
        // type; the third distinct type gets 2. A type already seen keeps its earlier position.
        auto [it, inserted] = index.try_emplace(type, m.resource_summary.size());
        if (inserted) m.resource_summary.push_back({type, type_label(type), 0});
        ++m.resource_summary[it->second].count;
        // The appendix keeps one row per resource in store order, whereas the summary above only
        // counts them.
        if (options.include_appendix)
            m.appendix_resources.push_back({r.name, type_label(type), r.resource_group.value_or(""),
                                            r.location.value_or(""), r.subscription.value_or("")});
    }
    // Types with equal counts keep the order they were first met: A 2, B 5, C 2 becomes B, A, C.
    // Sorting moves the entries, so the positions held in index no longer apply after this.
    std::stable_sort(m.resource_summary.begin(), m.resource_summary.end(),
                     [](const TypeCount& a, const TypeCount& b) { return a.count > b.count; });
    return m;
}

} // namespace vantrel::report
