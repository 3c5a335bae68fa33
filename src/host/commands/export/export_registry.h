// The host's export path registry: a path the user chose is vetted once and bound to a
// short-lived, single-use token; the file is then written only to the path bound to a token
// the registry issued, whole or not at all.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vantrel::host::exports {

inline constexpr std::chrono::seconds kTokenLifetime{300};

class ExportRegistry {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ExportRegistry(Clock clock = {});

    // Vets the path and returns a fresh token bound to its resolved form. Throws
    // vantrel::Error with the first failed check's text.
    std::string register_path(const std::string& path);

    // Consumes the token (a failed write still uses it up) and replaces the file's contents
    // in full. Throws vantrel::Error.
    void write(const std::string& token, std::string_view contents);

private:
    struct Entry {
        std::filesystem::path path;
        std::chrono::steady_clock::time_point registered;
    };

    std::filesystem::path consume(const std::string& token);
    void sweep(std::chrono::steady_clock::time_point now);

    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

// Writes the bytes to a temporary file in the target's directory and renames it over the
// target, so a failed write leaves the previous file as it was. Throws vantrel::Error
// "Failed to write export file: {reason}".
void write_file_atomically(const std::filesystem::path& target, std::string_view contents);

} // namespace vantrel::host::exports
