// "/projects/new": the project details form.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantrel::ui {
class AppContext;
}

namespace vantrel::ui::projects {

class NewProjectScreen : public QWidget {
    Q_OBJECT
public:
    explicit NewProjectScreen(AppContext& context, QWidget* parent = nullptr);

    // The accessors hand out the live child widgets, which stay owned by the Qt parent tree;
    // callers must not delete them.
    QLineEdit* name_field() const { return name_; }
    QLineEdit* client_field() const { return client_; }
    QComboBox* provider_field() const { return provider_; }
    QComboBox* type_field() const { return type_; }
    QPlainTextEdit* notes_field() const { return notes_; }
    QPushButton* create_button() const { return create_; }

private:
    void submit();
    void sync_button();

    // Held by reference, so the context must outlive the screen.
    AppContext& context_;
    QLineEdit* name_;
    QLineEdit* client_;
    QComboBox* provider_;
    QComboBox* type_;
    QPlainTextEdit* notes_;
    QPushButton* create_;
    QPushButton* cancel_;
    // True from the start of a submit until its outcome is delivered. Any change to it needs a
    // sync_button call, or the button keeps its old state.
    bool busy_ = false;
};

} // namespace vantrel::ui::projects
