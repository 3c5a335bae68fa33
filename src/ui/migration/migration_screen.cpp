/*
 * Runs a migration assessment and an AI analysis as jobs of the project and shows what they
 * produce. Data arrives by two routes: the loader reads the stored state for show_data(), while
 * follow() and follow_analysis() display a job's outcome when it ends. job_ and analysis_job_ hold
 * the running jobs, 0 meaning none, and the update methods derive the buttons from them.
 * Completion handlers capture the context and not the screen, so their toasts do not depend on the
 * screen still existing. Assessments from both routes meet in show_result(), which fills the cards
 * and the table from one shared result.
 */
#include "ui/migration/migration_screen.h"
#include "ui/widgets/format.h"

#include "core/ai/migration_analysis.h"
#include "core/migration/assessment_json.h"
#include "core/migration/classification.h"
#include "core/migration/run_assessment.h"
#include "core/report/export_files.h"
#include "core/store/store.h"
#include "ui/migration/analysis_card.h"
#include "ui/migration/classification_table_model.h"
#include "ui/migration/migration_badges.h"
#include "ui/resources/resource_table_model.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/save_file.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/column_fit.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <unordered_set>

namespace vantrel::ui {

namespace {

// The first two names are used both to start a job and to find it again in the constructor, so a
// reopened screen picks up a running job only while both uses agree.
const QString kAssessmentJob = QStringLiteral("assessment");
const QString kAnalysisJob = QStringLiteral("migration_analysis");
const QString kAnalysisPdfJob = QStringLiteral("migration_analysis_pdf");

// A 50,000-resource estate can have thousands of blockers and groups; beyond these the
// cards say how many more there are and the table below lists every resource.
constexpr std::size_t kBlockersListed = 200;
constexpr std::size_t kGroupsListed = 100;
// Names beyond this are summed up in one last badge: a group of 75 shows 60 names and "+15 more".
constexpr std::size_t kNamesPerGroup = 60;

// Empties a layout for refilling. takeAt() hands over the item but not its widget, which belongs
// to its parent widget and would stay on screen if just the item were deleted. Nested layouts are
// emptied first for the same reason. The widgets themselves go later, from the event loop.
void clear_layout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* inner = item->layout()) clear_layout(inner);
        delete item;
    }
}

// Adding the control to the box's layout also makes it a child of the box, whatever parent it was
// created with.
QWidget* labelled(const QString& caption, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* label = style::make_label(caption, "fieldLabel", box);
    label->setBuddy(control);
    col->addWidget(label);
    col->addWidget(control);
    return box;
}

} // namespace

// Gathers what the screen needs in one pass and touches no widget. Scopes are the distinct,
// non-empty resource groups in order of first appearance: resources in "web", "db", "web" and none
// give "web", "db".
MigrationData read_migration(store::Store& s, const std::string& project_id) {
    MigrationData d;
    d.project_name = s.get_project(project_id).name; // "Project not found"
    const auto resources = s.list_resource_outlines(project_id);
    d.resource_count = resources.size();
    std::unordered_set<std::string> seen;
    for (const auto& r : resources)
        if (r.resource_group && !r.resource_group->empty() && seen.insert(*r.resource_group).second)
            d.scopes.push_back(*r.resource_group);
    if (const auto latest = s.latest_assessment(project_id)) {
        // Stored data that does not parse leaves the result null, which the screen treats like a
        // project without an assessment. The report is copied either way.
        if (auto parsed = migration::parse_assessment(latest->assessment_data))
            d.result = std::make_shared<const migration::AssessmentResult>(std::move(*parsed));
        d.report = latest->ai_analysis_report;
    }
    return d;
}

// Builds the widgets first, then the loader and its connections, and loads last. The order matters
// at the end: follow() updates the run button, which asks loader_ for its data, and show_data()
// writes to nearly every widget made here. The body and the results start hidden and appear once
// there is something to put in them.
MigrationScreen::MigrationScreen(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);
    header_ = new PageHeader("Migration Assessment", this);
    header_->set_description("Assess resource move readiness based on Azure documentation");
    col->addWidget(header_);

    loading_ = new LoadingIndicator("Loading assessment…", this);
    col->addWidget(loading_);

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(20);

    auto* config = style::make_card(body_);
    auto* config_col = new QVBoxLayout(config);
    config_col->setContentsMargins(22, 18, 22, 18);
    config_col->setSpacing(14);
    config_col->addWidget(style::make_label("Assessment Configuration", "heading", config));
    auto* controls = new QHBoxLayout;
    controls->setSpacing(16);
    scenario_ = new QComboBox(config);
    // The entry's data is the scenario's identifier, which run_assessment() reads back; the text
    // is just for display. fromLatin1() reads up to a terminating null, so these constants have to
    // be null-terminated.
    scenario_->addItem("Move to Different Subscription",
                       QString::fromLatin1(migration::kDifferentSubscription.data()));
    scenario_->addItem("Move to Different Resource Group (same sub)",
                       QString::fromLatin1(migration::kSameSubDifferentRg.data()));
    // The scenarios' names are the longer texts: they get the larger share.
    controls->addWidget(labelled("Scenario", scenario_, config), 3);
    scope_ = new QComboBox(config);
    // The empty data stands for "no scope": run_assessment() then leaves the input's scope unset.
    // show_data() adds the same entry again when it rebuilds the list.
    scope_->addItem("All Resource Groups", QString());
    controls->addWidget(labelled("Scope (optional)", scope_, config), 2);
    // Sized by the room they get, not by their longest entry, so a narrow window fits them.
    for (auto* combo : {scenario_, scope_}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
    }
    auto* run_box = new QWidget(config);
    auto* run_col = new QVBoxLayout(run_box);
    run_col->setContentsMargins(0, 0, 0, 0);
    run_col->addStretch(1);
    auto* run_row = new QHBoxLayout;
    run_button_ = style::make_button("Run Assessment", "primary", run_box);
    // Stays disabled until update_run_button() sees loaded data with at least one resource.
    run_button_->setEnabled(false);
    connect(run_button_, &QPushButton::clicked, this, &MigrationScreen::run_assessment);
    spinner_ = new Spinner(run_box);
    spinner_->hide();
    run_row->addWidget(spinner_);
    run_row->addWidget(run_button_);
    stop_button_ = style::make_button("Stop", "outline", run_box);
    stop_button_->hide();
    // Stopping is a request. job_ stays set until the job's outcome reaches the watcher in
    // follow(), and until then the disabled button shows that the request was made.
    connect(stop_button_, &QPushButton::clicked, this, [this] {
        if (!job_) return;
        context_.jobs().stop(job_);
        stop_button_->setEnabled(false);
        stop_button_->setText("Stopping...");
    });
    run_row->addWidget(stop_button_);
    run_col->addLayout(run_row);
    progress_ = style::make_label("", "muted", run_box);
    progress_->hide();
    run_col->addWidget(progress_, 0, Qt::AlignRight);
    controls->addWidget(run_box, 0, Qt::AlignBottom);
    config_col->addLayout(controls);
    body->addWidget(config);

    results_ = new QWidget(body_);
    auto* results = new QVBoxLayout(results_);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(20);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(16);
    // The order of these captions is fixed by show_result(), which writes total, movable and
    // blocked to positions 0, 1 and 2. The captions also serve as keys for figure().
    for (const char* caption :
         {migration::kTotalLabel, migration::kMovableLabel, migration::kBlockedLabel}) {
        auto* card = style::make_card(results_);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(22, 18, 22, 18);
        auto* value = style::make_label("0", "figure", card);
        // The label's text is a bare number, so assistive tools get the caption as its name.
        value->setAccessibleName(caption);
        inner->addWidget(value);
        // Wrapped, so four tiles fit beside each other in a 1024-pixel window.
        auto* caption_label = style::make_label(caption, "muted", card);
        caption_label->setWordWrap(true);
        inner->addWidget(caption_label);
        figures->addWidget(card, 1);
        figures_.emplace_back(caption, value);
    }
    auto* complexity_card = style::make_card(results_);
    auto* complexity_col = new QVBoxLayout(complexity_card);
    complexity_col->setContentsMargins(22, 18, 22, 18);
    // A placeholder, like the zeros in the tiles: results_ stays hidden until show_result() has
    // replaced them.
    complexity_ = new Badge("LOW", BadgeLook::Success, complexity_card);
    complexity_col->addWidget(complexity_, 0, Qt::AlignLeft);
    complexity_col->addStretch(1);
    unknown_ = style::make_label("0 unknown", "muted", complexity_card);
    complexity_col->addWidget(unknown_);
    figures->addWidget(complexity_card, 1);
    results->addLayout(figures);
    containers_ = style::make_label("", "muted", results_);
    containers_->setWordWrap(true);
    containers_->hide();
    results->addWidget(containers_);

    auto* actions = new QHBoxLayout;
    csv_button_ = style::make_button("Export CSV", "outline", results_);
    connect(csv_button_, &QPushButton::clicked, this, [this] {
        // Tested before the dialog opens, so nobody picks a path for an export that would not
        // start.
        if (!shown_ || exporting_) return;
        const auto path = choose_save_path(this, "migration-assessment.csv", "CSV (*.csv)");
        if (!path) return; // cancelled: nothing is sent, nothing is shown
        export_csv(*path);
    });
    actions->addWidget(csv_button_);
    analysis_button_ = style::make_button("AI Migration Analysis", "outline", results_);
    connect(analysis_button_, &QPushButton::clicked, this, &MigrationScreen::run_analysis);
    actions->addWidget(analysis_button_);
    analysis_stop_ = style::make_button("Stop Analysis", "outline", results_);
    analysis_stop_->hide();
    // Works like the assessment's Stop: the button is restored by update_analysis_button() once
    // the job has ended.
    connect(analysis_stop_, &QPushButton::clicked, this, [this] {
        if (!analysis_job_) return;
        context_.jobs().stop(analysis_job_);
        analysis_stop_->setEnabled(false);
        analysis_stop_->setText("Stopping...");
    });
    actions->addWidget(analysis_stop_);
    actions->addStretch(1);
    results->addLayout(actions);

    analysis_card_ = new AnalysisCard(context_, results_);
    connect(analysis_card_, &AnalysisCard::export_requested, this, [this] {
        if (analysis_card_->report().isEmpty()) return;
        const auto path =
            choose_save_path(this, project_name() + "-migration-analysis.pdf", "PDF (*.pdf)");
        if (path) export_pdf(*path);
    });
    results->addWidget(analysis_card_);

    blockers_card_ = style::make_card(results_);
    auto* blockers_col = new QVBoxLayout(blockers_card_);
    blockers_col->setContentsMargins(22, 18, 22, 18);
    blockers_col->setSpacing(12);
    blockers_title_ = style::make_label("Blockers", "heading", blockers_card_);
    blockers_col->addWidget(blockers_title_);
    // An inner layout of its own, so fill_blockers() can clear and refill the entries without
    // touching the title above them. The groups card is built the same way.
    blockers_ = new QVBoxLayout;
    blockers_->setSpacing(12);
    blockers_col->addLayout(blockers_);
    results->addWidget(blockers_card_);

    groups_card_ = style::make_card(results_);
    auto* groups_col = new QVBoxLayout(groups_card_);
    groups_col->setContentsMargins(22, 18, 22, 18);
    groups_col->setSpacing(10);
    groups_title_ = style::make_label("Dependency Groups", "heading", groups_card_);
    groups_col->addWidget(groups_title_);
    groups_col->addWidget(style::make_label("These resources are linked and should move together.",
                                            "muted", groups_card_));
    groups_ = new QVBoxLayout;
    groups_->setSpacing(12);
    groups_col->addLayout(groups_);
    results->addWidget(groups_card_);

    auto* table_card = style::make_card(results_);
    auto* table_col = new QVBoxLayout(table_card);
    table_col->setContentsMargins(22, 18, 22, 18);
    table_col->addWidget(style::make_label("Resource Classification", "heading", table_card));
    model_ = new ClassificationTableModel(this);
    table_ = new QTableView(table_card);
    table_->setModel(model_);
    table_->setItemDelegateForColumn(ClassificationTableModel::kClassificationColumn,
                                     new TypeBadgeDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Two lines a row, so a note reads as a sentence rather than its first words; fixed
    // heights keep 50,000 rows as quick to scroll as one line each.
    table_->verticalHeader()->setDefaultSectionSize(44);
    // The table fits its card rather than scrolling sideways: the notes take most of the
    // spare room, every column gives way as the window narrows, the group steps aside
    // first, and what is cut short is whole in its tooltip.
    table_->setWordWrap(true);
    table_->setTextElideMode(Qt::ElideRight);
    // A classification badge is never cut ("With Prereq…"): its column holds the longest.
    int badge = 0;
    for (const auto& c : migration::kClassifications)
        badge = std::max(
            badge, type_pill_cell_width(qs(std::string(c.short_label)), table_->fontMetrics()));
    new ColumnFit(table_, {{.least = 110, .preferred = 200, .spare = 2},
                           {.least = 100, .preferred = 160},
                           {.least = badge, .preferred = badge},
                           {.least = 70, .preferred = 90, .hide_order = 1},
                           {.least = 180, .preferred = 280, .spare = 3}});
    table_->setMinimumHeight(420);
    table_col->addWidget(table_);
    results->addWidget(table_card);
    results_->hide();
    body->addWidget(results_);
    body_->hide();
    col->addWidget(body_);
    col->addStretch(1);

    // The id is copied into the loader's function, which therefore needs nothing from the screen
    // while it reads.
    const std::string id = project_id_.toStdString();
    loader_ = context_.make_loader<MigrationData>(
        this, [id](store::Store& s) { return read_migration(s, id); });
    connect(loader_, &LoaderBase::changed, this, &MigrationScreen::show_data);
    // This is also how finished jobs come back: the completion handlers of the assessment, the
    // analysis and the PDF export announce the project, and the screen then reloads from the
    // store.
    connect(&context_, &AppContext::project_changed, this, [this](const QString& changed) {
        if (changed == project_id_) loader_->reload(); // new resources, new scopes
    });
    connect(&context_.jobs(), &JobRunner::progressed, this, [this](quint64 job) {
        // The signal reports progress for other jobs too, so anything but this screen's assessment
        // is skipped.
        if (job == job_) show_progress();
    });
    // An assessment started before this screen was opened goes on: show it.
    if (const auto running = context_.jobs().find(project_id_, kAssessmentJob)) follow(running->id);
    if (const auto running = context_.jobs().find(project_id_, kAnalysisJob))
        follow_analysis(running->id);
    // Comes after the two follow calls, so when the stored data arrives show_data() already knows
    // whether an analysis is running and where the stored report belongs.
    loader_->reload();
}

// Looks a tile's number up by its caption, as shown on screen; an unknown caption gives an empty
// string.
QString MigrationScreen::figure(const QString& caption) const {
    for (const auto& [name, label] : figures_)
        if (name == caption) return label->text();
    return {};
}

QString MigrationScreen::complexity() const {
    return complexity_->text();
}

QString MigrationScreen::unknown_line() const {
    return unknown_->text();
}

QString MigrationScreen::containers_line() const {
    // isHidden() looks at the label's own flag. isVisible() would also be false whenever a parent
    // is hidden, and the line would be lost although it is set.
    return containers_->isHidden() ? QString() : containers_->text();
}

// Derives the run controls from two facts, whether the loaded project has resources and whether
// job_ is set, so it has to be called after either changes.
void MigrationScreen::update_run_button() {
    const bool has_resources = loader_->data() && loader_->data()->resource_count > 0;
    const bool running = job_ != 0;
    run_button_->setEnabled(has_resources && !running);
    spinner_->setVisible(running);
    stop_button_->setVisible(running);
    progress_->setVisible(running);
    // Undoes the "Stopping..." state, so the next run starts with a working Stop button.
    if (!running) {
        stop_button_->setEnabled(true);
        stop_button_->setText("Stop");
    }
}

void MigrationScreen::show_progress() {
    const auto state = context_.jobs().state(job_);
    // Without a state for the job there is nothing to show, and the last text stays.
    if (!state) return;
    progress_->setText(qs(state->progress.phase));
    // A stop may have been requested before this screen was opened; the job's state then brings
    // the button into line.
    if (state->stopping) {
        stop_button_->setEnabled(false);
        stop_button_->setText("Stopping...");
    }
}

// Ties the screen to an assessment, whether just started here or found running. The watcher
// handles only what is on screen; toasts come from the handler given to start(). A stopped or
// failed run leaves the earlier result in place.
void MigrationScreen::follow(quint64 job) {
    job_ = job;
    context_.jobs().watch<AssessmentShown>(job, this, [this](const Outcome<AssessmentShown>& o) {
        job_ = 0;
        update_run_button();
        if (o.ok()) show_result(*o.value);
    });
    // Both calls read job_, so it is set before them. The second fills in the current phase at
    // once instead of waiting for the next progress signal.
    update_run_button();
    show_progress();
}

// Runs whenever the loader changes, including at the start of a load or after a failure, so it
// first sorts out those states and goes on only with data.
void MigrationScreen::show_data() {
    // The indicator is for the first load. A reload keeps the old data on screen until the new
    // data is there.
    loading_->setVisible(loader_->loading() && !loader_->data());
    if (loader_->failed()) {
        context_.toasts().error(
            classify_error(loader_->error_code(), loader_->error(), ErrorContext::General));
        body_->hide();
        return;
    }
    if (!loader_->data()) return;
    const MigrationData& d = *loader_->data();
    body_->show();
    {
        // Rebuilding the list changes the current index several times; the blocker keeps those
        // steps from being signalled as choices of the user.
        const QSignalBlocker block(scope_);
        const QString chosen = scope_->currentData().toString();
        scope_->clear();
        scope_->addItem("All Resource Groups", QString());
        for (const auto& g : d.scopes)
            scope_->addItem(qs(g), qs(g));
        // Restores the user's scope by its data. If that group has gone, findData() gives -1 and
        // the choice falls back to entry 0, all resource groups.
        scope_->setCurrentIndex(std::max(0, scope_->findData(chosen)));
    }
    update_run_button();
    show_result(d.result);
    // A newer assessment has no report yet: the one on screen stays until the next analysis.
    if (d.report && !d.report->empty()) {
        // While an analysis runs the card is left blank, so the stored report waits in
        // previous_report_ and is shown if the run stops or fails. Otherwise it goes straight to
        // the card, which ignores a text it already shows and so keeps the reader's fold.
        if (analysis_job_)
            previous_report_ = qs(*d.report);
        else
            analysis_card_->set_report(qs(*d.report));
    }
    update_analysis_button();
}

QString MigrationScreen::project_name() const {
    // The fallback covers the time before the first load, as this name goes into the PDF and its
    // suggested file name.
    return loader_->data() ? qs(loader_->data()->project_name) : QStringLiteral("Project");
}

void MigrationScreen::update_analysis_button() {
    const bool running = analysis_job_ != 0;
    // An analysis needs an assessment on screen, so show_result() calls this too whenever shown_
    // changes.
    analysis_button_->setEnabled(shown_ && !running);
    analysis_button_->setText(running ? QStringLiteral("Analyzing…")
                                      : QStringLiteral("AI Migration Analysis"));
    analysis_stop_->setVisible(running);
    if (!running) {
        analysis_stop_->setEnabled(true);
        analysis_stop_->setText("Stop Analysis");
    }
}

// Starts the analysis of the project's assessment and blanks the card while it runs. Success,
// failure and stop are announced by the handler given to start(), and the card is filled by
// follow_analysis().
void MigrationScreen::run_analysis() {
    if (!shown_ || analysis_job_) return;
    // The host and the id are taken out here, so the job's function captures neither the screen
    // nor its fields.
    host::Host* host = &context_.host();
    const std::string project = project_id_.toStdString();
    // The job's completion: its toasts land whichever screen is open when it ends.
    const quint64 job = context_.jobs().start<ai::MigrationAnalysisRun>(
        project_id_, kAnalysisJob, "AI migration analysis",
        [host, project](store::Store& s, const TaskControl& control) {
            return ai::generate_migration_analysis(s, *host, project, control);
        },
        [&context = context_,
         project_id = project_id_](const Outcome<ai::MigrationAnalysisRun>& outcome) {
            // Tested first, so a run the user stopped is reported as information and not as an
            // error.
            if (outcome.stopped) {
                context.toasts().info(ai::kMigrationAnalysisStopped);
            } else if (!outcome.ok()) {
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::AiGeneration));
            } else {
                // A truncated report still counts as complete: the warning comes in addition to
                // the success message.
                if (outcome.value->truncated) context.toasts().warning(ai::kMigrationTruncated);
                context.toasts().success("Migration analysis complete");
                context.announce_project_changed(project_id);
            }
        });
    // 0 means that no job was started; the report on screen is then left as it is.
    if (!job) return;
    // The report has to be saved before the card is cleared, since previous_report_ is what a
    // stopped or failed run puts back.
    previous_report_ = analysis_card_->report();
    analysis_card_->set_report({});
    follow_analysis(job);
}

// Also called from the constructor for an analysis already running. previous_report_ is still
// empty at that point, and show_data() fills it from the store when the load ends.
void MigrationScreen::follow_analysis(quint64 job) {
    analysis_job_ = job;
    context_.jobs().watch<ai::MigrationAnalysisRun>(
        job, this, [this](const Outcome<ai::MigrationAnalysisRun>& o) {
            analysis_job_ = 0;
            // A success shows the report from the outcome without waiting for the reload; any
            // other end restores the earlier one.
            analysis_card_->set_report(o.ok() ? qs(o.value->report) : previous_report_);
            update_analysis_button();
        });
    update_analysis_button();
}

// Exports the text held by the card, so a folded report is written in full. Text, name, path and
// date are copied into the job, and a later change of the card does not affect the file.
void MigrationScreen::export_pdf(const QString& path) {
    const QString report = analysis_card_->report();
    if (report.isEmpty()) return;
    const std::string date =
        QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat).toStdString();
    context_.jobs().start<int>(
        project_id_, kAnalysisPdfJob, "Migration analysis PDF",
        [project = project_id_.toStdString(), name = project_name().toStdString(),
         text = report.toStdString(), path = path.toStdString(), date,
         host = &context_.host()](store::Store& s, const TaskControl&) {
            report::export_analysis_pdf(s, *host, project, name, text, path, date);
            // The job has no result to hand over; the int merely gives Outcome a value type.
            return 0;
        },
        [&context = context_, project_id = project_id_](const Outcome<int>& outcome) {
            if (!outcome.ok()) {
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::Export));
                return;
            }
            context.toasts().success("Migration analysis exported as PDF");
            context.announce_project_changed(project_id);
        });
}

// Starts an assessment with the chosen scenario and scope. The opening test repeats the conditions
// of the run button, so a direct call without data, without resources or during a run does
// nothing.
void MigrationScreen::run_assessment() {
    if (job_ || !loader_->data() || loader_->data()->resource_count == 0) return;
    migration::AssessmentInput input;
    input.scenario = scenario_->currentData().toString().toStdString();
    const QString scope = scope_->currentData().toString();
    if (!scope.isEmpty()) input.scope = scope.toStdString();
    const std::string project = project_id_.toStdString();
    // The completion belongs to the job, so it lands even when this screen has closed.
    const quint64 job = context_.jobs().start<AssessmentShown>(
        project_id_, kAssessmentJob, "Migration assessment",
        [project, input](store::Store& s, const TaskControl& control) {
            auto run = migration::run_assessment(s, project, input, control);
            // The result goes out as a shared, const object: the outcome, the screen and the table
            // model can hold the same one, and a large resource list is not copied.
            return std::make_shared<const migration::AssessmentResult>(std::move(run.result));
        },
        [&context = context_, project_id = project_id_](const Outcome<AssessmentShown>& outcome) {
            if (outcome.stopped) {
                context.toasts().info("Assessment stopped");
                return;
            }
            if (!outcome.ok()) {
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::MigrationAssessment));
                return;
            }
            context.toasts().success(QString("Assessment complete: %1 resources evaluated")
                                         .arg((*outcome.value)->summary.total));
            // Makes screens that listen for this project reload, this one included if it is still
            // open.
            context.announce_project_changed(project_id);
        });
    if (job) follow(job);
}

// Writes the result that is on screen now. The job holds its own share of it, so an assessment
// finishing in the meantime neither changes the file nor frees the data under it.
void MigrationScreen::export_csv(const QString& path) {
    if (!shown_ || exporting_) return;
    const std::string project = project_id_.toStdString();
    const quint64 job = context_.jobs().start<int>(
        project_id_, "export-migration-csv", "Migration CSV",
        [project, result = shown_, path = path.toStdString(),
         &host = context_.host()](store::Store& s, const TaskControl&) {
            report::export_assessment_csv(s, host, project, *result, path);
            return 0;
        },
        [&context = context_](const Outcome<int>& outcome) {
            if (!outcome.ok()) {
                qWarning("Migration CSV export failed: %s", qPrintable(outcome.error));
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::Export));
                return;
            }
            context.toasts().success("Migration assessment exported as CSV");
        });
    // The flag is set only for a job that exists: the watcher below is what clears it, and without
    // a job the button would stay disabled.
    if (!job) return;
    exporting_ = true;
    csv_button_->setEnabled(false);
    // The outcome is ignored here because the toast has its own handler. Success and failure alike
    // enable the button again.
    context_.jobs().watch<int>(job, this, [this](const Outcome<int>&) {
        exporting_ = false;
        csv_button_->setEnabled(true);
    });
}

// Replaces everything in the results area by the given result, or hides the area for a null one.
// Callers pass whatever they have; no separate clearing step is needed.
void MigrationScreen::show_result(std::shared_ptr<const migration::AssessmentResult> result) {
    // Compares pointers, not contents: the same object is not drawn twice, while a reload that
    // parsed the stored assessment again brings a new object and redraws. Two nulls also end here,
    // with the area already hidden.
    if (result == shown_) return;
    shown_ = std::move(result);
    // Comes before the null test, because losing the result has to disable the analysis button as
    // well.
    update_analysis_button();
    if (!shown_) {
        results_->hide();
        model_->set_result(nullptr);
        return;
    }
    const auto& r = *shown_;
    const auto& s = r.summary;
    // Positions follow the order of the captions in the constructor.
    figures_[0].second->setText(QString::number(s.total));
    figures_[1].second->setText(QString::number(s.movable()));
    figures_[2].second->setText(QString::number(s.blocked()));
    complexity_->set(qs(r.complexity), complexity_look(r.complexity));
    unknown_->setText(QString("%1 unknown").arg(s.unknown));
    const auto containers = migration::excluded_containers_line(r.excluded_containers);
    containers_->setText(qs(containers));
    // Without excluded containers the line is empty, and hiding the label also spares its spacing
    // in the layout.
    containers_->setVisible(!containers.empty());
    fill_blockers(r);
    fill_groups(r);
    model_->set_result(shown_);
    // Shown last, after the placeholders and the entries of an earlier result have been replaced.
    results_->show();
}

// Rebuilds the blockers from scratch: name, badge, limitations and documentation address for each.
// The title counts the full list, even where fewer entries follow.
void MigrationScreen::fill_blockers(const migration::AssessmentResult& r) {
    clear_layout(blockers_);
    blockers_card_->setVisible(!r.blockers.empty());
    blockers_title_->setText(QString("Blockers (%1)").arg(r.blockers.size()));
    std::size_t listed = 0;
    for (const auto& b : r.blockers) {
        // Compares before counting up, so exactly kBlockersListed entries are built. With 250
        // blockers the loop ends at the 201st and the line below the list says 50 more.
        if (listed++ == kBlockersListed) break;
        auto* item = new QWidget(blockers_card_);
        auto* item_col = new QVBoxLayout(item);
        item_col->setContentsMargins(0, 0, 0, 0);
        item_col->setSpacing(4);
        auto* title = new QHBoxLayout;
        auto* name = style::make_label(qs(b.resource_name), "", item);
        style::set_role(name, "strong");
        title->addWidget(name);
        title->addWidget(make_classification_badge(b.classification, item));
        title->addStretch(1);
        item_col->addLayout(title);
        for (const auto& limitation : b.limitations) {
            auto* line =
                style::make_label(QStringLiteral("\u2022 ") + qs(limitation), "muted", item);
            line->setWordWrap(true);
            item_col->addWidget(line);
        }
        auto* url = style::make_label(qs(b.documentation_url), "small", item);
        // Labels do not let the user select text by default; this allows the address to be copied.
        url->setTextInteractionFlags(Qt::TextSelectableByMouse);
        item_col->addWidget(url);
        blockers_->addWidget(item);
    }
    // Strictly greater: exactly 200 blockers are all listed and need no such line.
    if (r.blockers.size() > kBlockersListed)
        blockers_->addWidget(
            style::make_label(QString("%1 more blockers are listed in the table below.")
                                  .arg(r.blockers.size() - kBlockersListed),
                              "muted", blockers_card_));
}

// Works like fill_blockers(), with two separate limits: one on the groups and one on the names
// within each group. 130 groups give 100 entries and a line for the other 30.
void MigrationScreen::fill_groups(const migration::AssessmentResult& r) {
    clear_layout(groups_);
    groups_card_->setVisible(!r.dependency_groups.empty());
    groups_title_->setText(QString("Dependency Groups (%1)").arg(r.dependency_groups.size()));
    std::size_t listed = 0;
    for (const auto& g : r.dependency_groups) {
        if (listed++ == kGroupsListed) break;
        auto* item = new QWidget(groups_card_);
        auto* item_col = new QVBoxLayout(item);
        item_col->setContentsMargins(0, 0, 0, 0);
        item_col->setSpacing(6);
        auto* reason = style::make_label(qs(g.reason), "", item);
        style::set_role(reason, "strong");
        item_col->addWidget(reason);
        auto* names = new QWidget(item);
        auto* flow = new FlowLayout(names);
        // Counts the names of this group alone; listed counts the groups.
        std::size_t shown = 0;
        for (const auto& n : g.resource_names) {
            if (shown++ == kNamesPerGroup) break;
            flow->addWidget(new Badge(qs(n), BadgeLook::Outline, names));
        }
        if (g.resource_names.size() > kNamesPerGroup)
            flow->addWidget(
                new Badge(QString("+%1 more").arg(g.resource_names.size() - kNamesPerGroup),
                          BadgeLook::Neutral, names));
        item_col->addWidget(names);
        groups_->addWidget(item);
    }
    if (r.dependency_groups.size() > kGroupsListed)
        groups_->addWidget(style::make_label(QString("%1 more groups are shown in the table below.")
                                                 .arg(r.dependency_groups.size() - kGroupsListed),
                                             "muted", groups_card_));
}

} // namespace vantrel::ui
