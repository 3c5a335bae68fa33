/*
 * Runs the AI architecture design as a background job and keeps the button, Stop and the progress
 * text in step with it. design() starts a job that designs a draft and tries to save it; follow()
 * stores the job's id in job_, from which refresh() derives what the buttons show. The completion
 * callback given at the start raises the toasts and uses no widget member, while the watcher set
 * in follow() clears job_ and hands the result to on_designed.
 */
#include "ui/topology/architect_button.h"

#include "core/ai/architect.h"
#include "core/store/store.h"
#include "core/topology/draft.h"
#include "ui/async/job_runner.h"
#include "ui/shell/app_context.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/toast_host.h"
#include "ui/widgets/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vantrel::ui {

namespace {

constexpr const char* kJobKind = "architect";
constexpr const char* kSaved =
    "AI architecture draft generated and saved. Review and adjust as needed.";
constexpr const char* kSaveFailed =
    "AI architecture draft generated, but auto-save failed. Use Save changes to keep it.";

} // namespace

ArchitectButton::ArchitectButton(AppContext& context, QString project_id, QWidget* parent)
    : QWidget(parent), context_(context), project_id_(std::move(project_id)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = style::make_button("AI Architect", "primary", this);
    button_->setToolTip("Let the AI design a clean, tiered draft of this environment");
    connect(button_, &QPushButton::clicked, this, [this] {
        design(current_direction ? current_direction() : topology::Direction::TopBottom);
    });
    stop_button_ = style::make_button("Stop", "secondary", this);
    connect(stop_button_, &QPushButton::clicked, this, &ArchitectButton::stop);
    progress_ = style::make_label("", "small", this);
    row->addWidget(button_);
    row->addWidget(stop_button_);
    row->addWidget(progress_);
    connect(&context_.jobs(), &JobRunner::progressed, this, [this](quint64 id) {
        if (id == job_) show_progress(id);
    });
    // A job for this project may already be running when the button is made, so it is picked up
    // with its progress instead of offering a second run.
    if (const auto running = context_.jobs().find(project_id_, kJobKind)) follow(running->id);
    refresh();
}

void ArchitectButton::design(topology::Direction direction) {
    if (job_) return;
    host::Host* host = &context_.host();
    const std::string project = project_id_.toStdString();
    // The work captures a host pointer and copies of the project and direction, not this, so it
    // does not depend on the widget while it runs.
    const quint64 job = context_.jobs().start<ArchitectRun>(
        project_id_, kJobKind, "AI architecture draft",
        [host, project, direction](store::Store& s, const TaskControl& control) {
            const ai::AgentCall call = ai::agent_call(s.get_settings(), *host, ai::kArchitectNoKey);
            ai::ArchitectDraft draft =
                ai::design_draft(s, *host, project, call, direction, control);
            ArchitectRun run{std::move(draft.topology), draft.generation, false};
            // A failed save must not lose the finished draft: the exception stops here, saved
            // stays false and the run is still returned, which leads to the warning toast.
            try {
                topology::save_draft(s, project, run.topology, run.generation);
                run.saved = true;
            } catch (const std::exception& e) {
                qWarning("Saving the AI architecture draft failed: %s", e.what());
            }
            return run;
        },
        [&context = context_, project_id = project_id_](const Outcome<ArchitectRun>& outcome) {
            // Tested first, so a stop gets its own notice and is not reported as an error.
            if (outcome.stopped) {
                context.toasts().info(ai::kArchitectStopped);
            } else if (!outcome.ok()) {
                context.toasts().error(
                    classify_error(outcome.code, outcome.error, ErrorContext::AiGeneration));
            } else if (outcome.value->saved) {
                context.toasts().success(kSaved);
                context.announce_project_changed(project_id);
            } else {
                context.toasts().warning(kSaveFailed);
            }
        });
    // An id of 0 stands for no job, so nothing is followed then and the button stays usable.
    if (job) follow(job);
}

void ArchitectButton::follow(quint64 job) {
    job_ = job;
    progress_->clear();
    show_progress(job);
    context_.jobs().watch<ArchitectRun>(job, this, [this](const Outcome<ArchitectRun>& o) {
        // Cleared before refresh() and on_designed, so both find the button idle and the handler
        // could start the next run.
        job_ = 0;
        refresh();
        if (o.ok() && on_designed) on_designed(*o.value);
    });
    refresh();
}

void ArchitectButton::show_progress(quint64 job) {
    if (const auto state = context_.jobs().state(job))
        progress_->setText(QString::fromStdString(state->progress.phase));
}

void ArchitectButton::stop() {
    if (!job_) return;
    context_.jobs().stop(job_);
    refresh();
}

void ArchitectButton::refresh() {
    const auto state = job_ ? context_.jobs().state(job_) : std::nullopt;
    button_->setEnabled(!job_);
    button_->setText(job_ ? "Designing…" : "AI Architect");
    stop_button_->setVisible(job_ != 0);
    // While the job is stopping, Stop stays visible but disabled, since job_ is set until the
    // watcher reports the end.
    stop_button_->setEnabled(state && !state->stopping);
    progress_->setVisible(job_ != 0);
}

} // namespace vantrel::ui
