// The update check and installation as both front ends run them, against a fake update host
// on loopback: what the check answers, the progress texts of an installation, and a Stop
// in the middle of the download that leaves the installation as it was.
#include "core/update/updates.h"

#include "core/settings/update_check.h"
#include "core/update/download_progress.h"
#include "fakes/fake_http.h"
#include "fixtures/temp_dir.h"
#include "fixtures/update_package.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace vantrel;

namespace {

// Gives each test an installed bundle of version 1.0.1 in a temporary directory and a local server
// that offers an update only after offer() has been called. A test registers the package's own
// route itself, then builds a host from options() and runs the update functions against it.
class Updates : public ::testing::Test {
protected:
    // The handler reads body_ when a request arrives, so a test can change the answer after
    // construction. While body_ is empty the reply is 204, which the check takes as no update.
    Updates() {
        server_.server().Get("/updates/latest.json",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 ++checks_;
                                 res.status = body_.empty() ? 204 : 200;
                                 if (!body_.empty()) res.set_content(body_, "application/json");
                             });
        vantrel::testing::write_bundle(root_, "1.0.1");
    }

    // With configured false only the current version is set, which stands for a build that has no
    // update source. The loopback permission is needed because the fake server speaks plain HTTP.
    host::NativeHostOptions options(bool configured = true) const {
        host::NativeHostOptions o;
        if (configured) {
            o.updater.endpoint = server_.base() + "/updates/latest.json";
            o.updater.public_key = key_.public_key_file();
            o.updater.bundle = host::updater::BundleLayout{root_};
            o.updater.allow_loopback_http = true;
            o.updater.target = "linux-x86_64";
        }
        o.updater.current_version = "1.0.1";
        return o;
    }

    // Signs package_ with the key whose public half options() hands to the host, and lists it
    // under the same target that options() sets. Call it before the check that should see the
    // release, since the server's threads read body_.
    void offer(const std::string& path) {
        body_ =
            nlohmann::json{
                {"version", "1.0.2"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", server_.base() + path}, {"signature", key_.sign(package_)}}}}}}
                .dump();
    }

    std::atomic<bool> ended_{false}; // lets a held reply go; outlives the server's threads
    vantrel::testing::FakeHttpServer server_;
    vantrel::testing::TempDir dir_;
    vantrel::testing::MinisignKey key_;
    host::secrets::MemorySecretStore secrets_;
    // Initialised from dir_, so it has to stay declared after it; the constructor then writes the
    // bundle here.
    std::filesystem::path root_ = dir_ / "Vantrel";
    const std::string package_ =
        vantrel::testing::make_package(vantrel::testing::bundle_entries("1.0.2"));
    std::string body_;
    // Atomic because the server's threads count while the test's thread reads.
    std::atomic<int> checks_{0};
};

TEST_F(Updates, CheckAnswersNoneTheReleaseOrTheBuildsReason) {
    host::NativeHost h(secrets_, options());
    EXPECT_FALSE(update::check_for_update(h, {}));
    offer("/pkg.tar.gz");
    const auto found = update::check_for_update(h, {});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->version, "1.0.2");
    EXPECT_EQ(found->current_version, "1.0.1");
    // One request got the empty answer and one the release.
    EXPECT_EQ(checks_, 2);

    // Stopped before it asks: nobody is asked.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(update::check_for_update(h, {stop.get_token(), {}}), Stopped);
    EXPECT_EQ(checks_, 2);

    host::NativeHost unconfigured(secrets_, options(false));
    try {
        update::check_for_update(unconfigured, {});
        // Reached only if nothing was thrown; the failure is recorded and the test returns here.
        FAIL() << "an unconfigured build answered";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), host::kUpdatesNotConfigured);
    }
}

TEST_F(Updates, StartupCheckAsksOnlyWhenConfiguredAndWanted) {
    offer("/pkg.tar.gz");
    host::NativeHost h(secrets_, options());
    host::NativeHost unconfigured(secrets_, options(false));
    const std::map<std::string, std::string> off{{settings::kUpdateCheckOnStartKey, "false"}};
    // An update is on offer, so a check that ignored the setting would find it. The unconfigured
    // host gets no result here, whereas check_for_update throws for it.
    EXPECT_FALSE(update::startup_check(h, off, {}));
    EXPECT_FALSE(update::startup_check(unconfigured, {}, {}));
    EXPECT_EQ(checks_, 0);
    const auto found = update::startup_check(h, {}, {}); // the default is on
    ASSERT_TRUE(found);
    EXPECT_EQ(found->version, "1.0.2");
    EXPECT_EQ(checks_, 1);
}

TEST_F(Updates, InstallReportsTheDownloadThenTheInstallation) {
    // Registered before the check, because routes must be in place before the server's first
    // request.
    server_.server().Get("/pkg.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(package_, "application/gzip");
    });
    offer("/pkg.tar.gz");
    host::NativeHost h(secrets_, options());
    const auto found = update::check_for_update(h, {});
    ASSERT_TRUE(found);
    std::vector<TaskProgress> seen;
    update::install_update(h, *found, {{}, [&](const TaskProgress& p) { seen.push_back(p); }});

    ASSERT_GE(seen.size(), 3u); // started, at least one chunk, finished, installing
    const std::string prefix = "Downloading version 1.0.2: ";
    // Stops before the last entry, which reports the installation and not the download.
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase.substr(0, prefix.size()), prefix) << i;
        EXPECT_EQ(seen[i].total, package_.size()) << i;
    }
    // The next to last report is the finished download, with all bytes counted.
    const TaskProgress& downloaded = seen[seen.size() - 2];
    EXPECT_EQ(downloaded.phase,
              prefix + update::download_progress_text(package_.size(), package_.size()));
    EXPECT_EQ(downloaded.done, package_.size());
    EXPECT_EQ(seen.back().phase, "Verifying and installing version 1.0.2...");
    // The installed script now prints 1.0.2, so the bundle on disk was really replaced.
    EXPECT_EQ(vantrel::testing::snapshot(root_).at("bin/vantrel"), "exec:#!/bin/sh\necho 1.0.2\n");
}

// The package's second half never comes: only the Stop can end the download.
TEST_F(Updates, StopInTheMiddleOfTheDownloadLeavesTheInstallationAlone) {
    server_.server().Get("/held.tar.gz", [&](const httplib::Request&, httplib::Response& res) {
        // Announces the full package size although only half is ever sent, so the client keeps
        // waiting for the rest.
        res.set_content_provider(package_.size(), "application/gzip",
                                 [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset == 0)
                                         return sink.write(package_.data(), package_.size() / 2);
                                     // Holds the reply for at most 1000 waits of 10 ms, about 10
                                     // seconds, or until the test sets ended_. Returning false
                                     // then breaks off the response.
                                     for (int i = 0; i < 1000 && !ended_; ++i)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                     return false;
                                 });
    });
    offer("/held.tar.gz");
    host::NativeHost h(secrets_, options());
    const auto found = update::check_for_update(h, {});
    ASSERT_TRUE(found);
    // Taken before the installation starts, to compare with the files after the Stop.
    const auto before = vantrel::testing::snapshot(root_);

    std::stop_source stop;
    std::vector<std::string> phases;
    const auto started = std::chrono::steady_clock::now();
    try {
        update::install_update(h, *found, {stop.get_token(), [&](const TaskProgress& p) {
                                               phases.push_back(p.phase);
                                               // The Stop is requested from within the progress
                                               // callback once some bytes have arrived, so it falls
                                               // in the middle of the download without depending on
                                               // timing.
                                               if (p.done > 0) stop.request_stop();
                                           }});
        // Records the failure without returning, so that ended_ is still set below and the held
        // reply is let go.
        ADD_FAILURE() << "the installation went on after the Stop";
    } catch (const Stopped& e) {
        EXPECT_STREQ(e.what(), update::kInstallStopped);
    }
    // Lets the handler return at once; otherwise shutting the server down would wait for the rest
    // of its 10 seconds.
    ended_ = true;
    // The limit is below the handler's 10 seconds, so a download that ended only because the
    // server gave up would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_FALSE(phases.empty());
    // The installing phase must never have been reported, as the Stop came before the package was
    // complete.
    EXPECT_EQ(std::count(phases.begin(), phases.end(), update::installing_text("1.0.2")), 0);
    EXPECT_EQ(vantrel::testing::snapshot(root_), before);
}

} // namespace
