// An update's download progress as the user reads it, in the toast and on the command
// line: bytes so far and the announced total, in MB of 1,000,000 bytes with one decimal.
#pragma once

#include "core/host/models.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::update {

// "3.4 MB" without a total, "3.4 MB of 12.5 MB" with one.
std::string download_progress_text(std::uint64_t downloaded, std::optional<std::uint64_t> total);

struct DownloadProgress {
    std::uint64_t downloaded = 0;
    std::optional<std::uint64_t> total; // none when the download announced no length

    // Events in the order the download reports them.
    void apply(const host::DownloadEvent& e);
    std::string text() const { return download_progress_text(downloaded, total); }
};

} // namespace vantrel::update
