// The mouse wheel scrolls the page, not the value under the pointer: combo boxes, spin
// boxes and sliders take the wheel only once they have focus (a click or Tab gives it).
// Installed once on the application, so every screen and dialog follows it.
#pragma once

#include <QObject>

class QWidget;

namespace vantrel::ui {

class WheelRule : public QObject {
public:
    using QObject::QObject;
    // Whether `widget` is a value the wheel would change.
    static bool guards(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vantrel::ui
