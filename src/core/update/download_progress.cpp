#include "core/update/download_progress.h"

namespace vantrel::update {

namespace {

// Whole tenths, rounded half up, so the figure never depends on the locale or on how a
// double happens to round.
std::string megabytes(std::uint64_t bytes) {
    const std::uint64_t tenths = (bytes + 50'000) / 100'000;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

} // namespace

std::string download_progress_text(std::uint64_t downloaded, std::optional<std::uint64_t> total) {
    if (!total) return megabytes(downloaded);
    return megabytes(downloaded) + " of " + megabytes(*total);
}

void DownloadProgress::apply(const host::DownloadEvent& e) {
    switch (e.kind) {
    case host::DownloadEvent::Kind::Started:
        total = e.content_length;
        downloaded = 0;
        break;
    case host::DownloadEvent::Kind::Progress:
        downloaded += e.chunk_length;
        break;
    case host::DownloadEvent::Kind::Finished:
        if (total) downloaded = *total;
        break;
    }
}

} // namespace vantrel::update
