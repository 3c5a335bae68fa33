#include "ui/widgets/style.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace vantrel::ui::style {

QFrame* make_card(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setProperty("card", true);
    card->setAttribute(Qt::WA_StyledBackground);
    return card;
}

QPushButton* make_button(const QString& text, const char* variant, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    set_variant(b, variant);
    return b;
}

void set_variant(QPushButton* button, const char* variant) {
    button->setProperty("variant", QString::fromLatin1(variant));
    repolish(button);
}

QLabel* make_label(const QString& text, const char* role, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    set_role(l, role);
    return l;
}

void set_role(QWidget* widget, const char* role) {
    widget->setProperty("role", QString::fromLatin1(role));
    repolish(widget);
}

void repolish(QWidget* widget) {
    // A widget not yet polished takes its properties into account when it first is;
    // polishing it now would only do the style sheet work twice.
    if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace vantrel::ui::style
