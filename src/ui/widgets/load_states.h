// The first two pages of a screen's state stack, alike on every screen that loads its data:
// the loading indicator, then the load failure with its Retry.
#pragma once

#include <QString>

#include <functional>

class QStackedWidget;

namespace vantrel::ui {

class EmptyState;

// Adds both pages to `stack` (at the next two indexes) and returns the failure page, whose
// description the screen sets to the classified error; its Retry calls `retry`.
EmptyState* add_load_states(QStackedWidget* stack, const QString& loading,
                            const QString& failed_title, std::function<void()> retry);

} // namespace vantrel::ui
