/*
 * Shows a project's stored summary as tiles and Markdown cards, and lets the user generate a new
 * one or stop the run. A loader reads the project and its summary, and on_loaded() takes them
 * over. generate() starts a job held by the application context, and follow() ties the page to it,
 * whether the job was just started or was already running when the page opened. These paths meet
 * in refresh(), which works out the buttons and the visible page from summary_, busy_, job_ and
 * the loader.
 */
#include "ui/ai/summary_screen.h"

#include "core/ai/ai_call.h"
#include "core/ai/summary_generation.h"
#include "core/ai/summary_prompt.h"
#include "core/ingest/type_vocabulary.h"
#include "core/store/store.h"
#include "ui/ai/markdown_view.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/format.h"
#include "ui/widgets/layouts.h"
#include "ui/widgets/load_states.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/state_stack.h"
#include "ui/widgets/style.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel::ui {

namespace {

// generate() starts its job under this kind and the constructor looks for a running one by it, so
// both must use the same text.
const QString kSummaryJob = QStringLiteral("summary");

// Indexes into states_, so their order must match the order in which the constructor adds the
// pages: loading and error from add_load_states(), then empty, busy and content.
enum Page { kLoading, kError, kEmpty, kBusy, kContent };

// The stored text names no time zone and is taken as UTC: "2024-03-01 14:30:00" shows as 16:30 to
// a user two hours ahead. Text in another form is shown as it stands.
QString generated_text(const std::string& stored_utc) {
    QDateTime t = QDateTime::fromString(qs(stored_utc), "yyyy-MM-dd HH:mm:ss");
    if (!t.isValid()) return "Generated " + qs(stored_utc);
    // Parsing yields local time; this keeps the clock reading and only relabels it as UTC, so it
    // must come before toLocalTime() or the conversion would change nothing.
    t.setTimeZone(QTimeZone::utc());
    return "Generated " + QLocale().toString(t.toLocalTime(), QLocale::ShortFormat);
}

constexpr int kTileWidth = 140;

// Returns null when there is nothing to show: parsing without exceptions turns bad JSON into a
// value that is no object, and an empty object is refused too. The ordered JSON type keeps the
// tiles in the order of the stored keys. The card has no parent until the caller adds it to a
// layout.
QWidget* distribution_card(const std::string& json) {
    const auto parsed = nlohmann::ordered_json::parse(json, nullptr, false);
    if (!parsed.is_object() || parsed.empty()) return nullptr;
    auto* card = style::make_card();
    auto* col = new QVBoxLayout(card);
    col->addWidget(style::make_label(ai::kSummarySections[1], "heading", card));
    // Tiles wrap onto as many rows as the width needs, so the page never scrolls sideways.
    auto* tiles = new QWidget(card);
    auto* flow = new FlowLayout(tiles, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& [type, count] : parsed.items()) {
        // A card of the theme: its border is the theme's, not the platform's bright one.
        auto* tile = style::make_card(tiles);
        tile->setFixedWidth(kTileWidth);
        auto* tile_col = new QVBoxLayout(tile);
        // A fraction loses its decimals here, and a value that is no number appears as its JSON
        // text.
        const QString figure =
            count.is_number() ? QLocale().toString(count.get<qlonglong>()) : qs(count.dump());
        tile_col->addWidget(style::make_label(figure, "figure", tile));
        // The label the other screens use for the kind; an unknown key shows as it is.
        const auto display = ingest::type_display(type);
        QLabel* label = style::make_label(display ? qs(display->label) : qs(type), "muted", tile);
        label->setWordWrap(true);
        tile_col->addWidget(label);
        flow->addWidget(tile);
    }
    // Every tile as tall as the tallest: a label wrapped onto two lines ("Network Security
    // Group") must not squeeze its figure or lose its last line.
    int height = 0;
    // Direct children only, because a QLabel is a QFrame too and the labels inside the tiles would
    // otherwise be found as tiles.
    for (auto* tile : tiles->findChildren<QFrame*>(Qt::FindDirectChildrenOnly)) {
        // Style sheet fonts take effect when a widget is polished, normally at its first show;
        // measured before that, the heights would be those of the unstyled font.
        for (auto* w : tile->findChildren<QWidget*>())
            w->ensurePolished();
        tile->ensurePolished();
        // The wrapping label makes the height depend on the width, so it is asked for at the width
        // the tile is fixed to. Heights of 70 and 88 give 88 for both, which is why setting it
        // needs a second pass.
        height = std::max(height, tile->layout()->totalHeightForWidth(kTileWidth));
    }
    for (auto* tile : tiles->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        tile->setFixedHeight(height);
    col->addWidget(tiles);
    return card;
}

} // namespace

SummaryScreen::SummaryScreen(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    header_ = new PageHeader("AI Environment Summary", this);
    header_->set_description("AI-generated analysis of your Azure environment");
    spinner_ = new Spinner(header_);
    spinner_->hide();
    header_->add_action_widget(spinner_);
    stop_button_ = header_->add_action("Stop", "outline");
    stop_button_->hide();
    action_ = header_->add_action("Generate Summary");
    connect(action_, &QPushButton::clicked, this, &SummaryScreen::generate);
    connect(stop_button_, &QPushButton::clicked, this, &SummaryScreen::stop);
    col->addWidget(header_);

    states_ = new StateStack(this);
    error_ = add_load_states(states_, "Loading summary…", "Couldn't load the summary",
                             [this] { loader_->reload(); });
    empty_ = new EmptyState("No summary generated yet",
                            "Generate an AI analysis of your environment's architecture, "
                            "patterns, risks, and onboarding notes.");
    connect(empty_->set_action("Generate Summary"), &QPushButton::clicked, this,
            &SummaryScreen::generate);
    states_->addWidget(empty_);
    busy_state_ =
        new LoadingIndicator("Analyzing your environment with AI… this may take 15–30 seconds");
    states_->addWidget(busy_state_);

    content_ = new QWidget;
    cards_ = new QVBoxLayout(content_);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(16);
    states_->addWidget(content_);
    col->addWidget(states_);
    col->addStretch(1);

    const std::string project = project_id_.toStdString();
    loader_ = context_.make_loader<SummaryPageData>(this, [project](store::Store& s) {
        return SummaryPageData{s.get_project(project), s.get_summary(project)};
    });
    connect(loader_, &LoaderBase::changed, this, &SummaryScreen::on_loaded);
    // A generation begun on an earlier visit may still be running. follow() calls refresh(), which
    // reads loader_, so this has to stay below the creation of the loader.
    if (const auto running = context_.jobs().find(project_id_, kSummaryJob)) follow(running->id);
    loader_->reload();
    refresh();
}

// During a generation only the project is taken from the load; the summary is left to the callback
// in follow(). The failure branch is reached only when the loader holds no data.
void SummaryScreen::on_loaded() {
    if (loader_->data()) {
        project_ = loader_->data()->project;
        if (!busy_) {
            summary_ = loader_->data()->summary;
            if (summary_) show_summary(*summary_);
        }
    } else if (loader_->failed()) {
        error_->set_description(classify_error(loader_->error_code(), loader_->error()));
        context_.toasts().error(classify_error(loader_->error_code(), loader_->error()));
    }
    refresh();
}

// Safe to call after any change of state, since it sets everything anew, but loader_ must exist.
void SummaryScreen::refresh() {
    spinner_->setVisible(busy_);
    stop_button_->setVisible(busy_);
    const auto running = job_ ? context_.jobs().state(job_) : std::nullopt;
    // Once a stop is under way the button stays visible but disabled, so it cannot be pressed
    // twice.
    stop_button_->setEnabled(busy_ && running && !running->stopping);
    action_->setEnabled(!busy_);
    action_->setText(busy_ ? "Generating…" : summary_ ? "Regenerate" : "Generate Summary");
    style::set_variant(action_, summary_ && !busy_ ? "outline" : "primary");
    // The order of the tests decides: an existing summary wins over a running job, so the old text
    // stays readable while a new one is generated and only the header shows the work.
    if (summary_)
        states_->setCurrentIndex(kContent);
    else if (busy_)
        states_->setCurrentIndex(kBusy);
    else if (loader_->loading() && !loader_->data())
        states_->setCurrentIndex(kLoading);
    else if (loader_->failed() && !loader_->data())
        states_->setCurrentIndex(kError);
    else
        states_->setCurrentIndex(kEmpty);
}

void SummaryScreen::generate() {
    if (busy_) return;
    if (!project_) {
        context_.toasts().error("Project details are still loading. Try again in a moment.");
        return;
    }
    // The job may outlive this page, so neither function passed to start() captures it: they hold
    // the host, the context and copies of the project id.
    host::Host* host = &context_.host();
    const std::string project = project_id_.toStdString();
    // The application's job: the generation goes on, and its toasts land, when the user
    // leaves this page.
    const quint64 job = context_.jobs().start<ai::SummaryRun>(
        project_id_, kSummaryJob, "Environment summary",
        [host, project](store::Store& s, const TaskControl& control) {
            return ai::generate_summary(s, *host, project, control);
        },
        [&context = context_, project_id = project_id_](const Outcome<ai::SummaryRun>& outcome) {
            // Tested first, so a stopped run gets the plain notice and not an error.
            if (outcome.stopped) {
                context.toasts().info(ai::kSummaryStopped);
            } else if (!outcome.ok()) {
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::AiGeneration));
            } else {
                // A truncated summary still counts as a success and gets both toasts.
                if (outcome.value->truncated) context.toasts().warning(ai::kSummaryTruncated);
                context.toasts().success("Summary generated");
                context.announce_project_changed(project_id);
            }
        });
    if (job) follow(job);
}

// job_ and busy_ are set before refresh(), which reads both. When the job ends they are cleared
// first for the same reason. A failed or stopped run leaves summary_ as it was, and its toast
// comes from the callback given in generate().
void SummaryScreen::follow(quint64 job) {
    job_ = job;
    busy_ = true;
    refresh();
    context_.jobs().watch<ai::SummaryRun>(job, this, [this](const Outcome<ai::SummaryRun>& o) {
        busy_ = false;
        job_ = 0;
        if (o.ok()) {
            summary_ = o.value->summary;
            show_summary(o.value->summary);
        }
        refresh();
    });
}

// Only asks the job to stop: busy_ stays set until the callback in follow() runs.
void SummaryScreen::stop() {
    if (!busy_ || !job_) return;
    context_.jobs().stop(job_);
    refresh();
}

// Rebuilds all the cards, so the old ones are cleared first or they would stay above the new. A
// section with no text gets no card.
void SummaryScreen::show_summary(const store::Summary& s) {
    clear_layout(cards_);
    if (QWidget* tiles = distribution_card(s.resource_distribution)) cards_->addWidget(tiles);
    for (const auto& [title, text] : ai::summary_texts(s)) {
        if (text->empty()) continue;
        auto* card = style::make_card(content_);
        auto* col = new QVBoxLayout(card);
        col->addWidget(style::make_label(title, "heading", card));
        col->addWidget(new MarkdownView(context_, qs(*text), card));
        cards_->addWidget(card);
    }
    cards_->addWidget(style::make_label(generated_text(s.generated_at), "muted", content_));
    updateGeometry();
}

// Tiles wrap and text grows taller as the page narrows, so the height is fitted again at each
// resize.
void SummaryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_height_to_width(this);
}

} // namespace vantrel::ui
