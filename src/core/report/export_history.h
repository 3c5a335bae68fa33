// The export history as the Reports view and `exports list` show it: file names from
// either kind of path, the search over file, project and client names, format labels.
#pragma once

#include "core/store/records.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::report {

// The last non-empty part of the path split on "/" or "\"; empty without one.
std::string export_file_name(const store::OptText& path);

// "PDF", "Markdown", "CSV"; any other format upper-cased.
std::string export_format_label(std::string_view format);

// The query trimmed and lower-cased; a row matches when its file name, project name or
// client name contains it. The format is not searched: "pdf" finds files named so.
bool export_matches(const store::ExportEntry& entry, std::string_view query);

std::vector<store::ExportEntry> filter_exports(std::vector<store::ExportEntry> entries,
                                               std::string_view query);

} // namespace vantrel::report
