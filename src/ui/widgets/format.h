// How stored values read on screen: store timestamps as local dates, absent values as a dash.
#pragma once

#include "core/text/strings.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::ui {

// "2026-12-16 06:40:00" (UTC) -> the local date in the system's short form; the text
// itself when it is not a store timestamp.
QString local_date(const QString& stored_utc);
QString local_date(const std::string& stored_utc);

QString qs(const std::string& text);
QString qs(const std::optional<std::string>& text); // empty when absent

// text::or_dash as Qt text.
QString or_dash(const std::optional<std::string>& text, std::string_view dash = text::kDash);
QString or_dash(const std::string& text, std::string_view dash = text::kDash);
// text::kDash as Qt text, for a cell that has no value at all.
QString dash_text();

} // namespace vantrel::ui
