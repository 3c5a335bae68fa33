/*
 * Turns stored strings into display text: the std::string overloads pass through qs() into Qt, so
 * date parsing and dash substitution each live in one place.
 */
#include "ui/widgets/format.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace vantrel::ui {

QString local_date(const QString& stored_utc) {
    QDateTime t = QDateTime::fromString(stored_utc, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid()) return stored_utc;
    // Parsing yields a local time; this relabels the same clock digits as UTC, so toLocalTime()
    // really shifts: 23:30 UTC becomes the next day at UTC+2.
    t.setTimeZone(QTimeZone::utc());
    return QLocale::system().toString(t.toLocalTime().date(), QLocale::ShortFormat);
}

QString local_date(const std::string& stored_utc) {
    return local_date(qs(stored_utc));
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString qs(const std::optional<std::string>& text) {
    return text ? qs(*text) : QString();
}

QString or_dash(const std::optional<std::string>& text, std::string_view dash) {
    return qs(text::or_dash(text, dash));
}

QString or_dash(const std::string& text, std::string_view dash) {
    return qs(text::or_dash(text, dash));
}

QString dash_text() {
    return QString::fromUtf8(text::kDash.data(), static_cast<qsizetype>(text::kDash.size()));
}

} // namespace vantrel::ui
