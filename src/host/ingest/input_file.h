// Reading an inventory file the user picked or dropped: at most the import size limit is
// read, so a file that grew after it was checked cannot take unbounded memory, and only a
// regular file is read at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vantrel::host::ingest {

// Throws vantrel::Error saying what the path is when it exists but is no regular file
// ("\"x.csv\" is a folder, not a file."), following links; does nothing otherwise.
void check_input_file(const std::filesystem::path& path);

// The file's bytes; throws vantrel::Error naming the file when it cannot be read, is not
// a regular file or is larger than `max_bytes`, a whole number of MB (the configured import
// limit, whose figure the text names).
std::string read_input_file(const std::filesystem::path& path, std::int64_t max_bytes);

} // namespace vantrel::host::ingest
