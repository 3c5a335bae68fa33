/*
 * Takes an update from check to installation, speaking to the user through toasts. Both checks
 * hand a found update to offer(), whose Install button calls install(); that runs a job and turns
 * a single toast from progress into result. The startup check shows nothing unless there is an
 * update, while the manual one reports every outcome. Work runs through the context's run() and
 * jobs(), and the results come back to callbacks here.
 */
#include "ui/shell/update_flow.h"

#include "core/host/host.h"
#include "core/store/store.h"
#include "core/update/download_progress.h"
#include "core/update/updates.h"
#include "ui/shell/error_classifier.h"
#include "ui/shell/toast_host.h"

#include <QPointer>

#include <iostream>
#include <memory>

namespace vantrel::ui {

namespace {

// Fixed ids make a later toast of the same purpose replace the visible one instead of stacking.
const QString kAvailableId = QStringLiteral("update-available");
const QString kInstallId = QStringLiteral("update-install");

} // namespace

QString download_progress_text(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
    return QString::fromStdString(update::download_progress_text(downloaded, total));
}

// The flow is a direct child of the context, which finds it again on later calls and deletes it at
// the end. One flow per context is what makes startup_checked_ count for the whole run.
UpdateFlow& UpdateFlow::of(AppContext& context) {
    if (auto* flow = context.findChild<UpdateFlow*>(QString(), Qt::FindDirectChildrenOnly))
        return *flow;
    return *new UpdateFlow(context);
}

UpdateFlow::UpdateFlow(AppContext& context) : QObject(&context), context_(context) {}

void UpdateFlow::startup_check() {
    if (startup_checked_) return;
    // Set before anything can fail, so a failed or unconfigured check is not repeated by a second
    // call.
    startup_checked_ = true;
    host::Host& h = context_.host();
    // A build without an update host has nobody to ask: not even the settings are read.
    if (!h.updates_configured()) return;
    context_.run<std::optional<host::UpdateInfo>>(
        this, [&h](store::Store& s) { return update::startup_check(h, s.get_settings(), {}); },
        [this](Outcome<std::optional<host::UpdateInfo>> outcome) {
            if (!outcome.ok()) {
                std::cerr << "Update check failed, continuing without it: "
                          << outcome.error.toStdString() << std::endl;
                return;
            }
            // The outcome's value is itself an optional: the first star reaches the check's
            // answer, the second the update in it. An empty answer means no update, and startup
            // stays silent about that.
            if (*outcome.value) offer(**outcome.value, kAvailableId);
        });
}

void UpdateFlow::manual_check(std::function<void()> done) {
    host::Host& h = context_.host();
    context_.run<std::optional<host::UpdateInfo>>(
        this, [&h](store::Store&) { return update::check_for_update(h, {}); },
        [this, &h, done](Outcome<std::optional<host::UpdateInfo>> outcome) {
            // Runs first and on every outcome, so the caller can end its waiting state whether or
            // not the check succeeded.
            if (done) done();
            ToastHost& toasts = context_.toasts();
            if (!outcome.ok()) {
                ToastOptions o;
                // Only a failed request is a network matter; a build without an update host
                // has nothing to fix on the user's side.
                if (outcome.error != host::kUpdatesNotConfigured)
                    o.description = tr("This is usually a network or proxy issue. You can also "
                                       "download the latest installer from the Vantrel "
                                       "download site.");
                toasts.error(tr("Couldn't check for updates: ") +
                                 classify_error(outcome.code, outcome.error),
                             o);
                return;
            }
            if (*outcome.value) {
                // An empty id makes the toast host number the toast, so this offer does not
                // replace the one from startup.
                offer(**outcome.value, QString());
                return;
            }
            const QString version = QString::fromStdString(h.app_version());
            toasts.success(version.isEmpty()
                               ? tr("You are on the latest version.")
                               : tr("You are on the latest version (%1).").arg(version));
        });
}

void UpdateFlow::offer(const host::UpdateInfo& update, const QString& id) {
    const QString version = QString::fromStdString(update.version);
    ToastOptions o;
    o.id = id;
    // The offer waits for an answer instead of closing after the default 4 s.
    o.duration_ms = ToastOptions::kUnlimited;
    const QString current =
        tr("You are on %1.").arg(QString::fromStdString(update.current_version));
    if (update.self_install) {
        o.description = current + " " + tr("The update installs in place.");
        o.action_label = tr("Install");
        // Captures a copy, since the reference is only good during this call and the button may be
        // pressed much later.
        o.on_action = [this, update] { install(update); };
    } else {
        o.description = current + " " + tr("Update Vantrel through your system's package manager.");
    }
    // No callback is set, so Later just closes the toast.
    o.cancel_label = tr("Later");
    context_.toasts().message(tr("Vantrel %1 is available").arg(version), o);
}

void UpdateFlow::install(const host::UpdateInfo& update) {
    const QString version = QString::fromStdString(update.version);
    ToastOptions loading;
    loading.id = kInstallId;
    loading.duration_ms = ToastOptions::kUnlimited;
    // A job: the sidebar's list shows it too, and a quit asks it to stop.
    auto job = std::make_shared<quint64>(0);
    loading.cancel_label = tr("Stop");
    // The toast is built before the job has an id, so the button shares a number that is filled in
    // when start() returns. The same trick below lets the finishing callback reach a connection
    // made after it.
    loading.on_cancel = [&jobs = context_.jobs(), job] { jobs.stop(*job); };
    context_.toasts().loading(tr("Downloading version %1...").arg(version), loading);
    auto progress = std::make_shared<QMetaObject::Connection>();

    host::Host& h = context_.host();
    *job = context_.jobs().start<bool>(
        QString(), "update", tr("Update download"),
        [&h, update](store::Store&, const TaskControl& control) {
            update::install_update(h, update, control);
            return true;
        },
        [this, version, &h, progress](const Outcome<bool>& outcome) {
            // Cut first, so a late progress signal cannot turn the result back into a loading
            // toast.
            disconnect(*progress);
            ToastOptions o;
            o.id = kInstallId;
            o.duration_ms = ToastOptions::kUnlimited;
            // Tested before ok(), so a stop the user asked for is told as information and not as a
            // failed installation.
            if (outcome.stopped) {
                // Back to the kind's default, which for an info toast is 4 s; the other results
                // stay until closed.
                o.duration_ms = ToastOptions{}.duration_ms;
                context_.toasts().info(QString::fromUtf8(update::kInstallStopped), o);
                return;
            }
            if (!outcome.ok()) {
                o.description = tr("The running version is untouched. Try again, or download "
                                   "the latest installer from the Vantrel download site.");
                context_.toasts().error(tr("The update could not be installed: ") +
                                            classify_error(outcome.code, outcome.error),
                                        o);
                return;
            }
            o.description = tr("Restart Vantrel to start using the new version. Your projects, "
                               "settings and API key are untouched.");
            o.action_label = tr("Restart now");
            o.on_action = [&h] { h.restart_app(); };
            o.cancel_label = tr("Later");
            context_.toasts().success(tr("Version %1 is installed").arg(version), o);
        });
    // Zero means there is no job to follow, so no progress connection is made.
    if (!*job) return;
    // The toast follows the job's progress; a chunk that changes no figure repaints nothing.
    auto shown = std::make_shared<QString>();
    *progress = connect(&context_.jobs(), &JobRunner::progressed, this,
                        [this, id = *job, shown, loading](quint64 which) {
                            const auto state = context_.jobs().state(which);
                            // The signal carries a job's id, and the runner serves other jobs too;
                            // their progress must not reach this toast. A job without a state has
                            // nothing to show.
                            if (which != id || !state) return;
                            const QString text = QString::fromStdString(state->progress.phase);
                            // An empty phase leaves the "Downloading version" title in place until
                            // there is a text to show.
                            if (text.isEmpty() || text == *shown) return;
                            *shown = text;
                            // Reuses the first toast's options, so the id, the Stop button and the
                            // unlimited duration survive each change of text.
                            context_.toasts().loading(text, loading);
                        });
}

} // namespace vantrel::ui
