/*
 * Builds the dashboard once in the constructor and then redraws it from a single loader. Each
 * changed() signal leads to show_state(), which picks the loading, error, empty or list page and
 * updates the three figures; fill_recent() rebuilds the project rows. A project change or the
 * Retry button only calls reload(), so every update takes the same path. The figures sit outside
 * the page stack and stay visible whichever page is shown.
 */
#include "ui/dashboard/dashboard_screen.h"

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

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel::ui::dashboard {

DashboardScreen::DashboardScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(20);
    auto* header = new PageHeader("Dashboard", this);
    header->set_description("Overview of your Azure environment discovery and documentation");
    connect(header->add_action("New Project"), &QPushButton::clicked, this,
            [this] { context_.navigate("/projects/new"); });
    col->addWidget(header);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(16);
    // show_state() fills these cards by position, so the order here must match its `values` array.
    for (const char* caption : {"Total Projects", "Discovered Resources", "Docs Generated"}) {
        auto* card = style::make_card(this);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(22, 18, 22, 18);
        inner->setSpacing(6);
        inner->addWidget(style::make_label(caption, "muted", card));
        auto* value = style::make_label("0", "figure", card);
        value->setAccessibleName(caption);
        inner->addWidget(value);
        figures->addWidget(card, 1);
        figures_.emplace_back(caption, value);
    }
    col->addLayout(figures);

    auto* recent = style::make_card(this);
    auto* inner = new QVBoxLayout(recent);
    inner->setContentsMargins(22, 18, 22, 14);
    inner->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(style::make_label("Recent Projects", "heading", recent), 1);
    auto* all = style::make_button(QStringLiteral("View all \u2192"), "link", recent);
    connect(all, &QPushButton::clicked, this, [this] { context_.navigate("/projects"); });
    top->addWidget(all);
    inner->addLayout(top);
    states_ = new StateStack(recent);
    loading_ = new LoadingIndicator(QStringLiteral("Loading projects\u2026"), states_);
    // The Retry handler reads loader_ when clicked, which is why it can be connected before the
    // loader is created further down.
    error_ = new EmptyState("Couldn't load dashboard data", {}, states_);
    connect(error_->set_action("Retry", "outline"), &QPushButton::clicked, this,
            [this] { loader_->reload(); });
    empty_ = new EmptyState(
        "No projects yet",
        "Create your first project to start discovering and documenting an Azure environment.",
        states_);
    connect(empty_->set_action("Create your first project"), &QPushButton::clicked, this,
            [this] { context_.navigate("/projects/new"); });
    auto* demo = empty_->add_action("Load demo project");
    connect(demo, &QPushButton::clicked, this, [this, demo] { load_demo_project(context_, demo); });
    states_->addWidget(loading_);
    states_->addWidget(error_);
    states_->addWidget(empty_);
    inner->addWidget(states_);
    col->addWidget(recent);
    col->addStretch(1);

    loader_ = context_.make_loader<store::DashboardStats>(
        this, [](store::Store& s) { return s.dashboard_stats(); });
    // Connected before the first reload(), which emits changed() at once; that signal is what puts
    // up the loading page.
    connect(loader_, &LoaderBase::changed, this, &DashboardScreen::show_state);
    // Counts and statuses of every project show here.
    connect(&context_, &AppContext::project_changed, this, [this] { loader_->reload(); });
    loader_->reload();
}

// Looks the card up by its exact caption and returns the text as displayed, so it may be a
// locale-formatted number or the dash of a failed load. An unknown caption gives an empty string.
QString DashboardScreen::figure(const QString& caption) const {
    for (const auto& [c, label] : figures_)
        if (c == caption) return label->text();
    return {};
}

void DashboardScreen::show_state() {
    // Loading is tested first because reload() keeps the previous run's error until the new run
    // finishes. Testing failed() first would leave the error page up after Retry.
    if (loader_->loading()) {
        states_->setCurrentWidget(loading_);
        return;
    }
    if (loader_->failed()) {
        // The loader keeps its last good data after a failure, but the cards switch to dashes so
        // that old counts do not pass for current ones.
        for (auto& [caption, label] : figures_)
            label->setText(dash_text());
        error_->set_description(classify_error(loader_->error_code(), loader_->error()));
        states_->setCurrentWidget(error_);
        return;
    }
    // A successful run stores its value before finish() emits changed(), so the data is present
    // here.
    const auto& stats = *loader_->data();
    // Same order as the captions: values[1], the resource total, goes to "Discovered Resources". A
    // new card needs an entry here too, or the loop reads past the array.
    const std::int64_t values[] = {stats.total_projects, stats.total_resources,
                                   stats.total_documented};
    for (std::size_t i = 0; i < figures_.size(); ++i)
        figures_[i].second->setText(QLocale::system().toString(static_cast<qlonglong>(values[i])));
    if (stats.recent_projects.empty()) {
        states_->setCurrentWidget(empty_);
        return;
    }
    fill_recent(stats.recent_projects);
}

// Replaces the whole list page on each load instead of updating rows. Expects a non-empty list,
// since show_state() handles the empty case.
void DashboardScreen::fill_recent(const std::vector<store::ProjectListEntry>& projects) {
    if (list_) {
        // removeWidget() only takes the page out of the stack; the old page remains a child of it
        // until deleteLater() takes effect.
        states_->removeWidget(list_);
        list_->deleteLater();
    }
    list_ = new QWidget(states_);
    auto* col = new QVBoxLayout(list_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    for (const auto& p : projects) {
        // The click handler keeps its own copy of the id, because `projects` belongs to the loader
        // and is replaced by the next load.
        const QString id = qs(p.id);
        auto* row = new ClickableFrame([this, id] { context_.navigate("/projects/" + id); }, list_);
        row->setObjectName("recentProject");
        row->setProperty("row", true);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = style::make_label(qs(p.name), "strong", row);
        // QLabel by default guesses whether text is markup, so a project named "<b>x</b>" would
        // show as a bold x. Plain text shows the name as typed; the detail line below needs the
        // same because it holds the client name.
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        // A missing client name and an empty one both read "No client", as in "No client · 12
        // resources".
        const QString client = p.client_name && !p.client_name->empty()
                                   ? qs(p.client_name)
                                   : QStringLiteral("No client");
        auto* detail = style::make_label(
            QStringLiteral("%1 \u00b7 %2 resources").arg(client).arg(p.resource_count), "small",
            row);
        detail->setTextFormat(Qt::PlainText);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        line->addWidget(make_status_badge(qs(p.status), row));
        col->addWidget(row);
    }
    states_->addWidget(list_);
    // The page must already be in the stack to become current, so this follows addWidget().
    states_->setCurrentWidget(list_);
}

} // namespace vantrel::ui::dashboard
