#include "core/project_lock.h"

#include "core/error.h"

#include <mutex>
#include <unordered_set>

namespace vantrel {

namespace {

std::mutex g_mutex;
std::unordered_set<std::string>& held() {
    static std::unordered_set<std::string> projects;
    return projects;
}

} // namespace

ProjectLock::ProjectLock(std::string project_id) : project_id_(std::move(project_id)) {
    std::lock_guard lock(g_mutex);
    if (!held().insert(project_id_).second) throw Error(kProjectBusy);
}

ProjectLock::~ProjectLock() {
    std::lock_guard lock(g_mutex);
    held().erase(project_id_);
}

bool ProjectLock::is_held(const std::string& project_id) {
    std::lock_guard lock(g_mutex);
    return held().count(project_id) > 0;
}

} // namespace vantrel
