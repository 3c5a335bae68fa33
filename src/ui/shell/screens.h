// The shell's own screens: Getting Started and the placeholder for screens not built yet.
#pragma once

#include <QString>

class QWidget;

namespace vantrel::ui {

class AppContext;

// A page header with the screen's name, shown for known addresses whose screen is missing.
QWidget* make_placeholder_screen(const QString& title);

QWidget* make_getting_started_screen(AppContext& context);

} // namespace vantrel::ui
