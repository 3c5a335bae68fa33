// Markdown (GitHub flavour: tables, strikethrough, autolinks, task lists) to the HTML a
// QTextDocument shows. Safe mode: raw HTML is dropped and javascript:, vbscript:, file: and
// data: links are emptied, so a model's answer cannot carry markup or active addresses.
#pragma once

#include <QString>

#include <string_view>

namespace vantrel::ui {

QString markdown_to_html(std::string_view markdown);

} // namespace vantrel::ui
