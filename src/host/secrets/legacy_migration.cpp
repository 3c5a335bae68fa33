#include "host/secrets/legacy_migration.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace vantrel::host::secrets {

namespace fs = std::filesystem;

namespace {

// Replaces the file in one step: a private temporary file in the same directory, flushed
// to disk, renamed over the target. A crash leaves either the old or the new content.
void write_atomically(const fs::path& target, const std::string& content) {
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
}

} // namespace

bool migrate_legacy_secrets(const std::optional<fs::path>& config_dir, SecretStore& store,
                            std::ostream& err) {
    try {
        if (!config_dir) return false;
        const fs::path path = *config_dir / kLegacyFileName;
        const fs::path corrupt = *config_dir / kLegacyCorruptName;
        std::error_code ec;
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
        if (!readable) {
            err << "Legacy secret store is unreadable; setting it aside\n";
            fs::rename(path, corrupt, ec);
            if (ec)
                err << "Failed to set aside corrupt legacy secret store: " << ec.message() << '\n';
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
        fs::remove(path, ec);
        if (ec) err << "Failed to remove legacy secret store: " << ec.message() << '\n';
        ec.clear();
        if (fs::exists(fs::symlink_status(corrupt, ec))) {
            fs::remove(corrupt, ec);
            if (ec)
                err << "Failed to remove set-aside legacy secret store: " << ec.message() << '\n';
        }
        return true;
    } catch (const std::exception& e) {
        // The command never fails; anything unforeseen is reported like the other failures.
        err << "Legacy secret migration failed: " << e.what() << '\n';
        return false;
    }
}

} // namespace vantrel::host::secrets
