#include "ui/shell/wheel_rule.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace vantrel::ui {

bool WheelRule::guards(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget)) return false; // scrolling is its purpose
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

bool WheelRule::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Polish && guards(widget) &&
        widget->focusPolicy() == Qt::WheelFocus) {
        // Qt gives wheel-focus widgets focus before they see the wheel, which would let
        // every turn through.
        widget->setFocusPolicy(Qt::StrongFocus);
    } else if (event->type() == QEvent::Wheel && guards(widget) && !widget->hasFocus()) {
        // Ignored, the wheel travels on to the scroll area around the widget.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantrel::ui
