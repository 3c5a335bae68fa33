/*
 * Turns a path into either the file's bytes or an Error worded for the user. Both entry points
 * share one mode test and one message builder, but the check looks the path up by name while the
 * read classifies the descriptor it has already opened, so the read does not depend on the check
 * having run. The size limit is applied to the bytes that actually arrive, not to the reported
 * size.
 */
#include "host/ingest/input_file.h"

#include "core/error.h"
#include "core/ingest/file_import.h"
#include "core/settings/import_limit.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::host::ingest {

namespace {

// What a non-regular file is, in the user's words; null for a regular file.
const char* kind_of(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

[[noreturn]] void throw_not_a_file(const std::string& name, const char* kind) {
    const std::string what(kind);
    // The fallback phrase of kind_of does not fit the sentence below and is recognised by its
    // exact text, so both strings must change together.
    if (what == "not a regular file") throw Error("\"" + name + "\" is not a regular file.");
    throw Error("\"" + name + "\" is " + what + ", not a file.");
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

void check_input_file(const std::filesystem::path& path) {
    struct stat st {};
    // A path that cannot be examined, such as a missing one, passes here without an error;
    // reporting it is left to the step that uses the path.
    if (::stat(path.c_str(), &st) != 0) return;
    if (const char* kind = kind_of(st.st_mode)) throw_not_a_file(path.filename().string(), kind);
}

std::string read_input_file(const std::filesystem::path& path, std::int64_t max_bytes) {
    const std::string name = path.filename().string();
    // Non-blocking so that opening a pipe without a writer cannot hang; the kind is taken
    // from the opened file itself, so a swap after any earlier check changes nothing.
    Fd file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) throw Error("Cannot read \"" + name + "\".");
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) throw Error("Cannot read \"" + name + "\".");
    if (const char* kind = kind_of(st.st_mode)) throw_not_a_file(name, kind);
    // The flag was needed only for the open. The loop below retries on EINTR alone, so any other
    // read error ends the import.
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw Error("Cannot read \"" + name + "\".");

    std::string bytes;
    // The reported size is only a hint for the allocation, capped so that a huge file reserves no
    // more than the limit.
    bytes.reserve(static_cast<std::size_t>(
        std::min<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size), max_bytes)));
    char buffer[64 * 1024];
    while (true) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Error("Cannot read \"" + name + "\".");
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Tested after each append, so at most one buffer of 64 KiB is held beyond the limit; a
        // file of exactly max_bytes passes.
        if (static_cast<std::int64_t>(bytes.size()) > max_bytes)
            throw Error(vantrel::ingest::too_large_text(
                name, static_cast<int>(max_bytes / settings::megabytes_to_bytes(1))));
    }
    return bytes;
}

} // namespace vantrel::host::ingest
