// Right-click shows the usual menu only in editable text and on selected text; nowhere
// else. Widgets that offer their own menu keep it: a custom or actions context menu
// policy, or the property "ownContextMenu" set to true (on a scroll area: on the area).
#pragma once

#include <QObject>

namespace vantrel::ui {

class ContextMenuRule : public QObject {
public:
    using QObject::QObject;
    // Whether a right-click on `widget` may show a menu.
    static bool allows(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vantrel::ui
