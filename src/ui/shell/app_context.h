// What every screen is given: the UI thread's store, the host (keychain, network, the
// user's files) for work on worker threads, toasts, navigation by address, work off the UI
// thread, and the news that a project's data changed.
#pragma once

#include "core/settings/secret_vault.h"
#include "core/store/store.h"
#include "ui/async/data_loader.h"
#include "ui/async/job_runner.h"
#include "ui/async/worker.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace vantrel::host {
class Host;
}

namespace vantrel::ui {

class ToastHost;

class AppContext : public QObject {
    Q_OBJECT
public:
    using Navigate = std::function<void(const QString& address)>;

    AppContext(store::Store& store, Worker& worker, host::Host& host, ToastHost& toasts,
               Navigate navigate)
        : store_(store), worker_(worker), jobs_(worker.connection_factory()), host_(host),
          vault_(host), toasts_(toasts), navigate_(std::move(navigate)) {}

    // The UI thread's store: for short reads and single-row writes only.
    store::Store& store() { return store_; }

    // Thread-safe; its calls wait on the network or the keychain, so make them on a worker.
    host::Host& host() { return host_; }
    // The secret operations over the host (the legacy secret move runs once first).
    settings::SecretVault& vault() { return vault_; }

    ToastHost& toasts() { return toasts_; }

    // Opens a screen by its address, e.g. "/projects/<id>/resources". The current
    // screen is discarded afterwards, so calling this from one of its slots is safe.
    void navigate(const QString& address) { navigate_(address); }

    // Opens http, https and mailto addresses in the system's browser or mail program;
    // copies the address to the clipboard when that fails (with an info toast).
    void open_external_link(const QString& url);

    // Runs `work` off the UI thread; `done` gets the outcome on the UI thread unless
    // `owner` (usually the screen) is gone by then.
    template <class T>
    void run(QObject* owner, std::function<T(store::Store&)> work,
             std::function<void(Outcome<T>)> done) {
        worker_.run<T>(owner, std::move(work), std::move(done));
    }

    // A short change of a project's data off the UI thread: once it has succeeded the change
    // is announced, whether or not `owner` still exists; `done` runs only while it does.
    template <class T>
    void run_change(QObject* owner, const QString& project_id, std::function<T(store::Store&)> work,
                    std::function<void(Outcome<T>)> done) {
        QPointer<QObject> guard(owner);
        worker_.run<T>(this, std::move(work),
                       [this, guard, project_id, done = std::move(done)](Outcome<T> outcome) {
                           const bool changed = outcome.ok();
                           if (guard && done) done(std::move(outcome));
                           if (changed) announce_project_changed(project_id);
                       });
    }

    // A loader owned by `screen`: call reload() to run it.
    template <class T>
    DataLoader<T>* make_loader(QObject* screen, typename DataLoader<T>::Read read) {
        return new DataLoader<T>(worker_, std::move(read), screen);
    }

    Worker& worker() { return worker_; }

    // Long actions: they outlive the screen that started them.
    JobRunner& jobs() { return jobs_; }

    // Every action that changes a project's data (import, manual entry, reset, mapping,
    // discovery, ...) announces it here once it has finished, so open screens reload.
    void announce_project_changed(const QString& project_id) { emit project_changed(project_id); }

    // The report look last picked for a project in this run (empty: none yet), so the
    // export view opens with it again.
    QString report_style(const QString& project_id) const {
        return report_styles_.value(project_id);
    }
    void set_report_style(const QString& project_id, const QString& template_id) {
        report_styles_.insert(project_id, template_id);
    }

signals:
    void project_changed(const QString& project_id);

private:
    QHash<QString, QString> report_styles_;
    store::Store& store_;
    Worker& worker_;
    JobRunner jobs_;
    host::Host& host_;
    settings::SecretVault vault_;
    ToastHost& toasts_;
    Navigate navigate_;
};

} // namespace vantrel::ui
