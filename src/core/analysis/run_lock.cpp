/*
 * Keeps one process-wide set of active project ids under a mutex: a guard's constructor adds its
 * id or throws, and its destructor takes it out again.
 */
#include "core/analysis/run_lock.h"

#include "core/error.h"

#include <mutex>
#include <unordered_set>

namespace vantrel::analysis {

namespace {
std::mutex g_mutex;
std::unordered_set<std::string>& active() {
    static std::unordered_set<std::string> projects;
    return projects;
}
} // namespace

ProjectRunGuard::ProjectRunGuard(std::string project_id) : project_id_(std::move(project_id)) {
    std::lock_guard lock(g_mutex);
    // A throw here means the destructor never runs, so a refused guard cannot remove the active
    // run's id.
    if (!active().insert(project_id_).second)
        throw Error("Relationship mapping is already running for this project");
}

ProjectRunGuard::~ProjectRunGuard() {
    std::lock_guard lock(g_mutex);
    active().erase(project_id_);
}

} // namespace vantrel::analysis
