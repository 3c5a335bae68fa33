// The top of every screen: optional icon and eyebrow, a one-line title cut with an
// ellipsis, an optional description, and action buttons at the right.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vantrel::ui {

class PageHeader : public QWidget {
    Q_OBJECT
public:
    explicit PageHeader(const QString& title, QWidget* parent = nullptr);

    void set_title(const QString& title);
    void set_eyebrow(const QString& eyebrow); // shown upper-case; empty hides it
    void set_description(const QString& description);
    void set_icon(const QIcon& icon);
    // A widget right after the title, such as a status badge.
    void add_title_widget(QWidget* widget);
    // Buttons at the right, in the order added.
    QPushButton* add_action(const QString& text, const char* variant = "primary");
    void add_action_widget(QWidget* widget);

    QString title() const { return title_text_; }
    QString eyebrow() const;
    QString description() const;

private:
    QString title_text_;
    QLabel* icon_;
    QLabel* eyebrow_;
    QLabel* title_;
    QLabel* description_;
    QHBoxLayout* title_row_;
    QHBoxLayout* actions_;
};

} // namespace vantrel::ui
