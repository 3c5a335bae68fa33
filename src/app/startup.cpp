#include "app/startup.h"

#include "core/build_config.h"
#include "core/store/store.h"
#include "host/commands/export/leftovers.h"
#include "host/db/database.h"
#include "host/native_host.h"
#include "host/secrets/keychain_secret_store.h"
#include "ui/async/worker.h"
#include "ui/route_list.h"
#include "ui/shell/app_context.h"
#include "ui/shell/assets.h"
#include "ui/shell/context_menu_rule.h"
#include "ui/shell/main_window.h"
#include "ui/shell/theme.h"
#include "ui/shell/update_flow.h"
#include "ui/shell/wheel_rule.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <SQLiteCpp/Database.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

namespace vantrel::app {

std::string& restart_program() {
    static std::string program;
    return program;
}

int run(int argc, char** argv, const WindowHook& on_window, const UpdaterHook& adjust_updater) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(build::kProductName);
    QApplication::setApplicationVersion(build::kVersion);
    host::exports::prepare_for_exports();

    std::unique_ptr<SQLite::Database> db;
    try {
        db = host::db::open_database(host::db::default_database_path());
    } catch (const std::exception& e) {
        std::cerr << "Vantrel could not start: " << e.what() << std::endl;
        return 1;
    }
    store::Store store(*db);
    store.purge_plaintext_api_key();
    store.close_interrupted_sessions();
    ui::Worker worker(host::db::connection_factory(db->getFilename()));

    // Secrets live in the keychain; Azure calls follow the cloud chosen in the settings.
    host::secrets::KeychainSecretStore keychain(build::kAppIdentifier);
    auto host_options = host::options_for_database(db->getFilename());
    if (adjust_updater) adjust_updater(host_options.updater);
    // The program as it was started; after an update this path holds the new version.
    const QString program = QCoreApplication::applicationFilePath();
    host_options.restart = [program] {
        restart_program() = program.toStdString();
        QApplication::closeAllWindows();
        QApplication::quit();
    };
    const auto bundle = host_options.updater.bundle;
    host::NativeHost native_host(keychain, std::move(host_options));

    ui::load_assets();
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, build::kAppIdentifier,
                       "vantrel");
    auto scheme = ui::make_system_scheme_source();
    ui::Theme theme(settings, *scheme);
    theme.apply(); // before the first window, so it never shows the wrong colours

    ui::ContextMenuRule context_menus;
    application.installEventFilter(&context_menus);
    ui::WheelRule wheel;
    application.installEventFilter(&wheel);

    ui::RouteTable routes;
    ui::add_all_routes(routes);
    ui::MainWindow window(store, worker, native_host, theme, std::move(routes));
    window.navigate("/");
    window.show();
    if (on_window) on_window(window);
    // After the first paint, so neither delays the window: a start that got this far is
    // the successful one that lets the previous version go, then the once-per-run check.
    QTimer::singleShot(0, &window, [&window, bundle] {
        if (bundle) host::updater::forget_previous_bundle(bundle->root);
        ui::UpdateFlow::of(window.context()).startup_check();
    });
    const int status = QApplication::exec();
    // Running jobs are asked to stop; one stuck in a network or keychain call is not waited
    // for past the bound. Each of their writes is one transaction, so ending the process
    // here loses nothing that was stored.
    if (!window.context().jobs().stop_all(ui::JobRunner::kQuitBound)) {
        settings.sync();
        std::cerr << "Vantrel quit while a long action was still stopping." << std::endl;
        std::_Exit(status);
    }
    return status;
}

int run_and_restart(int argc, char** argv, const WindowHook& on_window,
                    const UpdaterHook& adjust_updater) {
    // Copied first: QApplication takes its own options (-platform, -style...) out of argv,
    // and the restarted program is given everything this one was.
    std::vector<std::string> arguments(argv, argv + argc);
    std::error_code ec;
    const std::filesystem::path started_in = std::filesystem::current_path(ec);
    const int status = run(argc, argv, on_window, adjust_updater);
    const std::string program = restart_program();
    if (program.empty()) return status;
    // Started from inside the bundle, this process now sits in the old version's folder
    // (renamed, and removed at the next start): the same path names the new one.
    if (!started_in.empty()) std::filesystem::current_path(started_in, ec);
    std::vector<char*> restart_argv;
    for (std::string& a : arguments)
        restart_argv.push_back(a.data());
    restart_argv.push_back(nullptr);
    // Everything is closed by now (database, keychain, windows): start again in place.
    ::execv(program.c_str(), restart_argv.data());
    std::cerr << "Vantrel could not restart (" << program << "): " << std::strerror(errno)
              << std::endl;
    return 1;
}

} // namespace vantrel::app
