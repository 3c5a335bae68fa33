/*
 * Replaces an installed bundle folder with the one in an update package, keeping the old one as
 * the previous version. install_bundle takes a lock beside the bundle, unpacks into a staging
 * folder next to it, reads the files back, flushes them, then swaps staging and bundle by rename.
 * The installed bundle is not touched before that swap, so a failure up to then costs only the
 * staging folder. Path, link and size checks run while unpacking, and link chains are checked once
 * the whole archive is known. Clearing leftovers relies on the same lock being held.
 */
#include "host/commands/updater/bundle_install.h"

#include "core/error.h"
#include "core/task.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sodium.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace vantrel::host::updater {

namespace {

constexpr size_t kChunk = 1 << 20;

// `err` is an errno value handed in by the caller, so a later call that changes errno cannot alter
// the reason shown. The value of an error_code from std::filesystem fits here too.
[[noreturn]] void write_failed(const std::string& what, int err) {
    throw Error("The update could not be written (" + what + "): " + std::strerror(err));
}

// Owns the descriptor and closes it on every way out, exceptions included. Copying is deleted
// because two owners would close the same number twice, possibly after it had been reused.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Appended piece by piece: GCC 12 at -O3 takes `"." + std::string&&` for an overlapping copy
// (a false -Wrestrict warning).
std::string sibling_name(const fs::path& root, const std::string& what) {
    // For root /opt/app and "update-lock" this gives ".app.update-lock". The bundle's own name in
    // it keeps bundles that share a parent folder apart.
    std::string name = ".";
    name += root.filename().string();
    name += '.';
    name += what;
    return name;
}

std::string random_suffix() {
    std::random_device rd;
    std::uniform_int_distribution<unsigned> digit(0, 35);
    std::string s;
    for (int i = 0; i < 12; ++i) {
        // Values 0 to 9 become digits and 10 to 35 letters: 10 gives 'a', 35 gives 'z'.
        const unsigned d = digit(rd);
        s += static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    }
    return s;
}

// Serialises installations into one folder across processes; released with the process.
class InstallLock {
public:
    InstallLock(const fs::path& root, bool wait) {
        const fs::path file = root.parent_path() / sibling_name(root, "update-lock");
        // The lock file is left in place after use. If it were deleted, one process could hold the
        // lock on the removed file while another locked a new file of the same name. O_CLOEXEC
        // keeps a started program from inheriting the descriptor and with it the lock.
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        // Without `wait`, a lock held elsewhere makes flock return at once and held_ stays false.
        held_ = ::flock(fd_, wait ? LOCK_EX : (LOCK_EX | LOCK_NB)) == 0;
    }
    ~InstallLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return held_; }
    bool opened() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// Staging folders of an installation that did not finish, and downloads of a process killed
// midway. A download is written before the installation lock is taken, so only one
// untouched for an hour is taken for abandoned: another instance may be fetching right now.
void remove_leftovers(const fs::path& root) {
    // Call only with the InstallLock held: staging folders are removed whatever their age, so
    // without the lock this could delete one that another process is still filling.
    std::error_code ec;
    const std::string staging = sibling_name(root, "staging-");
    const std::string download = sibling_name(root, "download-");
    const auto abandoned_before = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::directory_iterator(root.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // The prefix also matches the "staging-old-" folders that swap_in makes when it has to use
        // plain renames.
        if (name.rfind(staging, 0) == 0) {
            fs::remove_all(entry.path(), ec);
        } else if (name.rfind(download, 0) == 0 && entry.is_regular_file(ec) &&
                   entry.last_write_time(ec) < abandoned_before) {
            fs::remove(entry.path(), ec);
        }
    }
}

using Hash = std::array<unsigned char, 32>;

// What the archive delivered for one regular file: its path below the bundle folder, and the hash
// and byte count taken while writing. verify_unpacked compares the file on disk with these.
struct WrittenFile {
    fs::path path;
    Hash hash;
    std::uint64_t size = 0;
};

// A package path checked for staying inside its folder, the top folder stripped.
// Empty for the top folder itself.
fs::path inner_path(const std::string& name, std::string& top) {
    // `top` is shared by all entries of a package: the first entry sets it and later ones must
    // agree. "app/bin/run" sets it to "app" and returns "bin/run"; "app/" then returns an empty
    // path, and "other/x" is refused.
    const Error outside("The update package holds a path outside its folder: " + name);
    if (name.empty() || name[0] == '/') throw outside;
    fs::path inner;
    bool first = true;
    for (const auto& part : fs::path(name)) {
        const std::string p = part.string();
        if (p == "..") throw outside;
        if (p.empty() || p == ".") continue;
        if (first) {
            first = false;
            if (top.empty())
                top = p;
            else if (p != top)
                throw Error("The update package does not hold one bundle folder.");
            continue;
        }
        inner /= part;
    }
    // Reached when the name had only "." or empty parts, so an entry named "./" is refused.
    if (first) throw Error("The update package does not hold one bundle folder.");
    return inner;
}

// A link may point only at something inside the bundle.
void check_link(const fs::path& inner, const std::string& target, const std::string& name) {
    const Error outside("The update package holds a link leaving its folder: " + name);
    if (target.empty() || target[0] == '/') throw outside;
    // Depth counts the folders between the link and the bundle folder. For a link at lib/a/x,
    // depth starts at 2: the target "../../bin/y" goes 1, 0, 1, 2 and passes, while "../../../y"
    // reaches -1 and is refused. This counts names only; links met on the way are left to
    // check_link_chains.
    int depth = 0;
    for (const auto& part : inner.parent_path()) {
        const std::string p = part.string();
        if (!p.empty() && p != ".") ++depth;
    }
    for (const auto& part : fs::path(target)) {
        const std::string p = part.string();
        if (p == "..") {
            if (--depth < 0) throw outside;
        } else if (!p.empty() && p != ".") {
            ++depth;
        }
    }
}

struct PackageLink {
    std::string target, name;
};
using Links = std::unordered_map<std::string, PackageLink>; // by path inside the bundle

// Linux follows at most 40 links in one lookup.
constexpr int kMaxLinkHops = 40;

// Walks `target` from the folder `at` (its parts below the bundle folder) the way the kernel
// resolves it, following each link of the package on the way through its own target, so
// that no chain of links that each look harmless ends above the bundle. False when it would,
// or when the chain is longer than the kernel follows.
bool stays_inside(const Links& links, std::vector<std::string>& at, const fs::path& target,
                  int& hops) {
    // `at` and `hops` are references on purpose: after a nested call, `at` is the folder the link
    // led to and the remaining parts go on from there. Example: a/b/s points to "../.." and a/b/t
    // to "s/../z". Each passes check_link, but walking t from [a, b] follows s up to the empty
    // list, and the next ".." returns false.
    if (target.is_absolute()) return false;
    for (const auto& part : target) {
        const std::string p = part.string();
        if (p.empty() || p == ".") continue;
        if (p == "..") {
            if (at.empty()) return false;
            at.pop_back();
            continue;
        }
        at.push_back(p);
        std::string path;
        for (const auto& a : at)
            path += (path.empty() ? "" : "/") + a;
        const auto link = links.find(path);
        if (link == links.end()) continue;
        // The count is shared by the nested calls, so it also ends the recursion for links that
        // form a loop.
        if (--hops < 0) return false;
        // A link's target is relative to the folder holding the link, so the link's own name comes
        // off before its target is walked.
        at.pop_back();
        if (!stays_inside(links, at, link->second.target, hops)) return false;
    }
    return true;
}

void check_link_chains(const Links& links) {
    for (const auto& [inner, link] : links) {
        // The walk starts in the link's folder. Its parts are real folders, since unpack refuses
        // an entry whose path runs through a link.
        std::vector<std::string> at;
        for (const auto& part : fs::path(inner).parent_path())
            at.push_back(part.string());
        int hops = kMaxLinkHops;
        if (!stays_inside(links, at, link.target, hops))
            throw Error("The update package holds a link leaving its folder: " + link.name);
    }
}

[[noreturn]] void too_large_unpacked(std::uint64_t ceiling) {
    throw Error("The update package unpacks to more than " + std::to_string(ceiling >> 20) +
                " MB, more than a bundle of its size holds.");
}

struct ArchiveReader {
    archive* a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
};

// Must use the same hash settings as unpack, no key and 32 bytes, or no file would match its
// recorded hash. `size` is set to the number of bytes read.
Hash hash_file(const fs::path& path, std::uint64_t& size) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.fd < 0)
        throw Error("The unpacked update could not be read back: " + path.filename().string());
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 32);
    std::vector<unsigned char> buffer(kChunk);
    size = 0;
    while (true) {
        const ssize_t n = ::read(fd.fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("The unpacked update could not be read back: " + path.filename().string());
        }
        if (n == 0) break;
        crypto_generichash_update(&state, buffer.data(), static_cast<size_t>(n));
        size += static_cast<std::uint64_t>(n);
    }
    Hash h;
    crypto_generichash_final(&state, h.data(), h.size());
    return h;
}

void write_all(int fd, const unsigned char* data, size_t size, const std::string& name) {
    while (size > 0) {
        // write may take fewer bytes than offered, so the loop advances by what was taken until
        // nothing is left.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            write_failed(name, errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

std::vector<WrittenFile> unpack(const fs::path& package, const fs::path& staging,
                                std::uint64_t ceiling, const std::stop_token& stop) {
    ArchiveReader r;
    archive_read_support_filter_gzip(r.a);
    archive_read_support_format_tar(r.a);
    if (archive_read_open_filename(r.a, package.c_str(), kChunk) != ARCHIVE_OK)
        throw Error("The update package could not be opened: " +
                    std::string(archive_error_string(r.a) ? archive_error_string(r.a) : ""));
    std::vector<WrittenFile> written;
    Links links; // nothing goes under them
    std::uint64_t unpacked = 0;
    std::string top;
    std::vector<unsigned char> buffer(kChunk);
    archive_entry* entry = nullptr;
    while (true) {
        const int rc = archive_read_next_header(r.a, &entry);
        if (rc == ARCHIVE_EOF) break;
        // A warning still leaves a usable entry, so only worse results end the installation.
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
            throw Error("The update package is damaged: " +
                        std::string(archive_error_string(r.a) ? archive_error_string(r.a) : ""));
        // Checked once per entry, so a stop requested during a large file takes effect only after
        // that file is written.
        if (stop.stop_requested()) throw Stopped();
        // The declared size first, so a bomb is refused before its bytes are inflated.
        const std::uint64_t declared =
            archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0
                ? static_cast<std::uint64_t>(archive_entry_size(entry))
                : 0;
        // The 512 bytes stand for the entry's tar header, so a package of very many empty entries
        // also reaches the ceiling: 1000 of them count as 512,000 bytes.
        unpacked += 512 + declared;
        if (unpacked > ceiling) too_large_unpacked(ceiling);
        const char* raw_name = archive_entry_pathname(entry);
        const std::string name = raw_name ? raw_name : "";
        const fs::path inner = inner_path(name, top);
        // Tests each parent folder of the entry, since writing below a link would put the file
        // wherever the link points. The entry's own path is tested further down.
        for (fs::path prefix; const auto& part : inner.parent_path()) {
            prefix /= part;
            if (links.count(prefix.string()))
                throw Error("The update package holds a path under a link: " + name);
        }
        if (archive_entry_hardlink(entry))
            throw Error("The update package holds a hard link: " + name);
        const fs::path out = staging / inner;
        const auto type = archive_entry_filetype(entry);
        // The top folder's own entry needs no work, because the staging folder takes its place.
        if (inner.empty()) {
            if (type != AE_IFDIR)
                throw Error("The update package does not hold one bundle folder.");
            continue;
        }
        // A folder entry needs this test most: mkdir on a link's path reports EEXIST, which is
        // accepted below.
        if (links.count(inner.string()))
            throw Error("The update package holds a path twice: " + name);
        std::error_code ec;
        // An archive may list a file before its folder, or never list the folder.
        fs::create_directories(out.parent_path(), ec);
        if (ec) write_failed(inner.parent_path().string(), ec.value());
        if (type == AE_IFDIR) {
            // EEXIST is expected when the folder was already made as the parent of an earlier
            // entry.
            if (::mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) write_failed(name, errno);
        } else if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            // A missing target is passed as empty text, which check_link refuses, so `target` is
            // not null from here on.
            check_link(inner, target ? target : "", name);
            // symlink fails if the path exists, so a link cannot take the place of a folder that
            // already holds files.
            if (::symlink(target, out.c_str()) != 0) write_failed(name, errno);
            links.emplace(inner.string(), PackageLink{target, name});
        } else if (type == AE_IFREG) {
            // Only the fact that some execute bit is set is kept: 0700 and 04755 both become 0755,
            // and 0600 becomes 0644. The umask still applies.
            const mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
            // O_EXCL: a second entry of the same name never writes through the first.
            Fd fd(::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd.fd < 0) write_failed(name, errno);
            crypto_generichash_state state;
            crypto_generichash_init(&state, nullptr, 0, 32);
            WrittenFile file{inner, {}, 0};
            while (true) {
                const la_ssize_t n = archive_read_data(r.a, buffer.data(), buffer.size());
                if (n < 0)
                    throw Error(
                        "The update package is damaged: " +
                        std::string(archive_error_string(r.a) ? archive_error_string(r.a) : ""));
                if (n == 0) break;
                // Bytes past what the entry declared count as well.
                const std::uint64_t before = file.size;
                file.size += static_cast<std::uint64_t>(n);
                // Adds only what the declared size has not yet counted. With 100 declared and
                // reads of 80, 60 and 10 bytes, the additions are 0, then 140 - 100 = 40, then 150
                // - 140 = 10.
                if (file.size > declared) unpacked += file.size - std::max(before, declared);
                if (unpacked > ceiling) too_large_unpacked(ceiling);
                write_all(fd.fd, buffer.data(), static_cast<size_t>(n), name);
                crypto_generichash_update(&state, buffer.data(), static_cast<size_t>(n));
            }
            crypto_generichash_final(&state, file.hash.data(), file.hash.size());
            written.push_back(std::move(file));
        } else {
            throw Error("The update package holds something that is not a file, folder or link: " +
                        name);
        }
    }
    if (top.empty()) throw Error("The update package is empty.");
    // Has to wait for the last entry, since a later link can change where an earlier one leads.
    check_link_chains(links);
    return written;
}

// What was unpacked is read back from the disk and must match what the package held.
void verify_unpacked(const fs::path& staging, const std::vector<WrittenFile>& written,
                     const BundleLayout& layout) {
    for (const WrittenFile& file : written) {
        std::uint64_t size = 0;
        if (hash_file(staging / file.path, size) != file.hash || size != file.size)
            throw Error("The unpacked update does not match its package: " + file.path.string());
    }
    std::error_code ec;
    // symlink_status does not follow links, so an entry point that is itself a link is refused.
    if (!fs::is_regular_file(fs::symlink_status(staging / layout.entry_point, ec)))
        throw Error("The update package is not a Vantrel bundle (it has no " + layout.entry_point +
                    ").");
}

void sync_folder(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd < 0) write_failed(folder.filename().string(), errno);
    // One flush of the whole file system instead of one per unpacked file.
    if (::syncfs(fd.fd) != 0) write_failed(folder.filename().string(), errno);
    if (::fsync(fd.fd) != 0) write_failed(folder.filename().string(), errno);
}

// Both names stay occupied throughout: the swap is one atomic step where the file system
// has it, and only otherwise two renames with a short gap.
void swap_in(const fs::path& staging, const fs::path& root) {
    // The exchange needs both names to exist. However this function gets there, on return `root`
    // is the new bundle and `staging` the old one, which install_bundle relies on.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE) == 0)
        return;
    // These two mean the file system or the kernel lacks the exchange; other errors would not be
    // cured by plain renames.
    if (errno != EINVAL && errno != ENOSYS) write_failed("swap", errno);
    const fs::path aside =
        root.parent_path() / sibling_name(root, "staging-old-" + random_suffix());
    if (::rename(root.c_str(), aside.c_str()) != 0) write_failed("swap", errno);
    if (::rename(staging.c_str(), root.c_str()) != 0) {
        // Saved first because the rename that puts the old bundle back can overwrite errno.
        const int err = errno;
        ::rename(aside.c_str(), root.c_str());
        write_failed("swap", err);
    }
    if (::rename(aside.c_str(), staging.c_str()) != 0) write_failed("swap", errno);
}

} // namespace

std::uint64_t unpack_ceiling(std::uint64_t package_size) {
    // Dividing before comparing keeps the product from overflowing. With a ratio of 10 and a cap
    // of 1000, say, a size of 150 exceeds 100 and gives 1000, while 40 gives 400, which the clamp
    // raises if the floor is higher.
    const std::uint64_t relative =
        package_size > kUnpackCap / kUnpackRatio ? kUnpackCap : package_size * kUnpackRatio;
    return std::clamp(relative, kUnpackFloor, kUnpackCap);
}

fs::path previous_bundle(const fs::path& root) {
    // For /opt/app this is /opt/app.previous. It lies in the same parent, so a rename reaches it,
    // and it lacks the leading dot of the names remove_leftovers clears.
    return root.parent_path() / (root.filename().string() + ".previous");
}

void install_bundle(const fs::path& package, const BundleLayout& layout, std::stop_token stop) {
    if (sodium_init() < 0) throw Error("The update check could not start.");
    const fs::path root = layout.root.lexically_normal();
    std::error_code ec;
    // A root that is itself a link is refused too, because symlink_status looks at the link and
    // not at its target.
    if (!fs::is_directory(fs::symlink_status(root, ec)))
        throw Error("The installed bundle folder was not found: " + root.string());
    InstallLock lock(root, false);
    // Asked before held(), which is also false when the lock file could not be opened; the other
    // order would report a running update instead of the real cause.
    if (!lock.opened())
        throw Error("The update could not be written (" + root.parent_path().string() +
                    "): " + std::strerror(errno));
    if (!lock.held()) throw Error("Another update is being installed.");
    remove_leftovers(root);

    // Staging sits beside the root because a rename cannot cross file systems.
    const fs::path staging = root.parent_path() / sibling_name(root, "staging-" + random_suffix());
    if (::mkdir(staging.c_str(), 0755) != 0) write_failed(staging.filename().string(), errno);
    try {
        const auto package_size = fs::file_size(package, ec);
        if (ec) throw Error("The update package could not be opened: " + ec.message());
        const auto written = unpack(package, staging, unpack_ceiling(package_size), stop);
        verify_unpacked(staging, written, layout);
        // The last point at which a stop is honoured; from here the installation runs to its end
        // or fails.
        if (stop.stop_requested()) throw Stopped();
        // Flushed before the swap, so that a power cut just after it does not leave the bundle's
        // name on files whose contents never reached the disk.
        sync_folder(staging);
        // Removed only now, so a package that fails its checks costs nobody the previous version.
        // It must be gone before the last rename, which cannot replace a folder that has contents.
        fs::remove_all(previous_bundle(root), ec);
        swap_in(staging, root);
    } catch (...) {
        // Errors of this cleanup go into `ec`, so the caller sees the exception that ended the
        // installation.
        fs::remove_all(staging, ec);
        throw;
    }
    // The old bundle now sits under the staging name; it becomes the previous version.
    // Should this last rename not happen, the next installation clears it away.
    if (::rename(staging.c_str(), previous_bundle(root).c_str()) != 0) fs::remove_all(staging, ec);
    // Flushes the parent folder, where the renames are recorded. A failure is ignored because the
    // new bundle is already in place.
    Fd parent(::open(root.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.fd >= 0) ::fsync(parent.fd);
}

void forget_previous_bundle(const fs::path& root) {
    InstallLock lock(root, false);
    // With an installation under way elsewhere this does nothing, as that process may be using
    // these very names.
    if (!lock.held()) return;
    std::error_code ec;
    fs::remove_all(previous_bundle(root), ec);
    remove_leftovers(root);
}

std::optional<fs::path> bundle_root_of(const fs::path& executable) {
    // Works on the text of the path alone. /opt/app/bin/run gives /opt/app; /usr/bin/run,
    // /usr/local/bin/run and /bin/run give nothing, and neither does the relative bin/run, whose
    // root is empty.
    const fs::path bin = executable.lexically_normal().parent_path();
    if (bin.filename() != "bin") return std::nullopt;
    const fs::path root = bin.parent_path();
    const std::string text = root.string();
    if (root == root.root_path() || text == "/usr" || text.rfind("/usr/", 0) == 0)
        return std::nullopt;
    return root;
}

} // namespace vantrel::host::updater
