// The two project dialogs shared by the list and the project's home: duplicate (name and
// mode) and the delete confirmation. Both run their write off the UI thread and report
// the outcome with a toast.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantrel::ui {
class AppContext;
}

namespace vantrel::ui::projects {

class DuplicateDialog : public QDialog {
    Q_OBJECT
public:
    DuplicateDialog(AppContext& context, QString project_id, const QString& project_name,
                    QWidget* parent);

    QLineEdit* name_field() const { return name_; }
    QPushButton* duplicate_button() const { return duplicate_; }
    // Chooses a mode by its label ("Full Copy", "Structure Only", "Template Only").
    bool choose_mode(const QString& label);

signals:
    void duplicated(const QString& new_project_id);

private:
    void submit();
    void sync_selection();

    AppContext& context_;
    QString project_id_;
    QLineEdit* name_;
    std::vector<std::pair<QRadioButton*, QFrame*>> modes_;
    QPushButton* duplicate_;
    QPushButton* cancel_;
};

class DeleteDialog : public QDialog {
    Q_OBJECT
public:
    DeleteDialog(AppContext& context, QString project_id, const QString& project_name,
                 QWidget* parent);

    QString text() const;
    QPushButton* delete_button() const { return delete_; }
    QPushButton* cancel_button() const { return cancel_; }

signals:
    void deleted();

private:
    void submit();

    AppContext& context_;
    QString project_id_;
    QLabel* text_;
    QPushButton* delete_;
    QPushButton* cancel_;
};

} // namespace vantrel::ui::projects
