/*
 * Lists the export history in a searchable table whose rows link to their project and offer
 * actions on the exported file. The loader reads the full history; show_state() chooses the outer
 * page, and fill_table() filters the loaded rows in memory, so typing never starts a new read. Two
 * stacks are nested: states_ switches between loading, error, no exports and the list, while
 * results_ inside the list switches between the table and the no-match message. Project changes
 * trigger a reload that keeps the search text.
 */
#include "ui/dashboard/reports_screen.h"

#include "core/report/export_history.h"
#include "core/store/store.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/format.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/state_stack.h"
#include "ui/widgets/style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vantrel::ui::dashboard {

namespace {

// Cells are enabled but neither selectable nor editable, which leaves the link and action buttons
// as the things to click in a row.
QTableWidgetItem* item(const QString& text, const QString& tooltip = {}) {
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled);
    if (!tooltip.isEmpty()) cell->setToolTip(tooltip);
    return cell;
}

} // namespace

ReportsScreen::ReportsScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);
    auto* header = new PageHeader("Reports", this);
    header->set_description("Every deliverable exported from your projects, in one place");
    col->addWidget(header);

    states_ = new StateStack(this);
    loading_ = new LoadingIndicator(QStringLiteral("Loading exports\u2026"), states_);
    error_ = new EmptyState("Couldn't load export history", {}, states_);
    connect(error_->set_action("Retry", "outline"), &QPushButton::clicked, this,
            [this] { loader_->reload(); });
    empty_ = new EmptyState(
        "No exports yet",
        "Export a report from any project. Everything you export will show up here.", states_);
    connect(empty_->set_action("Browse projects"), &QPushButton::clicked, this,
            [this] { context_.navigate("/projects"); });

    list_ = new QWidget(states_);
    auto* list = new QVBoxLayout(list_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    auto* bar = new QHBoxLayout;
    search_ = new QLineEdit(list_);
    search_->setPlaceholderText(QStringLiteral("Search by file, project, or client\u2026"));
    search_->setClearButtonEnabled(true);
    // fill_table() reads loader_, which is set only at the end of this constructor, so nothing may
    // change the search text before then.
    connect(search_, &QLineEdit::textChanged, this, &ReportsScreen::fill_table);
    bar->addWidget(search_, 1);
    count_ = style::make_label("", "muted", list_);
    bar->addWidget(count_);
    list->addLayout(bar);
    results_ = new StateStack(list_);
    auto* card = style::make_card(results_);
    auto* card_col = new QVBoxLayout(card);
    card_col->setContentsMargins(8, 8, 8, 8);
    // fill_table() addresses the six columns by number, so a change to their order or count has to
    // be made there, in the header labels and in the resize loop below.
    table_ = new QTableWidget(0, 6, card);
    table_->setHorizontalHeaderLabels(
        {"File", "Project", "Client", "Format", "Exported", "Actions"});
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->setDefaultSectionSize(40);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 6; ++c)
        table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    table_->setMinimumHeight(360);
    card_col->addWidget(table_);
    no_match_ = new EmptyState("No matching exports", "Try a different search term.", results_);
    // The order matters: fill_table() selects these pages by index, 0 for the table and 1 for the
    // no-match message.
    results_->addWidget(card);
    results_->addWidget(no_match_);
    list->addWidget(results_);

    states_->addWidget(loading_);
    states_->addWidget(error_);
    states_->addWidget(empty_);
    states_->addWidget(list_);
    col->addWidget(states_);
    col->addStretch(1);

    loader_ = context_.make_loader<std::vector<store::ExportEntry>>(
        this, [](store::Store& s) { return s.export_history(); });
    connect(loader_, &LoaderBase::changed, this, &ReportsScreen::show_state);
    // A new export, or a deleted project taking its history rows with it.
    connect(&context_, &AppContext::project_changed, this, [this] { loader_->reload(); });
    loader_->reload();
}

void ReportsScreen::show_state() {
    // The loading page appears only while there is no data yet. After a successful load, a reload
    // leaves the old rows in place, so the table does not flicker away on each project change.
    if (loader_->loading() && !loader_->data()) {
        states_->setCurrentWidget(loading_);
        return;
    }
    // Tested before the data, because the loader keeps its last good result after a failure; a
    // failed reload therefore replaces the list with the error page.
    if (loader_->failed()) {
        error_->set_description(classify_error(loader_->error_code(), loader_->error()));
        states_->setCurrentWidget(error_);
        return;
    }
    if (!loader_->data()) return;
    // Tests the whole history, not the filtered rows. A search that finds nothing stays on the
    // list page, where the search box can still be changed.
    if (loader_->data()->empty()) {
        states_->setCurrentWidget(empty_);
        return;
    }
    states_->setCurrentWidget(list_);
    // Filters again with the current search text, so a reload does not reset what the user typed.
    fill_table();
}

// Runs on each text change and after each load. It rebuilds every row, since a filter change can
// put any entry in any row.
void ReportsScreen::fill_table() {
    if (!loader_->data()) return;
    const auto& all = *loader_->data();
    const auto rows = report::filter_exports(all, search_->text().toStdString());
    // The noun follows the total, not the matches: "1 of 7 exports", but "0 of 1 export".
    count_->setText(QString("%1 of %2 %3")
                        .arg(rows.size())
                        .arg(all.size())
                        .arg(all.size() == 1 ? "export" : "exports"));
    results_->setCurrentIndex(rows.empty() ? 1 : 0);
    // Dropping to zero rows first discards the old items and cell widgets. setItem() does not
    // remove a cell widget, so otherwise a project link from the previous fill could stay on top
    // of the dash set for an entry without a project.
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& e = rows[static_cast<std::size_t>(r)];
        const std::string file = report::export_file_name(e.file_path);
        const QString tip =
            e.file_path ? qs(*e.file_path) + "\nFile may have been moved since export" : QString();
        table_->setItem(r, 0, item(or_dash(file), tip));
        if (e.project_name) {
            auto* link = style::make_button(qs(*e.project_name), "link", table_);
            // Copied for the handler, which outlives both `rows` and this call.
            const QString id = qs(e.project_id);
            connect(link, &QPushButton::clicked, this,
                    [this, id] { context_.navigate("/projects/" + id); });
            table_->setCellWidget(r, 1, link);
        } else {
            table_->setItem(r, 1, item(dash_text()));
        }
        table_->setItem(r, 2, item(or_dash(e.client_name)));
        // A cell widget is stretched to fill its cell, so the badge sits in a box whose layout
        // adds side margins.
        auto* format_box = new QWidget(table_);
        auto* format_row = new QHBoxLayout(format_box);
        format_row->setContentsMargins(4, 0, 4, 0);
        format_row->addWidget(
            new Badge(qs(report::export_format_label(e.format)), BadgeLook::Outline, format_box));
        table_->setCellWidget(r, 3, format_box);
        table_->setItem(r, 4, item(local_date(e.created_at)));
        table_->setCellWidget(r, 5, actions_for(e));
    }
}

// Builds the buttons for one row. The caller passes the box to setCellWidget(), which gives it to
// the table, so it goes away when the rows are next cleared. Both handlers hold a copy of the path
// and do not refer to `e` after this returns.
QWidget* ReportsScreen::actions_for(const store::ExportEntry& e) {
    auto* box = new QWidget(table_);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 0);
    const QString path = e.file_path ? qs(*e.file_path) : QString();
    auto* copy = style::make_button("Copy path", "ghost", box);
    copy->setToolTip("Copy the full file path");
    auto* show = style::make_button("Show in Files", "ghost", box);
    show->setToolTip("Show in Files. File may have been moved");
    // An entry without a path keeps both buttons visible but disabled, so the handlers below do
    // not run with an empty path.
    copy->setEnabled(!path.isEmpty());
    show->setEnabled(!path.isEmpty());
    connect(copy, &QPushButton::clicked, this, [this, path] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard) clipboard->setText(path);
        // setText() reports no result, so the text is read back, and a mismatch counts as a failed
        // copy.
        if (!clipboard || clipboard->text() != path) {
            context_.toasts().error(classify_error("Clipboard is not available"));
            return;
        }
        context_.toasts().success("File path copied to clipboard");
    });
    connect(show, &QPushButton::clicked, this, [this, path] {
        // The result callback holds the toast host rather than the screen, so reporting a failure
        // uses none of the screen's members. Success shows no message.
        reveal_(path, this, [&toasts = context_.toasts()](bool shown) {
            if (!shown)
                toasts.error("Couldn't show the file in Files. It may have been moved or deleted.");
        });
    });
    row->addWidget(copy);
    row->addWidget(show);
    return box;
}

} // namespace vantrel::ui::dashboard
