// The sidebar's item icons: one small line drawing per item, in the colour the item's text
// has in the current theme, so they read in light and dark alike.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace vantrel::ui {

// The icon of the sidebar item with this label; a dot for a label without a drawing.
QIcon nav_icon(const QString& label, const QColor& colour);

// Whether `label` has a drawing of its own (every sidebar item should).
bool has_nav_icon(const QString& label);

} // namespace vantrel::ui
