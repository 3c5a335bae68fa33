// The desktop program for the update trial: the real start, update flow and restart, pointed
// at a local update host, pressing the offer's "Install" and then "Restart now" as a user
// would. Environment: VANTREL_TRIAL_ENDPOINT (manifest URL), VANTREL_TRIAL_PUBLIC_KEY
// (minisign public key text), VANTREL_TRIAL_SHOTS (optional folder for screenshots).
// Prints each update toast it sees on standard output; ends with status 3 on the error toast.
#include "app/startup.h"
#include "ui/shell/main_window.h"
#include "ui/shell/toast_host.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <set>

namespace {

using vantrel::ui::ToastKind;

class Driver : public QObject {
public:
    explicit Driver(vantrel::ui::MainWindow& window) : QObject(&window), window_(window) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &Driver::tick);
        timer->start(10);
    }

private:
    void shot(const QString& name) {
        const char* dir = std::getenv("VANTREL_TRIAL_SHOTS");
        if (!dir || !*dir || shots_.count(name)) return;
        shots_.insert(name);
        window_.grab().save(QDir(dir).filePath(name + ".png"));
    }

    void tick() {
        vantrel::ui::ToastHost& toasts = window_.toasts();
        for (const auto& t : toasts.shown()) {
            if (t.id != "update-available" && t.id != "update-install") continue;
            if (t.title != last_title_) {
                last_title_ = t.title;
                std::cout << "toast: " << t.title.toStdString() << std::endl;
            }
            if (t.id == "update-available" && t.action_label == "Install") {
                shot("offer");
                toasts.trigger_action(t.id);
            } else if (t.kind == ToastKind::Loading && t.title.contains(" of ") &&
                       !t.title.contains(": 0.0 MB")) {
                shot("progress");
            } else if (t.kind == ToastKind::Success && t.action_label == "Restart now") {
                shot("installed");
                toasts.trigger_action(t.id);
            } else if (t.kind == ToastKind::Error) {
                shot("error");
                QApplication::exit(3);
            }
            return;
        }
    }

    vantrel::ui::MainWindow& window_;
    QString last_title_;
    std::set<QString> shots_;
};

} // namespace

int main(int argc, char** argv) {
    return vantrel::app::run_and_restart(
        argc, argv,
        [](QWidget& w) {
            w.resize(1200, 760);
            new Driver(static_cast<vantrel::ui::MainWindow&>(w));
        },
        [](vantrel::host::updater::UpdaterOptions& o) {
            const char* endpoint = std::getenv("VANTREL_TRIAL_ENDPOINT");
            const char* key = std::getenv("VANTREL_TRIAL_PUBLIC_KEY");
            o.endpoint = endpoint ? endpoint : "";
            o.public_key = key ? key : "";
            o.allow_loopback_http = true;
        });
}
