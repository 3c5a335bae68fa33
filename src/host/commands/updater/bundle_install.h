// Installs a verified update package (a .tar.gz holding one top folder: the bundle) in
// place of the bundle folder the program runs from. The new bundle is unpacked beside the
// old one, read back and checked, then the two are swapped by an atomic rename, so a crash
// or power loss at any moment leaves either the old or the new bundle complete in place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace vantrel::host::updater {

struct BundleLayout {
    std::filesystem::path root;              // the installed bundle folder, replaced as a whole
    std::string entry_point = "bin/vantrel"; // must be in the package, as a regular file
};

// What a package may unpack to, counting 512 bytes for every entry as tar does: 20 times its
// own size, at least 16 MB and never more than 4 GB. A bundle's programs and libraries
// compress about threefold; a decompression bomb a thousandfold.
inline constexpr std::uint64_t kUnpackRatio = 20;
inline constexpr std::uint64_t kUnpackFloor = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kUnpackCap = std::uint64_t{4} << 30;
std::uint64_t unpack_ceiling(std::uint64_t package_size);

// "<root>.previous": the version before the last update, kept until the next start.
std::filesystem::path previous_bundle(const std::filesystem::path& root);

// Unpacks `package` and swaps it in. Throws vantrel::Error when the package holds a path
// that would leave its folder (absolute, "..", a link whose target, followed through the
// package's other links, ends outside, anything under a link), unpacks past
// unpack_ceiling, is not a bundle, or cannot be written; the installed folder is then untouched and
// the unpacked files are removed. Another installation into the same folder at the same
// time (in this process or another) is refused.
void install_bundle(const std::filesystem::path& package, const BundleLayout& layout,
                    std::stop_token stop = {});

// After a successful start: the previous version and leftovers of an installation that
// was cut short are removed. Never throws; skips the work while an installation runs.
void forget_previous_bundle(const std::filesystem::path& root);

// The bundle folder of a program at `executable` ("<root>/bin/<name>"), or none when the
// program was installed by the system's package manager (under /usr) and so is updated by
// it.
std::optional<std::filesystem::path> bundle_root_of(const std::filesystem::path& executable);

} // namespace vantrel::host::updater
