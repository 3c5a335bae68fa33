#include "host/commands/export/export_registry.h"

#include "core/error.h"
#include "core/ingest/text.h"
#include "core/text/strings.h"
#include "host/commands/export/leftovers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

namespace vantrel::host::exports {

namespace fs = std::filesystem;

namespace {

// Besides the documents, diagrams and CSV files: the inventory workbook and the diagram's
// SVG and draw.io forms, which the program also exports.
constexpr std::array<std::string_view, 8> kAllowedExtensions = {"md",  "json", "pdf", "csv",
                                                                "png", "xlsx", "svg", "drawio"};

// The ingest helper returns text, not a verdict; text it gives back unchanged counts as valid.
bool valid_utf8(const std::string& s) {
    return ingest::valid_utf8(s) == s;
}

// Looks at the path itself, never through it: nothing there passes (the export creates it),
// a regular file we may write passes (it is replaced), a link or anything else is refused.
// Returns the replaced file's permissions, which the new file keeps.
std::optional<mode_t> check_target(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
        throw Error(std::string("Failed to inspect export path: ") + std::strerror(errno));
    }
    if (S_ISLNK(st.st_mode)) throw Error("Symlink export targets are not allowed");
    if (!S_ISREG(st.st_mode)) throw Error("Export target must be a regular file");
    // The rename would replace it all the same; a file its owner made read-only is kept. The
    // mode bits count even for a user the access check lets through (root).
    if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) != 0)
        throw Error("Export target is read-only");
    return st.st_mode & 0777;
}

std::string random_token() {
    std::random_device rd;
    std::string out(kTokenPrefix);
    static constexpr char kHex[] = "0123456789abcdef";
    static_assert(kTokenHexDigits == 4 * 8);
    for (int i = 0; i < 4; ++i) {
        std::uint32_t v = rd();
        for (int k = 0; k < 8; ++k) {
            out += kHex[v & 0xF];
            v >>= 4;
        }
    }
    return out;
}

} // namespace

// An empty clock is replaced, so clock_ can be called without a test. The default is steady, so
// changes to the wall clock do not alter a token's life.
ExportRegistry::ExportRegistry(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

std::string ExportRegistry::register_path(const std::string& text) {
    const fs::path p(text);
    if (!p.is_absolute()) throw Error("Export path must be absolute");
    const std::string ext = p.extension().string();
    const std::string bare = ext.empty() ? ext : text::ascii_lower(ext.substr(1));
    bool allowed = false;
    for (auto a : kAllowedExtensions)
        allowed = allowed || bare == a;
    if (!valid_utf8(ext) || !allowed) throw Error("Export file extension is not allowed");
    // "." and ".." would make the vetted directory differ from the one the user saw.
    for (const auto& part : p.relative_path())
        if (part == "." || part == "..") throw Error("Export path must not contain . or .. parts");
    check_target(p);
    const fs::path name = p.filename();
    if (name.empty() || !valid_utf8(name.string()))
        throw Error("Export path must end with a valid file name");
    if (name == "." || name == "..") throw Error("Export file name is invalid");
    const fs::path parent = p.parent_path();
    if (parent.empty()) throw Error("Export path must include a parent directory");
    std::error_code ec;
    const fs::path real_parent = fs::canonical(parent, ec);
    if (ec) throw Error("Export directory must exist: " + ec.message());
    if (!fs::is_directory(real_parent, ec)) throw Error("Export path parent must be a directory");
    const fs::path final_path = real_parent / name;
    check_target(final_path);

    std::string token = random_token();
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    sweep(now);
    while (entries_.count(token))
        token = random_token();
    entries_.emplace(token, Entry{final_path, now});
    return token;
}

// The caller must hold mutex_. The comparison is strict: an entry exactly 300 seconds old stays.
void ExportRegistry::sweep(std::chrono::steady_clock::time_point now) {
    for (auto it = entries_.begin(); it != entries_.end();)
        it = now - it->second.registered > kTokenLifetime ? entries_.erase(it) : std::next(it);
}

fs::path ExportRegistry::consume(const std::string& token) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    sweep(now);
    const auto it = entries_.find(token);
    if (it == entries_.end()) throw Error("Export token is missing, expired, or already used");
    const Entry entry = it->second;
    entries_.erase(it);
    if (now - entry.registered > kTokenLifetime) throw Error("Export token expired");
    return entry.path;
}

void ExportRegistry::write(const std::string& token, std::string_view contents) {
    // consume has released the lock by the time the disk is touched, so a slow write does not hold
    // up other tokens.
    write_file_atomically(consume(token), contents);
}

void write_file_atomically(const fs::path& target, std::string_view contents) {
    auto fail = [](const std::string& reason) {
        throw Error("Failed to write export file: " + reason);
    };
    // The target may have changed since it was vetted.
    std::optional<mode_t> kept_mode;
    try {
        kept_mode = check_target(target);
    } catch (const Error& e) {
        fail(e.what());
    }
    sweep_temporary_files(target.parent_path());
    const fs::path temp =
        target.parent_path() / temporary_name(target.filename().string(), random_token());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) fail(std::strerror(errno));
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail(std::strerror(err));
    };
    if (kept_mode && ::fchmod(fd, *kept_mode) != 0) abandon(errno);
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        fail(std::strerror(err));
    }
    // rename replaces a link placed at the target meanwhile instead of following it.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        fail(std::strerror(err));
    }
}

} // namespace vantrel::host::exports
