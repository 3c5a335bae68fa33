// Connection profiles over a real database, an in-memory secret store and fake Azure peers.
#include "core/error.h"
#include "core/settings/connection_profiles.h"
#include "core/settings/secret_vault.h"
#include "fakes/fake_http.h"
#include "fixtures/error_of.h"
#include "fixtures/file_bytes.h"
#include "fixtures/test_db.h"
#include "host/native_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vantrel;
using namespace vantrel::settings;
using ::testing::HasSubstr;
using vantrel::testing::error_of;
using vantrel::testing::FakeHttpServer;
using vantrel::testing::file_bytes;
using vantrel::testing::TestDb;

namespace {

constexpr const char* kSecret = "cs-9f3b~LEAKCHECK~client-secret";
constexpr const char* kAccessToken = "eyJ0eXAi.LEAKCHECK.access-token";

// The identity platform accepts only kSecret; Resource Manager lists two subscriptions for
// kAccessToken and refuses everything else.
struct FakeAzure {
    FakeHttpServer login, arm;
    FakeAzure() {
        login.server().Post(R"(/[^/]+/oauth2/v2\.0/token)", [](const httplib::Request& req,
                                                               httplib::Response& res) {
            if (req.get_param_value("client_secret") != kSecret) {
                res.status = 401;
                res.set_content(
                    R"({"error":"invalid_client","error_description":"AADSTS7000215: Invalid client secret provided."})",
                    "application/json");
                return;
            }
            res.set_content(
                std::string(R"({"token_type":"Bearer","expires_in":3599,"access_token":")") +
                    kAccessToken + "\"}",
                "application/json");
        });
        arm.server().Get("/subscriptions", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Authorization") != std::string("Bearer ") + kAccessToken) {
                res.status = 401;
                res.set_content(R"({"error":{"code":"InvalidAuthenticationToken"}})",
                                "application/json");
                return;
            }
            res.set_content(
                R"({"value":[{"subscriptionId":"s-1","displayName":"Prod","state":"Enabled"},{"subscriptionId":"s-2","displayName":"Dev","state":"Enabled"}]})",
                "application/json");
        });
    }
    CloudEndpoints cloud() const { return {login.base(), arm.base()}; }
};

struct Fixture {
    TestDb db;
    FakeAzure azure;
    host::secrets::MemorySecretStore secrets;
    std::ostringstream console;
    host::NativeHost native{secrets,
                            {.cloud = [this] { return azure.cloud(); },
                             .config_dir = db.path().parent_path(),
                             .diagnostics = &console}};
    SecretVault vault{native, &console};
    ConnectionProfiles profiles{db.db(), native, vault};

    NewProfile input(const std::string& name = "Contoso") {
        return {name, "tenant-1", "client-1", kSecret, std::nullopt, std::nullopt};
    }
};

TEST(ConnectionProfiles, CreateStoresTheRowAndPutsTheSecretInTheKeychain) {
    Fixture f;
    NewProfile in = f.input();
    in.subscription_filter = std::vector<std::string>{"s-1", "s-2"};
    in.test_result =
        host::AzureTestResult{true, 2, {}, "Connected successfully. Found 2 subscription(s)."};
    const ConnectionProfile p = f.profiles.create(in);
    EXPECT_EQ(p.provider, "azure");
    EXPECT_EQ(p.subscription_filter, R"(["s-1","s-2"])");
    EXPECT_EQ(p.last_test_result, "success");
    EXPECT_EQ(p.last_test_message, "Connected successfully. Found 2 subscription(s).");
    EXPECT_EQ(p.last_tested_at, p.created_at);
    EXPECT_EQ(f.secrets.items().at("profile:" + p.id + ":client_secret"), kSecret);

    const ConnectionProfile untested = f.profiles.create(f.input("Fabrikam"));
    EXPECT_EQ(untested.subscription_filter, std::nullopt);
    EXPECT_EQ(untested.last_test_result, std::nullopt);
    const auto all = f.profiles.list();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "Fabrikam"); // newest first
}

TEST(ConnectionProfiles, ASecretThatCannotBeStoredLeavesNoProfileBehind) {
    Fixture f;
    f.secrets.fail_writes = "The keychain is locked";
    EXPECT_EQ(error_of([&] { f.profiles.create(f.input()); }),
              "Failed to store secret securely: The keychain is locked");
    EXPECT_EQ(f.db.count("SELECT count(*) FROM connection_profiles"), 0);
}

TEST(ConnectionProfiles, TestRecordsTheOutcomeOnTheProfile) {
    Fixture f;
    const ConnectionProfile p = f.profiles.create(f.input());
    const host::AzureTestResult ok = f.profiles.test(p);
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.message, "Connected successfully. Found 2 subscription(s).");
    auto stored = *f.profiles.get(p.id);
    EXPECT_EQ(stored.last_test_result, "success");
    EXPECT_EQ(stored.last_test_message, ok.message);
    EXPECT_EQ(stored.updated_at, *stored.last_tested_at);

    // A rejected secret rejects the test; the identity platform's text reaches the caller.
    f.secrets.set("profile:" + p.id + ":client_secret", "wrong");
    EXPECT_THAT(error_of([&] { f.profiles.test(p); }),
                HasSubstr("Authentication failed (401 Unauthorized): "));

    f.secrets.remove("profile:" + p.id + ":client_secret");
    EXPECT_EQ(error_of([&] { f.profiles.test(p); }), "Client secret not found in secure storage");
    EXPECT_EQ(error_of([&] { f.profiles.access_token(p.id); }),
              "Client secret not found in secure storage");
    EXPECT_EQ(error_of([&] { f.profiles.access_token("missing"); }),
              "Connection profile not found");
}

TEST(ConnectionProfiles, DeleteKeepsSessionsWithoutTheProfileAndRemovesTheSecret) {
    Fixture f;
    const ConnectionProfile p = f.profiles.create(f.input());
    const auto project =
        f.db.store().create_project({"P", std::nullopt, "azure", "inherited", std::nullopt});
    f.db.db().exec(
        "INSERT INTO ingestion_sessions (id, project_id, source_type, connection_profile_id) "
        "VALUES ('sess-1', '" +
        project.id + "', 'azure_api', '" + p.id + "')");
    f.profiles.remove(p.id);
    EXPECT_EQ(f.db.count("SELECT count(*) FROM connection_profiles"), 0);
    EXPECT_EQ(f.db.count("SELECT count(*) FROM ingestion_sessions WHERE id = 'sess-1' AND "
                         "connection_profile_id IS NULL"),
              1);
    EXPECT_TRUE(f.secrets.items().empty());
}

TEST(ConnectionProfiles, AFormTestIsForgottenWhenTheCredentialsChange) {
    TestMemo memo;
    memo.remember("t", "c", "secret",
                  {true, 1, {}, "Connected successfully. Found 1 subscription(s)."});
    EXPECT_TRUE(memo.result_for("t", "c", "secret"));
    EXPECT_FALSE(memo.result_for("t2", "c", "secret"));
    EXPECT_FALSE(memo.result_for("t", "c2", "secret"));
    EXPECT_FALSE(memo.result_for("t", "c", "secret2"));
    EXPECT_FALSE(memo.result_for("tc", "", "secret")); // fields cannot run into each other
    memo.forget();
    EXPECT_FALSE(memo.result_for("t", "c", "secret"));
}

// Fails migration the first two times, like a bridge call that rejects.
class FlakyMigrationHost : public host::NativeHost {
public:
    using NativeHost::NativeHost;
    int attempts = 0;
    bool migrate_legacy_secrets() override {
        if (++attempts <= 2) throw Error("keychain daemon not ready");
        return false;
    }
};

TEST(SecretVault, MigratesOnceAndRetriesAfterAFailureWarningOnlyOnce) {
    host::secrets::MemorySecretStore store;
    FlakyMigrationHost host(store, {});
    std::ostringstream console;
    SecretVault vault(host, &console);
    EXPECT_EQ(vault.api_key(), std::nullopt); // goes on despite the failed migration
    vault.set_api_key("sk-ant-x");
    EXPECT_EQ(host.attempts, 2);
    EXPECT_EQ(vault.api_key(), "sk-ant-x");
    vault.remove_api_key();
    EXPECT_EQ(host.attempts, 3); // succeeded on the third try, never run again
    EXPECT_EQ(console.str(), "Legacy secret migration failed; continuing without it: keychain "
                             "daemon not ready\n");
}

TEST(SecretHygiene, NoSecretOrTokenReachesTheDatabaseItsLogOrTheConfigDirectory) {
    Fixture f;
    const auto dir = f.db.path().parent_path();
    // An older build's secret file is moved into the keychain on the first secret access.
    std::ofstream(dir / "secure-profiles.json") << R"({"ai_api_key":"sk-ant-LEAKCHECK-key"})";

    // Everything written to standard error while the flows run is searched too.
    std::ostringstream captured_err;
    auto* old_err = std::cerr.rdbuf(captured_err.rdbuf());
    std::vector<std::string> texts; // messages and results a screen would show
    {
        const ConnectionProfile p = f.profiles.create(f.input());
        texts.push_back(to_json(p).dump());
        texts.push_back(host::Json(f.profiles.test(p)).dump());
        const std::string token = f.profiles.access_token(p.id);
        EXPECT_EQ(token, kAccessToken);
        texts.push_back(host::Json(f.native.azure_list_subscriptions(token)).dump());
        for (const auto& q : f.profiles.list())
            texts.push_back(to_json(q).dump());
        f.secrets.set("profile:" + p.id + ":client_secret", std::string(kSecret) + "-wrong");
        texts.push_back(error_of([&] { f.profiles.test(p); }));
        texts.push_back(
            error_of([&] { f.native.azure_list_subscriptions(std::string(kAccessToken) + "x"); }));
        f.secrets.fail_writes = std::string("refused"); // failure texts must not echo values
        texts.push_back(error_of([&] { f.profiles.create(f.input("Again")); }));
        f.secrets.fail_writes.clear();
        f.profiles.remove(p.id);
        f.profiles.create(f.input("Kept"));
    }
    std::cerr.rdbuf(old_err);
    texts.push_back(captured_err.str());
    texts.push_back(f.console.str());
    EXPECT_EQ(f.secrets.items().at("ai_api_key"), "sk-ant-LEAKCHECK-key");

    std::vector<std::pair<std::string, std::string>> files; // name, content
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.emplace_back(entry.path().filename(), file_bytes(entry.path()));
    ASSERT_TRUE(std::any_of(files.begin(), files.end(),
                            [](const auto& file) { return file.first == "vantrel.db-wal"; }));
    for (const std::string& needle :
         {std::string(kSecret), std::string(kAccessToken), std::string("LEAKCHECK")}) {
        for (const auto& [name, content] : files)
            EXPECT_EQ(content.find(needle), std::string::npos) << needle << " found in " << name;
        for (const auto& t : texts)
            EXPECT_EQ(t.find(needle), std::string::npos) << needle << " in " << t;
    }
}

} // namespace
