// The plain ("simple") PDF of the documentation: an A4 title page, then each section on new
// pages as lightly simplified text, without header, footer or page numbers.
#pragma once

#include "core/report/documentation_export.h"

#include <string>
#include <string_view>

namespace vantrel::report {

// The section text as the simple PDF prints it: heading marks, emphasis and code marks
// removed, table rows as their cells joined by "  |  ", separator lines blank.
std::string simplify_markdown(std::string_view markdown);

std::string render_simple_pdf(const DocumentationExport& doc);

} // namespace vantrel::report
