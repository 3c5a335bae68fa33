/*
 * Filters context menu events so that a right-click opens a menu only where there is text to act
 * on or where a widget brings its own menu. eventFilter asks allows about the widget that got the
 * event and swallows the event on a no. allows looks at the widget itself first, then at the
 * parent it may be an inner part of.
 */
#include "ui/shell/context_menu_rule.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vantrel::ui {

namespace {

bool editable_or_selected(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly() || e->hasSelectedText();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return !e->isReadOnly() || e->textCursor().hasSelection();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return !e->isReadOnly() || e->textCursor().hasSelection();
    if (auto* e = qobject_cast<QAbstractSpinBox*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<QComboBox*>(w)) return e->isEditable();
    if (auto* e = qobject_cast<QLabel*>(w)) return e->hasSelectedText();
    return false;
}

} // namespace

bool ContextMenuRule::allows(QWidget* widget) {
    if (!widget) return false;
    // A widget's own menu wins even when the widget is read-only and has nothing selected.
    if (widget->contextMenuPolicy() == Qt::CustomContextMenu ||
        widget->contextMenuPolicy() == Qt::ActionsContextMenu ||
        widget->property("ownContextMenu").toBool())
        return true;
    if (editable_or_selected(widget)) return true;
    // Text edits receive the click on their viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget()))
        if (area->viewport() == widget) return allows(area);
    // A line edit inside a spin box or combo box.
    if (auto* parent = widget->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent))
            return editable_or_selected(parent);
    return false;
}

bool ContextMenuRule::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu && watched->isWidgetType()) {
        if (!allows(static_cast<QWidget*>(watched))) {
            // Qt passes an ignored context menu event on to the parent widget, so it is accepted
            // as well as filtered out.
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantrel::ui
