/*
 * Answers each size question from the current page alone, where QStackedWidget would take the
 * largest page into account.
 */
#include "ui/widgets/state_stack.h"

namespace vantrel::ui {

StateStack::StateStack(QWidget* parent) : QStackedWidget(parent) {
    // A page switch changes the hints, so the parent layout must be told to ask again.
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize StateStack::sizeHint() const {
    auto* w = currentWidget();
    return w ? w->sizeHint() : QSize();
}

QSize StateStack::minimumSizeHint() const {
    auto* w = currentWidget();
    return w ? w->minimumSizeHint() : QSize();
}

bool StateStack::hasHeightForWidth() const {
    auto* w = currentWidget();
    return w && w->hasHeightForWidth();
}

// Returns -1, Qt's value for no height preference, when the stack is empty; a page whose height
// does not depend on its width gives its hint.
int StateStack::heightForWidth(int width) const {
    auto* w = currentWidget();
    if (!w) return -1;
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

} // namespace vantrel::ui
