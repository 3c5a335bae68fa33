// What a screen shows when there is nothing to list or a read failed: optional icon, a
// title, a description and its actions in a row, centred, with or without a dashed frame.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vantrel::ui {

class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& title, const QString& description, QWidget* parent = nullptr);

    void set_icon(const QIcon& icon);
    void set_framed(bool framed);
    void set_title(const QString& title);
    void set_description(const QString& description);
    // The main action, first in the row; the caller connects the returned button.
    QPushButton* set_action(const QString& text, const char* variant = "primary");
    // A further action after the main one (another way in, such as the demo project).
    QPushButton* add_action(const QString& text, const char* variant = "outline");

    QString title() const;
    QString description() const;
    QPushButton* action() const { return action_; }

private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* description_;
    QPushButton* action_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    QHBoxLayout* actions_row();
};

} // namespace vantrel::ui
