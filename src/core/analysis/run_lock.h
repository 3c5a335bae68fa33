// One analysis run at a time per project within the program: a second run on the same
// project is refused instead of interleaving its delete and inserts with the first.
#pragma once

#include <string>

namespace vantrel::analysis {

class ProjectRunGuard {
public:
    // Throws vantrel::Error when a run on the project is already active.
    explicit ProjectRunGuard(std::string project_id);
    ~ProjectRunGuard();
    ProjectRunGuard(const ProjectRunGuard&) = delete;
    ProjectRunGuard& operator=(const ProjectRunGuard&) = delete;

private:
    std::string project_id_;
};

} // namespace vantrel::analysis
