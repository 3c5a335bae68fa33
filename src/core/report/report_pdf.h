// The professional PDF: cover, table of contents with page numbers filled in after layout,
// one numbered section per documentation section with its Markdown drawn natively, the
// findings cards, the resource appendix, running footer and bookmarks.
#pragma once

#include "core/report/report_model.h"

#include <string>
#include <vector>

namespace vantrel::report {

struct RenderedReport {
    std::string bytes;
    int pages = 0;
    std::vector<std::string> warnings; // an unreadable logo, an unreadable findings list
};

RenderedReport render_report_pdf(const ReportModel& model, const ExportOptions& options);

} // namespace vantrel::report
