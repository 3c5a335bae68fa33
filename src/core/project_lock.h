// One long write at a time per project: file import, manual entry, relationship mapping
// and discovery all hold this lock while they work, so none interleaves its delete and
// inserts with another's. A second action on the same project is refused with kProjectBusy,
// also when it runs in another process on the same database (the desktop program and the
// CLI side by side).
#pragma once

#include <string>

namespace vantrel {

inline constexpr const char* kProjectBusy =
    "Another import or mapping is running on this project. Try again when it finishes.";

class ProjectLock {
public:
    // `database_file` names the database the project lives in: other processes on it are
    // held off too, through a lock file in "<database file>-locks" (not for an in-memory
    // database, which no other process sees). Throws vantrel::Refusal(kProjectBusy) when the
    // project is already held.
    ProjectLock(std::string project_id, const std::string& database_file);
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // Within this process.
    static bool is_held(const std::string& project_id);
    // By this process or, through the lock file, by any other on `database_file`.
    static bool is_held_anywhere(const std::string& project_id, const std::string& database_file);

private:
    std::string project_id_;
    int file_ = -1; // the lock file, held while open
};

} // namespace vantrel
