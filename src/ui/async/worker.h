// Runs reads and writes off the UI thread, each on its own database connection, and hands
// the outcome back to the UI thread, where it is dropped when its owner is already gone.
#pragma once

#include "core/error.h"
#include "core/store/connection.h"
#include "core/store/store.h"
#include "core/task.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel::ui {

// A finished piece of work: a value, or the failure's message text and code. `refusal`
// marks a vantrel::Refusal, whose text is shown as it stands; `stopped` an action the user
// stopped, which is shown as such and never as an error.
template <class T> struct Outcome {
    std::optional<T> value;
    QString error;
    ErrorCode code = ErrorCode::General;
    bool refusal = false;
    bool stopped = false;
    bool ok() const { return value.has_value(); }
};

// Runs `call` and keeps its value in `outcome`, or what its failure was.
template <class T, class F> void capture_outcome(Outcome<T>& outcome, F&& call) {
    try {
        outcome.value.emplace(call());
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
        outcome.code = error_code_of(e);
        outcome.stopped = dynamic_cast<const Stopped*>(&e) != nullptr;
        outcome.refusal = dynamic_cast<const Refusal*>(&e) != nullptr;
    } catch (...) {
        outcome.error = QStringLiteral("Unknown error");
    }
}

class Worker {
public:
    explicit Worker(store::ConnectionFactory connect, int threads = 2);
    ~Worker(); // waits for running work; results still queued for the UI are dropped
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // `work` runs on a worker thread with a Store over that thread's own connection; it
    // must capture only values, never widgets. `done` runs later on the UI thread, and
    // only while `owner` still exists.
    template <class T>
    void run(QObject* owner, std::function<T(store::Store&)> work,
             std::function<void(Outcome<T>)> done) {
        QPointer<QObject> guard(owner);
        auto task = [guard, work = std::move(work),
                     done = std::move(done)](store::Store* store, const QString& open_error) {
            auto outcome = std::make_shared<Outcome<T>>();
            if (!store) {
                outcome->error = open_error;
            } else {
                capture_outcome(*outcome, [&] { return work(*store); });
            }
            post_to_ui([guard, outcome, done] {
                if (guard) done(std::move(*outcome));
            });
        };
        submit(std::move(task));
    }

    // Waits until all submitted work has finished (tests and shutdown).
    void wait_idle();

    const store::ConnectionFactory& connection_factory() const { return connect_; }

    // A connection of this thread's own, or null with the failure's text in `error`.
    static std::unique_ptr<SQLite::Database>
    open_connection(const store::ConnectionFactory& connect, QString& error);

    // Queues `fn` for the UI thread's event loop.
    static void post_to_ui(std::function<void()> fn);

private:
    using Task = std::function<void(store::Store*, const QString&)>;
    void submit(Task task);

    store::ConnectionFactory connect_;
    QThreadPool pool_;
};

} // namespace vantrel::ui
