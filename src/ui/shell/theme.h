// Light, dark or system appearance: the preference kept in QSettings under "theme", the
// palette and style sheet for it, and, while "system", following the desktop's colour
// scheme as it changes.
#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QSettings;
class QWidget;

namespace vantrel::ui {

enum class ThemePreference { Light, Dark, System };

// "light", "dark" and "system"; any other stored value reads as System.
ThemePreference parse_theme(const QString& stored);
QString theme_name(ThemePreference preference);

// Where "system" learns whether the desktop prefers dark.
class SchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool prefers_dark() const = 0;
signals:
    void changed();
};

// The desktop portal's colour-scheme setting over D-Bus when the portal answers; the
// platform palette otherwise.
std::unique_ptr<SchemeSource> make_system_scheme_source();

struct Colours {
    QColor background, surface, sidebar, text, muted, border, primary, primary_hover, primary_text,
        secondary, hover, active, input;
};

class Theme : public QObject {
    Q_OBJECT
public:
    // Reads the preference from `settings`; the source is shared, not owned.
    Theme(QSettings& settings, SchemeSource& source, QObject* parent = nullptr);

    ThemePreference preference() const { return preference_; }
    // Stores the preference at once and applies it.
    void set_preference(ThemePreference preference);
    bool dark() const { return dark_; }
    const Colours& colours() const;

    // Sets the application style sheet and the palette of every tracked window.
    void apply();
    // A top-level window that takes the theme's palette now and on every change.
    void track_window(QWidget* window);

    QString style_sheet() const;
    QPalette palette() const;

signals:
    void changed();

private:
    void follow_system(bool follow);
    void recompute();

    QSettings& settings_;
    SchemeSource& source_;
    ThemePreference preference_;
    bool dark_ = false;
    bool following_ = false;
    std::vector<QPointer<QWidget>> windows_;
};

} // namespace vantrel::ui
