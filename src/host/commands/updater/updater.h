// The updater: asks the update host for the release manifest, downloads the running
// target's package with progress events, verifies its signature over the whole file and
// installs it in place of the running bundle. HTTPS only, one installation at a time. The
// version installed is the one the signature's trusted comment names ("version:1.0.2"),
// which the manifest's must equal: the manifest itself is not signed.
#pragma once

#include "core/host/models.h"
#include "host/commands/updater/bundle_install.h"
#include "host/commands/updater/release_manifest.h"
#include "host/http/http_client.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace vantrel::host::updater {

// What the update host may send: a manifest is a few kilobytes; a package is the program's
// bundle, far below the ceiling, past which a package announced or sent is refused.
inline const http::Peer kUpdateManifestPeer{"The update host", 1024 * 1024};
inline constexpr std::uint64_t kMaxPackageBytes = 512ull * 1024 * 1024;

struct UpdaterOptions {
    std::string endpoint;   // the manifest's URL; empty in a build without updates
    std::string public_key; // minisign public key; empty in a build without updates
    std::string current_version;
    std::string target = running_target();
    // The bundle the program runs from; none when the system's package manager installed
    // it, so new releases are announced but not installed here.
    std::optional<BundleLayout> bundle;
    // Plain http to 127.0.0.1 for tests and local trials; never set in a release.
    bool allow_loopback_http = false;
    http::Timeouts timeouts{std::chrono::milliseconds(20'000), std::chrono::minutes(30)};
    // The most a package download may bring, whatever it announces; the HTTP client also
    // refuses a package whose declared length (Content-Length) is above it.
    std::uint64_t max_package_bytes = kMaxPackageBytes;
};

inline constexpr const char* kPackageManaged =
    "This installation is managed by the system's package manager: update Vantrel through it.";

// Throws vantrel::Error unless `signature` (minisign format) was made by `public_key` over
// exactly the bytes of the file at `package`.
void verify_package(const std::filesystem::path& package, const std::string& public_key,
                    const std::string& signature);

class Updater {
public:
    explicit Updater(UpdaterOptions options);

    // Throws kUpdatesNotConfigured (host.h) in a build without endpoint and key.
    std::optional<UpdateInfo> check(std::chrono::milliseconds timeout) const;
    void download_and_install(const UpdateInfo& update,
                              const std::function<void(const DownloadEvent&)>& on_event,
                              std::stop_token stop);

    const UpdaterOptions& options() const { return options_; }

private:
    http::Url checked_url(const std::string& text, const char* what) const;
    std::filesystem::path download(const UpdateInfo& update,
                                   const std::function<void(const DownloadEvent&)>& on_event,
                                   std::stop_token stop) const;

    UpdaterOptions options_;
    std::mutex installing_;
};

} // namespace vantrel::host::updater
