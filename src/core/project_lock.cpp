#include "core/project_lock.h"

#include "core/error.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <unordered_set>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#define VANTREL_LOCK_FILES 1
#endif

namespace vantrel {

namespace {

std::mutex g_mutex;
std::unordered_set<std::string>& held() {
    static std::unordered_set<std::string> projects;
    return projects;
}

#ifdef VANTREL_LOCK_FILES
// The file's name is a digest of the id, so no id can reach outside the lock folder.
std::string lock_file_name(const std::string& project_id) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : project_id) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char* kHex = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4)
        name[static_cast<std::size_t>(i)] = kHex[h & 0xF];
    return name + ".lock";
}

// An flock() lock belongs to the open file, so it is released when the process ends,
// however it ends: a crashed run never leaves its project held.
int lock_across_processes(const std::string& project_id, const std::string& database_file) {
    if (database_file.empty() || database_file == ":memory:") return -1;
    const std::filesystem::path folder = database_file + "-locks";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder / lock_file_name(project_id)).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1; // a read-only location: the in-process lock still holds
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw Refusal(kProjectBusy, ErrorCode::Busy);
    }
    return fd;
}

// Probes with a shared lock, so only a held exclusive lock (a live run) makes it fail.
bool locked_by_another_process(const std::string& project_id, const std::string& database_file) {
    if (database_file.empty() || database_file == ":memory:") return false;
    const std::filesystem::path path =
        std::filesystem::path(database_file + "-locks") / lock_file_name(project_id);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false; // never locked here
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}
#endif

} // namespace

ProjectLock::ProjectLock(std::string project_id, const std::string& database_file)
    : project_id_(std::move(project_id)) {
    {
        std::lock_guard lock(g_mutex);
        if (!held().insert(project_id_).second) throw Refusal(kProjectBusy, ErrorCode::Busy);
    }
#ifdef VANTREL_LOCK_FILES
    try {
        file_ = lock_across_processes(project_id_, database_file);
    } catch (...) {
        std::lock_guard lock(g_mutex);
        held().erase(project_id_);
        throw;
    }
#else
    (void)database_file;
#endif
}

ProjectLock::~ProjectLock() {
#ifdef VANTREL_LOCK_FILES
    if (file_ >= 0) ::close(file_);
#endif
    std::lock_guard lock(g_mutex);
    held().erase(project_id_);
}

bool ProjectLock::is_held(const std::string& project_id) {
    std::lock_guard lock(g_mutex);
    return held().count(project_id) > 0;
}

bool ProjectLock::is_held_anywhere(const std::string& project_id,
                                   const std::string& database_file) {
    if (is_held(project_id)) return true;
#ifdef VANTREL_LOCK_FILES
    return locked_by_another_process(project_id, database_file);
#else
    (void)database_file;
    return false;
#endif
}

} // namespace vantrel
