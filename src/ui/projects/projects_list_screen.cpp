/*
 * Lists the projects as a grid of cards and starts the work offered on them. The loader's changed
 * signal drives show_state, which picks the loading, error, empty or grid page; for a filled list
 * it copies the rows, clears the grid and builds the first batch at once. A zero-interval timer
 * then adds the remaining batches, with cards_built_ as the position in rows_ where the next one
 * starts. Any project_changed signal, and the success of either dialog, reloads the list.
 */
#include "ui/projects/projects_list_screen.h"
#include "ui/widgets/layouts.h"

#include "ui/projects/project_dialogs.h"
#include "ui/projects/project_vocabulary.h"
#include "ui/shell/app_context.h"
#include "ui/shell/demo_project.h"
#include "ui/shell/error_classifier.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/clickable_frame.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/format.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/state_stack.h"
#include "ui/widgets/style.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel::ui::projects {

namespace {

// Used for both cell positions and column stretch. kBatch is a multiple of it, so every batch but
// the last ends on a full row.
constexpr int kColumns = 3;
constexpr int kBatch = 12; // four rows: a screenful, built in about two frames

} // namespace

ProjectsListScreen::ProjectsListScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);
    auto* header = new PageHeader("Projects", this);
    header->set_description("Manage your cloud environment discovery projects");
    auto* create = header->add_action("New Project");
    connect(create, &QPushButton::clicked, this, [this] { context_.navigate("/projects/new"); });
    col->addWidget(header);

    states_ = new StateStack(this);
    loading_ = new LoadingIndicator(QStringLiteral("Loading projects\u2026"), states_);
    error_ = new EmptyState("Couldn't load projects", {}, states_);
    error_->set_framed(true);
    connect(error_->set_action("Retry", "outline"), &QPushButton::clicked, this,
            [this] { loader_->reload(); });
    empty_ = new EmptyState(
        "No projects yet",
        "Create your first project to start discovering and documenting an Azure environment.",
        states_);
    empty_->set_framed(true);
    connect(empty_->set_action("Create Project"), &QPushButton::clicked, this,
            [this] { context_.navigate("/projects/new"); });
    auto* demo = empty_->add_action("Load demo project");
    connect(demo, &QPushButton::clicked, this, [this, demo] { load_demo_project(context_, demo); });
    grid_host_ = new QWidget(states_);
    grid_ = new QGridLayout(grid_host_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(16);
    // Equal stretch on all columns keeps a card at a third of the width even when the list holds
    // just one or two.
    for (int c = 0; c < kColumns; ++c)
        grid_->setColumnStretch(c, 1);
    for (auto* w :
         {loading_, static_cast<QWidget*>(error_), static_cast<QWidget*>(empty_), grid_host_})
        states_->addWidget(w);
    col->addWidget(states_);
    col->addStretch(1);

    // Single shot: each timeout builds one batch, and build_next_batch starts the timer again only
    // while rows remain.
    batch_timer_.setSingleShot(true);
    batch_timer_.setInterval(0);
    connect(&batch_timer_, &QTimer::timeout, this, &ProjectsListScreen::build_next_batch);

    loader_ = context_.make_loader<std::vector<store::ProjectListEntry>>(
        this, [](store::Store& s) { return s.list_projects(); });
    connect(loader_, &LoaderBase::changed, this, &ProjectsListScreen::show_state);
    // Counts and statuses of every project show here.
    connect(&context_, &AppContext::project_changed, this, [this] { loader_->reload(); });
    loader_->reload();
}

// Called on each change of the loader. The checks run in order, so the rows are read only when
// nothing is loading and the last load did not fail.
void ProjectsListScreen::show_state() {
    // No data yet means there are no cards to keep on screen, so the indicator is shown.
    if (loader_->loading() && !loader_->data()) {
        states_->setCurrentWidget(loading_);
        return;
    }
    if (loader_->loading()) return; // keep the old cards while reloading
    if (loader_->failed()) {
        error_->set_description(classify_error(loader_->error_code(), loader_->error()));
        states_->setCurrentWidget(error_);
        return;
    }
    // The screen keeps its own rows because later batches read them after this call has returned.
    rows_ = *loader_->data();
    if (rows_.empty()) {
        states_->setCurrentWidget(empty_);
        return;
    }
    // The new cards start again at row 0, column 0, so the earlier ones have to leave the grid
    // first.
    clear_layout(grid_);
    // Must go back to zero with the grid, or the next batch would skip the first rows of the new
    // list.
    cards_built_ = 0;
    // Drops a batch still pending for the previous list; the call below starts the timer again if
    // the new one needs it.
    batch_timer_.stop();
    states_->setCurrentWidget(grid_host_);
    build_next_batch();
}

// Takes up to kBatch rows from cards_built_ on. With 30 projects the calls end at 12, 24 and 30,
// and the third leaves the timer stopped.
void ProjectsListScreen::build_next_batch() {
    const int end = std::min<int>(cards_built_ + kBatch, static_cast<int>(rows_.size()));
    // Positions come from the index in the whole list, not in the batch: i = 13 goes to row 4,
    // column 1, directly after the first batch.
    for (int i = cards_built_; i < end; ++i)
        grid_->addWidget(make_card(rows_[i]), i / kColumns, i % kColumns);
    cards_built_ = end;
    // A dispatcher timer, not a posted call: the window paints between two batches.
    if (cards_built_ < static_cast<int>(rows_.size())) batch_timer_.start();
}

QWidget* ProjectsListScreen::make_card(const store::ProjectListEntry& p) {
    // The id and name are copied for the click handlers below, because p refers into rows_, which
    // the next load overwrites.
    const QString id = qs(p.id);
    const QString name = qs(p.name);
    auto* card =
        new ClickableFrame([this, id] { context_.navigate("/projects/" + id); }, grid_host_);
    card->setObjectName("projectCard");
    card->setProperty("card", true);
    card->setProperty("clickable", true);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 16);
    col->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* title = style::make_label(name, "heading", card);
    // Project and client names are user text, so any markup in them is shown as typed.
    title->setTextFormat(Qt::PlainText);
    top->addWidget(title, 1);
    top->addWidget(make_status_badge(qs(p.status), card), 0, Qt::AlignTop);
    col->addLayout(top);
    // An empty client name is treated like a missing one, so no blank line appears in the card.
    if (p.client_name && !p.client_name->empty()) {
        auto* client = style::make_label(qs(p.client_name), "muted", card);
        client->setTextFormat(Qt::PlainText);
        col->addWidget(client);
    }
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(new Badge(project_type_label(qs(p.project_type)), BadgeLook::Outline, card));
    badges->addWidget(
        new Badge(QStringLiteral("%1 resources").arg(p.resource_count), BadgeLook::Outline, card));
    badges->addStretch(1);
    col->addLayout(badges);
    col->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(style::make_label("Updated " + local_date(p.updated_at), "small", card), 1);
    auto* duplicate = style::make_button("Duplicate", "ghost", card);
    auto* remove = style::make_button("Delete", "dangerGhost", card);
    bottom->addWidget(duplicate);
    bottom->addWidget(remove);
    col->addLayout(bottom);
    connect(duplicate, &QPushButton::clicked, this, [this, id, name] {
        // The parent is the screen and not the card, so the dialog does not depend on a card that
        // a reload may replace. Closing it deletes it, and each click makes a new one.
        auto* dialog = new DuplicateDialog(context_, id, name, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The signal's new project id is dropped, since the whole list is read again.
        connect(dialog, &DuplicateDialog::duplicated, loader_, &LoaderBase::reload);
        dialog->open();
    });
    connect(remove, &QPushButton::clicked, this, [this, id, name] {
        auto* dialog = new DeleteDialog(context_, id, name, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Emitted only after the store has deleted the project, so a cancelled or failed delete
        // does not reload the list from here.
        connect(dialog, &DeleteDialog::deleted, loader_, &LoaderBase::reload);
        dialog->open();
    });
    return card;
}

} // namespace vantrel::ui::projects
