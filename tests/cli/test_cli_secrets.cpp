// vantrel-cli secrets and invoke's secret commands, in-process over an in-memory keychain:
// values go in through standard input only and never come out.
#include "cli/command.h"
#include "core/settings/secret_vault.h"
#include "fixtures/cli_in_process.h"
#include "fixtures/temp_dir.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

using namespace vantrel;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kKey = "sk-cli.secrets.value.93b1";

using Ran = vantrel::testing::InProcessRun;

class CliSecrets : public ::testing::Test {
protected:
    Ran run(std::vector<std::string> words, const std::string& input = {}) {
        host::NativeHost native(secrets, {});
        const Ran ran =
            vantrel::testing::run_cli_in_process(native, db.string(), std::move(words), input);
        seen += ran.out + ran.err;
        return ran;
    }

    std::string database_bytes() const {
        std::string all;
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream file(db.string() + suffix, std::ios::binary);
            all.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return all;
    }

    vantrel::testing::TempDir dir;
    std::filesystem::path db = dir / "v.db";
    host::secrets::MemorySecretStore secrets;
    std::string seen; // everything the command line printed
};

TEST_F(CliSecrets, SetListAndDeleteTheKeyAndProfileSecrets) {
    const Ran fresh = run({"--json", "secrets", "list"});
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_EQ(nlohmann::json::parse(fresh.out),
              nlohmann::json::parse(R"([{"name":"ai_api_key","for":"AI provider API key",
                                         "set":false}])"));

    const Ran set = run({"secrets", "set", "ai_api_key"}, kKey + "\n");
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "Stored ai_api_key (AI provider API key) in the keychain\n");
    EXPECT_EQ(secrets.items().at(settings::kApiKeySecret), kKey) << "the line end is dropped";

    const Ran created =
        run({"--json", "profiles", "create", "--name", "Prod", "--tenant", "t", "--client", "c"},
            "first-client-secret");
    ASSERT_EQ(created.code, 0) << created.err;
    const std::string profile = nlohmann::json::parse(created.out)["id"];
    const std::string profile_secret = settings::profile_secret_key(profile);
    ASSERT_EQ(run({"secrets", "set", profile_secret}, "second-client-secret").code, 0);
    EXPECT_EQ(secrets.items().at(profile_secret), "second-client-secret");

    const Ran listed = run({"secrets", "list"});
    EXPECT_THAT(listed.out, HasSubstr("ai_api_key"));
    EXPECT_THAT(listed.out, HasSubstr(profile_secret));
    EXPECT_THAT(listed.out, HasSubstr("client secret of profile Prod"));

    const Ran deleted = run({"secrets", "delete", "ai_api_key"});
    EXPECT_EQ(deleted.code, 0) << deleted.err;
    EXPECT_EQ(deleted.out, "Deleted ai_api_key from the keychain\n");
    EXPECT_EQ(secrets.items().count(settings::kApiKeySecret), 0u);
    const auto after = nlohmann::json::parse(run({"--json", "secrets", "list"}).out);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]["set"], false);
    EXPECT_EQ(after[1]["set"], true);

    for (const char* value : {kKey.c_str(), "first-client-secret", "second-client-secret"}) {
        EXPECT_THAT(seen, Not(HasSubstr(value)));
        EXPECT_THAT(database_bytes(), Not(HasSubstr(value)));
    }
}

TEST_F(CliSecrets, RefusalsNeverRepeatTheValue) {
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string err;
    } cases[] = {
        {{"secrets", "set", "ai_api_key", kKey},
         "",
         "secrets set takes the value on standard input, not as an argument\n"},
        {{"secrets", "set", "ai_api_key"}, "\n", "No value on standard input for ai_api_key\n"},
        {{"secrets", "set", "openai_key"},
         kKey,
         "Unknown secret openai_key (secrets: ai_api_key)\n"},
        {{"secrets", "delete", "profile:nope:client_secret"},
         "",
         "Unknown secret profile:nope:client_secret (secrets: ai_api_key)\n"},
        {{"secrets", "set"}, kKey, "Missing argument: NAME\n"},
    };
    for (const auto& c : cases) {
        const Ran r = run(c.args, c.input);
        EXPECT_EQ(r.code, 1) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(secrets.items().empty());
    EXPECT_THAT(seen, Not(HasSubstr(kKey)));
}

TEST_F(CliSecrets, InvokeSaysWhenACommandReturnsNothing) {
    const Ran text = run({"invoke", "set_secret"}, R"({"key":"ai_api_key","value":"v-1"})");
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out, "set_secret: done\n");
    // Scripts asking for JSON get the command's own result.
    const Ran json = run({"--json", "invoke", "delete_secret"}, R"({"key":"ai_api_key"})");
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out, "null\n");
    EXPECT_TRUE(secrets.items().empty());
}

// The keychain layer's text for a machine without a session bus reads as what to do.
TEST_F(CliSecrets, AnUnreachableKeychainSaysHowToRunOne) {
    secrets.fail_reads = "Cannot autolaunch D-Bus without X11 $DISPLAY";
    const Ran r = run({"secrets", "list"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("The desktop keychain is needed for API keys and client secrets, and "
                          "none can be reached (Failed to read secret securely: Cannot autolaunch "
                          "D-Bus without X11 $DISPLAY).\n",
                          0),
              0u)
        << r.err;
    EXPECT_THAT(r.err, HasSubstr("dbus-run-session"));
    // Another keychain failure keeps its own text.
    secrets.fail_reads = "The user cancelled";
    EXPECT_EQ(run({"secrets", "list"}).err, "Failed to read secret securely: The user cancelled\n");
}

} // namespace
