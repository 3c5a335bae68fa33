// Marks widgets with the roles the application style sheet draws (cards, button
// variants, text roles), so screens share one look in both themes.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace vantrel::ui::style {

// A rounded, bordered surface; lay out children inside it.
QFrame* make_card(QWidget* parent = nullptr);

// Variants: "primary", "secondary", "outline", "ghost", "destructive", "link".
QPushButton* make_button(const QString& text, const char* variant = "secondary",
                         QWidget* parent = nullptr);
void set_variant(QPushButton* button, const char* variant);

// Roles: "title", "heading", "eyebrow", "muted", "small", "figure".
QLabel* make_label(const QString& text, const char* role, QWidget* parent = nullptr);
void set_role(QWidget* widget, const char* role);

// Re-evaluates the style sheet after a property changed.
void repolish(QWidget* widget);

} // namespace vantrel::ui::style
