// The desktop window over a real migrated database, with helpers to wait for worker
// results, find widgets by the text a user reads, and save screenshots.
#pragma once

#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"
#include "ui/async/worker.h"
#include "ui/route_list.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QThread>

#include <functional>
#include <memory>

namespace vantrel::testing {

// A scheme source the test switches by hand, standing in for the desktop.
class FakeScheme : public ui::SchemeSource {
public:
    bool prefers_dark() const override { return dark_; }
    void set_dark(bool dark) {
        dark_ = dark;
        emit changed();
    }

private:
    bool dark_ = false;
};

// Pumps the event loop until `done` holds or the time is up.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeout_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// The first visible widget of type W under `root` whose text() reads `text`.
template <class W> W* find_by_text(QWidget* root, const QString& text) {
    if (!root) return nullptr;
    for (auto* w : root->findChildren<W*>())
        if (w->text() == text && w->isVisibleTo(root)) return w;
    return nullptr;
}

// All visible label texts under `root`, in creation order.
inline QStringList label_texts(QWidget* root) {
    QStringList out;
    if (!root) return out;
    for (auto* l : root->findChildren<QLabel*>())
        if (l->isVisibleTo(root) && !l->text().isEmpty()) out << l->text();
    return out;
}

inline void save_screenshot(QWidget* w, const QString& name) {
    const QString dir = QStringLiteral(VANTREL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    w->grab().save(dir + "/" + name + ".png");
}

class UiHarness {
public:
    // `host` stands in for the program's host; a host over an in-memory keychain by default.
    explicit UiHarness(ui::ThemePreference preference = ui::ThemePreference::Light,
                       host::Host* host = nullptr)
        : settings_(QString::fromStdString((settings_dir_ / "vantrel.ini").string()),
                    QSettings::IniFormat),
          native_(secrets_, {}), worker_(host::db::connection_factory(db_.path())) {
        settings_.setValue("theme", ui::theme_name(preference));
        theme_ = std::make_unique<ui::Theme>(settings_, scheme_);
        theme_->apply();
        ui::RouteTable routes;
        ui::add_all_routes(routes);
        window_ = std::make_unique<ui::MainWindow>(db_.store(), worker_, host ? *host : native_,
                                                   *theme_, std::move(routes));
        window_->show();
    }
    ~UiHarness() {
        window_.reset();
        worker_.wait_idle();
        QApplication::processEvents();
    }

    // Opens an address and waits until the worker has nothing left and results are in.
    void open(const QString& address) {
        window_->navigate(address);
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            worker_.wait_idle();
            window_->context().jobs().wait_idle();
            QApplication::processEvents();
        }
    }

    // Clicks the visible button with this caption on the current screen (or `root`).
    bool click(const QString& caption, QWidget* root = nullptr) {
        auto* b = find_by_text<QAbstractButton>(root ? root : screen(), caption);
        if (!b || !b->isEnabled()) return false;
        b->click();
        settle();
        return true;
    }

    QStringList toast_titles() {
        QStringList out;
        for (const auto& t : toasts().shown())
            out << t.title;
        return out;
    }

    TestDb& db() { return db_; }
    store::Store& store() { return db_.store(); }
    ui::MainWindow& window() { return *window_; }
    QWidget* screen() { return window_->screen(); }
    ui::ToastHost& toasts() { return window_->toasts(); }
    ui::Theme& theme() { return *theme_; }
    FakeScheme& scheme() { return scheme_; }
    ui::Worker& worker() { return worker_; }
    QSettings& settings() { return settings_; }
    // The keychain stand-in behind the window's host.
    host::secrets::MemorySecretStore& secrets() { return secrets_; }
    host::NativeHost& host() { return native_; }

private:
    TestDb db_;
    TempDir settings_dir_;
    QSettings settings_;
    FakeScheme scheme_;
    host::secrets::MemorySecretStore secrets_;
    host::NativeHost native_;
    ui::Worker worker_;
    std::unique_ptr<ui::Theme> theme_;
    std::unique_ptr<ui::MainWindow> window_;
};

} // namespace vantrel::testing
