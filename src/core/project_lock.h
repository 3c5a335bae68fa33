// One long write at a time per project: file import, manual entry, relationship mapping
// and discovery all hold this lock while they work, so none interleaves its delete and
// inserts with another's. A second action on the same project is refused with kProjectBusy.
#pragma once

#include <string>

namespace vantrel {

inline constexpr const char* kProjectBusy =
    "Another import or mapping is running on this project. Try again when it finishes.";

class ProjectLock {
public:
    // Throws vantrel::Error(kProjectBusy) when the project is already held.
    explicit ProjectLock(std::string project_id);
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    static bool is_held(const std::string& project_id);

private:
    std::string project_id_;
};

} // namespace vantrel
