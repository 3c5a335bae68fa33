/*
 * Builds two modal dialogs that each run one store write and report how it ended. The constructors
 * lay out the widgets and wire the buttons; submit locks its button, copies what the write needs
 * and gives AppContext::run one callback for the store work and one for the outcome. The outcome
 * callback holds the dialog through a QPointer, since it can be closed meanwhile, and on success
 * closes it before emitting its signal.
 */
#include "ui/projects/project_dialogs.h"

#include "ui/projects/project_vocabulary.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/style.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vantrel::ui::projects {

namespace {

// Installs a column layout on the dialog and returns it with the heading in place, so callers
// append their rows below. The dialog must not have a layout yet, because Qt refuses a second one.
QVBoxLayout* dialog_frame(QDialog* d, const QString& title, const QString& subtitle = {}) {
    d->setModal(true);
    d->setWindowTitle(title);
    d->setAttribute(Qt::WA_WindowPropagation); // the window's theme palette
    d->setMinimumWidth(480);
    auto* col = new QVBoxLayout(d);
    col->setContentsMargins(24, 22, 24, 20);
    col->setSpacing(14);
    col->addWidget(style::make_label(title, "heading", d));
    if (!subtitle.isEmpty()) {
        auto* s = style::make_label(subtitle, "muted", d);
        s->setWordWrap(true);
        col->addWidget(s);
    }
    return col;
}

// Clicking anywhere on a mode's card picks it.
class ClickToCheck : public QObject {
public:
    // The parent is the watched widget itself, so the filter dies with it. The radio is not owned
    // and must live as long as the filter.
    ClickToCheck(QRadioButton* radio, QObject* parent) : QObject(parent), radio_(radio) {}

protected:
    // Reacts to the release of any mouse button. Returning false lets the widget handle the event
    // as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) radio_->setChecked(true);
        return false;
    }

private:
    QRadioButton* radio_;
};

} // namespace

DuplicateDialog::DuplicateDialog(AppContext& context, QString project_id,
                                 const QString& project_name, QWidget* parent)
    : QDialog(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = dialog_frame(this, "Duplicate Project");
    col->addWidget(style::make_label("New Project Name", "fieldLabel", this));
    name_ = new QLineEdit(project_name + " (Copy)", this);
    col->addWidget(name_);
    col->addWidget(style::make_label("Duplication Mode", "fieldLabel", this));
    // Qt makes radio buttons exclusive by default only among siblings, and each radio here has its
    // own card as parent. Without the group several modes could be checked at once.
    auto* group = new QButtonGroup(this);
    for (const auto& m : duplication_modes()) {
        auto* card = style::make_card(this);
        card->setCursor(Qt::PointingHandCursor);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(14, 10, 14, 10);
        inner->setSpacing(2);
        auto* radio = new QRadioButton(m.label, card);
        style::set_role(radio, "strong");
        group->addButton(radio);
        inner->addWidget(radio);
        auto* d = style::make_label(m.description, "small", card);
        d->setWordWrap(true);
        d->setContentsMargins(26, 0, 0, 0);
        inner->addWidget(d);
        card->installEventFilter(new ClickToCheck(radio, card));
        // A filter sees just the events sent to the object it is installed on, so the description
        // gets one of its own.
        d->installEventFilter(new ClickToCheck(radio, d));
        col->addWidget(card);
        modes_.emplace_back(radio, card);
        connect(radio, &QRadioButton::toggled, this, &DuplicateDialog::sync_selection);
    }
    // The signal is already connected, so this also marks the first card through sync_selection.
    // duplication_modes() must not be empty, as front() needs an element.
    modes_.front().first->setChecked(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = style::make_button("Cancel", "outline", this);
    duplicate_ = style::make_button("Duplicate", "primary", this);
    duplicate_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(duplicate_);
    col->addSpacing(4);
    col->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(duplicate_, &QPushButton::clicked, this, &DuplicateDialog::submit);
}

// The match is exact and case-sensitive: "full copy" does not find "Full Copy", returns false and
// leaves the current choice.
bool DuplicateDialog::choose_mode(const QString& label) {
    for (auto& [radio, card] : modes_)
        if (radio->text() == label) {
            radio->setChecked(true);
            return true;
        }
    return false;
}

// Runs twice when the choice moves, for the radio switched on and the one switched off. It
// recomputes every card, so their order does not matter.
void DuplicateDialog::sync_selection() {
    for (auto& [radio, card] : modes_) {
        card->setProperty("selected", radio->isChecked());
        // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the card
        // is repolished to take the new look.
        style::repolish(card);
    }
}

void DuplicateDialog::submit() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        context_.toasts().error("Enter a name for the new project");
        return;
    }
    store::DuplicateMode mode = store::DuplicateMode::Full;
    // Index i means the same mode in both lists because the constructor filled modes_ from
    // duplication_modes() in order. With the third radio checked, i = 2 picks the third entry;
    // Full stays if none is checked.
    for (std::size_t i = 0; i < modes_.size(); ++i)
        if (modes_[i].first->isChecked()) mode = duplication_modes()[i].mode;
    // Disabled until the outcome arrives, so a second click cannot start a second copy.
    duplicate_->setEnabled(false);
    duplicate_->setText("Duplicating...");
    QPointer<DuplicateDialog> self(this);
    AppContext* context = &context_;
    // The outcome belongs to the window (its toast host), not to this dialog: it is
    // reported even when the dialog or its screen is gone by then.
    context_.run<store::DuplicationResult>(
        &context_.toasts(),
        [source = project_id_.toStdString(), n = name.toStdString(), mode](store::Store& s) {
            return s.duplicate_project(source, n, mode);
        },
        [self, context](Outcome<store::DuplicationResult> outcome) {
            // Restored before the outcome is examined, so a failure leaves the dialog ready for
            // another try.
            if (self) {
                self->duplicate_->setEnabled(true);
                self->duplicate_->setText("Duplicate");
            }
            if (!outcome.ok()) {
                context->toasts().error(classify_error(outcome.code, outcome.error));
                return;
            }
            const auto& r = *outcome.value;
            context->toasts().success(QStringLiteral("Duplicated: %1 resources, %2 relationships, "
                                                     "%3 doc sections")
                                          .arg(r.resources_copied)
                                          .arg(r.relationships_copied)
                                          .arg(r.sections_copied));
            const QString id = QString::fromStdString(r.new_project_id);
            if (self) {
                self->accept();
                emit self->duplicated(id);
            }
            // Happens even when the dialog is gone, and after the last use of self.
            context->navigate("/projects/" + id);
        });
}

DeleteDialog::DeleteDialog(AppContext& context, QString project_id, const QString& project_name,
                           QWidget* parent)
    : QDialog(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = dialog_frame(this, "Delete Project");
    text_ = style::make_label(
        QStringLiteral("Are you sure you want to delete \"%1\"? This cannot be undone.")
            .arg(project_name),
        "muted", this);
    text_->setWordWrap(true);
    // The project name is user text; as plain text, any markup in it shows as typed.
    text_->setTextFormat(Qt::PlainText);
    col->addWidget(text_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = style::make_button("Cancel", "outline", this);
    delete_ = style::make_button("Delete", "destructive", this);
    buttons->addWidget(cancel_);
    buttons->addWidget(delete_);
    col->addSpacing(6);
    col->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(delete_, &QPushButton::clicked, this, &DeleteDialog::submit);
}

QString DeleteDialog::text() const {
    return text_->text();
}

void DeleteDialog::submit() {
    delete_->setEnabled(false);
    delete_->setText("Deleting...");
    QPointer<DeleteDialog> self(this);
    AppContext* context = &context_;
    context_.run<bool>(
        &context_.toasts(),
        [id = project_id_.toStdString()](store::Store& s) {
            s.delete_project(id);
            // Only gives the task a value to return; the outcome callback checks ok() and never
            // reads it.
            return true;
        },
        [self, context](Outcome<bool> outcome) {
            if (self) {
                self->delete_->setEnabled(true);
                self->delete_->setText("Delete");
            }
            if (!outcome.ok()) {
                context->toasts().error(classify_error(outcome.code, outcome.error));
                return;
            }
            context->toasts().success("Project deleted");
            if (self) {
                // With delete-on-close set, closing merely schedules the deletion, so the dialog
                // is still alive to emit the signal below.
                self->accept();
                emit self->deleted();
            }
        });
}

} // namespace vantrel::ui::projects
