// The project's documentation as the plain exports read it (title, sections in stored
// order, project and client, when it was generated), and its Markdown file.
#pragma once

#include "core/store/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::store {
class Store;
}

namespace vantrel::report {

inline constexpr std::string_view kNoDocumentation =
    "No documentation found. Generate documentation first.";

struct ExportSection {
    std::string title, content;
};

struct DocumentationExport {
    std::string title;
    std::vector<ExportSection> sections;
    std::string project_name = "Project";
    std::optional<std::string> client_name;
    std::string generated_at;
};

// The current local date and time, "2026-12-16, 15:04"; the short date is what precedes the
// first comma.
std::string local_generated_at();

// Throws vantrel::Error kNoDocumentation when the project has none.
DocumentationExport load_documentation_export(store::Store& store, const std::string& project_id,
                                              const std::string& generated_at);

// The table of contents' link target for a section title.
std::string markdown_anchor(std::string_view title);

// The Markdown file, cleaned by safe_markdown.
std::string documentation_markdown(const DocumentationExport& doc);

} // namespace vantrel::report
