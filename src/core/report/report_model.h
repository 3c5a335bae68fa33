// What the professional PDF shows: the export options of the form and the report model
// built from the project's documentation, findings and inventory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::store {
class Store;
}

namespace vantrel::report {

struct ExportOptions {
    std::string template_id = "modern-technical";
    std::string report_type = "technical_ops";
    bool include_cover_page = true;
    bool include_findings = true;
    bool include_appendix = false;
    bool compact_mode = false;
    std::string organization_name, footer_text;
    std::string accent_color = "#2563eb";
    std::string font_color = "#000000";
    std::string font_family; // empty: the template's
    std::string logo_png;    // the logo file's bytes; empty: none
};

struct ReportSection {
    std::string key, title, content;
    int sort_order = 0;
};

struct ReportFinding {
    std::string title, severity, description, category;
};

struct TypeCount {
    std::string type, label;
    std::int64_t count = 0;
};

struct AppendixRow {
    std::string name, type, resource_group, location, subscription;
};

struct ReportModel {
    std::string title, project_name, client_name, generated_at, report_type;
    std::string organization_name, logo_png;
    std::vector<ReportSection> sections;
    std::vector<ReportFinding> findings;
    std::vector<TypeCount> resource_summary;
    std::vector<AppendixRow> appendix_resources;
    // What the user should know although the report was made: an unreadable findings list.
    std::vector<std::string> warnings;
};

// "Technical Operations", "Architecture Handoff", ...; another key as it is.
std::string report_type_label(std::string_view key);

// Throws vantrel::Error "No documentation found. Generate documentation first." when the
// project has none.
ReportModel build_report_model(store::Store& store, const std::string& project_id,
                               const ExportOptions& options, const std::string& generated_at);

} // namespace vantrel::report
