#include "host/ingest/input_file.h"

#include "core/error.h"
#include "core/ingest/file_import.h"
#include "core/settings/import_limit.h"

#include <algorithm>
#include <fstream>

namespace vantrel::host::ingest {

std::string read_input_file(const std::filesystem::path& path, std::int64_t max_bytes) {
    const std::string name = path.filename().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("Cannot read \"" + name + "\".");
    std::string bytes;
    std::error_code size_error;
    const auto size = std::filesystem::file_size(path, size_error);
    if (!size_error)
        bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, max_bytes)));
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (static_cast<std::int64_t>(bytes.size()) > max_bytes)
            throw Error(vantrel::ingest::too_large_text(
                name, static_cast<int>(max_bytes / settings::megabytes_to_bytes(1))));
    }
    if (in.bad()) throw Error("Cannot read \"" + name + "\".");
    return bytes;
}

} // namespace vantrel::host::ingest
