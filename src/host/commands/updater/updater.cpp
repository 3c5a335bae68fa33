/*
 * Carries an update from the manifest to the installed bundle. check() fetches the manifest and
 * reports a release only when it is newer than the running version. download_and_install() takes
 * that report, tests the signature's form, key id and version before any transfer, streams the
 * package to a hidden file beside the bundle, verifies that file from the disk and only then hands
 * it to install_bundle. The order matters: the manifest is unsigned, so what it says is not relied
 * on until the signature over the package has confirmed it.
 */
#include "host/commands/updater/updater.h"

#include "core/error.h"
#include "core/host/host.h"
#include "core/task.h"
#include "host/commands/updater/minisign.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace vantrel::host::updater {

namespace {

std::string transport_text(const http::TransportError& e) {
    return e.timed_out() ? "The update host did not answer in time." : e.what();
}

// Removes the downloaded package however the installation ends.
struct TempFile {
    fs::path path;
    ~TempFile() {
        // The error_code overload keeps the destructor from throwing, which would end the program
        // if it ran while another exception unwinds.
        std::error_code ec;
        if (!path.empty()) fs::remove(path, ec);
    }
};

} // namespace

Updater::Updater(UpdaterOptions options) : options_(std::move(options)) {}

// Both the configured endpoint and the package address taken from the manifest pass through here;
// `what` ("manifest" or "package") only words the message.
http::Url Updater::checked_url(const std::string& text, const char* what) const {
    std::optional<http::Url> url;
    try {
        url = http::Url::parse(text);
    } catch (const std::exception&) {
        throw Error(std::string("The update ") + what + " address is not a URL: " + text);
    }
    // Plain http needs both the option and a loopback host; either one alone is refused.
    const bool allowed =
        url->scheme() == "https" || (options_.allow_loopback_http && url->scheme() == "http" &&
                                     http::is_loopback_host(url->host()));
    if (!allowed)
        throw Error(std::string("The update ") + what + " must be fetched over HTTPS: " + text);
    return std::move(*url);
}

// None means there is nothing newer: the host answered 204, or its version is equal or lower.
// Anything that prevents an answer is thrown.
std::optional<UpdateInfo> Updater::check(std::chrono::milliseconds timeout) const {
    if (options_.endpoint.empty() || options_.public_key.empty())
        throw Error(kUpdatesNotConfigured);
    const http::Url url = checked_url(options_.endpoint, "manifest");
    const auto current = parse_semver(options_.current_version);
    if (!current) throw Error("The running version could not be read.");
    http::Response response;
    try {
        http::Timeouts timeouts = options_.timeouts;
        // Connecting may not outlast the whole check: a connect limit of 20 s under a timeout of 5
        // s becomes 5 s. The configured overall limit is replaced on this copy alone, so
        // download() still uses it.
        timeouts.connect = std::min(timeout, options_.timeouts.connect);
        timeouts.overall = timeout;
        http::Client client(kUpdateManifestPeer, timeouts);
        response = client.get(url, {{"Accept", "application/json"}});
    } catch (const http::TransportError& e) {
        throw Error("The update check failed: " + transport_text(e), http::error_code(e));
    }
    // A 204 has no body, so it must be handled before parse_manifest sees the response.
    if (response.status == 204) return std::nullopt;
    if (!response.ok())
        throw Error("The update host answered " + http::status_text(response.status) + ".",
                    error_code_for_status(response.status));
    ReleaseManifest manifest = parse_manifest(response.body, options_.target);
    if (compare(manifest.semver, *current) <= 0) return std::nullopt; // never a downgrade
    // Tested after the version comparison, so a manifest without this target's package is an error
    // only when its release is newer.
    if (!manifest.entry)
        throw Error("Version " + manifest.version + " has no package for " + options_.target + ".");
    UpdateInfo info;
    info.current_version = options_.current_version;
    info.version = manifest.version;
    info.date = manifest.pub_date;
    info.body = manifest.notes;
    info.raw_json = std::move(manifest.raw);
    info.url = manifest.entry->url;
    info.signature = manifest.entry->signature;
    // False tells the caller that the release can be announced but that download_and_install()
    // would throw kPackageManaged.
    info.self_install = options_.bundle.has_value();
    return info;
}

// Returns the path of a complete but unverified package, which the caller must remove; on a failed
// transfer or an error status it is removed here. Needs options_.bundle to be set, which
// download_and_install() checks first.
fs::path Updater::download(const UpdateInfo& update,
                           const std::function<void(const DownloadEvent&)>& on_event,
                           std::stop_token stop) const {
    const http::Url url = checked_url(update.url, "package");
    const fs::path root = options_.bundle->root;
    std::random_device rd;
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on `"." + string&&`.
    std::string name = ".";
    name += root.filename().string();
    name += ".download-";
    name += std::to_string(rd());
    name += ".tar.gz";
    // For a root of /opt/vantrel this is /opt/.vantrel.download-<number>.tar.gz, so the parent
    // folder must be writable.
    const fs::path path = root.parent_path() / name;
    // O_EXCL and O_NOFOLLOW make the open fail if the name is already taken, even by a link, so an
    // existing file is never written to. Mode 0600 keeps other users out.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error("The update could not be written (" + path.parent_path().string() +
                    "): " + std::strerror(errno));
    // Closes the descriptor on every way out, exceptions included. The removals below happen while
    // it is still open, which POSIX allows.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const Error too_large("The update package is larger than " +
                          std::to_string(options_.max_package_bytes >> 20) + " MB.");
    http::StreamSink sink;
    sink.on_head = [&](const http::Response& head) {
        // An error status sends no Started event; the status check after the transfer turns it
        // into the message.
        if (!head.ok()) return false;
        DownloadEvent started{DownloadEvent::Kind::Started};
        if (const std::string* length = head.header("content-length")) {
            // The length only informs the listener, so one that is not a number leaves
            // content_length unset and the download goes on.
            try {
                started.content_length = std::stoull(*length);
            } catch (const std::exception&) {
            }
        }
        if (on_event) on_event(started);
        return true;
    };
    sink.on_chunk = [&](std::string_view chunk) {
        const char* data = chunk.data();
        size_t left = chunk.size();
        // write() may take only part of the data: if it takes 10000 of 16384 bytes, the loop goes
        // round again for the remaining 6384. EINTR means nothing was written, so the same piece
        // is tried again.
        while (left > 0) {
            const ssize_t n = ::write(fd, data, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw Error("The update could not be written: " +
                            std::string(std::strerror(errno)));
            }
            data += n;
            left -= static_cast<size_t>(n);
        }
        // Reports the size of this chunk, not a running total, and only once its bytes are
        // written; the listener adds them up.
        if (on_event) on_event({DownloadEvent::Kind::Progress, std::nullopt, chunk.size()});
    };
    http::Response response;
    try {
        http::Client client({kUpdateManifestPeer.name, options_.max_package_bytes},
                            options_.timeouts, stop);
        response = client.get_streamed(url, {}, sink);
    } catch (const http::TransportError& e) {
        std::error_code ec;
        fs::remove(path, ec);
        // A stop requested by the user also arrives as a transport error, and is sorted out first
        // so that it is not reported as a failed download.
        if (e.stopped()) throw Stopped();
        // The client holds the package to the ceiling: a declared length past it is refused
        // before a byte is written, and a body is cut off where it passes it.
        if (e.kind() == http::TransportError::Kind::TooLarge) throw too_large;
        throw Error("The update could not be downloaded: " + transport_text(e),
                    http::error_code(e));
    } catch (...) {
        // Other exceptions, such as a failed write, keep their own message and are passed on once
        // the partial file is gone.
        std::error_code ec;
        fs::remove(path, ec);
        throw;
    }
    if (!response.ok()) {
        std::error_code ec;
        fs::remove(path, ec);
        throw Error("The update host answered " + http::status_text(response.status) + ".",
                    error_code_for_status(response.status));
    }
    // Finished means the bytes have arrived; verification and installation are still to come.
    if (on_event) on_event({DownloadEvent::Kind::Finished});
    return path;
}

namespace {

// The whole file as it lies on the disk is checked before the installation is touched.
void verify_file(const fs::path& path, Verifier& verifier) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw Error("The downloaded update could not be read.");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Reading 1 MiB at a time keeps memory use the same for a package of any size.
    std::vector<char> buffer(1 << 20);
    while (true) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("The downloaded update could not be read.");
        }
        if (n == 0) break;
        verifier.update(std::string_view(buffer.data(), static_cast<size_t>(n)));
    }
    // Throws on a mismatch, and uses up the verifier, which cannot serve for a second file.
    verifier.finish();
}

// The trusted comment is authenticated with the file by verify_file, so the version it
// names, unlike the manifest's, is the signer's word.
void check_signed_version(const Signature& signature, const UpdateInfo& update,
                          const std::string& current_version) {
    // This runs before the download, on a comment not yet authenticated; passing it counts only
    // together with the later verify_file.
    const auto signed_version = trusted_field(signature, "version");
    // A missing field and one that is not a semantic version both end as no version, and are
    // refused alike.
    const auto semver = signed_version ? parse_semver(*signed_version) : std::nullopt;
    if (!semver) throw Error("The update's signature does not name the version it signs.");
    const auto offered = parse_semver(update.version);
    if (!offered || compare(*semver, *offered) != 0)
        throw Error("The update's signature is for version " + *signed_version +
                    ", not for the version " + update.version + " the release manifest offers.");
    // check() compared the manifest's version; here the signed one is held against the running
    // version. With 1.0.2 running, a package signed as 1.0.2 compares as 0 and is refused, so an
    // old signed release cannot be offered again as new.
    const auto current = parse_semver(current_version);
    if (!current || compare(*semver, *current) <= 0)
        throw Error("The update's signed version " + *signed_version +
                    " is not newer than the running version " + current_version + ".");
}

} // namespace

// Proves the signature alone; unlike download_and_install(), it does not look at the version in
// the trusted comment.
void verify_package(const fs::path& package, const std::string& public_key,
                    const std::string& signature) {
    Verifier verifier(parse_public_key(public_key), parse_signature(signature));
    verify_file(package, verifier);
}

void Updater::download_and_install(const UpdateInfo& update,
                                   const std::function<void(const DownloadEvent&)>& on_event,
                                   std::stop_token stop) {
    if (options_.endpoint.empty() || options_.public_key.empty())
        throw Error(kUpdatesNotConfigured);
    if (!options_.bundle) throw Error(kPackageManaged);
    // A second call on this Updater is refused at once instead of waiting and installing again
    // afterwards. The lock is held until the installation has ended.
    std::unique_lock lock(installing_, std::try_to_lock);
    if (!lock.owns_lock()) throw Error("Another update is being installed.");
    // Before the download: a package signed by a stranger, in the legacy form or for
    // another version is never fetched.
    Verifier verifier(parse_public_key(options_.public_key), parse_signature(update.signature));
    check_signed_version(verifier.signature(), update, options_.current_version);
    // Declared after the lock, so the package file is removed before another installation can
    // begin.
    TempFile package{download(update, on_event, stop)};
    // Must come before install_bundle, which unpacks whatever it is given and checks no signature
    // itself.
    verify_file(package.path, verifier);
    install_bundle(package.path, *options_.bundle, stop);
}

} // namespace vantrel::host::updater
