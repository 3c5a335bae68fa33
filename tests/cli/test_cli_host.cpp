// vantrel-cli's invoke and settings commands, run as a user would run them.
#include "fakes/fake_http.h"
#include "fixtures/cli.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using vantrel::testing::Cli;
using vantrel::testing::FakeHttpServer;
using vantrel::testing::ProcessResult;

namespace {

TEST(CliHost, InvokeTestsAConnectionAgainstACustomCloud) {
    FakeHttpServer login, arm;
    login.server().Post(
        "/tenant-1/oauth2/v2.0/token", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_param_value("client_secret") != "cli-secret") {
                res.status = 401;
                res.set_content(R"({"error":"invalid_client"})", "application/json");
                return;
            }
            res.set_content(R"({"token_type":"Bearer","expires_in":3599,"access_token":"tok"})",
                            "application/json");
        });
    arm.server().Get("/subscriptions", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            R"({"value":[{"subscriptionId":"s-1","displayName":"Prod","state":"Enabled"},{"subscriptionId":"s-2","displayName":"Dev","state":"Enabled"}],"nextLink":null})",
            "application/json");
    });
    Cli cli;
    EXPECT_EQ(cli.run({"settings", "set", "azure_cloud", "custom"}).exit_code, 0);
    EXPECT_EQ(cli.run({"settings", "set", "azure_login_base", login.base()}).exit_code, 0);
    EXPECT_EQ(cli.run({"settings", "set", "azure_arm_base", arm.base()}).exit_code, 0);
    EXPECT_EQ(cli.run({"settings", "get", "azure_cloud"}).out, "custom\n");
    EXPECT_THAT(cli.run({"settings", "list"}).out, HasSubstr("azure_arm_base"));

    const ProcessResult ok =
        cli.run({"invoke", "azure_test_connection"},
                R"({"tenantId":"tenant-1","clientId":"c","clientSecret":"cli-secret"})");
    EXPECT_EQ(ok.exit_code, 0) << ok.err;
    EXPECT_THAT(ok.out,
                HasSubstr(R"("message": "Connected successfully. Found 2 subscription(s).")"));

    const ProcessResult wrong =
        cli.run({"invoke", "azure_test_connection"},
                R"({"tenantId":"tenant-1","clientId":"c","clientSecret":"nope"})");
    EXPECT_EQ(wrong.exit_code, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err,
              "Authentication failed (401 Unauthorized): {\"error\":\"invalid_client\"}\n");

    const ProcessResult missing =
        cli.run({"invoke", "azure_list_resources"}, R"({"accessToken":"tok"})");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err,
              "Command azure_list_resources: missing required argument `subscriptionId`\n");
    EXPECT_EQ(arm.seen().size(), 1u); // the refused call never reached the network
}

TEST(CliHost, SettingsAcceptOnlyTheProgramsKeys) {
    Cli cli;
    EXPECT_EQ(cli.run({"settings", "set", "ai_provider", "anthropic"}).exit_code, 0);
    EXPECT_EQ(cli.run({"settings", "get", "ai_provider"}).out, "anthropic\n");
    const std::vector<std::string> refusals[] = {{"settings", "set", "ai_api_key", "sk-plain"},
                                                 {"settings", "set", "ai_provider", "mistral"},
                                                 {"settings", "set", "azure_cloud", "mars"},
                                                 {"settings", "get", "no_such_key"}};
    for (const auto& refused : refusals) {
        const ProcessResult r = cli.run(refused);
        EXPECT_EQ(r.exit_code, 1) << ::testing::PrintToString(refused);
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_THAT(cli.run({"settings", "list", "--json"}).out, ::testing::Not(HasSubstr("sk-plain")));
}

TEST(CliHost, EndpointSettingsWithUserInfoQueryOrPlainHttpAreRefused) {
    Cli cli;
    const struct {
        const char* key;
        const char* value;
        const char* err;
    } refused[] = {
        {"azure_arm_base", "http://127.0.0.1:1@evil.example",
         "\"azure_arm_base\" must not contain user info (a name or password before \"@\").\n"},
        {"azure_login_base", "https://user:hunter2@login.example",
         "\"azure_login_base\" must not contain user info (a name or password before \"@\").\n"},
        {"ai_openai_base", "https://api.example/v1?key=x",
         "\"ai_openai_base\" must not contain a query (\"?\").\n"},
        {"ai_compatible_base", "http://gateway.internal:8080",
         "\"ai_compatible_base\" must be an https:// address (plain http:// only for this "
         "computer).\n"},
    };
    for (const auto& c : refused) {
        const ProcessResult r = cli.run({"settings", "set", c.key, c.value});
        EXPECT_EQ(r.exit_code, 1) << c.value;
        EXPECT_EQ(r.err, c.err) << c.value;
    }
    const std::string listed = cli.run({"settings", "list", "--json"}).out;
    EXPECT_THAT(listed, ::testing::Not(HasSubstr("evil.example")));
    EXPECT_THAT(listed, ::testing::Not(HasSubstr("hunter2")));
    EXPECT_EQ(
        cli.run({"settings", "set", "ai_compatible_base", "http://127.0.0.1:11434/v1"}).exit_code,
        0);
    EXPECT_EQ(cli.run({"settings", "get", "ai_compatible_base"}).out,
              "http://127.0.0.1:11434/v1\n");
}

} // namespace
