// Status and severity badges: the shared mapping from a stored value to a label and a
// coloured look, and the small rounded label that shows it.
#pragma once

#include <QLabel>
#include <QString>

namespace vantrel::ui {

// Caution is orange: between a warning and a failure (a high move complexity).
enum class BadgeLook {
    Neutral,
    Success,
    Warning,
    Destructive,
    DestructiveStrong,
    Info,
    Outline,
    Caution
};

// Case-insensitive: "completed", "ready", ... success; "running", ... warning; "error",
// "failed" destructive; anything else neutral.
BadgeLook status_look(const QString& status);

// "completed_with_errors" -> "Completed With Errors"; "" -> "—".
QString status_label(const QString& status);

struct Severity {
    QString label;
    BadgeLook look;
    int rank; // sort order: critical 0 ... info 4, unknown values 9
};
Severity severity_of(const QString& severity);

const char* look_name(BadgeLook look);

class Badge : public QLabel {
    Q_OBJECT
public:
    Badge(const QString& text, BadgeLook look, QWidget* parent = nullptr);
    void set(const QString& text, BadgeLook look);
    BadgeLook look() const { return look_; }

private:
    BadgeLook look_;
};

Badge* make_status_badge(const QString& status, QWidget* parent = nullptr);
Badge* make_severity_badge(const QString& severity, QWidget* parent = nullptr);

} // namespace vantrel::ui
