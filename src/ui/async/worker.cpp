#include "ui/async/worker.h"

#include <SQLiteCpp/Database.h>

namespace vantrel::ui {

Worker::Worker(store::ConnectionFactory connect, int threads) : connect_(std::move(connect)) {
    pool_.setMaxThreadCount(threads);
    pool_.setExpiryTimeout(30000);
}

Worker::~Worker() {
    pool_.waitForDone();
}

void Worker::wait_idle() {
    pool_.waitForDone();
}

void Worker::post_to_ui(std::function<void()> fn) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void Worker::submit(Task task) {
    pool_.start([connect = connect_, task = std::move(task)] {
        // One connection per task keeps the one-connection-per-thread rule without any
        // state that outlives the pool; opening an already migrated file is cheap.
        std::unique_ptr<SQLite::Database> db;
        QString open_error;
        try {
            db = connect();
        } catch (const std::exception& e) {
            open_error = QString::fromUtf8(e.what());
        }
        if (!db) {
            task(nullptr, open_error);
            return;
        }
        store::Store store(*db);
        task(&store, QString());
    });
}

} // namespace vantrel::ui
