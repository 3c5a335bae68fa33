// The "import_max_mb" setting: how large an inventory file the picker, the drop zone and
// the command line accept, in MB of 1024 x 1024 bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vantrel::settings {

inline constexpr const char* kImportMaxMbKey = "import_max_mb";
inline constexpr int kDefaultImportMaxMb = 10;
inline constexpr int kLargestImportMaxMb = 1024;

// A whole number from 1 to 1024, digits only; throws vantrel::Error otherwise.
int parse_import_max_mb(const std::string& value);

// The configured figure; 10 when the setting is absent or not a valid figure, so that a
// hand-edited table can never lift the limit.
int import_max_mb(const std::map<std::string, std::string>& settings);

inline std::int64_t megabytes_to_bytes(int megabytes) {
    return static_cast<std::int64_t>(megabytes) * 1024 * 1024;
}

} // namespace vantrel::settings
