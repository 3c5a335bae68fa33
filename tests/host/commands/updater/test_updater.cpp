// The updater against a fake update host on 127.0.0.1: the check's answers, and
// installations into a temporary bundle folder that either swap in the new version or
// leave the old folder exactly as it was.
#include "host/commands/updater/minisign.h"
#include "host/commands/updater/updater.h"

#include "core/error.h"
#include "core/host/host.h"
#include "fakes/fake_http.h"
#include "fixtures/update_package.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace vantrel;
using namespace vantrel::host;
using namespace vantrel::host::updater;
using vantrel::testing::FakeHttpServer;
using vantrel::testing::MinisignKey;
namespace fs = std::filesystem;

namespace {

constexpr auto kTimeout = std::chrono::milliseconds(10'000);

// Serves "/updates/latest.json" and packages under "/pkg/": with a length, without one
// ("/pkg/chunked"), or announcing more than it sends ("/pkg/truncated").
class FakeUpdateHost {
public:
    // The handlers run on the server's threads while the test changes the answers from its own, so
    // manifest, status and package are read and written under `mutex_`.
    FakeUpdateHost() {
        auto& s = server_.server();
        s.Get("/updates/latest.json", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.status = manifest_status_;
            // Any status other than 200 goes out without a body, even if a manifest text is set.
            if (manifest_status_ == 200) res.set_content(manifest_, "application/json");
        });
        s.Get("/pkg/full", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(package(), "application/gzip");
        });
        s.Get("/pkg/chunked", [this](const httplib::Request&, httplib::Response& res) {
            // The provider runs after this handler has returned, so it holds its own copy of the
            // bytes instead of referring to a local or to the shared string.
            const std::string bytes = package();
            res.set_chunked_content_provider(
                "application/gzip", [bytes](size_t offset, httplib::DataSink& sink) {
                    if (offset >= bytes.size()) {
                        sink.done();
                        return true;
                    }
                    // A package of 2500 bytes goes out as 1000, 1000 and 500; the next call finds
                    // the offset at the end and finishes the response.
                    const size_t n = std::min<size_t>(1000, bytes.size() - offset);
                    sink.write(bytes.data() + offset, n);
                    return true;
                });
        });
        s.Get("/pkg/truncated", [this](const httplib::Request&, httplib::Response& res) {
            const std::string bytes = package();
            // The header announces the full size, but half is sent. For 3000 bytes, the first call
            // writes 1500 and the second, at offset 1500, returns false, which breaks the
            // connection off.
            res.set_content_provider(bytes.size(), "application/gzip",
                                     [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                         const size_t half = bytes.size() / 2;
                                         if (offset >= half) return false; // the peer hangs up
                                         sink.write(bytes.data(), half);
                                         return true;
                                     });
        });
    }
    void set_manifest(int status, std::string body = {}) {
        std::lock_guard lock(mutex_);
        manifest_status_ = status;
        manifest_ = std::move(body);
    }
    void set_package(std::string bytes) {
        std::lock_guard lock(mutex_);
        package_ = std::move(bytes);
    }
    // Returns a copy, so the lock is not held while a slow response is sent. It must not be called
    // with `mutex_` already held, as the mutex is not recursive.
    std::string package() {
        std::lock_guard lock(mutex_);
        return package_;
    }
    std::string url(const std::string& path) const { return server_.base() + path; }

private:
    FakeHttpServer server_;
    std::mutex mutex_;
    // Until a test sets a manifest, the host answers that there is no update.
    int manifest_status_ = 204;
    std::string manifest_, package_;
};

// Builds a manifest with a single platform. Neither URL nor signature is checked here, so a test
// can pass placeholders or a foreign target.
std::string manifest(const std::string& version, const std::string& url,
                     const std::string& signature, const std::string& target = "linux-x86_64") {
    Json m = {{"version", version},
              {"notes", "Faster imports"},
              {"pub_date", "2026-12-01T10:00:00Z"},
              {"platforms", {{target, {{"url", url}, {"signature", signature}}}}}};
    return m.dump();
}

// Catches just `Error`; another exception passes through and fails the test instead of being taken
// for a refusal.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vantrel-updater-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // The bundle sits one level below the test's directory, so whatever the updater puts
        // beside it can be listed and is removed with the rest.
        root_ = dir_ / "Vantrel";
        vantrel::testing::write_bundle(root_, "1.0.1");
    }
    void TearDown() override { fs::remove_all(dir_); }

    UpdaterOptions options(std::string endpoint = {}) const {
        UpdaterOptions o;
        // An empty argument stands for the fake host's manifest. A test that needs an empty
        // endpoint must therefore clear the field afterwards.
        o.endpoint = endpoint.empty() ? host_.url("/updates/latest.json") : endpoint;
        o.public_key = key_.public_key_file();
        o.current_version = "1.0.1";
        o.target = "linux-x86_64";
        o.bundle = BundleLayout{root_};
        // The fake host speaks plain HTTP on the loopback address, which the updater refuses
        // without this.
        o.allow_loopback_http = true;
        return o;
    }
    // Offers 1.0.2 from `path`, signed over `signed_bytes`.
    UpdateInfo offer(const std::string& path, const std::string& package,
                     const std::string& signed_bytes) {
        host_.set_package(package);
        // Served and signed bytes are separate arguments, so a case can offer a package that its
        // signature does not cover.
        host_.set_manifest(200, manifest("1.0.2", host_.url(path), key_.sign(signed_bytes)));
        auto info = Updater(options()).check(kTimeout);
        // The function returns a value, so ASSERT cannot be used here; the exception ends the test
        // instead.
        if (!info) throw std::runtime_error("no offer");
        return *info;
    }
    // Sibling entries other than the bundle, its previous version and the lock file.
    std::vector<std::string> leftovers() const {
        // After an installation, successful or refused, this list should be empty: a download or a
        // half-unpacked folder left beside the bundle would appear in it.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (n != "Vantrel" && n != "Vantrel.previous" && n != ".Vantrel.update-lock")
                names.push_back(n);
        }
        return names;
    }

    FakeUpdateHost host_;
    // Signs the offers and also supplies the public key in `options()`, so a signature verifies
    // unless a case changes something on purpose.
    MinisignKey key_;
    fs::path dir_, root_;
};

TEST_F(UpdaterTest, CheckOffersOnlyANewerReleaseForThisTarget) {
    // The check reads just the manifest. This address is not contacted, and the signature `s`,
    // which could not be parsed, does not prevent an offer: signatures are examined at
    // installation.
    const std::string url = "https://downloads.example.com/v.tar.gz";
    // The version is compared before the platform is looked up. So 0.9.0 without our target is
    // simply no update, while 1.1.0 without it is an error that the user should see.
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string want; // "none", a version, or the error text
    } cases[] = {
        {"no update", 204, "", "none"},
        {"same version", 200, manifest("1.0.1", url, "s"), "none"},
        {"downgrade", 200, manifest("1.0.0", url, "s"), "none"},
        {"pre-release of ours", 200, manifest("1.0.1-rc.1", url, "s"), "none"},
        {"newer", 200, manifest("1.0.2", url, "s"), "1.0.2"},
        {"newer without our target", 200, manifest("1.1.0", url, "s", "darwin-x86_64"),
         "Version 1.1.0 has no package for linux-x86_64."},
        {"older without our target", 200, manifest("0.9.0", url, "s", "darwin-x86_64"), "none"},
        {"server error", 500, "", "The update host answered 500 Internal Server Error."},
        {"not a manifest", 200, "<html>", "The release manifest is not JSON."},
    };
    for (const Case& c : cases) {
        host_.set_manifest(c.status, c.body);
        std::string got;
        try {
            const auto info = Updater(options()).check(kTimeout);
            got = info ? info->version : "none";
            if (info) {
                EXPECT_EQ(info->current_version, "1.0.1");
                EXPECT_EQ(info->body, "Faster imports");
                EXPECT_EQ(info->date, "2026-12-01T10:00:00Z");
                EXPECT_EQ(info->url, url);
                EXPECT_EQ(info->raw_json["version"], "1.0.2");
                // True because `options()` names a bundle folder; the test for package-managed
                // installations shows the opposite.
                EXPECT_TRUE(info->self_install);
            }
        } catch (const Error& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST_F(UpdaterTest, RefusesPlainHttpAndBuildsWithoutEndpointOrKey) {
    // The host would answer properly, so the refusal below is due to the address alone.
    host_.set_manifest(204);
    auto o = options();
    o.allow_loopback_http = false;
    EXPECT_EQ(error_of([&] { Updater(o).check(kTimeout); }),
              "The update manifest must be fetched over HTTPS: " +
                  host_.url("/updates/latest.json"));
    // Here the loopback permission is on, and a plain-HTTP address elsewhere is still refused.
    o = options("http://example.com/updates/latest.json");
    EXPECT_EQ(
        error_of([&] { Updater(o).check(kTimeout); }),
        "The update manifest must be fetched over HTTPS: http://example.com/updates/latest.json");
    // Walks over the two fields by member pointer. Each round starts from full options, so exactly
    // one setting is missing at a time.
    for (auto clear : {&UpdaterOptions::endpoint, &UpdaterOptions::public_key}) {
        o = options();
        o.*clear = "";
        EXPECT_EQ(error_of([&] { Updater(o).check(kTimeout); }), kUpdatesNotConfigured);
    }
    // An offer whose package lies on a plain-http host is not downloaded either.
    host_.set_manifest(200, manifest("1.0.2", "http://example.com/p.tar.gz", key_.sign("x")));
    const auto info = Updater(options()).check(kTimeout);
    ASSERT_TRUE(info);
    // Taken before the attempt, so the last line can show that the refusal changed nothing in the
    // bundle.
    const auto before = vantrel::testing::snapshot(root_);
    EXPECT_EQ(error_of([&] { Updater(options()).download_and_install(*info, {}, {}); }),
              "The update package must be fetched over HTTPS: http://example.com/p.tar.gz");
    EXPECT_EQ(vantrel::testing::snapshot(root_), before);
}

TEST_F(UpdaterTest, PackageManagedInstallationsAreAnnouncedButNotInstalled) {
    host_.set_manifest(200, manifest("1.0.2", host_.url("/pkg/full"), key_.sign("x")));
    auto o = options();
    // Without a bundle folder there is nothing the updater may replace. The check still reports
    // the new version, and `self_install` tells the caller not to offer installation.
    o.bundle.reset();
    Updater updater(o);
    const auto info = updater.check(kTimeout);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->self_install);
    EXPECT_EQ(error_of([&] { updater.download_and_install(*info, {}, {}); }), kPackageManaged);
}

TEST_F(UpdaterTest, InstallSwapsTheBundleAndReportsProgressWithAndWithoutALength) {
    const std::string package =
        vantrel::testing::make_package(vantrel::testing::bundle_entries("1.0.2"));
    // The expected content of `Vantrel.previous` after the swap; it has to be taken while 1.0.1 is
    // still in place.
    const auto old_tree = vantrel::testing::snapshot(root_);
    for (const char* path : {"/pkg/full", "/pkg/chunked"}) {
        SCOPED_TRACE(path);
        // The first round leaves 1.0.2 installed and a previous folder beside it, so the second
        // has to be put back to the same start.
        fs::remove_all(root_);
        fs::remove_all(dir_ / "Vantrel.previous");
        vantrel::testing::write_bundle(root_, "1.0.1");
        const UpdateInfo info = offer(path, package, package);
        std::vector<DownloadEvent> events;
        Updater(options()).download_and_install(
            info, [&](const DownloadEvent& e) { events.push_back(e); }, {});

        // One start, at least one piece and one end. It has to stop the test, because the lines
        // below use the first and last events.
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front().kind, DownloadEvent::Kind::Started);
        EXPECT_EQ(events.back().kind, DownloadEvent::Kind::Finished);
        if (std::string(path) == "/pkg/full")
            EXPECT_EQ(events.front().content_length, package.size());
        else
            EXPECT_FALSE(events.front().content_length);
        // The first and last events are left out of the sum; the pieces between them must add up
        // to the package exactly, with or without an announced length.
        std::uint64_t received = 0;
        for (size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, DownloadEvent::Kind::Progress);
            received += events[i].chunk_length;
        }
        EXPECT_EQ(received, package.size());

        const auto tree = vantrel::testing::snapshot(root_);
        // A snapshot marks an executable as `exec:` with its content and a link as `link:` with
        // its text, so a lost mode or a link unpacked as a plain file would show.
        EXPECT_EQ(tree.at("bin/vantrel"), "exec:#!/bin/sh\necho 1.0.2\n");
        EXPECT_EQ(tree.at("lib/libdemo.so"), "link:libdemo.so.1");
        EXPECT_EQ(vantrel::testing::snapshot(dir_ / "Vantrel.previous"), old_tree);
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    }
    // The next start of the new version lets the previous one go, with a download a killed
    // process left an hour ago; one being written right now stays.
    for (const char* name : {".Vantrel.download-1.tar.gz", ".Vantrel.download-2.tar.gz"})
        std::ofstream(dir_ / name) << "partial";
    // Two hours puts the first download past the age limit; the second keeps its current time.
    fs::last_write_time(dir_ / ".Vantrel.download-1.tar.gz",
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    forget_previous_bundle(root_);
    EXPECT_FALSE(fs::exists(dir_ / "Vantrel.previous"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{".Vantrel.download-2.tar.gz"});
}

TEST_F(UpdaterTest, AFailedDownloadOrSignatureLeavesTheBundleUntouched) {
    const std::string package =
        vantrel::testing::make_package(vantrel::testing::bundle_entries("1.0.2"));
    // A complete, well-formed package of another version, so the signature alone is the reason to
    // refuse it.
    const std::string other =
        vantrel::testing::make_package(vantrel::testing::bundle_entries("6.6.6"));
    const auto before = vantrel::testing::snapshot(root_);
    // With an announced length, the missing half is noticed as a failed download. Without one, the
    // shortened package looks like a complete response, and just the signature shows that bytes
    // are missing.
    struct Case {
        const char* name;
        const char* path;
        std::string served, signed_bytes;
        std::string want_prefix;
    } cases[] = {
        {"signature over other bytes", "/pkg/full", other, package, kBadSignature},
        {"truncated with a length", "/pkg/truncated", package, package,
         "The update could not be downloaded: "},
        {"truncated without a length", "/pkg/chunked", package.substr(0, package.size() / 2),
         package, kBadSignature},
        {"missing package", "/pkg/none", package, package,
         "The update host answered 404 Not Found."},
    };
    for (const Case& c : cases) {
        const UpdateInfo info = offer(c.path, c.served, c.signed_bytes);
        const std::string error =
            error_of([&] { Updater(options()).download_and_install(info, {}, {}); });
        EXPECT_EQ(error.substr(0, c.want_prefix.size()), c.want_prefix) << c.name << ": " << error;
        EXPECT_EQ(vantrel::testing::snapshot(root_), before) << c.name;
        // The partial or refused download must be gone too, not just kept out of the bundle.
        EXPECT_TRUE(leftovers().empty()) << c.name;
    }
    // A signature by another key is refused the same way.
    MinisignKey stranger;
    // This signature is correct for the very bytes served; the key is the one thing that does not
    // match.
    host_.set_package(package);
    host_.set_manifest(200, manifest("1.0.2", host_.url("/pkg/full"), stranger.sign(package)));
    const auto info = Updater(options()).check(kTimeout);
    EXPECT_EQ(error_of([&] { Updater(options()).download_and_install(*info, {}, {}); }),
              "The update was signed with a key this build does not trust.");
    EXPECT_EQ(vantrel::testing::snapshot(root_), before);
}

TEST_F(UpdaterTest, HostilePackagesAreRefusedWithTheBundleUntouched) {
    using E = vantrel::testing::PackageEntry;
    using T = E::Type;
    // Adds the extra entries to a valid bundle, so that they are the reason for the refusal.
    auto with = [](std::vector<E> extra) {
        auto entries = vantrel::testing::bundle_entries("1.0.2");
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    };
    const fs::path outside = dir_ / "outside.txt";
    // In the chained cases `a/b/l` points to `../..`, which is the top folder itself. Read as
    // text, `a/b/l/../..` is just `a`; followed through the link, it lies two levels above the top
    // folder. Listing `m` before `l` shows that the verdict may not depend on the order of
    // entries. For the zeros, a package of some 20 kB is small enough to get the lowest ceiling,
    // 16 MB, and they unpack to 20 MB.
    struct Case {
        const char* name;
        std::vector<E> entries;
        std::string want_prefix;
    } cases[] = {
        {"dot-dot", with({{T::File, "Vantrel-Linux/../outside.txt", "x"}}),
         "The update package holds a path outside its folder: "},
        {"dot-dot deep", with({{T::File, "Vantrel-Linux/bin/../../outside.txt", "x"}}),
         "The update package holds a path outside its folder: "},
        {"absolute", with({{T::File, outside.string(), "x"}}),
         "The update package holds a path outside its folder: "},
        {"link to an absolute path", with({{T::Link, "Vantrel-Linux/etc", "/etc"}}),
         "The update package holds a link leaving its folder: "},
        {"link climbing out", with({{T::Link, "Vantrel-Linux/lib/up", "../../outside.txt"}}),
         "The update package holds a link leaving its folder: "},
        {"file under a link",
         with({{T::Link, "Vantrel-Linux/d", "lib"}, {T::File, "Vantrel-Linux/d/x", "x"}}),
         "The update package holds a path under a link: "},
        {"hard link", with({{T::HardLink, "Vantrel-Linux/h", "/etc/passwd"}}),
         "The update package holds a hard link: "},
        {"two top folders", with({{T::File, "Other/x", "x"}}),
         "The update package does not hold one bundle folder."},
        {"no program",
         {{T::Dir, "Vantrel-Linux"}, {T::File, "Vantrel-Linux/readme", "x"}},
         "The update package is not a Vantrel bundle (it has no bin/vantrel)."},
        // Each link's text stays inside; followed through the first, the second leaves.
        {"chained links",
         with({{T::Dir, "Vantrel-Linux/a"},
               {T::Dir, "Vantrel-Linux/a/b"},
               {T::Link, "Vantrel-Linux/a/b/l", "../.."},
               {T::Link, "Vantrel-Linux/m", "a/b/l/../.."}}),
         "The update package holds a link leaving its folder: Vantrel-Linux/m"},
        {"chained links, the outer one first",
         with({{T::Link, "Vantrel-Linux/m", "a/b/l/../../outside.txt"},
               {T::Dir, "Vantrel-Linux/a"},
               {T::Dir, "Vantrel-Linux/a/b"},
               {T::Link, "Vantrel-Linux/a/b/l", "../.."}}),
         "The update package holds a link leaving its folder: Vantrel-Linux/m"},
        {"links in a loop",
         with({{T::Link, "Vantrel-Linux/x", "y"}, {T::Link, "Vantrel-Linux/y", "x"}}),
         "The update package holds a link leaving its folder: "},
        // 20 MB of zeros in a package of some 20 kB.
        {"decompression bomb",
         with({{T::File, "Vantrel-Linux/share/zeros", std::string(20 << 20, '\0')}}),
         "The update package unpacks to more than 16 MB, more than a bundle of its size holds."},
    };
    const auto before = vantrel::testing::snapshot(root_);
    for (const Case& c : cases) {
        const std::string package = vantrel::testing::make_package(c.entries);
        const fs::path file = dir_ / "package.tar.gz";
        std::ofstream(file, std::ios::binary) << package;
        // Calls the installer directly, without download or signature, so the rules for unpacking
        // are tested on their own.
        const std::string error = error_of([&] { install_bundle(file, BundleLayout{root_}); });
        // Has to go before `leftovers()` is asked, which would otherwise list the test's own
        // package.
        fs::remove(file);
        EXPECT_EQ(error.substr(0, c.want_prefix.size()), c.want_prefix) << c.name << ": " << error;
        EXPECT_EQ(vantrel::testing::snapshot(root_), before) << c.name;
        // Looks at the entry itself, so a link placed there would count even if it pointed
        // nowhere.
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << c.name;
        EXPECT_TRUE(leftovers().empty()) << c.name;
    }
}

TEST_F(UpdaterTest, LinksChainedInsideTheBundleAreKept) {
    using E = vantrel::testing::PackageEntry;
    auto entries = vantrel::testing::bundle_entries("1.0.2");
    // Seen from `bin`, `../lib` is the bundle's own `lib` folder.
    entries.push_back({E::Type::Link, "Vantrel-Linux/bin/lib", "../lib"});
    // Followed step by step, `bin/lib` leads to `lib`, `..` to the top folder, and the rest to the
    // program. Shortened as plain text it would become `bin/bin/vantrel`, which does not exist, so
    // the check has to follow links as the system does.
    entries.push_back({E::Type::Link, "Vantrel-Linux/current", "bin/lib/../bin/vantrel"});
    const fs::path file = dir_ / "package.tar.gz";
    std::ofstream(file, std::ios::binary) << vantrel::testing::make_package(entries);
    install_bundle(file, BundleLayout{root_});
    const auto tree = vantrel::testing::snapshot(root_);
    // The link keeps its text as packed; it is not rewritten to the place it resolves to.
    EXPECT_EQ(tree.at("current"), "link:bin/lib/../bin/vantrel");
    EXPECT_EQ(tree.at("bin/vantrel"), "exec:#!/bin/sh\necho 1.0.2\n");
}

TEST(UnpackCeiling, IsRelativeToThePackageWithAFloorAndACap) {
    // The ceiling is twenty times the package: 1 MB may unpack to 20 MB. For 100,000 bytes that
    // would be 2 MB, so the floor applies; for 300 MB it would be 6000 MB, so the cap applies.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {0, kUnpackFloor},
        {100'000, kUnpackFloor},
        {std::uint64_t{1} << 20, std::uint64_t{20} << 20},
        {std::uint64_t{300} << 20, kUnpackCap},
        {~std::uint64_t{0}, kUnpackCap}, // no overflow into a small ceiling
    };
    for (const auto& [package, ceiling] : cases)
        EXPECT_EQ(unpack_ceiling(package), ceiling) << package;
}

// The manifest is not signed: a host that lists an old signed package as the newest must
// not get it installed.
TEST_F(UpdaterTest, InstallsOnlyTheVersionTheSignatureNames) {
    const std::string package =
        vantrel::testing::make_package(vantrel::testing::bundle_entries("1.0.2"));
    host_.set_package(package);
    const auto before = vantrel::testing::snapshot(root_);
    // `trusted` is the signed comment, which carries the version. The signatures do cover the
    // served bytes, so the refusals come from that comment or from the legacy form, not from
    // altered data.
    struct Case {
        const char* name;
        std::string trusted;
        bool prehashed;
        std::string offered; // the version the offer carries once checked
        std::string want;
    } cases[] = {
        {"an older release's signature", MinisignKey::trusted_comment("1.0.0"), true, "1.0.2",
         "The update's signature is for version 1.0.0, not for the version 1.0.2 the release "
         "manifest offers."},
        {"no version named", "timestamp:1765900000\tfile:package.tar.gz", true, "1.0.2",
         "The update's signature does not name the version it signs."},
        {"not a version", "version:latest", true, "1.0.2",
         "The update's signature does not name the version it signs."},
        {"the running version", MinisignKey::trusted_comment("1.0.1"), true, "1.0.1",
         "The update's signed version 1.0.1 is not newer than the running version 1.0.1."},
        {"legacy form", MinisignKey::trusted_comment("1.0.2"), false, "1.0.2", kLegacySignature},
    };
    for (const Case& c : cases) {
        host_.set_manifest(200, manifest("1.0.2", host_.url("/pkg/full"),
                                         key_.sign(package, c.prehashed, c.trusted)));
        auto info = Updater(options()).check(kTimeout);
        ASSERT_TRUE(info) << c.name;
        // The check does not offer the running version, so the offer is altered afterwards. With
        // 1.0.1 both signed and offered, the two agree, and the comparison with the running
        // version has to refuse it.
        info->version = c.offered;
        std::vector<DownloadEvent> events;
        EXPECT_EQ(error_of([&] {
                      Updater(options()).download_and_install(
                          *info, [&](const DownloadEvent& e) { events.push_back(e); }, {});
                  }),
                  c.want)
            << c.name;
        // Not even a start event is reported, so these refusals cost no transfer.
        EXPECT_TRUE(events.empty()) << c.name << ": refused before the download";
        EXPECT_EQ(vantrel::testing::snapshot(root_), before) << c.name;
        EXPECT_TRUE(leftovers().empty()) << c.name;
    }
}

TEST_F(UpdaterTest, APackagePastTheSizeCeilingIsRefused) {
    using E = vantrel::testing::PackageEntry;
    // 3 × 2^19 is 1572864 bytes, above the ceiling of 1048576 set below.
    std::string noise(3 << 19, '\0'); // 1.5 MB that does not compress
    // Random bytes keep the package at about this size; the zeros the string starts with would
    // shrink to almost nothing and pass.
    randombytes_buf(noise.data(), noise.size());
    auto entries = vantrel::testing::bundle_entries("1.0.2");
    entries.push_back({E::Type::File, "Vantrel-Linux/share/noise", noise});
    const std::string package = vantrel::testing::make_package(entries);
    const auto before = vantrel::testing::snapshot(root_);
    auto o = options();
    o.max_package_bytes = std::uint64_t{1} << 20;
    // With a length it is refused on the length; without one once the bytes pass the ceiling.
    for (const std::string path : {"/pkg/full", "/pkg/chunked"}) {
        // The signature is valid for the whole package, so size is the sole ground for refusal.
        const UpdateInfo info = offer(path, package, package);
        std::vector<DownloadEvent> events;
        EXPECT_EQ(error_of([&] {
                      Updater(o).download_and_install(
                          info, [&](const DownloadEvent& e) { events.push_back(e); }, {});
                  }),
                  "The update package is larger than 1 MB.")
            << path;
        // Just the announced length allows a refusal before the start event. On the chunked path
        // events may already have been reported when the ceiling is passed, so nothing is expected
        // of them.
        if (path == "/pkg/full") {
            EXPECT_TRUE(events.empty());
        }
        EXPECT_EQ(vantrel::testing::snapshot(root_), before) << path;
        EXPECT_TRUE(leftovers().empty()) << path;
    }
}

TEST_F(UpdaterTest, OneInstallationAtATime) {
    const std::string package =
        vantrel::testing::make_package(vantrel::testing::bundle_entries("1.0.2"));
    // Shared between the two threads: `in_download` tells the test that the first installation is
    // under way, and `release` lets it continue.
    std::atomic<bool> in_download{false}, release{false};
    const UpdateInfo info = offer("/pkg/chunked", package, package);
    Updater updater(options());
    std::thread first([&] {
        updater.download_and_install(info,
                                     [&](const DownloadEvent&) {
                                         // The callback runs inside the installation, so waiting
                                         // here holds the first one open for as long as the test
                                         // needs. Once `release` is set, later events pass
                                         // straight through.
                                         in_download = true;
                                         while (!release)
                                             std::this_thread::sleep_for(
                                                 std::chrono::milliseconds(1));
                                     },
                                     {});
    });
    // Without this wait the second call could come first and install the package itself.
    while (!in_download)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The second call has to fail at once. If it waited its turn, the test would hang, because
    // `release` is set after it returns.
    EXPECT_EQ(error_of([&] { updater.download_and_install(info, {}, {}); }),
              "Another update is being installed.");
    release = true;
    // The tree may be read just after the first installation has finished. An exception in that
    // thread would end the whole test process, as nothing there catches it.
    first.join();
    EXPECT_EQ(vantrel::testing::snapshot(root_).at("bin/vantrel"), "exec:#!/bin/sh\necho 1.0.2\n");
}

} // namespace
