/*
 * Sizes a page stack to its current page alone rather than its largest one, and has the
 * surrounding layout measure again when that page changes.
 */
#include "ui/shell/state_stack.h"

namespace vantrel::ui {

StateStack::StateStack(QWidget* parent) : QStackedWidget(parent) {
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize StateStack::sizeHint() const {
    auto* w = currentWidget();
    return w ? w->sizeHint() : QSize();
}

QSize StateStack::minimumSizeHint() const {
    auto* w = currentWidget();
    return w ? w->minimumSizeHint() : QSize();
}

} // namespace vantrel::ui
