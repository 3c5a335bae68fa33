// Reading an inventory file the user picked or dropped: at most the import size limit is
// read, so a file that grew after it was checked cannot take unbounded memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vantrel::host::ingest {

// The file's bytes; throws vantrel::Error naming the file when it cannot be read or is
// larger than `max_bytes`, a whole number of MB (the configured import limit, whose figure
// the text names).
std::string read_input_file(const std::filesystem::path& path, std::int64_t max_bytes);

} // namespace vantrel::host::ingest
