#include "host/commands/export/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <vector>

namespace vantrel::host::exports {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

bool is_lower_hex(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Ours, and left alone for long enough that no export still writes it.
bool abandoned(const struct stat& st, time_t now) {
    return st.st_uid == ::geteuid() &&
           st.st_mtime < now - std::chrono::seconds(kAbandonedAfter).count();
}

// Calls `visit` with the name and lstat-like status of each entry of `folder` whose name
// `ours` accepts (so a large folder costs one read of its names); the folder itself is
// opened without following a link at its last part.
template <typename Ours, typename Visit>
void each_entry(const fs::path& folder, Ours ours, Visit visit) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (!ours(std::string_view(entry->d_name)) ||
            ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        visit(fd, std::string_view(entry->d_name), st);
    }
    ::closedir(dir);
}

} // namespace

std::string temporary_name(const std::string& target_name, const std::string& token) {
    std::string name = ".";
    name += target_name;
    name += '.';
    name += token;
    name += kTemporarySuffix;
    return name;
}

bool is_temporary_name(std::string_view name) {
    // "." + at least one character of the target's name + "." + token + ".tmp"
    constexpr std::size_t kTail =
        1 + kTokenPrefix.size() + kTokenHexDigits + kTemporarySuffix.size();
    if (name.size() < 2 + kTail || name[0] != '.' || !ends_with(name, kTemporarySuffix))
        return false;
    const std::string_view tail = name.substr(name.size() - kTail);
    return tail[0] == '.' && tail.substr(1, kTokenPrefix.size()) == kTokenPrefix &&
           is_lower_hex(tail.substr(1 + kTokenPrefix.size(), kTokenHexDigits));
}

bool is_scratch_name(std::string_view name) {
    const std::string_view prefix = kScratchTemplate.substr(0, kScratchTemplate.find('X'));
    return name.size() == kScratchTemplate.size() && name.substr(0, prefix.size()) == prefix;
}

void sweep_temporary_files(const fs::path& folder) {
    const time_t now = ::time(nullptr);
    each_entry(folder, is_temporary_name,
               [now](int fd, std::string_view name, const struct stat& st) {
                   if (S_ISREG(st.st_mode) && abandoned(st, now))
                       ::unlinkat(fd, std::string(name).c_str(), 0);
               });
}

void sweep_scratch_folders(const fs::path& temp_root) {
    const time_t now = ::time(nullptr);
    std::vector<std::string> doomed;
    each_entry(temp_root, is_scratch_name, [&](int, std::string_view name, const struct stat& st) {
        if (S_ISDIR(st.st_mode) && abandoned(st, now)) doomed.emplace_back(name);
    });
    // remove_all takes a link inside for the link itself; the folder is ours and, in a
    // sticky temporary directory, no one else can put another in its place.
    for (const auto& name : doomed) {
        std::error_code ec;
        fs::remove_all(temp_root / name, ec);
    }
}

void prepare_for_exports() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::error_code ec;
    const fs::path temp_root = fs::temp_directory_path(ec);
    if (!ec) sweep_scratch_folders(temp_root);
}

} // namespace vantrel::host::exports
