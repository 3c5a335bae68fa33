/*
 * Turns stored status and severity strings into a label and a look, then shows them in a rounded
 * label. The two make functions run the string through the mapping functions and hand the result
 * to Badge. Badge::set publishes the look's name as the "badge" property, so styling follows the
 * property and not the C++ type.
 */
#include "ui/widgets/badges.h"

#include "ui/widgets/format.h"
#include "ui/widgets/style.h"

#include <QRegularExpression>

namespace vantrel::ui {

BadgeLook status_look(const QString& status) {
    // Whole strings are compared, so a compound such as "completed_with_errors" matches neither
    // list and ends up neutral.
    static const QStringList kSuccess = {"complete", "completed", "parsed",
                                         "ready",    "done",      "validated"};
    static const QStringList kWarning = {"ingesting",  "analyzing", "pending",    "in_progress",
                                         "processing", "running",   "interrupted"};
    const QString s = status.toLower();
    if (kSuccess.contains(s)) return BadgeLook::Success;
    if (kWarning.contains(s)) return BadgeLook::Warning;
    if (s == "error" || s == "failed") return BadgeLook::Destructive;
    return BadgeLook::Neutral;
}

QString status_label(const QString& status) {
    if (status.isEmpty()) return dash_text();
    static const QRegularExpression kSeparators("[_-]+");
    // A run of separators becomes one space, so "in__progress" gives "In Progress".
    QString out = QString(status).replace(kSeparators, " ");
    bool word_start = true;
    for (auto& ch : out) {
        if (ch.isSpace()) {
            word_start = true;
        } else if (word_start) {
            // Only the first letter of a word is raised and the rest keep their case: "FAILED"
            // stays "FAILED".
            ch = ch.toUpper();
            word_start = false;
        }
    }
    return out;
}

Severity severity_of(const QString& severity) {
    const QString s = severity.toLower();
    if (s == "critical") return {"Critical", BadgeLook::DestructiveStrong, 0};
    if (s == "high") return {"High", BadgeLook::Destructive, 1};
    if (s == "medium") return {"Medium", BadgeLook::Warning, 2};
    if (s == "low") return {"Low", BadgeLook::Info, 3};
    if (s == "info") return {"Info", BadgeLook::Neutral, 4};
    // Unknown values look like "info", but rank 9 sorts them after real info rows at 4.
    return {"Info", BadgeLook::Neutral, 9};
}

const char* look_name(BadgeLook look) {
    switch (look) {
    case BadgeLook::Neutral:
        return "neutral";
    case BadgeLook::Success:
        return "success";
    case BadgeLook::Warning:
        return "warning";
    case BadgeLook::Destructive:
        return "destructive";
    case BadgeLook::DestructiveStrong:
        return "critical";
    case BadgeLook::Info:
        return "info";
    case BadgeLook::Outline:
        return "outline";
    case BadgeLook::Caution:
        return "caution";
    }
    return "neutral";
}

Badge::Badge(const QString& text, BadgeLook look, QWidget* parent) : QLabel(parent), look_(look) {
    set(text, look);
}

void Badge::set(const QString& text, BadgeLook look) {
    look_ = look;
    setText(text);
    // Set before the repolish, because Qt does not re-evaluate style sheet property selectors when
    // a property changes.
    setProperty("badge", QString::fromLatin1(look_name(look)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    style::repolish(this);
}

Badge* make_status_badge(const QString& status, QWidget* parent) {
    return new Badge(status_label(status), status_look(status), parent);
}

Badge* make_severity_badge(const QString& severity, QWidget* parent) {
    const Severity s = severity_of(severity);
    return new Badge(s.label, s.look, parent);
}

} // namespace vantrel::ui
