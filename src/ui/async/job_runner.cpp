/*
 * Keeps a list of running jobs and gives each a pool thread, a connection and a stop token.
 * start() in the header calls add() and then launch(); the body fills a shared outcome on its
 * thread, and complete() hands that outcome to the callbacks on the UI thread. Worker threads and
 * the UI share jobs_ and the job states under mutex_, which is released before signals and
 * callbacks because those may call back into the runner.
 */
#include "ui/async/job_runner.h"

#include <SQLiteCpp/Database.h>

#include <algorithm>

namespace vantrel::ui {

JobRunner::JobRunner(store::ConnectionFactory connect, QObject* parent)
    : QObject(parent), connect_(std::move(connect)) {
    // Jobs wait on the network and the database lock: none may queue behind another.
    pool_.setMaxThreadCount(64);
    pool_.setExpiryTimeout(30000);
}

// Completions still queued after this find `self` null, so their callbacks do not run.
JobRunner::~JobRunner() {
    stop_all(kQuitBound);
}

// Check and insert happen under one lock, so two starts cannot both pass. An empty project id is
// compared like any other. Null makes start() return 0, which is no job's id because ids begin at
// 1.
std::shared_ptr<JobRunner::Job> JobRunner::add(const QString& project_id, const QString& kind,
                                               const QString& title) {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_)
        if (job->state.project_id == project_id && job->state.kind == kind) return nullptr;
    auto job = std::make_shared<Job>();
    job->state = {next_id_++, project_id, kind, title, {}, false};
    jobs_.push_back(job);
    return job;
}

void JobRunner::launch(const std::shared_ptr<Job>& job, Body body) {
    const quint64 id = job->state.id;
    emit started(id);
    QPointer<JobRunner> self(this);
    TaskControl control;
    control.stop = job->stop.get_token();
    std::weak_ptr<Job> weak = job;
    control.progress = [self, weak](const TaskProgress& p) {
        if (auto j = weak.lock(); j && self) self->report(j, p);
    };
    // The inner block closes the store and its connection before the completion is posted. If
    // opening fails, the body still runs with a null store, so the job ends through complete()
    // with the error in its outcome.
    pool_.start(
        [self, id, connect = connect_, body = std::move(body), control = std::move(control)] {
            {
                QString open_error;
                std::unique_ptr<SQLite::Database> db = Worker::open_connection(connect, open_error);
                if (db) {
                    store::Store store(*db);
                    body(&store, QString(), control);
                } else {
                    body(nullptr, open_error, control);
                }
            }
            Worker::post_to_ui([self, id] {
                if (self) self->complete(id);
            });
        });
}

// Called on the job's thread. Reports of 10, 11 and 12 before the UI turns post one update, and
// its listeners read 12. The flag is cleared before the signal, so a report arriving during the
// slots posts again.
void JobRunner::report(const std::shared_ptr<Job>& job, const TaskProgress& progress) {
    {
        std::lock_guard lock(mutex_);
        job->state.progress = progress;
        // A scan reports hundreds of times a second; the UI gets the latest once per turn.
        if (job->progress_posted) return;
        job->progress_posted = true;
    }
    QPointer<JobRunner> self(this);
    const quint64 id = job->state.id;
    Worker::post_to_ui([self, id] {
        if (!self) return;
        {
            std::lock_guard lock(self->mutex_);
            for (const auto& j : self->jobs_)
                if (j->state.id == id) j->progress_posted = false;
        }
        emit self->progressed(id);
    });
}

void JobRunner::complete(quint64 id) {
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(jobs_.begin(), jobs_.end(),
                                     [id](const auto& j) { return j->state.id == id; });
        if (it == jobs_.end()) return;
        job = *it;
        // Removed before the callbacks, so `done` may start the same kind of job again and no
        // watcher can join while the loop below runs. The local pointer keeps the job alive.
        jobs_.erase(it);
    }
    if (job->finish) job->finish();
    for (const auto& watcher : job->watchers)
        job->deliver(watcher);
    emit finished(id);
}

void JobRunner::add_watcher(quint64 id, std::function<void(const void*)> watcher) {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_)
        if (job->state.id == id) job->watchers.push_back(std::move(watcher));
}

std::optional<JobState> JobRunner::find(const QString& project_id, const QString& kind) const {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_)
        if (job->state.project_id == project_id && job->state.kind == kind) return job->state;
    return std::nullopt;
}

std::optional<JobState> JobRunner::state(quint64 id) const {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_)
        if (job->state.id == id) return job->state;
    return std::nullopt;
}

std::vector<JobState> JobRunner::jobs() const {
    std::lock_guard lock(mutex_);
    std::vector<JobState> out;
    for (const auto& job : jobs_)
        out.push_back(job->state);
    return out;
}

void JobRunner::stop(quint64 id) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& job : jobs_) {
            if (job->state.id != id) continue;
            job->stop.request_stop();
            job->state.stopping = true;
        }
    }
    emit progressed(id);
}

// Waits for the threads only; completions still need the event loop, so jobs_ may not be empty on
// return.
bool JobRunner::stop_all(std::chrono::milliseconds bound) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& job : jobs_) {
            job->stop.request_stop();
            job->state.stopping = true;
        }
    }
    return pool_.waitForDone(static_cast<int>(bound.count()));
}

void JobRunner::wait_idle() {
    for (;;) {
        pool_.waitForDone();
        // Runs the queued completions, which take mutex_, so the lock comes after. The loop
        // repeats because a completion may start another job.
        QCoreApplication::processEvents();
        std::lock_guard lock(mutex_);
        if (jobs_.empty()) return;
    }
}

} // namespace vantrel::ui
