#include "app/startup.h"

#include "core/store/store.h"
#include "host/build_config.h"
#include "host/db/database.h"

#include <QApplication>
#include <QMainWindow>
#include <SQLiteCpp/Database.h>

#include <iostream>

namespace vantrel::app {

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(build::kProductName);
    QApplication::setApplicationVersion(build::kVersion);

    std::unique_ptr<SQLite::Database> db;
    try {
        db = host::db::open_database(host::db::default_database_path());
    } catch (const std::exception& e) {
        std::cerr << "Vantrel could not start: " << e.what() << std::endl;
        return 1;
    }
    store::Store store(*db);
    store.purge_plaintext_api_key();

    QMainWindow window;
    window.setWindowTitle(build::kProductName);
    window.resize(1280, 800);
    window.setMinimumSize(900, 600);
    window.show();
    return QApplication::exec();
}

} // namespace vantrel::app
