/*
 * Turns the stored theme preference into one light or dark state and pushes it to the application
 * as a style sheet and palettes. A change by the user or, in System mode, by the desktop runs
 * recompute(), which settles dark_, and then apply(), which hands out the results and emits
 * changed. colours(), palette() and style_sheet() all derive from dark_, so recompute() has to
 * come first. The constructor stops after recompute(): the style sheet is not set until apply()
 * runs.
 */
#include "ui/shell/theme.h"

#include <QApplication>
#include <QSettings>
#include <QWidget>

namespace vantrel::ui {

namespace {

// Muted text is dark enough for 4.5:1 on every light surface, the tinted ones included.
const Colours kLight{QColor("#f6f8fb"), QColor("#ffffff"), QColor("#ffffff"), QColor("#0f172a"),
                     QColor("#5b6b82"), QColor("#e2e8f0"), QColor("#2a5bd6"), QColor("#2350c2"),
                     QColor("#ffffff"), QColor("#f1f5f9"), QColor("#f1f5f9"), QColor("#eaf0fc"),
                     QColor("#ffffff")};

// The primary fill is deep enough for white button text at 4.5:1.
const Colours kDark{QColor("#0b1120"), QColor("#111a2c"), QColor("#0d1526"), QColor("#e5e9f0"),
                    QColor("#94a3b8"), QColor("#223049"), QColor("#2f64d8"), QColor("#3a6fe2"),
                    QColor("#ffffff"), QColor("#1b2638"), QColor("#18233a"), QColor("#172a52"),
                    QColor("#0f1829")};

// The name is the value of a label's badge property, and each theme has its own pair of background
// and text colour. The strings go into the style sheet as they stand, so they must be valid
// colours there.
struct BadgeColours {
    const char *name, *light_bg, *light_fg, *dark_bg, *dark_fg;
};
constexpr BadgeColours kBadges[] = {
    {"neutral", "#f1f5f9", "#334155", "#1e293b", "#cbd5e1"},
    {"success", "#dcfce7", "#166534", "#0f2e1f", "#4ade80"},
    {"warning", "#fef3c7", "#92400e", "#33260b", "#fbbf24"},
    {"destructive", "#fee2e2", "#b91c1c", "#3b1219", "#f87171"},
    {"critical", "#dc2626", "#ffffff", "#dc2626", "#ffffff"},
    {"info", "#dbeafe", "#1e40af", "#13254a", "#93c5fd"},
    {"caution", "#ffedd5", "#c2410c", "#3a1d0b", "#fb923c"},
};

// Halfway between two colours: a disabled primary button over its background.
QColor mix(const QColor& a, const QColor& b) {
    // Each channel is averaged in integers, rounding down: #2a5bd6 with #f6f8fb gives red (42 +
    // 246) / 2 = 144, green 339 / 2 = 169 and blue 465 / 2 = 232, which is #90a9e8. Alpha is not
    // mixed; the result is opaque.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// Gives the "#rrggbb" form that style sheets read; an alpha channel would be dropped.
QString hex(const QColor& c) {
    return c.name(QColor::HexRgb);
}

} // namespace

// The match is exact and case-sensitive. Any other text, including the empty string a missing
// setting yields, means System, so a first start follows the desktop.
ThemePreference parse_theme(const QString& stored) {
    if (stored == "light") return ThemePreference::Light;
    if (stored == "dark") return ThemePreference::Dark;
    return ThemePreference::System;
}

// The inverse of parse_theme(), used for what is written to the settings. The two must agree on
// the spelling, or a saved Light or Dark choice would come back as System.
QString theme_name(ThemePreference preference) {
    switch (preference) {
    case ThemePreference::Light:
        return "light";
    case ThemePreference::Dark:
        return "dark";
    case ThemePreference::System:
        return "system";
    }
    // Reached only by a value outside the enumerators; it gives the same default as parse_theme().
    return "system";
}

// The settings and the source are held by reference and have to outlive the theme. The preference
// is read in the initialiser list because both calls in the body depend on it.
Theme::Theme(QSettings& settings, SchemeSource& source, QObject* parent)
    : QObject(parent), settings_(settings), source_(source),
      preference_(parse_theme(settings.value("theme").toString())) {
    follow_system(preference_ == ThemePreference::System);
    recompute();
}

// The choice is saved and synced before it is applied. apply() runs even if the colours stay the
// same: going from Light to System on a light desktop leaves dark_ false, yet listeners such as
// the sidebar's theme buttons still need the changed signal.
void Theme::set_preference(ThemePreference preference) {
    preference_ = preference;
    settings_.setValue("theme", theme_name(preference));
    settings_.sync();
    follow_system(preference == ThemePreference::System);
    recompute();
    apply();
}

// The reference is to one of two constant tables and does not follow a later switch, so callers
// should ask again after changed rather than keep it.
const Colours& Theme::colours() const {
    return dark_ ? kDark : kLight;
}

void Theme::follow_system(bool follow) {
    // Without this check, choosing System twice would connect the lambda twice, and each change of
    // the desktop would then be applied twice.
    if (follow == following_) return;
    following_ = follow;
    if (follow) {
        connect(&source_, &SchemeSource::changed, this, [this] {
            recompute();
            apply();
        });
    } else {
        // The lambda has no name to disconnect by, so every connection from this signal to this
        // object is removed.
        disconnect(&source_, &SchemeSource::changed, this, nullptr);
    }
}

// Only settles dark_ and shows nothing by itself. The source is asked in System mode alone, so an
// explicit Light or Dark choice holds whatever the desktop prefers.
void Theme::recompute() {
    switch (preference_) {
    case ThemePreference::Light:
        dark_ = false;
        break;
    case ThemePreference::Dark:
        dark_ = true;
        break;
    case ThemePreference::System:
        dark_ = source_.prefers_dark();
        break;
    }
}

// The window is held by a guarded pointer, not owned, so it may be destroyed at any time without
// being taken off the list. Its palette is set at once because the next apply() may be a long way
// off.
void Theme::track_window(QWidget* window) {
    windows_.emplace_back(window);
    window->setPalette(palette());
}

void Theme::apply() {
    const QPalette p = palette();
    // The cast gives null when there is no widget application; the style sheet and application
    // palette are then skipped and only the tracked windows are updated.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setStyleSheet(style_sheet());
        // Widgets with a style sheet of their own, dialogs and popups start from the
        // application's palette rather than their window's: it must be the theme's too.
        QApplication::setPalette(p);
    }
    // Destroyed windows are dropped first, as the loop below uses each pointer without a null
    // check.
    std::erase_if(windows_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    for (auto& w : windows_)
        w->setPalette(p);
    // Emitted last, so listeners that read colours() or repolish widgets find the new style sheet
    // and palettes in place.
    emit changed();
}

QPalette Theme::palette() const {
    const Colours& c = colours();
    QPalette p;
    // Setting a role without naming a group covers the active, inactive and disabled states alike.
    // Disabled controls therefore get no paler text from this palette; that look comes from the
    // :disabled rules in style_sheet().
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.input);
    p.setColor(QPalette::AlternateBase, c.secondary);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.primary_text);
    p.setColor(QPalette::PlaceholderText, c.muted);
    p.setColor(QPalette::ToolTipBase, c.surface);
    p.setColor(QPalette::ToolTipText, c.text);
    // In both themes this equals the accent text colour that style_sheet() passes for %17, so a
    // change to one belongs in the other too.
    p.setColor(QPalette::Link, dark_ ? QColor("#8fb0ff") : c.primary); // read as text
    p.setColor(QPalette::Mid, c.border);
    return p;
}

// Widgets choose their rules through dynamic properties such as role, variant, card or nav, and a
// few through object names. Renaming one here without changing the code that sets it leaves the
// widget with the general look and no error.
QString Theme::style_sheet() const {
    const Colours& c = colours();
    // The markers are filled in two rounds: the first arg() call takes nine values for %1 to %9,
    // the second eight for %10 to %17, in the order of the arguments. Each call fills the
    // lowest-numbered markers still in the text, not fixed numbers. So every number must stay in
    // use: if the last rule with %8 went away, the hover colour would land in %9 and the later
    // values would shift as well.
    QString qss =
        QStringLiteral(R"(
QMainWindow, QDialog, QWidget#screenArea, QScrollArea#mainScroll, QWidget#mainContent { background: %1; color: %4; }
QWidget { color: %4; }
QToolTip { background: %2; color: %4; border: 1px solid %6; border-radius: 6px; padding: 4px 8px; }
QFrame[card="true"] { background: %2; border: 1px solid %6; border-radius: 10px; }
QFrame[card="true"][clickable="true"]:hover { border-color: %7; }
QWidget[empty="framed"] { border: 1px dashed %5; border-radius: 10px; }
QLabel { background: transparent; }
QLabel[role="title"] { font-size: 26px; font-weight: 700; }
QLabel[role="heading"] { font-size: 16px; font-weight: 600; }
QLabel[role="eyebrow"] { font-size: 11px; font-weight: 600; color: %17; letter-spacing: 1px; }
QLabel[role="muted"] { color: %5; }
QLabel[role="small"] { color: %5; font-size: 12px; }
QLabel[role="figure"] { font-size: 30px; font-weight: 700; }
QLabel[role="headerIcon"] { background: %12; border-radius: 10px; }
QLabel[role="stepNumber"] { background: %12; color: %17; border-radius: 12px; font-weight: 700; font-size: 12px; }
QWidget[role="strong"] { font-weight: 600; }
QLabel[role="tick"] { color: %15; font-weight: 700; }
QPushButton[variant="dangerGhost"] { background: transparent; border: 1px solid transparent; color: %16; }
QPushButton[variant="dangerGhost"]:hover { background: %11; }
QLabel[role="fieldLabel"] { font-size: 13px; font-weight: 600; }
QFrame[row="true"] { border-radius: 8px; background: transparent; }
QFrame[row="true"]:hover { background: %11; }
QFrame[card="true"][selected="true"] { border: 1px solid %7; background: %12; }
QLabel[role="error"] { color: %16; font-size: 12px; }
QPushButton { border-radius: 8px; padding: 8px 14px; font-weight: 600; border: 1px solid %6; background: %2; color: %4; }
QPushButton:hover { background: %11; }
QPushButton:disabled { color: %5; }
QPushButton[variant="primary"] { background: %7; color: %9; border: 1px solid %7; }
QPushButton[variant="primary"]:hover { background: %8; border-color: %8; }
QPushButton[variant="primary"]:disabled { background: %14; border-color: %14; color: %9; }
QPushButton[variant="secondary"] { background: %10; border: 1px solid %10; }
QPushButton[variant="secondary"]:hover { background: %6; }
QPushButton[variant="ghost"] { background: transparent; border: 1px solid transparent; }
QPushButton[variant="ghost"]:hover { background: %11; }
QPushButton[variant="destructive"] { background: #dc2626; color: #ffffff; border: 1px solid #dc2626; }
QPushButton[variant="destructive"]:hover { background: #b91c1c; }
QPushButton[variant="link"] { background: transparent; border: none; color: %17; padding: 0px; }
QPushButton[variant="link"]:hover { text-decoration: underline; }
QPushButton[nav="true"] { text-align: left; border: none; background: transparent; padding: 7px 10px; font-weight: 500; color: %5; border-radius: 7px; }
QPushButton[nav="true"]:hover { background: %11; color: %4; }
QPushButton[nav="true"][active="true"] { background: %12; color: %17; font-weight: 600; }
QPushButton[themeButton="true"] { padding: 5px 6px; font-size: 12px; font-weight: 500; border: none; border-radius: 6px; background: transparent; color: %5; }
QPushButton[themeButton="true"]:checked { background: %2; color: %4; border: 1px solid %6; }
QWidget#themeControl { background: %10; border-radius: 8px; }
QWidget#sidebar { background: %3; border-right: 1px solid %6; }
QLabel[role="sectionLabel"] { font-size: 11px; font-weight: 600; color: %5; letter-spacing: 1px; padding: 10px 10px 4px 10px; }
QLabel[role="projectBox"] { background: %10; border: 1px solid %6; border-radius: 8px; padding: 8px 10px; font-weight: 600; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox { background: %13; border: 1px solid %6; border-radius: 8px; padding: 7px 10px; selection-background-color: %7; selection-color: %9; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 1px solid %7; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox::down-arrow { image: url(:/images/chevron-down.svg); width: 14px; height: 14px; }
QComboBox QAbstractItemView { background: %2; color: %4; border: 1px solid %6; border-radius: 8px; padding: 4px; selection-background-color: %12; selection-color: %4; outline: none; }
QComboBox QAbstractItemView::item { min-height: 26px; padding: 2px 8px; border-radius: 5px; }
QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover { background: %12; color: %4; }
QTabWidget::pane { border: none; top: 0px; padding-top: 8px; background: transparent; }
QTabWidget > QStackedWidget, QTabWidget > QStackedWidget > QWidget { background: transparent; }
QTabBar { qproperty-drawBase: 0; }
QTabBar::tab { background: %10; color: %5; border: 1px solid %6; border-radius: 8px; padding: 7px 16px; margin-right: 6px; font-weight: 600; }
QTabBar::tab:hover { color: %4; }
QTabBar::tab:selected { background: %2; color: %4; border-color: %7; }
QTableView { background: %2; color: %4; border: 1px solid %6; border-radius: 8px; gridline-color: %6; selection-background-color: %12; selection-color: %4; }
QHeaderView::section { background: %10; color: %5; border: none; border-bottom: 1px solid %6; padding: 6px 8px; font-weight: 600; }
QMenu { background: %2; border: 1px solid %6; border-radius: 8px; padding: 4px; }
QMenu::item { padding: 6px 18px; border-radius: 5px; }
QMenu::item:selected { background: %12; }
QMenu::item:disabled { color: %5; }
QRadioButton { spacing: 8px; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator, QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid %5; background: %13; }
QCheckBox::indicator { border-radius: 4px; }
QRadioButton::indicator { border-radius: 9px; }
QCheckBox::indicator:checked { background: %7; border-color: %7; image: url(:/images/check.svg); }
QRadioButton::indicator:checked { width: 8px; height: 8px; border: 5px solid %7; background: %9; }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: %6; background: %10; }
QFrame#toast { background: %2; border: 1px solid %6; border-radius: 10px; }
QFrame#toast QLabel { background: transparent; color: %4; border: none; }
QFrame#toast QLabel#toastDescription { color: %5; }
QFrame#toast QPushButton { border-radius: 6px; padding: 4px 10px; font-size: 12px; font-weight: 600; }
QFrame#toast QPushButton#toastAction { background: %4; color: %2; border: none; }
QFrame#toast QPushButton#toastCancel { background: %10; color: %4; border: none; }
QFrame#toast QPushButton#toastClose { background: transparent; color: %5; border: none; padding: 0px; font-size: 14px; }
QFrame#toast QPushButton#toastClose:hover { color: %4; }
QToolButton#detailClose { background: transparent; color: %5; border: none; border-radius: 6px; padding: 0px 6px; font-size: 20px; }
QToolButton#detailClose:hover { color: %4; background: %10; }
QScrollArea { border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %6; border-radius: 4px; min-height: 30px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0px; width: 0px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: %6; border-radius: 4px; min-width: 30px; }
QLabel[badge] { border-radius: 6px; padding: 2px 8px; font-size: 12px; font-weight: 600; }
QLabel[badge="outline"] { border: 1px solid %6; color: %4; background: transparent; }
)")
            .arg(hex(c.background), hex(c.surface), hex(c.sidebar), hex(c.text), hex(c.muted),
                 hex(c.border), hex(c.primary), hex(c.primary_hover), hex(c.primary_text))
            .arg(hex(c.secondary), hex(c.hover), hex(c.active), hex(c.input),
                 hex(mix(c.primary, c.background)),
                 // Success and error text: the light tones are too pale on the dark surfaces.
                 QLatin1String(dark_ ? "#4ade80" : "#15803d"),
                 QLatin1String(dark_ ? "#f87171" : "#dc2626"),
                 // Accent text: the dark theme's button blue is too deep to read as text on
                 // its tinted surfaces.
                 QLatin1String(dark_ ? "#8fb0ff" : "#2a5bd6"));
    // Appended after the main text is filled in, so %1 to %3 here are separate from the numbers
    // above. In the light theme the first entry gives QLabel[badge="neutral"] with background
    // #f1f5f9 and text #334155. Shape and font come from the general QLabel[badge] rule, and
    // "outline" has its own rule there instead of a table entry.
    for (const auto& b : kBadges)
        qss += QStringLiteral("QLabel[badge=\"%1\"] { background: %2; color: %3; }\n")
                   .arg(QLatin1String(b.name), QLatin1String(dark_ ? b.dark_bg : b.light_bg),
                        QLatin1String(dark_ ? b.dark_fg : b.light_fg));
    return qss;
}

} // namespace vantrel::ui
