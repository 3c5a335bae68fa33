// One import or discovery at a time per project: every entry point that writes a project's
// inventory (file import, manual entry, discovery) holds this lock while it works.
#pragma once

#include <string>

namespace vantrel::ingest {

inline constexpr const char* kImportBusy =
    "Another import or discovery is already running for this project. Wait for it to "
    "finish and try again.";

class ImportLock {
public:
    // Throws vantrel::Error(kImportBusy) when the project is already held.
    explicit ImportLock(std::string project_id);
    ~ImportLock();
    ImportLock(const ImportLock&) = delete;
    ImportLock& operator=(const ImportLock&) = delete;

    static bool is_held(const std::string& project_id);

private:
    std::string project_id_;
};

} // namespace vantrel::ingest
