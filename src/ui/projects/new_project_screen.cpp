/*
 * Builds the form for a new project and sends it to the store. Edits to the name run sync_button,
 * which decides whether the create button is enabled; a click on that button or Return in the name
 * field runs submit. submit copies the inputs into a store::NewProject, sets busy_ and hands the
 * work to the context, whose callback resets the form, shows a toast and, on success, navigates to
 * the created project. busy_ is shared by submit and sync_button and keeps a second request from
 * starting while one is pending.
 */
#include "ui/projects/new_project_screen.h"

#include "ui/projects/project_vocabulary.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::ui::projects {

namespace {

// Stacks a label over its input and places the pair in the grid, one row high and span columns
// wide. The box starts without a parent; addLayout hands it to the grid. The buddy link ties the
// label to its input for mnemonics and accessibility.
QVBoxLayout* field(QGridLayout* grid, int row, int column, int span, const QString& label,
                   QWidget* input, QWidget* parent) {
    auto* box = new QVBoxLayout;
    box->setSpacing(6);
    auto* l = style::make_label(label, "fieldLabel", parent);
    l->setBuddy(input);
    box->addWidget(l);
    box->addWidget(input);
    grid->addLayout(box, row, column, 1, span);
    return box;
}

} // namespace

NewProjectScreen::NewProjectScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);
    auto* header = new PageHeader("New Project", this);
    header->set_description("Create a new cloud environment discovery project");
    col->addWidget(header);

    auto* card = style::make_card(this);
    card->setMaximumWidth(760);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(24, 22, 24, 22);
    inner->setSpacing(16);
    inner->addWidget(style::make_label("Project Details", "heading", card));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    name_ = new QLineEdit(card);
    name_->setPlaceholderText("e.g. Contoso Azure Takeover");
    client_ = new QLineEdit(card);
    client_->setPlaceholderText("e.g. Contoso Ltd");
    provider_ = new QComboBox(card);
    // The label is what the user sees, while the stored value travels as item data, which submit
    // reads back with currentData(). The first entry added becomes the initial selection, so the
    // order of the vocabulary sets the default.
    for (const auto& c : cloud_providers())
        provider_->addItem(c.label, QString(c.value));
    type_ = new QComboBox(card);
    for (const auto& c : project_types())
        type_->addItem(c.label, QString(c.value));
    notes_ = new QPlainTextEdit(card);
    notes_->setPlaceholderText("Any additional context about this project...");
    // The height follows the font: three text lines plus 24 pixels, so a line spacing of 16 gives
    // 3 * 16 + 24 = 72.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 3 + 24);
    // Without this, Tab would insert a tab character and keyboard users could not move on from the
    // notes.
    notes_->setTabChangesFocus(true);
    // The grid has two columns. Provider and type share row 2 with a span of 1 each; the other
    // fields span both.
    field(grid, 0, 0, 2, "Project Name *", name_, card);
    field(grid, 1, 0, 2, "Client Name", client_, card);
    field(grid, 2, 0, 1, "Cloud Provider", provider_, card);
    field(grid, 2, 1, 1, "Project Type *", type_, card);
    field(grid, 3, 0, 2, "Notes", notes_, card);
    inner->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    create_ = style::make_button("Create Project", "primary", card);
    cancel_ = style::make_button("Cancel", "outline", card);
    buttons->addWidget(create_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    inner->addSpacing(4);
    inner->addLayout(buttons);
    col->addWidget(card);
    col->addStretch(1);

    connect(name_, &QLineEdit::textChanged, this, &NewProjectScreen::sync_button);
    connect(name_, &QLineEdit::returnPressed, this, &NewProjectScreen::submit);
    connect(create_, &QPushButton::clicked, this, &NewProjectScreen::submit);
    connect(cancel_, &QPushButton::clicked, this, [this] { context_.navigate("/projects"); });
    // Nothing has emitted textChanged yet, so the button's first state has to be set by hand:
    // disabled, as the name is still blank.
    sync_button();
}

void NewProjectScreen::sync_button() {
    // The name is required: the form cannot be sent without one.
    create_->setEnabled(!busy_ && !name_->text().trimmed().isEmpty());
}

// Takes a snapshot of the form on the UI thread and starts the creation. The name is sent trimmed;
// client and notes go as typed.
void NewProjectScreen::submit() {
    // Return in the name field gets here even when the button is disabled, so both conditions of
    // sync_button are tested again.
    if (busy_ || name_->text().trimmed().isEmpty()) return;
    store::NewProject input;
    input.name = name_->text().trimmed().toStdString();
    input.client_name = client_->text().toStdString();
    input.cloud_provider = provider_->currentData().toString().toStdString();
    input.project_type = type_->currentData().toString().toStdString();
    input.notes = notes_->toPlainText().toStdString();
    // Must be set before sync_button, which reads it to disable the button.
    busy_ = true;
    create_->setText("Creating...");
    sync_button();
    // The screen may be destroyed before the outcome arrives. The QPointer then turns null and the
    // widget updates are skipped, while the toast and the navigation still go through the context,
    // which has to outlive the call.
    QPointer<NewProjectScreen> self(this);
    AppContext* context = &context_;
    // The work captures input by value and touches no widget; only the second callback does.
    context_.run<store::Project>(
        &context_.toasts(), [input](store::Store& s) { return s.create_project(input); },
        [self, context](Outcome<store::Project> outcome) {
            // The form is restored before the outcome is examined, so after a failure the text is
            // still there and the user can try again.
            if (self) {
                self->busy_ = false;
                self->create_->setText("Create Project");
                self->sync_button();
            }
            if (!outcome.ok()) {
                context->toasts().error(outcome.error.isEmpty() ? "Failed to create project"
                                                                : outcome.error);
                return;
            }
            context->toasts().success("Project created");
            // outcome.value is read only here, after the failure branch has returned.
            context->navigate("/projects/" + QString::fromStdString(outcome.value->id));
        });
}

} // namespace vantrel::ui::projects
