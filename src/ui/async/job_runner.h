// Long user actions (import, mapping, discovery, assessment, generation, exports) run as
// jobs: each on a thread of its own, apart from the screens' data loads, with one
// TaskControl for progress and Stop. A job belongs to the application, not to the screen
// that started it: its completion runs whichever screen is open, and a screen opened
// later finds its project's running job to show its progress and Stop.
#pragma once

#include "core/task.h"
#include "ui/async/worker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace vantrel::ui {

struct JobState {
    quint64 id = 0;
    QString project_id; // empty for work that belongs to no project (an update)
    QString kind;       // "assessment", "import", "mapping", "discovery", ...
    QString title;      // what the jobs list shows: "Assessing resources"
    TaskProgress progress;
    bool stopping = false;
};

class JobRunner : public QObject {
    Q_OBJECT
public:
    explicit JobRunner(store::ConnectionFactory connect, QObject* parent = nullptr);
    // Asks every job to stop and waits for them within the quit bound.
    ~JobRunner() override;

    // Starts `work` on a thread of its own, with a store over its own connection and the
    // job's control. `done` runs on the UI thread when it ends, whatever screen is open: it
    // must capture no widget. Returns 0, starting nothing, while a job of the same kind
    // runs for the project.
    template <class T>
    quint64 start(const QString& project_id, const QString& kind, const QString& title,
                  std::function<T(store::Store&, const TaskControl&)> work,
                  std::function<void(const Outcome<T>&)> done) {
        auto job = add(project_id, kind, title);
        if (!job) return 0;
        auto outcome = std::make_shared<Outcome<T>>();
        job->finish = [outcome, done = std::move(done)] {
            if (done) done(*outcome);
        };
        job->deliver = [outcome](const std::function<void(const void*)>& to) { to(outcome.get()); };
        launch(job, [outcome, work = std::move(work)](store::Store* s, const QString& open_error,
                                                      const TaskControl& control) {
            if (!s) {
                outcome->error = open_error;
                return;
            }
            capture_outcome(*outcome, [&] { return work(*s, control); });
        });
        return job->state.id;
    }

    // Runs `done` on the UI thread when job `id` ends, after the job's own completion, as
    // long as `owner` exists; nothing when no such job runs.
    template <class T>
    void watch(quint64 id, QObject* owner, std::function<void(const Outcome<T>&)> done) {
        QPointer<QObject> guard(owner);
        add_watcher(id, [guard, done = std::move(done)](const void* outcome) {
            if (guard) done(*static_cast<const Outcome<T>*>(outcome));
        });
    }

    // The running job of this kind for the project, if any.
    std::optional<JobState> find(const QString& project_id, const QString& kind) const;
    std::optional<JobState> state(quint64 id) const;
    std::vector<JobState> jobs() const; // in the order they started

    void stop(quint64 id);
    // Asks every job to stop and waits up to `bound`; false when some still run.
    bool stop_all(std::chrono::milliseconds bound);
    // Until every job has ended and its completion ran (tests).
    void wait_idle();

    static constexpr std::chrono::milliseconds kQuitBound{3000};

signals:
    void started(quint64 id);
    void progressed(quint64 id);
    // After the job's completion and its watchers ran.
    void finished(quint64 id);

private:
    struct Job {
        JobState state;
        std::stop_source stop;
        std::function<void()> finish;
        std::function<void(const std::function<void(const void*)>&)> deliver;
        std::vector<std::function<void(const void*)>> watchers;
        bool progress_posted = false; // a progress update is already on its way to the UI
    };
    using Body = std::function<void(store::Store*, const QString&, const TaskControl&)>;

    std::shared_ptr<Job> add(const QString& project_id, const QString& kind, const QString& title);
    void launch(const std::shared_ptr<Job>& job, Body body);
    void add_watcher(quint64 id, std::function<void(const void*)> watcher);
    void report(const std::shared_ptr<Job>& job, const TaskProgress& progress);
    void complete(quint64 id);

    store::ConnectionFactory connect_;
    QThreadPool pool_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Job>> jobs_; // running, in start order
    quint64 next_id_ = 1;
};

} // namespace vantrel::ui
