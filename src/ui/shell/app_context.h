// What every screen is given: the UI thread's store, the database file for worker
// connections, toasts, navigation by address, and work off the UI thread.
#pragma once

#include "core/error.h"
#include "core/host/host.h"
#include "core/store/store.h"
#include "ui/shell/data_loader.h"
#include "ui/shell/worker.h"

#include <QString>

#include <filesystem>
#include <functional>

namespace vantrel::ui {

class ToastHost;

class AppContext {
public:
    using Navigate = std::function<void(const QString& address)>;

    AppContext(store::Store& store, Worker& worker, ToastHost& toasts, Navigate navigate)
        : store_(store), worker_(worker), toasts_(toasts), navigate_(std::move(navigate)) {}

    // The UI thread's store: for short reads and single-row writes only.
    store::Store& store() { return store_; }

    // Worker threads open their own connection to this file (host::db::connect).
    const std::filesystem::path& database_path() const { return worker_.database_path(); }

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

    // A loader owned by `screen`: call reload() to run it.
    template <class T>
    DataLoader<T>* make_loader(QObject* screen, typename DataLoader<T>::Read read) {
        return new DataLoader<T>(worker_, std::move(read), screen);
    }

    Worker& worker() { return worker_; }

    // The host commands (keychain, AI providers, Azure), installed by the program at start
    // and by tests. Throws vantrel::Error when there is none, which screens report like any
    // other failure.
    host::Host& host() const {
        if (!host_) throw Error("No host is available");
        return *host_;
    }
    void set_host(host::Host* host) { host_ = host; }

private:
    host::Host* host_ = nullptr;
    store::Store& store_;
    Worker& worker_;
    ToastHost& toasts_;
    Navigate navigate_;
};

} // namespace vantrel::ui
