// update check through the command line, in-process, against a fake update host.
#include "cli/command.h"
#include "core/update/download_progress.h"
#include "fakes/fake_http.h"
#include "fixtures/cli_in_process.h"
#include "fixtures/temp_dir.h"
#include "fixtures/update_package.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iostream>
#include <sstream>

using namespace vantrel;

namespace {

using Ran = vantrel::testing::InProcessRun;

// Checks for and installs updates through the command line, with a local server acting as the
// update host. A test sets the status and body the server will give, and for an install also the
// bundle folder and public key, then calls run, which builds the host options from those members.
// They must therefore be set before the run that needs them. The checks cover exit codes, the
// split between standard output and standard error, and the bundle's files before and after an
// install.
class CliUpdate : public ::testing::Test {
protected:
    CliUpdate() {
        // The handler reads status_ and body_ when a request arrives, so a test can change the
        // answer between runs without registering the route again. The initial 204 has no body and
        // means that there is no update.
        server_.server().Get("/updates/latest.json",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 res.status = status_;
                                 if (status_ == 200) res.set_content(body_, "application/json");
                             });
    }

    Ran run(std::vector<std::string> words, bool configured = true) {
        host::NativeHostOptions options;
        // Without this block the endpoint and key stay unset, which is how a build with no updates
        // configured is imitated; the current version is given either way.
        if (configured) {
            options.updater.endpoint = server_.base() + "/updates/latest.json";
            // Tests that set no key of their own use this fixed one; the install test puts its
            // generated key in public_key_.
            options.updater.public_key =
                public_key_.empty() ? "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3"
                                    : public_key_;
            if (bundle_) options.updater.bundle = host::updater::BundleLayout{*bundle_};
            options.updater.allow_loopback_http = true;
            // Fixed so that the manifest's platform entry matches whichever machine runs the
            // tests.
            options.updater.target = "linux-x86_64";
        }
        options.updater.current_version = "1.0.1";
        host::NativeHost native(secrets_, options);
        return vantrel::testing::run_cli_in_process(native, (dir_ / "v.db").string(),
                                                    std::move(words));
    }

    vantrel::testing::FakeHttpServer server_;
    vantrel::testing::TempDir dir_;
    host::secrets::MemorySecretStore secrets_;
    int status_ = 204;
    std::optional<std::filesystem::path> bundle_;
    std::string public_key_;
    std::string body_;
};

TEST_F(CliUpdate, ReportsTheLatestVersionOrTheNewerRelease) {
    auto r = run({"update", "check"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "You are on the latest version (1.0.1).\n");
    r = run({"--json", "update", "check"});
    // The whole object is compared, so an extra field such as an empty version would fail the
    // test.
    EXPECT_EQ(nlohmann::json::parse(r.out),
              nlohmann::json({{"currentVersion", "1.0.1"}, {"available", false}}));

    status_ = 200;
    body_ = R"({"version":"1.0.2","notes":"Faster","pub_date":"2026-12-01T10:00:00Z",
               "platforms":{"linux-x86_64":{"url":"https://d.example/v.tar.gz","signature":"s"}}})";
    r = run({"update", "check"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Only the first line is compared, as the text form may print more below it.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Vantrel 1.0.2 is available. You are on 1.0.1.");
    r = run({"update", "check", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["available"], true);
    EXPECT_EQ(j["version"], "1.0.2");
    EXPECT_EQ(j["currentVersion"], "1.0.1");
    EXPECT_EQ(j["date"], "2026-12-01T10:00:00Z");
    EXPECT_EQ(j["body"], "Faster");
    // The manifest's notes and pub_date reappear above as body and date, while rawJson keeps the
    // manifest under its own names.
    EXPECT_EQ(j["rawJson"]["platforms"]["linux-x86_64"]["url"], "https://d.example/v.tar.gz");
}

TEST_F(CliUpdate, FailuresExitWithTheirText) {
    const struct {
        bool configured;
        const char* err;
        nlohmann::json out; // what --json prints on stdout, null for nothing
    } cases[] = {
        {false,
         "Updates are not configured for this build.\n",
         {{"currentVersion", "1.0.1"},
          {"available", false},
          {"configured", false},
          {"reason", "Updates are not configured for this build."}}},
        {true, "The update host answered 503 Service Unavailable.\n", nullptr},
    };
    // Matters to the second case only: the first has no endpoint to ask, so its error comes from
    // the missing configuration.
    status_ = 503;
    for (const auto& c : cases) {
        const Ran r = run({"update", "check", "--json"}, c.configured);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.err);
        if (c.out.is_null())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_EQ(nlohmann::json::parse(r.out), c.out);
        // The text form keeps standard output for results alone.
        const Ran text = run({"update", "check"}, c.configured);
        EXPECT_EQ(text.code, 1);
        EXPECT_EQ(text.err, c.err);
        EXPECT_EQ(text.out, "");
    }
}

TEST_F(CliUpdate, InstallReplacesTheBundleOrLeavesItOnABadSignature) {
    vantrel::testing::MinisignKey key;
    const std::string package =
        vantrel::testing::make_package(vantrel::testing::bundle_entries("1.0.2"));
    server_.server().Get("/pkg.tar.gz", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(package, "application/gzip");
    });
    const auto root = dir_ / "Vantrel";
    // Publishes version 1.0.2 with the given signature. The package address stays the same, so the
    // two installs below differ in nothing but the signature.
    const auto offer = [&](const std::string& signature) {
        status_ = 200;
        body_ =
            nlohmann::json{
                {"version", "1.0.2"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", server_.base() + "/pkg.tar.gz"}, {"signature", signature}}}}}}
                .dump();
    };
    vantrel::testing::write_bundle(root, "1.0.1");
    // Taken before the first attempt, so that the comparison after the failure covers the whole
    // bundle and not just one file.
    const auto before = vantrel::testing::snapshot(root);
    bundle_ = root;
    public_key_ = key.public_key_file();

    // Progress, then the failure last on standard error; nothing on standard output.
    offer(key.sign(package + "tampered"));
    // The signature was made with the right key but over other bytes than those served, so the
    // download completes and the failure comes at verification, before any file is replaced.
    Ran r = run({"update", "install"});
    EXPECT_EQ(r.code, 1);
    // Built with the program's own formatter for a finished download, so the expected text follows
    // the package's size.
    const std::string total =
        vantrel::update::download_progress_text(package.size(), package.size());
    EXPECT_EQ(r.err, "Downloading version 1.0.2: " + total +
                         "\nVerifying and installing version 1.0.2...\n"
                         "The update's signature is not valid.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(vantrel::testing::snapshot(root), before);

    offer(key.sign(package));
    r = run({"update", "install"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Version 1.0.2 is installed. Restart Vantrel to use it.\n");
    // The launcher script now prints the new version, which shows that the files were replaced and
    // not merely reported as installed.
    EXPECT_EQ(vantrel::testing::snapshot(root).at("bin/vantrel"), "exec:#!/bin/sh\necho 1.0.2\n");
}

} // namespace
