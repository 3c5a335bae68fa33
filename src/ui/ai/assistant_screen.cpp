/*
 * Runs a chat page whose questions are jobs of the application and not of the page. ask() starts a
 * job, follow() ties the page to it, and finish() frees the page for the next question. The job
 * hands its steps to the page as progress detail and its answer as an AskOutcome, so no widget is
 * touched from the job's own function. The constructor calls follow() too, when a question for the
 * project is already running. refresh() derives what is visible and enabled from busy_, entries_
 * and the composer's text.
 */
#include "ui/ai/assistant_screen.h"

#include "core/ai/agent/shorten.h"
#include "core/ai/agent/step_labels.h"
#include "core/ai/analyst.h"
#include "core/error.h"
#include "core/settings/ai_settings.h"
#include "ui/ai/markdown_view.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace vantrel::ui {

namespace {

// Shown as buttons on the empty page; a click sends the text at once through ask(), without
// passing through the composer.
const char* kSuggestions[] = {
    "Give me a high-level overview of this environment: what it contains and how it's "
    "structured.",
    "Assess the security posture and list the most important risks.",
    "What resources are exposed to the internet?"};

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Adds a plain "s" unless n is 1: "0 tool calls", "1 tool call", "2 tool calls". Only words with a
// regular plural fit.
QString plural(std::size_t n, const char* word) {
    return QString("%1 %2%3").arg(n).arg(word).arg(n == 1 ? "" : "s");
}

// write_back asks load_settings() to store the model, because the stored one does not belong to
// the provider.
struct PageSettings {
    std::string provider, model;
    bool write_back = false;
};

// The provider and model the page opens with: the stored model when the provider's
// catalogue has it, else the provider's recommended or first model.
PageSettings page_settings(const std::map<std::string, std::string>& stored) {
    PageSettings p;
    p.provider = settings::provider_setting(stored);
    if (p.provider.empty()) p.provider = settings::kDefaultProvider;
    const auto models = settings::models_for(p.provider);
    auto it = stored.find(settings::kAiModelKey);
    const std::string current = it == stored.end() ? "" : it->second;
    // A stored model that fits returns here with write_back still false, so opening the page
    // writes nothing.
    if (settings::is_model_of(p.provider, current)) {
        p.model = current;
        return p;
    }
    // The loop runs on after a match, so the last recommended model wins if the catalogue marks
    // several.
    for (const auto& m : models)
        if (m.recommended) p.model = m.id;
    if (p.model.empty() && !models.empty()) p.model = models.front().id;
    // Only a stored model that had to be replaced is overwritten. With "old" stored and "b"
    // recommended, the page opens with "b" and saves it; with nothing stored it also shows "b" but
    // saves nothing, leaving the choice open.
    p.write_back = !current.empty() && !p.model.empty();
    return p;
}

// Together with the project id this is the key by which a newly opened page finds a running
// question, so starting and finding must use the same name.
const QString kAssistantJob = QStringLiteral("assistant");

// What a run ended in, as plain values for the UI thread.
struct AskOutcome {
    // Travels with the result because a page opened during the run never saw the question being
    // typed.
    QString question;
    ai::agent::LoopResult result;
    // stopped is only set along with failed, so code that treats the two differently has to test
    // stopped first.
    bool failed = false, stopped = false;
    std::string failure; // the underlying failure's text
};

// The steps taken so far travel as the job's progress detail.
using StepsSoFar = std::vector<ai::agent::Step>;

// Glides the shell's scroll area to the newest entry once the layout has grown.
void scroll_to_end(QWidget* screen) {
    // The zero timer lets the event loop lay out the new card first; read right now, the bar's
    // maximum would still be the old one. With the screen as context object, the call is dropped
    // if the screen is destroyed before then.
    QTimer::singleShot(0, screen, [screen] {
        QWidget* w = screen->parentWidget();
        // Climbs to the nearest enclosing scroll area; a screen that sits in none is left as it
        // is.
        while (w && !qobject_cast<QScrollArea*>(w))
            w = w->parentWidget();
        if (!w) return;
        QScrollBar* bar = static_cast<QScrollArea*>(w)->verticalScrollBar();
        // No start value is set, so the glide begins wherever the bar stands. The animation
        // deletes itself when it ends, and goes with the bar if that is destroyed earlier.
        auto* glide = new QPropertyAnimation(bar, "value", bar);
        glide->setDuration(200);
        glide->setEndValue(bar->maximum());
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

} // namespace

// All widgets are built before load_settings(), follow() and refresh() are called at the end,
// since these use the picker, the buttons and the progress card without checking that they exist.
AssistantScreen::AssistantScreen(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* col = new QVBoxLayout(this);
    auto* header = new PageHeader("Rizir", this);
    header->set_eyebrow("AI Analyst");
    header->set_description("Ask a grounded AI agent about this environment. Every answer is "
                            "backed by tools that read your real data.");
    col->addWidget(header);

    empty_ = style::make_card(this);
    auto* empty_col = new QVBoxLayout(empty_);
    empty_col->addWidget(style::make_label("✦", "heading", empty_));
    empty_col->addWidget(style::make_label("Ask Rizir about this environment", "heading", empty_));
    empty_col->addWidget(style::make_label("Inventory, architecture, dependencies, security. "
                                           "Every answer is grounded in your real scan data.",
                                           "muted", empty_));
    for (const char* s : kSuggestions) {
        auto* b = style::make_button(s, "secondary", empty_);
        connect(b, &QPushButton::clicked, this, [this, s] { ask(s); });
        empty_col->addWidget(b);
    }
    col->addWidget(empty_);

    auto* area = new QWidget(this);
    conversation_ = new QVBoxLayout(area);
    conversation_->setContentsMargins(0, 0, 0, 0);
    col->addWidget(area);

    progress_ = style::make_card(this);
    auto* progress_col = new QVBoxLayout(progress_);
    progress_col->addWidget(style::make_label("Rizir", "heading", progress_));
    progress_text_ = style::make_label("", "body", progress_);
    progress_badges_ = style::make_label("", "muted", progress_);
    progress_col->addWidget(progress_text_);
    progress_col->addWidget(progress_badges_);
    col->addWidget(progress_);

    auto* composer_row = new QHBoxLayout;
    composer_ = new QPlainTextEdit(this);
    composer_->setPlaceholderText("Ask Rizir…");
    composer_->setFixedHeight(composer_->fontMetrics().lineSpacing() * 2 + 16);
    // Lets eventFilter() see Enter before the editor turns it into a new line.
    composer_->installEventFilter(this);
    // refresh() also touches the picker and both buttons, which are created further down, so the
    // composer's text must not change until they exist.
    connect(composer_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    picker_ = new QComboBox(this);
    picker_->setToolTip("Model · applies to all AI features");
    picker_->setVisible(false);
    // activated fires only on a choice by the user, so filling the picker in load_settings() does
    // not save a model.
    connect(picker_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { choose_model(i); });
    send_ = style::make_button("Send", "primary", this);
    send_->setToolTip("Send (Enter)");
    connect(send_, &QPushButton::clicked, this, [this] { ask(composer_->toPlainText()); });
    stop_button_ = style::make_button("Stop", "secondary", this);
    connect(stop_button_, &QPushButton::clicked, this, [this] { stop(); });
    composer_row->addWidget(composer_, 1);
    composer_row->addWidget(picker_);
    composer_row->addWidget(send_);
    composer_row->addWidget(stop_button_);
    col->addLayout(composer_row);
    col->addStretch(1);

    load_settings();
    // A question still running from an earlier visit is picked up again. The empty text tells
    // follow() that it was not asked on this page.
    if (const auto running = context_.jobs().find(project_id_, kAssistantJob))
        follow(running->id, QString());
    refresh();
}

void AssistantScreen::load_settings() {
    // The first function works on the store and the second puts its result into the widgets. Until
    // that arrives the picker stays hidden, and so it does when the provider has no models.
    context_.run<PageSettings>(
        this,
        [](store::Store& s) {
            PageSettings p = page_settings(s.get_settings());
            if (p.write_back) s.set_setting(settings::kAiModelKey, p.model);
            return p;
        },
        [this](Outcome<PageSettings> outcome) {
            if (!outcome.ok()) return; // opening failures are ignored
            provider_ = outcome.value->provider;
            model_ = outcome.value->model;
            picker_->clear();
            for (const auto& m : settings::models_for(provider_)) {
                // The id rides along as item data, which is where choose_model() reads it; the
                // visible text is for people only.
                picker_->addItem(QString("%1 · %2").arg(m.label, m.hint), QString(m.id));
                if (model_ == m.id) picker_->setCurrentIndex(picker_->count() - 1);
            }
            picker_->setVisible(picker_->count() > 0);
        });
}

void AssistantScreen::choose_model(int index) {
    const std::string chosen = picker_->itemData(index).toString().toStdString();
    // activated also fires when the current entry is picked again, which needs no write.
    if (chosen.empty() || chosen == model_) return;
    // Set before the save and kept if that fails: the page goes on showing the chosen model, and
    // the toast says that the preference was not stored.
    model_ = chosen;
    context_.run<bool>(
        this,
        [chosen](store::Store& s) {
            s.set_setting(settings::kAiModelKey, chosen);
            return true;
        },
        [this](Outcome<bool> outcome) {
            if (!outcome.ok()) context_.toasts().error("Couldn't save the model preference");
        });
}

// The Send button, the suggestions and the Enter key all come through here, so the checks for
// blank text and for a question already running cover each of them.
void AssistantScreen::ask(const QString& text) {
    const QString question = text.trimmed();
    if (question.isEmpty() || busy_ || guard_) return;
    guard_ = true;
    // The job may outlive this page, so its functions capture the host pointer, copies of the
    // project id and question, and the application context, but never `this`.
    host::Host* host = &context_.host();
    const std::string project = project_id_.toStdString();
    // The question is the application's job: it goes on, and its usage is recorded, when
    // the user leaves the page; a page opened meanwhile shows it and its answer.
    const quint64 job = context_.jobs().start<AskOutcome>(
        project_id_, kAssistantJob, "AI Analyst question",
        [host, project, question](store::Store& s, const TaskControl& control) {
            // The key is read on this thread: the keychain may wait for the user.
            const ai::AnalystCall call = ai::analyst_call(s.get_settings(), *host);
            auto steps = std::make_shared<StepsSoFar>();
            // This first report carries an empty step list. follow() takes it as the sign to show
            // the question, and a missing key throws before it is reached.
            control.report("Investigating...", 0, 0, *steps); // the question is under way
            ai::AnalystOptions options;
            // Each report carries a copy of the whole list so far, so the page can replace its own
            // list and does not depend on having seen every earlier report.
            options.on_step = [&control, steps](const ai::agent::Step& step) {
                steps->push_back(step);
                control.report("Investigating...", steps->size(), 0, *steps);
            };
            AskOutcome out;
            out.question = question;
            try {
                // An AgentRunError becomes part of the outcome instead of leaving the job, because
                // the steps taken before the failure would otherwise be lost to the page.
                out.result = ai::ask_analyst(s, *host, project, question.toStdString(), call,
                                             control, options);
            } catch (const ai::agent::AgentRunError& e) {
                out.failed = true;
                out.stopped = e.stopped();
                out.result.steps = e.steps();
                out.failure = e.what();
                try {
                    // The wrapped cause usually says more than the run error around it, so its
                    // text replaces the one set above; without a cause that text stays.
                    if (e.cause()) std::rethrow_exception(e.cause());
                } catch (const std::exception& cause) {
                    out.failure = cause.what();
                }
            }
            return out;
        },
        [&context = context_](const Outcome<AskOutcome>& outcome) {
            // Toasts belong to the application, so they appear even when the user has moved to
            // another page. A run the user stopped raises no error toast.
            if (!outcome.ok()) {
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::AiGeneration));
            } else if (outcome.value->failed && !outcome.value->stopped) {
                context.toasts().error(
                    classify_error(qs(outcome.value->failure), ErrorContext::AiGeneration));
            } else if (outcome.value->result.truncated) {
                context.toasts().warning(ai::kAnalystTruncated);
            }
        });
    // A job id of 0 means nothing was started. The guard is lifted and the composer keeps its
    // text, so the user can send it again.
    if (!job) {
        guard_ = false;
        return;
    }
    composer_->clear();
    follow(job, question);
}

// Ties the page to a running job: progress signals update the live step list, and watch() delivers
// the final outcome, which always ends in finish(). Called with the question by ask() and with an
// empty one by the constructor.
void AssistantScreen::follow(quint64 job, const QString& question) {
    job_ = job;
    guard_ = busy_ = true;
    live_.clear();
    // Shown once the key was found and the question is under way.
    pending_question_ = question;
    refresh();
    progress_connection_ =
        connect(&context_.jobs(), &JobRunner::progressed, this, [this](quint64 id) {
            // The signal covers every job of the runner, so other ids are ignored, as is a job
            // whose state can no longer be found.
            const auto state = context_.jobs().state(id);
            if (id != job_ || !state) return;
            // The pointer form of any_cast gives null, not an exception, when the detail is not a
            // step list. It matches the exact type, so the job must report a StepsSoFar and
            // nothing merely convertible to it.
            if (const auto* steps = std::any_cast<StepsSoFar>(&state->progress.detail)) {
                show_pending_question();
                live_ = *steps;
                render_progress();
            }
        });
    // Noted now, because pending_question_ is emptied as soon as the question is shown and could
    // not answer this later.
    const bool asked_here = !question.isEmpty();
    context_.jobs().watch<AskOutcome>(
        job, this, [this, asked_here](const Outcome<AskOutcome>& outcome) {
            // Cut first, so that no late progress signal fills the live list again after finish()
            // has cleared it.
            disconnect(progress_connection_);
            if (!outcome.ok()) {
                pending_question_.clear();
                // A missing key leaves no card in the conversation; the toast raised by the job's
                // own completion handler in ask() reports it.
                if (outcome.code != ErrorCode::MissingKey)
                    add_entry({false,
                               "⚠️ **Agent run failed**: " +
                                   classify_error(outcome.code, outcome.error,
                                                  ErrorContext::AiGeneration),
                               {}});
                finish();
                return;
            }
            const AskOutcome& o = *outcome.value;
            // A page opened while the question ran shows the question with its answer.
            if (!asked_here) pending_question_ = o.question;
            // Does nothing when a progress report has shown the question already; otherwise it
            // puts the question above the answer that follows.
            show_pending_question();
            // Tested before failed, which is set for a stopped run as well; the other way round, a
            // stop would read as a failure. The steps taken until then are kept in each case.
            if (o.stopped)
                add_entry({false, "Stopped", o.result.steps});
            else if (o.failed)
                add_entry({false,
                           "⚠️ **Agent run failed**: " +
                               classify_error(qs(o.failure), ErrorContext::AiGeneration),
                           o.result.steps});
            else
                add_entry({false, qs(o.result.answer), o.result.steps});
            finish();
        });
}

// Only asks the job to stop. The page stays busy until the outcome arrives and finish() runs, so
// no second question can start in between.
void AssistantScreen::stop() {
    if (busy_ && job_) context_.jobs().stop(job_);
}

// Clearing the text after showing it makes repeated calls harmless: each progress report calls
// this, but the question gets one card.
void AssistantScreen::show_pending_question() {
    if (pending_question_.isEmpty()) return;
    add_entry({true, pending_question_, {}});
    pending_question_.clear();
}

void AssistantScreen::finish() {
    guard_ = busy_ = false;
    job_ = 0;
    live_.clear();
    refresh();
}

void AssistantScreen::add_entry(Entry entry) {
    auto* card = style::make_card(this);
    auto* col = new QVBoxLayout(card);
    col->addWidget(style::make_label(entry.user ? "You" : "Rizir", "heading", card));
    if (!entry.steps.empty()) {
        auto* toggle = new QToolButton(card);
        toggle->setText("Investigated · " + plural(entry.steps.size(), "tool call"));
        toggle->setCheckable(true);
        auto* list = new QWidget(card);
        auto* rows = new QVBoxLayout(list);
        for (const auto& s : entry.steps) {
            // One arg() call fills all three places, so a "%1" inside a tool's result is shown as
            // it is and not replaced.
            const QString line = QString("%1  %2  %3")
                                     .arg(qs(s.name), qs(ai::agent::step_label(s.name, s.args)),
                                          qs(ai::agent::shorten(s.result, 140)));
            auto* row = style::make_label(line, "muted", list);
            row->setWordWrap(true);
            rows->addWidget(row);
        }
        list->setVisible(false);
        connect(toggle, &QToolButton::toggled, list, &QWidget::setVisible);
        col->addWidget(toggle);
        col->addWidget(list);
    }
    if (entry.user) {
        auto* text = style::make_label(entry.text, "body", card);
        // By default a label guesses whether its text is rich, so a question containing "<b>"
        // would lose the tag and turn bold.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        col->addWidget(text);
    } else {
        col->addWidget(new MarkdownView(context_, entry.text, card));
    }
    conversation_->addWidget(card);
    // Counted before refresh(), which hides the introduction card once there is an entry.
    ++entries_;
    refresh();
    scroll_to_end(this);
}

void AssistantScreen::render_progress() {
    if (live_.empty()) {
        progress_text_->setText("Rizir is thinking…");
        progress_badges_->clear();
        return;
    }
    progress_text_->setText("Investigating… (" + plural(live_.size(), "tool call") + ")");
    // A vector and not a map, to keep the tools in order of first use: calls b, a, b show as "b ×2
    // a".
    std::vector<std::pair<std::string, int>> used;
    for (const auto& s : live_) {
        auto it = std::find_if(used.begin(), used.end(),
                               [&](const auto& u) { return u.first == s.name; });
        if (it == used.end())
            used.emplace_back(s.name, 1);
        else
            ++it->second;
    }
    QStringList badges;
    for (const auto& [name, count] : used)
        badges << (count > 1 ? QString("%1 ×%2").arg(qs(name)).arg(count) : qs(name));
    progress_badges_->setText(badges.join("  "));
    scroll_to_end(this);
}

// Works everything out from the current state, so it can be called after any change and as often
// as needed.
void AssistantScreen::refresh() {
    empty_->setVisible(entries_ == 0 && !busy_);
    progress_->setVisible(busy_);
    if (busy_) render_progress();
    composer_->setEnabled(!busy_);
    picker_->setEnabled(!busy_);
    // Trims as ask() does, so the button is enabled only for text that ask() would accept.
    send_->setEnabled(!busy_ && !composer_->toPlainText().trimmed().isEmpty());
    stop_button_->setVisible(busy_);
}

bool AssistantScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == composer_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and the keypad's Enter both send, while Shift with either passes on to the editor
        // and starts a new line. Returning true swallows the key, so no line break is added, even
        // when ask() turns down an empty text.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            ask(composer_->toPlainText());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel::ui
