/*
 * Shows a project's resources as tiles, distribution bars, relationship and finding cards and a
 * filterable table with a detail panel. A loader reads the project's data, and its changed signal
 * leads to show_data, which picks one of four stacked pages and refills the widgets. Mapping and
 * exporting run as jobs of the application: their completion callbacks hold no pointer to the
 * screen, which follows them separately through watch to keep its buttons right. selected_ holds
 * the id of the resource in the panel, so the choice outlasts model resets.
 */
#include "ui/resources/resources_screen.h"
#include "ui/widgets/format.h"
#include "ui/widgets/layouts.h"

#include "core/analysis/analysis_run.h"
#include "core/analysis/presentation.h"
#include "core/ingest/text.h"
#include "core/ingest/type_vocabulary.h"
#include "core/report/inventory_workbook.h"
#include "core/store/store.h"
#include "ui/resources/distribution_bars.h"
#include "ui/resources/resource_table_model.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/save_file.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/column_fit.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/fit_scroll_area.h"
#include "ui/widgets/load_states.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <QPointer>

#include <algorithm>
#include <map>
#include <memory>
#include <stop_token>
#include <unordered_set>

namespace vantrel::ui {

namespace {

// The name a mapping runs under. Starting and finding must use the same one, or a newly opened
// screen wouldn't notice a mapping already in progress.
const QString kMappingJob = QStringLiteral("mapping");

} // namespace

ResourcesScreen::ResourcesScreen(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    header_ = new PageHeader("Discovered Resources", this);
    excel_button_ = header_->add_action("Export to Excel", "outline");
    // Both header buttons stay off until update_map_button has seen loaded data with at least one
    // resource.
    excel_button_->setEnabled(false);
    connect(excel_button_, &QPushButton::clicked, this, [this] {
        if (exporting_) return;
        const auto path = choose_save_path(this, "inventory.xlsx", "Excel Workbook (*.xlsx)");
        if (!path) return; // cancelled: nothing is written
        export_excel(*path);
    });
    map_button_ = header_->add_action("Map Relationships");
    map_button_->setEnabled(false);
    connect(map_button_, &QPushButton::clicked, this, &ResourcesScreen::map_relationships);
    col->addWidget(header_);

    states_ = new QStackedWidget(this);
    // The order in which pages join the stack matters, since show_data selects them by number: 0
    // loading, 1 error, 2 empty, 3 content. The retry callback reads loader_ when it is called, so
    // it may be set up before the loader exists.
    error_ = add_load_states(states_, "Loading resources…", "Couldn't load resources",
                             [this] { loader_->reload(); });
    states_->addWidget(new EmptyState(
        "No resources yet", "Upload a file or run an Azure discovery to populate this project."));

    content_ = new QWidget;
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);
    auto* tiles = new QHBoxLayout;
    // show_data looks the tiles up by these exact titles.
    for (const char* title : {"Resources", "Resource Groups", "Relationships", "Findings"})
        tiles->addWidget(make_tile(title));
    body->addLayout(tiles);

    auto* distribution = style::make_card(content_);
    auto* dist_col = new QVBoxLayout(distribution);
    dist_col->addWidget(style::make_label("Resource Distribution", "heading", distribution));
    bars_ = new DistributionBars(distribution);
    dist_col->addWidget(bars_);
    body->addWidget(distribution);

    auto* cards = new QHBoxLayout;
    auto* rel_card = style::make_card(content_);
    auto* rel_col = new QVBoxLayout(rel_card);
    rel_col->addWidget(style::make_label("Relationships", "heading", rel_card));
    relationships_ = new QVBoxLayout;
    rel_col->addLayout(relationships_);
    rel_col->addStretch(1);
    cards->addWidget(rel_card, 1);
    auto* find_card = style::make_card(content_);
    auto* find_col = new QVBoxLayout(find_card);
    auto* find_head = new QHBoxLayout;
    find_head->addWidget(style::make_label("Findings", "heading", find_card));
    findings_count_ = new Badge("0", BadgeLook::Neutral, find_card);
    find_head->addWidget(findings_count_);
    find_head->addStretch(1);
    find_col->addLayout(find_head);
    auto* find_scroll = new FitScrollArea(find_card);
    // Beyond this height the findings scroll inside their card, so a long list doesn't push the
    // table far down the page.
    find_scroll->setMaximumHeight(260);
    auto* find_inner = new QWidget;
    find_inner->setAutoFillBackground(false);
    findings_ = new QVBoxLayout(find_inner);
    findings_->setAlignment(Qt::AlignTop);
    find_scroll->setWidget(find_inner);
    find_col->addWidget(find_scroll);
    cards->addWidget(find_card, 1);
    body->addLayout(cards);

    auto* all = style::make_card(content_);
    auto* all_col = new QVBoxLayout(all);
    all_col->addWidget(style::make_label("All Resources", "heading", all));
    auto* filters = new QHBoxLayout;
    search_ = new QLineEdit(all);
    search_->setPlaceholderText("Search name, type, group, location, SKU");
    search_->setClearButtonEnabled(true);
    type_filter_ = new QComboBox(all);
    group_filter_ = new QComboBox(all);
    // Equal shares: at 1024 pixels the filters still show "All resource groups" whole.
    filters->addWidget(search_, 1);
    filters->addWidget(type_filter_, 1);
    filters->addWidget(group_filter_, 1);
    all_col->addLayout(filters);
    // The handler uses model_ and table_, which are created further down. That works because the
    // filters don't change before the constructor is done.
    connect(search_, &QLineEdit::textChanged, this, &ResourcesScreen::apply_filter);
    connect(type_filter_, &QComboBox::currentIndexChanged, this, &ResourcesScreen::apply_filter);
    connect(group_filter_, &QComboBox::currentIndexChanged, this, &ResourcesScreen::apply_filter);

    auto* table_row = new QHBoxLayout;
    model_ = new ResourceTableModel(this);
    table_ = new QTableView(all);
    table_->setModel(model_);
    // Column 1 is the model's Type column. The view doesn't take ownership of a delegate, so the
    // table is made its parent.
    table_->setItemDelegateForColumn(1, new TypeBadgeDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // Fixed row heights keep scrolling through 100,000 rows independent of their content.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(30);
    // Names and groups take the spare room; when the detail panel narrows the table every
    // column gives up part of its width, then SKU and location (both shown in the panel)
    // step aside, so the header and the names stay readable. Long texts lose their middle,
    // where names that share a prefix and a suffix still differ.
    table_->setTextElideMode(Qt::ElideMiddle);
    // One entry per model column, in the model's order. The least widths add up to 530 pixels and
    // the preferred ones to 790; without the two columns that can be hidden, the least is 370.
    new ColumnFit(table_, {{.least = 130, .preferred = 220, .spare = 2},
                           {.least = 110, .preferred = 190},
                           {.least = 130, .preferred = 180, .spare = 1},
                           {.least = 80, .preferred = 100, .hide_order = 1},
                           {.least = 80, .preferred = 100, .hide_order = 2}});
    table_->setMinimumHeight(460);
    table_->setWordWrap(false);
    // Tied to clicks and not to selection changes, because apply_filter selects the row again
    // after a model reset. Through click_row that would count as a second click and close the
    // panel.
    connect(table_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { click_row(index.row()); });
    // The panel takes a third of the row, within its own bounds.
    table_row->addWidget(table_, 2);
    detail_ = new ResourceDetailPanel(context_, all);
    detail_->hide();
    connect(detail_, &ResourceDetailPanel::close_requested, this, &ResourcesScreen::close_detail);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is on this screen or a widget inside it, and is left alone
    // elsewhere.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &ResourcesScreen::close_detail);
    table_row->addWidget(detail_, 1);
    all_col->addLayout(table_row);
    body->addWidget(all);
    states_->addWidget(content_);
    col->addWidget(states_);
    col->addStretch(1);

    const std::string id = project_id_.toStdString();
    loader_ = context_.make_loader<ResourcesData>(
        this, [id](store::Store& s) { return ingest::read_resources_view(s, id); });
    connect(loader_, &LoaderBase::changed, this, &ResourcesScreen::show_data);
    // The signal carries the id of the project that changed; news of other projects is ignored.
    connect(&context_, &AppContext::project_changed, this, [this](const QString& changed) {
        if (changed == project_id_) loader_->reload();
    });
    // A mapping started before this screen was opened may still be running. This has to come after
    // loader_ is made, as follow_mapping updates the buttons and they depend on its data.
    if (const auto running = context_.jobs().find(project_id_, kMappingJob))
        follow_mapping(running->id);
    loader_->reload();
}

// Also files the value label under its title, which is how show_data and tile_value find it.
QWidget* ResourcesScreen::make_tile(const QString& title) {
    auto* tile = style::make_card(this);
    auto* col = new QVBoxLayout(tile);
    col->addWidget(style::make_label(title, "muted", tile));
    auto* value = style::make_label("0", "figure", tile);
    col->addWidget(value);
    tiles_[title] = value;
    return tile;
}

// Gives a null string for a title without a tile, and looks it up without adding an entry.
QString ResourcesScreen::tile_value(const QString& title) const {
    auto it = tiles_.find(title);
    return it == tiles_.end() ? QString() : it->second->text();
}

// The one place that sets the buttons from the loaded data and the two running flags, so call it
// after changing mapping_ or exporting_. With no data loaded yet, both header buttons are off.
void ResourcesScreen::update_map_button() {
    const ResourcesData* d = loader_->data() ? &*loader_->data() : nullptr;
    const bool has_resources = d && !d->index->resources->empty();
    map_button_->setText(d && !d->relationships.empty() ? "Re-map Relationships"
                                                        : "Map Relationships");
    map_button_->setEnabled(has_resources && !mapping_);
    excel_button_->setEnabled(has_resources && !exporting_);
    // The card has a button of its own only while there are no relationships, so the pointer can
    // be null.
    if (card_map_button_) card_map_button_->setEnabled(has_resources && !mapping_);
}

// The run replaces the project's relationships and then its findings, each in one
// transaction; the loading toast shows how far inference has come and can stop it
// before anything is written. It is the application's job: it goes on, and its toast
// and its news land, when the user leaves this screen.
void ResourcesScreen::map_relationships() {
    if (mapping_ || !loader_->data() || loader_->data()->index->resources->empty()) return;
    JobRunner& jobs = context_.jobs();
    // The id is known only once start returns, yet the callbacks that need it are made before
    // that. They share this value and read it when they run.
    auto job = std::make_shared<quint64>(0);
    // The toast host may be gone by the time the job reports, so the callbacks test this pointer
    // before using it.
    QPointer<ToastHost> toasts(&context_.toasts());
    ToastOptions loading;
    loading.cancel_label = "Stop";
    loading.on_cancel = [&jobs, job] { jobs.stop(*job); };
    const QString toast_id = toasts->loading("Mapping relationships…", loading);
    // Holds the progress connection so that the completion callback can end it. It is shared
    // because that callback can run after this function has returned.
    auto progress = std::make_shared<QMetaObject::Connection>();
    *progress = connect(
        &jobs, &JobRunner::progressed, toasts, [&jobs, job, toasts, toast_id, loading](quint64 id) {
            const auto state = jobs.state(id);
            // The signal tells of any job's progress, so other ids are passed over.
            if (id != *job || !state || !toasts) return;
            const auto& p = state->progress;
            // Only the inference phase has a count worth showing, and a total of 0 would read "0
            // of 0".
            if (p.phase != analysis::kInferringPhase || p.total == 0) return;
            // Starting from the first options keeps the Stop button, and reusing the id updates
            // the toast in place. With 40 done of 200, it reads "40 of 200 resources evaluated".
            ToastOptions o = loading;
            o.id = toast_id;
            o.description = QString("%1 of %2 resources evaluated").arg(p.done).arg(p.total);
            toasts->loading("Mapping relationships…", o);
        });
    const std::string project = project_id_.toStdString();
    *job = jobs.start<analysis::AnalysisOutcome>(
        project_id_, kMappingJob, "Relationship mapping",
        [project](store::Store& s, const TaskControl& control) {
            return analysis::map_and_generate(s, project, control);
        },
        [&context = context_, toasts, toast_id, progress,
         project_id = project_id_](const Outcome<analysis::AnalysisOutcome>& outcome) {
            QObject::disconnect(*progress);
            // Fresh options under the same id: the result takes the place of the loading toast and
            // has no Stop button.
            ToastOptions replace;
            replace.id = toast_id;
            if (outcome.ok()) {
                const auto toast = analysis::mapping_toast(outcome.value->statistics);
                replace.description = qs(analysis::common_segments_note(outcome.value->statistics));
                if (toasts) {
                    if (toast.information)
                        toasts->info(qs(toast.text), replace);
                    else
                        toasts->success(qs(toast.text), replace);
                }
                // Makes the new results appear: screens listening for project changes, this one
                // included, read their data again.
                context.announce_project_changed(project_id);
            } else if (toasts && outcome.stopped) {
                toasts->info("Mapping stopped", replace);
            } else if (toasts) {
                toasts->error(classify_error(outcome.code, outcome.error), replace);
            }
        });
    if (*job == 0) { // another window's or an earlier mapping of this project still runs
        QObject::disconnect(*progress);
        toasts->dismiss(toast_id);
        return;
    }
    follow_mapping(*job);
}

// Used both for a mapping started here and for one found running when the screen opens. The flag
// is set before the watch, so the buttons are off for as long as the job is followed.
void ResourcesScreen::follow_mapping(quint64 job) {
    mapping_ = true;
    update_map_button();
    context_.jobs().watch<analysis::AnalysisOutcome>(
        job, this, [this](const Outcome<analysis::AnalysisOutcome>& outcome) {
            mapping_ = false;
            // The note comes from the run's statistics and not from the loaded data, so it's kept
            // here for the next time the relationships card is filled.
            if (outcome.ok())
                common_segments_note_ =
                    qs(analysis::common_segments_note(outcome.value->statistics));
            update_map_button();
            // A run that failed or was stopped isn't announced as a change, but it may have
            // replaced the relationships before it reached the findings, so the data is read
            // again.
            if (!outcome.ok()) loader_->reload();
        });
}

void ResourcesScreen::export_excel(const QString& path) {
    // Tested again because the save dialog stands between the click's own test and this call.
    if (exporting_) return;
    const std::string project = project_id_.toStdString();
    // The application's job: the workbook is still written when the user has moved on.
    const quint64 job = context_.jobs().start<int>(
        project_id_, "export-xlsx", "Inventory workbook",
        [project, path = path.toStdString(), &host = context_.host()](store::Store& s,
                                                                      const TaskControl& control) {
            report::export_inventory_xlsx(s, host, project, path, control);
            return 0;
        },
        [&context = context_, project_id = project_id_](const Outcome<int>& outcome) {
            if (outcome.stopped) {
                context.toasts().info("Export stopped");
                return;
            }
            if (!outcome.ok()) {
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::Export));
                return;
            }
            context.toasts().success("Inventory exported to Excel");
            context.announce_project_changed(project_id);
        });
    // No job was started, so exporting_ must stay false: without a job to watch, nothing would
    // clear it and the button would stay off.
    if (!job) return;
    exporting_ = true;
    update_map_button();
    context_.jobs().watch<int>(job, this, [this](const Outcome<int>&) {
        exporting_ = false;
        update_map_button();
    });
}

// Runs on each change of the loader. The buttons come first because they have to be right on all
// four pages, including those that return early below.
void ResourcesScreen::show_data() {
    update_map_button();
    // The loading page is only for the first read. During a reload the earlier data stays on show.
    if (loader_->loading() && !loader_->data()) {
        states_->setCurrentIndex(0);
        return;
    }
    // Tested before the data, so a failed load shows the error page even if the loader still holds
    // an earlier result.
    if (loader_->failed()) {
        error_->findChild<QLabel*>(); // keep the layout; the description carries the text
        states_->setCurrentIndex(1);
        error_->setToolTip(loader_->error());
        auto labels = error_->findChildren<QLabel*>();
        // The third label found in the error page takes the explanation. The size test guards the
        // index; with fewer labels, the raw error is still in the tooltip.
        if (labels.size() >= 3)
            labels[2]->setText(classify_error(loader_->error_code(), loader_->error()));
        return;
    }
    if (!loader_->data()) return;
    const ResourcesData& d = *loader_->data();
    const auto& resources = *d.index->resources;
    header_->set_description(
        QString("%1 resources found across your Azure environment").arg(resources.size()));
    if (resources.empty()) {
        states_->setCurrentIndex(2);
        return;
    }
    states_->setCurrentIndex(3);
    // The keys must be titles passed to make_tile. The index operator would add a null label for
    // an unknown one, and setText would then be called on it.
    tiles_["Resources"]->setText(QString::number(d.overview.resources));
    tiles_["Resource Groups"]->setText(QString::number(d.overview.resource_groups));
    tiles_["Relationships"]->setText(QString::number(d.relationships.size()));
    tiles_["Findings"]->setText(QString::number(d.index->findings.size()));
    bars_->set_bars(d.overview.distribution);
    fill_relationships(d);
    fill_findings(d);

    {
        // Clearing and refilling the boxes changes their current index, which would run
        // apply_filter on half-filled lists. The blockers end with this scope, and apply_filter is
        // called once afterwards.
        const QSignalBlocker a(type_filter_), b(group_filter_);
        // The choices are read before the boxes are cleared. They are found again by their data
        // and not by their text, so a type stays chosen when its label changes from "(12)" to
        // "(15)".
        const QString type = type_filter_->currentData().toString();
        const QString group = group_filter_->currentData().toString();
        type_filter_->clear();
        type_filter_->addItem("All types", QString());
        for (const auto& bar : d.overview.distribution)
            type_filter_->addItem(qs(bar.label) + QString(" (%1)").arg(bar.count), qs(bar.key));
        // findData gives -1 for a type that is no longer there, and max turns that into 0, the
        // "All types" entry.
        type_filter_->setCurrentIndex(std::max(0, type_filter_->findData(type)));
        group_filter_->clear();
        group_filter_->addItem("All resource groups", QString());
        for (const auto& g : d.groups)
            group_filter_->addItem(qs(g), qs(g));
        group_filter_->setCurrentIndex(std::max(0, group_filter_->findData(group)));
    }
    // This filters by the previous choices; apply_filter then applies the ones just restored and
    // selects the row again.
    model_->set_resources(d.index->resources);
    apply_filter();
    // The resource in the panel is gone from the new data, so the panel is closed. One that is
    // merely filtered out is still in by_id and keeps its panel.
    if (!selected_.empty() && !d.index->by_id.count(selected_)) {
        selected_.clear();
        detail_->hide();
    }
}

// Reads all three inputs anew whichever of them changed. The "All" entries carry no data and so
// pass an empty string.
void ResourcesScreen::apply_filter() {
    ingest::ResourceFilter filter;
    filter.search = search_->text().toStdString();
    filter.type = type_filter_->currentData().toString().toStdString();
    filter.resource_group = group_filter_->currentData().toString().toStdString();
    model_->set_filter(std::move(filter));
    // The filter's model reset cleared the table's selection. A chosen resource that is now hidden
    // keeps selected_ and its panel, and its row is marked again once a filter lets it through.
    if (!selected_.empty()) {
        const int row = model_->row_of(selected_);
        if (row >= 0) table_->selectRow(row);
    }
}

// A click on the row already shown closes the panel, so clicks work as a toggle. Otherwise
// selected_ is set before the read begins, and the panel gets the index of the data now loaded.
void ResourcesScreen::click_row(int row) {
    const store::Resource* r = model_->resource_at(row);
    if (!r || !loader_->data()) return;
    if (r->id == selected_) {
        close_detail();
        return;
    }
    selected_ = r->id;
    table_->selectRow(row);
    detail_->show();
    detail_->show_resource(*r, loader_->data()->index);
}

// Reached from the panel's close button, from Escape and from a second click on the chosen row.
// Clearing selected_ keeps the next filter change from marking the row again.
void ResourcesScreen::close_detail() {
    selected_.clear();
    table_->clearSelection();
    detail_->hide();
}

void ResourcesScreen::fill_relationships(const ResourcesData& d) {
    clear_layout(relationships_);
    // The old button goes with the cleared layout, so the pointer is dropped before
    // update_map_button can use it.
    card_map_button_ = nullptr;
    auto* parent = relationships_->parentWidget();
    if (d.relationships.empty()) {
        relationships_->addWidget(style::make_label("No relationships mapped yet", "", parent));
        auto* hint = style::make_label("Map relationships to infer how resources connect. Deep "
                                       "Scan data produces the strongest results.",
                                       "muted", parent);
        hint->setWordWrap(true);
        relationships_->addWidget(hint);
        add_common_segments_note();
        card_map_button_ = style::make_button("Map Relationships", "secondary", parent);
        connect(card_map_button_, &QPushButton::clicked, this, &ResourcesScreen::map_relationships);
        relationships_->addWidget(card_map_button_, 0, Qt::AlignLeft);
        // The button has just been made and is enabled by default; this turns it off if a mapping
        // is running.
        update_map_button();
        return;
    }
    // Counts per band, with the lower limit included: confidences 0.9, 0.8, 0.5 and 0.3 give 2
    // high, 1 medium and 1 low.
    int high = 0, medium = 0, low = 0;
    // An ordered map, so the type badges come in the same order on every refill.
    std::map<std::string, int> by_type;
    for (const auto& r : d.relationships) {
        (r.confidence >= 0.8 ? high : r.confidence >= 0.5 ? medium : low)++;
        ++by_type[r.relationship_type];
    }
    auto* bands = new QWidget(parent);
    auto* h = new QHBoxLayout(bands);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new Badge(QString("%1 high confidence").arg(high), BadgeLook::Success, bands));
    h->addWidget(new Badge(QString("%1 medium").arg(medium), BadgeLook::Warning, bands));
    h->addWidget(new Badge(QString("%1 low").arg(low), BadgeLook::Neutral, bands));
    h->addStretch(1);
    relationships_->addWidget(bands);
    for (const auto& [type, count] : by_type) {
        QString label = qs(type);
        // For display only: "depends_on" reads "depends on", while the counting above used the
        // stored name.
        label.replace('_', ' ');
        relationships_->addWidget(
            new Badge(QString("%1: %2").arg(label).arg(count), BadgeLook::Outline, parent));
    }
    add_common_segments_note();
    relationships_->addWidget(style::make_label(
        "Select a resource below to see its specific connections.", "muted", parent));
}

// Empty until a mapping followed by this screen has succeeded with something to note; then both
// forms of the card show it.
void ResourcesScreen::add_common_segments_note() {
    if (common_segments_note_.isEmpty()) return;
    auto* note = style::make_label(common_segments_note_, "muted", relationships_->parentWidget());
    note->setWordWrap(true);
    relationships_->addWidget(note);
}

void ResourcesScreen::fill_findings(const ResourcesData& d) {
    clear_layout(findings_);
    const auto& findings = d.index->findings;
    findings_count_->setText(QString::number(findings.size()));
    auto* parent = findings_->parentWidget();
    if (findings.empty()) {
        findings_->addWidget(style::make_label("No findings", "", parent));
        auto* hint = style::make_label("Findings are generated alongside relationship mapping.",
                                       "muted", parent);
        hint->setWordWrap(true);
        findings_->addWidget(hint);
        return;
    }
    // The index is shared and constant, so pointers to the findings are sorted and the findings
    // stay where they are.
    std::vector<const store::Finding*> sorted;
    for (const auto& f : findings)
        sorted.push_back(&f);
    // The lowest rank comes first. The sort is stable, so findings of equal severity keep the
    // order they were loaded in.
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
        return severity_of(qs(a->severity)).rank < severity_of(qs(b->severity)).rank;
    });
    for (const auto* f : sorted) {
        auto* item = new QWidget(parent);
        auto* v = new QVBoxLayout(item);
        v->setContentsMargins(0, 4, 0, 4);
        auto* h = new QHBoxLayout;
        h->addWidget(make_severity_badge(qs(f->severity), item));
        // Wrapped like the description: a long title would widen the card's list past its
        // edge in a narrow window.
        auto* title = style::make_label(qs(f->title), "heading", item);
        title->setWordWrap(true);
        h->addWidget(title, 1);
        v->addLayout(h);
        if (f->description) {
            auto* desc = style::make_label(qs(*f->description), "muted", item);
            desc->setWordWrap(true);
            v->addWidget(desc);
        }
        findings_->addWidget(item);
    }
}

} // namespace vantrel::ui
