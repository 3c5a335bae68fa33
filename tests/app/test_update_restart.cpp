// The self-update as a user lives it, in real processes: the desktop program finds a newer
// signed release on a local update host, installs it into the bundle it runs from with
// visible progress, and "Restart now" starts the new version in place of the old process;
// a tampered package ends in the error toast and leaves the bundle as it was.
#include "core/build_config.h"
#include "fakes/fake_http.h"
#include "fixtures/process.h"
#include "fixtures/temp_dir.h"
#include "fixtures/update_package.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace vantrel::testing;

namespace {

constexpr const char* kNewVersion = "99.0.0";

ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The new release: a program that says which version it is and what it was given, and
// enough bytes that the download shows progress between its first and last chunk.
std::string new_release() {
    auto entries = bundle_entries(kNewVersion);
    entries[2].content =
        std::string("#!/bin/sh\necho \"restarted ") + kNewVersion + " in $(pwd -P) $*\"\n";
    std::string filler(3'000'000, '\0');
    std::mt19937 random(3);
    for (char& c : filler)
        c = static_cast<char>(random());
    entries.push_back({PackageEntry::Type::File, "Vantrel-Linux/lib/data.bin", filler});
    return make_package(entries);
}

} // namespace

TEST(UpdateRestart, InstallsWithProgressAndRestartsIntoTheNewVersionOrRefusesATamperedOne) {
    MinisignKey key;
    const std::string package = new_release();
    FakeHttpServer server;
    std::string signature;
    server.server().Get("/updates/latest.json", [&](const httplib::Request&,
                                                    httplib::Response& res) {
        const nlohmann::json manifest = {
            {"version", kNewVersion},
            {"notes", "Trial"},
            {"pub_date", "2026-12-16T12:00:00Z"},
            {"platforms",
             {{"linux-x86_64", {{"url", server.base() + "/pkg.tar.gz"}, {"signature", signature}}},
              {"linux-aarch64",
               {{"url", server.base() + "/pkg.tar.gz"}, {"signature", signature}}}}}};
        res.set_content(manifest.dump(), "application/json");
    });
    // Sent in slices with pauses, as a real download arrives.
    server.server().Get("/pkg.tar.gz", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(package.size(), "application/gzip",
                                 [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     sink.write(package.data() + offset,
                                                std::min<size_t>(length, 256 * 1024));
                                     return true;
                                 });
    });

    struct Case {
        const char* name;
        bool tampered;
    };
    for (const Case c : {Case{"tampered", true}, Case{"signed", false}}) {
        SCOPED_TRACE(c.name);
        signature = key.sign(c.tampered ? package + "x" : package, true,
                             MinisignKey::trusted_comment(kNewVersion));
        TempDir dir;
        const fs::path root = dir / "Vantrel";
        fs::create_directories(root / "bin");
        std::error_code ec;
        fs::create_hard_link(UPDATE_TRIAL_APP, root / "bin/vantrel", ec);
        if (ec) fs::copy_file(UPDATE_TRIAL_APP, root / "bin/vantrel");
        const ino_t old_program = inode_of(root / "bin/vantrel");
        // Screenshots (VANTREL_TRIAL_SHOTS) in the theme asked for.
        if (const char* theme = std::getenv("VANTREL_TRIAL_THEME")) {
            const fs::path settings = dir / "config" / vantrel::build::kAppIdentifier;
            fs::create_directories(settings);
            std::ofstream(settings / "vantrel.ini") << "[General]\ntheme=" << theme << "\n";
        }

        std::map<std::string, std::string> env = {
            {"XDG_CONFIG_HOME", (dir / "config").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"VANTREL_TRIAL_ENDPOINT", server.base() + "/updates/latest.json"},
            {"VANTREL_TRIAL_PUBLIC_KEY", key.public_key_file()}};
        // Started from inside its bundle, as from a file manager or `./bin/vantrel`.
        const fs::path test_dir = fs::current_path();
        fs::current_path(root);
        const auto r = run_process((root / "bin/vantrel").string(), {"--trial-argument"}, env, {},
                                   std::chrono::seconds(90));
        fs::current_path(test_dir);
        ASSERT_FALSE(r.timed_out) << r.out << r.err;
        EXPECT_NE(r.out.find(std::string("toast: Vantrel ") + kNewVersion + " is available"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(std::string("toast: Downloading version ") + kNewVersion + ": "),
                  std::string::npos)
            << r.out;

        if (c.tampered) {
            EXPECT_EQ(r.exit_code, 3) << r.err;
            EXPECT_NE(r.out.find("toast: The update could not be installed: The update's "
                                 "signature is not valid."),
                      std::string::npos)
                << r.out;
            EXPECT_EQ(inode_of(root / "bin/vantrel"), old_program);
            std::vector<std::string> beside;
            for (const auto& e : fs::directory_iterator(dir.path()))
                beside.push_back(e.path().filename().string());
            std::sort(beside.begin(), beside.end());
            // The lock file stays; no download, staging folder or previous version does.
            EXPECT_EQ(beside,
                      (std::vector<std::string>{".Vantrel.update-lock", "Vantrel", "config"}));
            continue;
        }
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("toast: Version ") + kNewVersion + " is installed"),
                  std::string::npos)
            << r.out;
        // The progress the user saw had the announced total in it.
        EXPECT_NE(r.out.find(" MB of 3.0 MB"), std::string::npos) << r.out;
        // The same process, now the new program, given the arguments the old one had, in the
        // folder it was started from: the new bundle, not the old one moved aside.
        const std::string restarted = std::string("restarted ") + kNewVersion + " in " +
                                      fs::canonical(root).string() + " --trial-argument\n";
        ASSERT_NE(r.out.rfind("restarted"), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.out.substr(r.out.rfind("restarted")), restarted);
        EXPECT_EQ(inode_of(root.string() + ".previous/bin/vantrel"), old_program);
        EXPECT_TRUE(fs::exists(root / "lib/data.bin"));
    }
}
