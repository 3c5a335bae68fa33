#include "host/ingest/input_file.h"

#include "core/error.h"

#include <fstream>

namespace vantrel::host::ingest {

std::string read_input_file(const std::filesystem::path& path, std::int64_t max_bytes) {
    const std::string name = path.filename().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("Cannot read \"" + name + "\".");
    std::string bytes;
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (static_cast<std::int64_t>(bytes.size()) > max_bytes)
            throw Error("\"" + name + "\" exceeds the 10 MB size limit.");
    }
    if (in.bad()) throw Error("Cannot read \"" + name + "\".");
    return bytes;
}

} // namespace vantrel::host::ingest
