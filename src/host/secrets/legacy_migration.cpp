#include "host/secrets/legacy_migration.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::host::secrets {

namespace fs = std::filesystem;

namespace {

// Overwrites the open file's bytes with zeros and flushes them, so that the secrets it held
// do not stay readable in the blocks the file system frees.
void zero_fill(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw std::runtime_error(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return;
    const std::string zeros(64 * 1024, '\0');
    off_t done = 0;
    while (done < st.st_size) {
        const auto chunk = static_cast<size_t>(
            std::min<off_t>(st.st_size - done, static_cast<off_t>(zeros.size())));
        const ssize_t n = ::pwrite(fd, zeros.data(), chunk, done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::strerror(n < 0 ? errno : EIO));
        done += n;
    }
    if (::fsync(fd) != 0) throw std::runtime_error(std::strerror(errno));
}

// Opens the file for overwriting without following a link: a link is only ever removed,
// never the file it points to overwritten. Returns -1 for a link.
int open_for_wipe(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0 && errno != ELOOP) throw std::runtime_error(std::strerror(errno));
    return fd;
}

// Overwrite, then unlink. Throws std::runtime_error with the system's text.
void remove_securely(const fs::path& path) {
    const int fd = open_for_wipe(path);
    if (fd >= 0) {
        try {
            zero_fill(fd);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
    }
    if (::unlink(path.c_str()) != 0) throw std::runtime_error(std::strerror(errno));
}

// Replaces the file in one step: a private temporary file in the same directory, flushed
// to disk, renamed over the target. A crash leaves either the old or the new content.
// The replaced content is wiped after the rename, as it holds the secrets just moved.
void write_atomically(const fs::path& target, const std::string& content) {
    int old_fd = -1;
    try {
        old_fd = open_for_wipe(target);
    } catch (const std::exception&) {
        // Not writable: it is still replaced, only not wiped.
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } old_file{old_fd};
    std::string tmp = (target.parent_path() / (target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(tmp.data());
    if (fd < 0) throw std::runtime_error(std::strerror(errno));
    size_t done = 0;
    int failure = 0;
    while (done < content.size() && failure == 0) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno != EINTR)
            failure = errno;
        else if (n > 0)
            done += static_cast<size_t>(n);
    }
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && std::rename(tmp.c_str(), target.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error(std::strerror(failure));
    }
    // Make the rename itself durable.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (old_file.fd >= 0) zero_fill(old_file.fd);
}

// Reports a failure of remove_securely in the given words.
void remove_reporting(const fs::path& path, const char* failure_lead, std::ostream& err) {
    try {
        remove_securely(path);
    } catch (const std::exception& e) {
        err << failure_lead << e.what() << '\n';
    }
}

} // namespace

bool migrate_legacy_secrets(const std::optional<fs::path>& config_dir, SecretStore& store,
                            std::ostream& err) {
    try {
        if (!config_dir) return false;
        const fs::path path = *config_dir / kLegacyFileName;
        const fs::path corrupt = *config_dir / kLegacyCorruptName;
        std::error_code ec;
        // A copy set aside by an older build is plain text that nobody will read again.
        if (fs::exists(fs::symlink_status(corrupt, ec)))
            remove_reporting(corrupt, "Failed to remove set-aside legacy secret store: ", err);
        if (!fs::exists(fs::symlink_status(path, ec))) return false;

        nlohmann::json parsed;
        bool readable = false;
        {
            std::ifstream in(path, std::ios::binary);
            if (in) {
                std::stringstream text;
                text << in.rdbuf();
                if (!in.bad()) {
                    parsed = nlohmann::json::parse(text.str(), nullptr, false);
                    readable = parsed.is_object(); // a parse error is "discarded", not an object
                }
            }
        }
        // An unreadable file may still hold secrets in plain text: once the user has been
        // told, nothing of it is kept.
        if (!readable) {
            err << "Legacy secret store is unreadable; removing it\n";
            remove_reporting(path, "Failed to remove corrupt legacy secret store: ", err);
            return false;
        }

        // nlohmann::json keeps object members sorted by key bytes: the order to walk them in.
        nlohmann::json remainder = nlohmann::json::object();
        for (const auto& [key, value] : parsed.items()) {
            if (!value.is_string()) {
                err << "Skipping legacy secret '" << key << "': value is not a string\n";
                remainder[key] = value;
                continue;
            }
            try {
                store.set(key, value.get<std::string>());
            } catch (const std::exception& e) {
                err << "Failed to migrate legacy secret '" << key << "': " << e.what() << '\n';
                remainder[key] = value;
            }
        }

        if (!remainder.empty()) {
            std::string text;
            try {
                text = remainder.dump(2);
            } catch (const std::exception& e) {
                err << "Failed to serialize legacy secret store remainder: " << e.what() << '\n';
                return true;
            }
            try {
                write_atomically(path, text);
            } catch (const std::exception& e) {
                err << "Failed to rewrite legacy secret store remainder: " << e.what() << '\n';
            }
            return true;
        }
        remove_reporting(path, "Failed to remove legacy secret store: ", err);
        return true;
    } catch (const std::exception& e) {
        // The command never fails; anything unforeseen is reported like the other failures.
        err << "Legacy secret migration failed: " << e.what() << '\n';
        return false;
    }
}

} // namespace vantrel::host::secrets
