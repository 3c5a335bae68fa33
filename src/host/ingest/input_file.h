// Reading an inventory file the user picked or dropped: at most the import size limit is
// read, so a file that grew after it was checked cannot take unbounded memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vantrel::host::ingest {

// The file's bytes; throws vantrel::Error naming the file when it cannot be read or is
// larger than `max_mb` MB (the configured import limit, named in the text).
std::string read_input_file(const std::filesystem::path& path, int max_mb);

} // namespace vantrel::host::ingest
