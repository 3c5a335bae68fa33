// What an export cut short leaves behind (kill -9, a file size limit, a crash): the hidden
// temporary file beside its target and the workbook writer's scratch folder. Both are swept
// once they look abandoned: our own names only, only a regular file or folder this user
// owns, never through a link, and untouched for an hour, since another export may be
// writing one right now.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantrel::host::exports {

inline constexpr std::chrono::hours kAbandonedAfter{1};
// The registry's tokens, which also name the temporary files: "export-" and 128 random bits.
inline constexpr std::string_view kTokenPrefix = "export-";
inline constexpr std::size_t kTokenHexDigits = 32;
// mkdtemp's template for the workbook writer's scratch folder in the temporary directory.
inline constexpr std::string_view kScratchTemplate = "vantrel-xlsx-XXXXXX";

// ".<target name>.<token>.tmp", the name the temporary file of an export into `target_name`
// takes; `token` is one of the registry's.
std::string temporary_name(const std::string& target_name, const std::string& token);
bool is_temporary_name(std::string_view name);
bool is_scratch_name(std::string_view name);

// Both never throw: a leftover that cannot be removed stays for the next sweep.
void sweep_temporary_files(const std::filesystem::path& folder);
void sweep_scratch_folders(const std::filesystem::path& temp_root);

// At the start of the program and of the command line: scratch folders of earlier runs
// swept, and SIGXFSZ ignored, so that a file size limit (ulimit -f) fails the write with
// EFBIG, which the export reports, instead of killing the process mid-file.
void prepare_for_exports();

} // namespace vantrel::host::exports
