/*
 * Supports a searchable export list: it derives display names and format labels and tests rows
 * against a search text. filter_exports takes the rows by value and drops those export_matches
 * rejects, keeping the order of the rest.
 */
#include "core/report/export_history.h"
#include "core/text/strings.h"

namespace vantrel::report {

namespace {

std::string normalised_query(std::string_view q) {
    return text::ascii_lower(text::trim(q));
}

bool contains(const store::OptText& text, const std::string& query) {
    return text && text::ascii_lower(*text).find(query) != std::string::npos;
}

} // namespace

std::string export_file_name(const store::OptText& path) {
    if (!path) return {};
    const std::string& p = *path;
    std::size_t end = p.size();
    while (end > 0 && (p[end - 1] == '/' || p[end - 1] == '\\'))
        --end;
    // Searches from the last character kept, so trailing separators are ignored: "/out/a.pdf/"
    // gives end 10, slash 4 and "a.pdf". A path of separators alone ends with end at 0 and gives
    // an empty name.
    const std::size_t slash = p.find_last_of("/\\", end == 0 ? 0 : end - 1);
    const std::size_t start = slash == std::string::npos || end == 0 ? 0 : slash + 1;
    return p.substr(start, end - start);
}

std::string export_format_label(std::string_view format) {
    if (format == "pdf") return "PDF";
    if (format == "markdown") return "Markdown";
    if (format == "csv") return "CSV";
    return text::ascii_upper(format);
}

bool export_matches(const store::ExportEntry& e, std::string_view query) {
    const std::string q = normalised_query(query);
    // A blank query matches each row, so an empty search box hides nothing.
    if (q.empty()) return true;
    const std::string file = export_file_name(e.file_path);
    return (!file.empty() && text::ascii_lower(file).find(q) != std::string::npos) ||
           contains(e.project_name, q) || contains(e.client_name, q);
}

std::vector<store::ExportEntry> filter_exports(std::vector<store::ExportEntry> entries,
                                               std::string_view query) {
    std::erase_if(entries, [&](const auto& e) { return !export_matches(e, query); });
    return entries;
}

} // namespace vantrel::report
