/*
 * Shows one project's documentation and turns clicks into background jobs, hand edits and saves.
 * What is on screen comes from a few fields: fill_section_list() and show_section() copy
 * documentation_ and selected_ into the widgets, and refresh() derives visibility, captions and
 * the current page from the flags, so a change to these fields needs the matching calls after it.
 * Long work runs as jobs with two callbacks: one raises toasts and announces changes without
 * touching the page, the other, attached by follow() or follow_regeneration(), updates the page. A
 * page opened in the middle of a job finds it by project and kind and attaches itself the same
 * way.
 */
#include "ui/ai/documentation_screen.h"

#include "core/ai/ai_call.h"
#include "core/ai/documentation_generation.h"
#include "core/ai/report_templates.h"
#include "core/store/store.h"
#include "ui/ai/markdown_view.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/badges.h"
#include "ui/widgets/clickable_frame.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/format.h"
#include "ui/widgets/layouts.h"
#include "ui/widgets/load_states.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/state_stack.h"
#include "ui/widgets/style.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// Indices into states_, so the order must match the order in which the constructor adds the pages:
// the load states first, then the chooser, the busy card, the empty state and the content. Moving
// an addWidget() call without moving the name here makes refresh() show the wrong page.
enum Page { kLoading, kError, kChooser, kBusy, kEmpty, kContent };
// Indices into body_, where the reader is added before the editor.
enum Body { kReader, kEditor };

// Job kinds. Together with the project id they are the key by which the constructor finds a job
// that is still running, so start() and find() have to use the same constant.
const QString kDocumentationJob = QStringLiteral("documentation");
const QString kRegenerationJob = QStringLiteral("section-regeneration");

// What a generation hands back from the job. The documentation is read again after the run so the
// page can show it without a reload, and the template travels along so that a page which did not
// start the run can remember it too.
struct RunResult {
    ai::DocumentationRun run;
    std::optional<store::DocumentationWithSections> documentation;
    std::optional<std::string> template_id;
};

QWidget* template_card(const ai::ReportTemplate& t, std::function<void()> on_click,
                       QWidget* parent) {
    auto* card = new ClickableFrame(std::move(on_click), parent);
    card->setObjectName("templateCard");
    // The rules are tied to the object name because a bare border rule on the card would also
    // apply to the labels inside it.
    card->setStyleSheet("#templateCard { border: 1px solid palette(mid); border-radius: 8px; }"
                        "#templateCard:hover { border-color: palette(highlight); }");
    auto* col = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    top->addWidget(style::make_label(t.name, "heading", card));
    top->addStretch(1);
    top->addWidget(new Badge(qs(ai::audience_label(t.audience)), BadgeLook::Info, card));
    col->addLayout(top);
    QLabel* description = style::make_label(t.description, "muted", card);
    description->setWordWrap(true);
    col->addWidget(description);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(
        new Badge(QStringLiteral("%1 sections").arg(t.sections.size()), BadgeLook::Outline, card));
    bottom->addStretch(1);
    col->addLayout(bottom);
    return card;
}

} // namespace

DocumentationScreen::DocumentationScreen(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    header_ = new PageHeader("Documentation", this);
    header_->set_description("AI-generated technical documentation");
    stop_button_ = header_->add_action("Stop", "outline");
    stop_button_->hide();
    action_ = header_->add_action("Generate Documentation");
    // Picking a template ends edit mode, so a changed draft has to be confirmed away before the
    // chooser opens. The button of the empty state needs no such guard: without documentation
    // there is no section to edit.
    connect(action_, &QPushButton::clicked, this, [this] { guarded([this] { open_chooser(); }); });
    connect(stop_button_, &QPushButton::clicked, this, &DocumentationScreen::stop);
    col->addWidget(header_);

    states_ = new StateStack(this);
    error_ = add_load_states(states_, "Loading documentation…", "Couldn't load the documentation",
                             [this] { loader_->reload(); });

    chooser_ = style::make_card();
    auto* chooser_col = new QVBoxLayout(chooser_);
    chooser_col->addWidget(style::make_label("Choose Report Type", "heading", chooser_));
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    int i = 0;
    for (const ai::ReportTemplate& t : ai::report_templates()) {
        // The click handler runs long after this loop, so it keeps its own copy of the id.
        const std::string id = t.id;
        // Two cards per row, filled left to right: the third template has i = 2 and lands in row
        // 1, column 0.
        grid->addWidget(template_card(
                            t, [this, id] { generate(id); }, chooser_),
                        i / 2, i % 2);
        ++i;
    }
    chooser_col->addLayout(grid);
    auto* use_default = style::make_button("Use default 11-section template", "link", chooser_);
    connect(use_default, &QPushButton::clicked, this, [this] { generate(std::nullopt); });
    auto* chooser_row = new QHBoxLayout;
    chooser_row->addWidget(use_default);
    chooser_row->addStretch(1);
    // Back to what was shown: opening the chooser changes nothing until a template is picked.
    auto* cancel = style::make_button("Cancel", "outline", chooser_);
    connect(cancel, &QPushButton::clicked, this, [this] {
        chooser_open_ = false;
        refresh();
    });
    chooser_row->addWidget(cancel);
    chooser_col->addLayout(chooser_row);
    states_->addWidget(chooser_);

    auto* busy = style::make_card();
    auto* busy_row = new QHBoxLayout(busy);
    busy_row->addWidget(new Spinner(busy));
    busy_label_ = new QLabel(busy);
    busy_label_->setWordWrap(true);
    busy_row->addWidget(busy_label_, 1);
    states_->addWidget(busy);

    empty_ = new EmptyState("No documentation generated yet",
                            "Choose a report type and generate AI-written technical "
                            "documentation for this environment.");
    connect(empty_->set_action("Generate Documentation"), &QPushButton::clicked, this,
            &DocumentationScreen::open_chooser);
    states_->addWidget(empty_);

    content_ = new QWidget;
    auto* content_col = new QVBoxLayout(content_);
    content_col->setContentsMargins(0, 0, 0, 0);
    content_col->setSpacing(16);
    stale_banner_ = style::make_card(content_);
    auto* stale_row = new QHBoxLayout(stale_banner_);
    stale_label_ = style::make_label({}, "muted", stale_banner_);
    stale_label_->setWordWrap(true);
    stale_row->addWidget(stale_label_, 1);
    stale_button_ = style::make_button("Regenerate them", "outline", stale_banner_);
    connect(stale_button_, &QPushButton::clicked, this,
            [this] { guarded([this] { regenerate_stale(); }); });
    stale_row->addWidget(stale_button_);
    stale_banner_->hide();
    content_col->addWidget(stale_banner_);
    regen_bar_ = style::make_card(content_);
    auto* regen_row = new QHBoxLayout(regen_bar_);
    regen_row->addWidget(new Spinner(regen_bar_));
    regen_label_ = style::make_label({}, "muted", regen_bar_);
    regen_label_->setWordWrap(true);
    regen_row->addWidget(regen_label_, 1);
    regen_stop_ = style::make_button("Stop regeneration", "outline", regen_bar_);
    connect(regen_stop_, &QPushButton::clicked, this, &DocumentationScreen::stop_regeneration);
    regen_row->addWidget(regen_stop_);
    regen_bar_->hide();
    content_col->addWidget(regen_bar_);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    content_col->addLayout(row);
    auto* list_card = style::make_card(content_);
    auto* list_col = new QVBoxLayout(list_card);
    list_col->addWidget(style::make_label("Sections", "heading", list_card));
    sections_ = new QListWidget(list_card);
    sections_->setFrameShape(QFrame::NoFrame);
    sections_->setStyleSheet("QListWidget { background: transparent; border: none; }");
    sections_->setMinimumWidth(240);
    // Listens to clicks rather than selection changes, because show_section() sets the selection
    // itself and would otherwise call back into select_section().
    connect(sections_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { select_section(item->data(Qt::UserRole).toString()); });
    list_col->addWidget(sections_);
    row->addWidget(list_card, 1);

    auto* section_card = style::make_card(content_);
    auto* section_col = new QVBoxLayout(section_card);
    auto* section_top = new QHBoxLayout;
    section_title_ = style::make_label({}, "heading", section_card);
    section_title_->setWordWrap(true);
    section_top->addWidget(section_title_, 1);
    regenerate_button_ = style::make_button("Regenerate", "outline", section_card);
    connect(regenerate_button_, &QPushButton::clicked, this,
            [this] { guarded([this] { regenerate_section(); }); });
    edit_button_ = style::make_button("Edit", "outline", section_card);
    // One button with two roles, matching the caption refresh() gives it: while editing it
    // cancels, which asks first if the draft was changed, and otherwise it starts an edit.
    connect(edit_button_, &QPushButton::clicked, this, [this] {
        if (editing_)
            guarded([this] { cancel_edit(); });
        else
            start_edit();
    });
    save_button_ = style::make_button("Save", "primary", section_card);
    connect(save_button_, &QPushButton::clicked, this, &DocumentationScreen::save_edit);
    section_top->addWidget(regenerate_button_);
    section_top->addWidget(edit_button_);
    section_top->addWidget(save_button_);
    section_col->addLayout(section_top);
    body_ = new QStackedWidget(section_card);
    reader_ = new MarkdownView(context_, {}, body_);
    body_->addWidget(reader_);
    editor_ = new QPlainTextEdit(body_);
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Twenty lines of text plus 12 pixels: a line spacing of 16 gives a height of 332.
    editor_->setFixedHeight(editor_->fontMetrics().lineSpacing() * 20 + 12);
    body_->addWidget(editor_);
    section_col->addWidget(body_);
    section_col->addStretch(1);
    row->addWidget(section_card, 3);
    states_->addWidget(content_);

    col->addWidget(states_);
    col->addStretch(1);

    const std::string project = project_id_.toStdString();
    // Has to exist before the follow calls and the refresh() below, since refresh() reads loader_.
    // The query captures a copy of the project id and not the page.
    loader_ = context_.make_loader<DocumentationPageData>(this, [project](store::Store& s) {
        return DocumentationPageData{s.get_project(project), s.get_documentation(project)};
    });
    connect(loader_, &LoaderBase::changed, this, &DocumentationScreen::on_loaded);
    // The runner reports progress for jobs of other pages as well, so ids this page does not
    // follow are dropped. The two kinds of job keep separate progress, because each has its own
    // text and its own place on the page.
    connect(&context_.jobs(), &JobRunner::progressed, this, [this](quint64 id) {
        const auto state = context_.jobs().state(id);
        if (!state || (id != job_ && id != regen_job_)) return;
        if (id == regen_job_) {
            regen_progress_ = state->progress;
        } else {
            progress_current_ = state->progress.done;
            progress_total_ = state->progress.total;
            progress_title_ = qs(state->progress.phase);
        }
        refresh();
    });
    // Work started by an earlier view of this page goes on: show it.
    if (const auto running = context_.jobs().find(project_id_, kDocumentationJob))
        follow(running->id);
    if (const auto running = context_.jobs().find(project_id_, kRegenerationJob))
        follow_regeneration(running->id);
    loader_->reload();
    refresh();
}

// Takes over what the loader has. Held data comes before a failure, and with neither of them just
// the page state is refreshed.
void DocumentationScreen::on_loaded() {
    if (loader_->data()) {
        // Taken even during a run, since generate() refuses to start until project_ is set.
        project_ = loader_->data()->project;
        // A load replaces the documentation, the selection and the edit mode together, so it is
        // held back while a generation runs; the callback in follow() sets the documentation and
        // selection from the run's own result once sections were saved.
        if (!busy_) {
            documentation_ = loader_->data()->documentation;
            selected_.clear();
            if (documentation_ && !documentation_->sections.empty())
                selected_ = qs(documentation_->sections.front().section_key);
            editing_ = false;
            fill_section_list();
            show_section();
        }
    } else if (loader_->failed()) {
        error_->set_description(classify_error(loader_->error_code(), loader_->error()));
        context_.toasts().error(classify_error(loader_->error_code(), loader_->error()));
    }
    refresh();
}

// The progress counts finished sections, so the one being worked on is done + 1: with 1 done of 3
// the text says "section 2 of 3". A total of 0 means no count has been reported yet, and the text
// then leaves the numbers out.
QString DocumentationScreen::regeneration_text() const {
    if (!regenerating_) return {};
    if (regen_progress_.total == 0) return QStringLiteral("Regenerating…");
    return QStringLiteral("Regenerating section %1 of %2: %3…")
        .arg(regen_progress_.done + 1)
        .arg(regen_progress_.total)
        .arg(qs(regen_progress_.phase));
}

// A total of 0, as follow() sets it at the start, means the run has not reported its sections yet.
QString DocumentationScreen::progress_text() const {
    if (progress_total_ == 0) return QStringLiteral("Preparing documentation generation…");
    return QStringLiteral("Generating section %1 of %2: %3…")
        .arg(progress_current_)
        .arg(progress_total_)
        .arg(progress_title_);
}

// Brings buttons, captions and the shown page in line with the fields. It changes no field and
// does not reload the section list or the section text, so it can be called after any change, but
// new content also needs fill_section_list() and show_section().
void DocumentationScreen::refresh() {
    const bool has_doc = documentation_.has_value();
    stop_button_->setVisible(busy_);
    const auto running = job_ ? context_.jobs().state(job_) : std::nullopt;
    // A stop request does not end the job at once. The button stays visible but disabled from the
    // request until the job's outcome arrives, so Stop is not pressed twice.
    stop_button_->setEnabled(busy_ && running && !running->stopping);
    // Hidden just during a first run, when there is no documentation yet; in a later run it stays
    // visible but disabled.
    action_->setVisible(has_doc || !busy_);
    action_->setText(has_doc ? "Regenerate All" : "Generate Documentation");
    style::set_variant(action_, has_doc ? "outline" : "primary");
    action_->setEnabled(!busy_ && !regenerating_);
    busy_label_->setText(progress_text());

    stale_button_->setEnabled(!busy_ && !regenerating_ && !saving_);
    regen_bar_->setVisible(regenerating_);
    regen_label_->setText(regeneration_text());
    const auto regenerating = regen_job_ ? context_.jobs().state(regen_job_) : std::nullopt;
    regen_stop_->setEnabled(regenerating && !regenerating->stopping);
    const store::Section* s = current();
    regenerate_button_->setText(regenerating_ ? "Regenerating…" : "Regenerate");
    regenerate_button_->setEnabled(s && !regenerating_ && !saving_);
    edit_button_->setText(editing_ ? "Cancel" : "Edit");
    edit_button_->setEnabled(s && !regenerating_ && !saving_);
    save_button_->setVisible(editing_);
    save_button_->setText(saving_ ? "Saving..." : "Save");
    save_button_->setEnabled(!saving_);
    body_->setCurrentIndex(editing_ ? kEditor : kReader);

    // The order decides which state wins. A run covers everything else, and an open chooser covers
    // the documentation. Existing documentation comes before loading and failure, so a reload does
    // not blank the page. The empty state is what remains when a load has ended without
    // documentation.
    if (busy_)
        states_->setCurrentIndex(kBusy);
    else if (chooser_open_)
        states_->setCurrentIndex(kChooser);
    else if (has_doc)
        states_->setCurrentIndex(kContent);
    else if (loader_->loading() && !loader_->data())
        states_->setCurrentIndex(kLoading);
    else if (loader_->failed() && !loader_->data())
        states_->setCurrentIndex(kError);
    else
        states_->setCurrentIndex(kEmpty);
}

// Finds the selected section by its key, so the selection survives a replaced documentation_ as
// long as the key is still there. The result is null without documentation or a match. It points
// into documentation_, so it must not be kept across an assignment to that field.
const store::Section* DocumentationScreen::current() const {
    if (!documentation_) return nullptr;
    for (const store::Section& s : documentation_->sections)
        if (qs(s.section_key) == selected_) return &s;
    return nullptr;
}

// Compares the draft with the section's content, so an open editor whose text was not changed, or
// was changed back, does not count as unsaved.
bool DocumentationScreen::has_unsaved_edits() const {
    const store::Section* s = current();
    return editing_ && s && editor_->toPlainText() != qs(s->content);
}

// Without a changed draft the action runs before this returns; otherwise it is stored in the
// dialog's handler and runs later or not at all. Callers therefore cannot rely on its effect after
// the call. A second request while the dialog is open is dropped, and the first action stays the
// pending one.
void DocumentationScreen::guarded(std::function<void()> action) {
    if (!has_unsaved_edits()) {
        action();
        return;
    }
    if (discard_) return;
    discard_ = new QMessageBox(QMessageBox::Warning, "Discard unsaved changes?",
                               "You have unsaved edits to this section. If you continue, they "
                               "will be discarded.",
                               QMessageBox::NoButton, this);
    discard_->addButton("Keep editing", QMessageBox::RejectRole);
    auto* discard = discard_->addButton("Discard changes", QMessageBox::DestructiveRole);
    discard_->setAttribute(Qt::WA_DeleteOnClose);
    // Edit mode ends before the action runs, so the action and whatever it shows no longer see the
    // draft as something to keep. "Keep editing" leaves everything as it was.
    connect(discard_, &QMessageBox::buttonClicked, this,
            [this, discard, action](QAbstractButton* b) {
                discard_ = nullptr;
                if (b != discard) return;
                editing_ = false;
                action();
                refresh();
            });
    // Covers a dialog that goes away without a button click. A pointer left behind would dangle
    // and make the check above reject later requests.
    connect(discard_, &QObject::destroyed, this, [this] { discard_ = nullptr; });
    // Opens without blocking, so the click handler returns while the question is still on screen.
    discard_->open();
}

// Rebuilds the list from documentation_, including the banner for sections of an earlier run,
// which has to be hidden even when there is no documentation. Call it before show_section(), which
// sets the highlight on the items made here.
void DocumentationScreen::fill_section_list() {
    sections_->clear();
    show_stale();
    if (!documentation_) return;
    for (const store::Section& s : documentation_->sections) {
        auto* item = new QListWidgetItem(sections_);
        // The item carries the key and no text of its own; the visible title and badges belong to
        // the cell widget.
        item->setData(Qt::UserRole, qs(s.section_key));
        auto* cell = new QWidget;
        auto* cell_row = new QHBoxLayout(cell);
        cell_row->setContentsMargins(8, 4, 8, 4);
        auto* title = new QLabel(qs(s.title), cell);
        cell_row->addWidget(title, 1);
        if (s.is_edited) cell_row->addWidget(new Badge("edited", BadgeLook::Neutral, cell));
        if (s.stale) cell_row->addWidget(new Badge("earlier run", BadgeLook::Warning, cell));
        // A list item does not take its size from the widget placed on it, so the size is passed
        // on by hand.
        item->setSizeHint(cell->sizeHint());
        sections_->setItemWidget(item, cell);
        if (qs(s.section_key) == selected_) item->setSelected(true);
    }
}

QString DocumentationScreen::stale_text() const {
    return documentation_ ? qs(ai::earlier_run_message(*documentation_)) : QString();
}

void DocumentationScreen::show_stale() {
    const QString text = stale_text();
    stale_label_->setText(text);
    stale_banner_->setVisible(!text.isEmpty());
}

// Puts the selected section into the title, the reader and the editor, or clears them when there
// is none.
void DocumentationScreen::show_section() {
    const store::Section* s = current();
    for (int i = 0; i < sections_->count(); ++i)
        sections_->item(i)->setSelected(sections_->item(i)->data(Qt::UserRole) == selected_);
    section_title_->setText(s ? qs(s->title) : QString());
    reader_->set_markdown(s ? qs(s->content) : QString());
    // The editor is left alone during an edit. select_section() calls this while the discard
    // dialog is open, and the draft would be lost here otherwise.
    if (!editing_) editor_->setPlainText(s ? qs(s->content) : QString());
    updateGeometry();
    // The new text can wrap to a different number of lines, so the height is fitted again.
    fit_height_to_width(this);
}

void DocumentationScreen::open_chooser() {
    if (busy_) return;
    chooser_open_ = true;
    refresh();
}

// Clicking the section already shown does nothing, even during an edit. For another section
// selected_ changes inside the guarded action, so it keeps its old value until the user has agreed
// to discard a changed draft.
void DocumentationScreen::select_section(const QString& key) {
    if (key == selected_) return;
    guarded([this, key] {
        editing_ = false;
        selected_ = key;
        show_section();
        refresh();
    });
    show_section(); // keeps the highlight on the shown section while the dialog is open
}

// Starts a run unless one is going or the project has not been loaded. It ends edit mode without
// asking, so a caller that may have a changed draft has to go through guarded() first, as the
// button that leads to the chooser does.
void DocumentationScreen::generate(const std::optional<std::string>& template_id) {
    if (busy_) return;
    if (!project_) {
        context_.toasts().error("Project details are still loading. Try again in a moment.");
        return;
    }
    chooser_open_ = false;
    editing_ = false;
    host::Host* host = &context_.host();
    const ai::DocumentationRequest request{project_id_.toStdString(), template_id, 0};
    // The application's job: the run goes on, and its toasts land, when the user leaves.
    const quint64 job = context_.jobs().start<RunResult>(
        project_id_, kDocumentationJob, "Documentation",
        [host, request, template_id](store::Store& s, const TaskControl& control) {
            RunResult r;
            r.run = ai::generate_documentation(s, *host, request, control);
            // Read after the run whatever its result, so sections saved before a stop or a failure
            // are included.
            r.documentation = s.get_documentation(request.project_id);
            r.template_id = template_id;
            return r;
        },
        [&context = context_, project_id = project_id_](const Outcome<RunResult>& outcome) {
            // Runs without the page, which may be gone by now, and so captures the context and a
            // copy of the project id instead of this.
            if (!outcome.ok()) {
                context.toasts().error(classify_error(outcome.code, outcome.error));
                return;
            }
            const ai::DocumentationRun& run = outcome.value->run;
            // Comes before the check for failure because a run that failed or was stopped may
            // still have saved sections, and others need to hear of them.
            if (run.saved > 0) context.announce_project_changed(project_id);
            if (run.failure) {
                const QString message =
                    classify_error(qs(run.failure->message), ErrorContext::AiGeneration);
                context.toasts().error(qs(ai::run_failure_message(run, message.toStdString())));
            } else if (run.stopped) {
                context.toasts().info(ai::kDocumentationStopped);
            } else {
                context.toasts().success("Documentation generated");
            }
            // Separate from the result above: a successful run can have cut-off sections too, and
            // then shows both toasts.
            if (!run.cut_off.empty())
                context.toasts().warning(qs(ai::cut_off_message(run.cut_off)));
        });
    // An id of 0 means there is no job to follow.
    if (job) follow(job);
    refresh();
}

// Ties the page to a generation, whether generate() just started it or the constructor found it
// running. The outcome is handled as RunResult, the same type the job was started with.
void DocumentationScreen::follow(quint64 job) {
    job_ = job;
    busy_ = true;
    progress_current_ = progress_total_ = 0;
    progress_title_.clear();
    context_.jobs().watch<RunResult>(job, this, [this](const Outcome<RunResult>& outcome) {
        busy_ = false;
        job_ = 0;
        progress_current_ = progress_total_ = 0;
        // With nothing saved the page keeps its documentation, selection and remembered template,
        // so a run that fails before its first section leaves the old text in place.
        if (outcome.ok() && outcome.value->run.saved > 0) {
            // Passed along by start_regeneration() when sections are regenerated later.
            remembered_template_ = outcome.value->template_id;
            documentation_ = outcome.value->documentation;
            selected_ = documentation_ && !documentation_->sections.empty()
                            ? qs(documentation_->sections.front().section_key)
                            : QString();
            fill_section_list();
            show_section();
        }
        refresh();
    });
    refresh();
}

// Just asks the job to stop. busy_ stays set until the outcome reaches the callback in follow(),
// which also shows the sections saved by then.
void DocumentationScreen::stop() {
    if (!busy_ || !job_) return;
    context_.jobs().stop(job_);
    refresh();
}

void DocumentationScreen::regenerate_section() {
    const store::Section* s = current();
    if (!s || !documentation_ || regenerating_) return;
    start_regeneration({s->section_key}, true);
}

// The sections go one at a time through the same regeneration as the section button; the
// first failure ends the pass and the page shows what is stored by then.
void DocumentationScreen::regenerate_stale() {
    if (!documentation_ || regenerating_ || busy_) return;
    std::vector<std::string> keys;
    // Collected in document order: if the second and third of three sections are stale, the pass
    // gets those two keys in that order. With none stale no job is started.
    for (const store::Section& s : documentation_->sections)
        if (s.stale) keys.push_back(s.section_key);
    if (!keys.empty()) start_regeneration(std::move(keys), false);
}

// Shared by the section button and the banner. `one` affects the wording of the job title and the
// success toast, not the work itself. Everything the job needs is copied here, because it may
// outlive the page.
void DocumentationScreen::start_regeneration(std::vector<std::string> keys, bool one) {
    host::Host* host = &context_.host();
    const std::string project = project_id_.toStdString();
    const auto remembered = remembered_template_;
    // The application's job: the pass goes on, and its toasts land, when the user leaves.
    const quint64 job = context_.jobs().start<ai::SectionsRegeneration>(
        project_id_, kRegenerationJob, one ? "Regenerating a section" : "Regenerating sections",
        [host, project, keys, remembered](store::Store& st, const TaskControl& control) {
            return ai::regenerate_sections(st, *host, project, keys, remembered, control);
        },
        [&context = context_, project_id = project_id_,
         one](const Outcome<ai::SectionsRegeneration>& outcome) {
            ToastHost& toasts = context.toasts();
            if (!outcome.ok()) {
                toasts.error(
                    classify_error(outcome.code, outcome.error, ErrorContext::AiGeneration));
                return;
            }
            const ai::SectionsRegeneration& pass = *outcome.value;
            if (pass.regenerated > 0) context.announce_project_changed(project_id);
            if (pass.failure) {
                // The text about the missing API key is shown as it is; other failures are turned
                // into a readable message first.
                const QString text = qs(*pass.failure);
                toasts.error(text == ai::kSectionNoApiKey
                                 ? text
                                 : classify_error(text, ErrorContext::AiGeneration));
            } else if (pass.stopped) {
                toasts.info(ai::kSectionsStopped);
            } else {
                toasts.success(one ? "Section regenerated" : "Sections regenerated");
            }
            if (pass.truncated)
                toasts.warning("The response was cut off. Consider a smaller scope");
        });
    if (job) follow_regeneration(job);
    refresh();
}

// Ties the page to a regeneration, just started or found running. Unlike a generation it does not
// set busy_, so the documentation stays readable with a progress bar card above it.
void DocumentationScreen::follow_regeneration(quint64 job) {
    regen_job_ = job;
    regenerating_ = true;
    // A page opened while the pass waits on the provider would otherwise show no section.
    const auto state = context_.jobs().state(job);
    regen_progress_ = state ? state->progress : TaskProgress{};
    context_.jobs().watch<ai::SectionsRegeneration>(
        job, this, [this](const Outcome<ai::SectionsRegeneration>& outcome) {
            regenerating_ = false;
            regen_job_ = 0;
            regen_progress_ = {};
            // The result may come without documentation, and the page then keeps what it has.
            if (outcome.ok() && outcome.value->documentation) {
                documentation_ = outcome.value->documentation;
                // Checked against the documentation just assigned: the reader stays on the same
                // section if its key still exists and moves to the first one otherwise.
                if (!current() && !documentation_->sections.empty())
                    selected_ = qs(documentation_->sections.front().section_key);
                // Has to come before show_section(), which skips the editor during an edit and
                // would leave the old text in it.
                editing_ = false;
                fill_section_list();
                show_section();
            }
            refresh();
        });
    refresh();
}

void DocumentationScreen::stop_regeneration() {
    if (!regen_job_) return;
    context_.jobs().stop(regen_job_);
    refresh();
}

// Loads the stored content into the editor first, so the draft starts out equal to what
// has_unsaved_edits() compares it with. The focus is set after refresh() because that is what
// brings the editor to the front.
void DocumentationScreen::start_edit() {
    const store::Section* s = current();
    if (!s) return;
    editor_->setPlainText(qs(s->content));
    editing_ = true;
    refresh();
    editor_->setFocus();
}

// Edit mode is switched off first so that show_section() overwrites the draft with the stored
// content. It does not ask; the button wraps it in guarded().
void DocumentationScreen::cancel_edit() {
    editing_ = false;
    show_section();
    refresh();
}

void DocumentationScreen::save_edit() {
    const store::Section* s = current();
    if (!s || !editing_ || saving_) return;
    saving_ = true;
    refresh();
    // The id and the draft are copied because the pointer from current() may no longer be valid
    // when the save ends.
    const std::string id = s->id;
    const std::string draft = editor_->toPlainText().toStdString();
    context_.run<bool>(
        this,
        [id, draft](store::Store& st) {
            st.save_edited_section(id, draft);
            return true;
        },
        [this, id, draft](Outcome<bool> outcome) {
            saving_ = false;
            // Edit mode stays on after a failure, so the draft is still in the editor for another
            // try.
            if (!outcome.ok()) {
                context_.toasts().error("Failed to save");
                refresh();
                return;
            }
            // Updates the copy in memory instead of loading again. The section is looked up by id,
            // not through the selection, which may have moved on during the save.
            if (documentation_)
                for (store::Section& sec : documentation_->sections)
                    if (sec.id == id) {
                        sec.content = draft;
                        sec.is_edited = 1;
                    }
            editing_ = false;
            // The list is rebuilt for the "edited" badge, and show_section() then puts the saved
            // text into the reader.
            fill_section_list();
            show_section();
            context_.toasts().success("Section saved");
            refresh();
        });
}

// The height of wrapped text depends on the width, so each resize fits it again.
void DocumentationScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_height_to_width(this);
}

} // namespace vantrel::ui
