/*
 * Runs each submitted task on a pool thread with a store over a newly opened connection, and
 * queues callbacks for the UI thread. run() in the header builds the task and submit() executes
 * it. A failed open reaches the task as a null store with the error text, so it returns to the
 * caller by the same path as a result.
 */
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
    // With no application object there is no event loop to run `fn`, so it is dropped.
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

std::unique_ptr<SQLite::Database> Worker::open_connection(const store::ConnectionFactory& connect,
                                                          QString& error) {
    try {
        return connect();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return nullptr;
    }
}

void Worker::submit(Task task) {
    pool_.start([connect = connect_, task = std::move(task)] {
        // One connection per task keeps the one-connection-per-thread rule without any
        // state that outlives the pool; opening an already migrated file is cheap.
        QString open_error;
        std::unique_ptr<SQLite::Database> db = open_connection(connect, open_error);
        if (!db) {
            task(nullptr, open_error);
            return;
        }
        store::Store store(*db);
        task(&store, QString());
    });
}

} // namespace vantrel::ui
