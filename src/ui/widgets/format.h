// How stored values read on screen: store timestamps as local dates.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace vantrel::ui {

// "2026-12-16 06:40:00" (UTC) -> the local date in the system's short form; the text
// itself when it is not a store timestamp.
QString local_date(const QString& stored_utc);
QString local_date(const std::string& stored_utc);

QString qs(const std::string& text);
QString qs(const std::optional<std::string>& text); // empty when absent

} // namespace vantrel::ui
