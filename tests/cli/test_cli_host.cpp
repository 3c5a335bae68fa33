// vantrel-cli's invoke and settings commands, run as a user would run them.
#include "fakes/fake_http.h"
#include "fixtures/temp_dir.h"

#include <QProcess>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using vantrel::testing::FakeHttpServer;
using vantrel::testing::TempDir;

namespace {

struct CliRun {
    int code;
    std::string out, err;
};

class Cli {
public:
    CliRun operator()(QStringList args, const std::string& input = "") const {
        QProcess p;
        p.start(VANTREL_CLI,
                QStringList{"--db", QString::fromStdString((dir_ / "vantrel.db").string())} + args);
        p.write(input.data(), static_cast<qint64>(input.size()));
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return {p.exitCode(), p.readAllStandardOutput().toStdString(),
                p.readAllStandardError().toStdString()};
    }

private:
    TempDir dir_;
};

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
    EXPECT_EQ(cli({"settings", "set", "azure_cloud", "custom"}).code, 0);
    EXPECT_EQ(
        cli({"settings", "set", "azure_login_base", QString::fromStdString(login.base())}).code, 0);
    EXPECT_EQ(cli({"settings", "set", "azure_arm_base", QString::fromStdString(arm.base())}).code,
              0);
    EXPECT_EQ(cli({"settings", "get", "azure_cloud"}).out, "custom\n");
    EXPECT_THAT(cli({"settings", "list"}).out, HasSubstr("azure_arm_base"));

    const CliRun ok = cli({"invoke", "azure_test_connection"},
                          R"({"tenantId":"tenant-1","clientId":"c","clientSecret":"cli-secret"})");
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_THAT(ok.out,
                HasSubstr(R"("message": "Connected successfully. Found 2 subscription(s).")"));

    const CliRun wrong = cli({"invoke", "azure_test_connection"},
                             R"({"tenantId":"tenant-1","clientId":"c","clientSecret":"nope"})");
    EXPECT_EQ(wrong.code, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err,
              "Authentication failed (401 Unauthorized): {\"error\":\"invalid_client\"}\n");

    const CliRun missing = cli({"invoke", "azure_list_resources"}, R"({"accessToken":"tok"})");
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err,
              "Command azure_list_resources: missing required argument `subscriptionId`\n");
    EXPECT_EQ(arm.seen().size(), 1u); // the refused call never reached the network
}

TEST(CliHost, SettingsAcceptOnlyTheProgramsKeys) {
    Cli cli;
    EXPECT_EQ(cli({"settings", "set", "ai_provider", "anthropic"}).code, 0);
    EXPECT_EQ(cli({"settings", "get", "ai_provider"}).out, "anthropic\n");
    for (const QStringList& refused : {QStringList{"settings", "set", "ai_api_key", "sk-plain"},
                                       QStringList{"settings", "set", "ai_provider", "mistral"},
                                       QStringList{"settings", "set", "azure_cloud", "mars"},
                                       QStringList{"settings", "get", "no_such_key"}}) {
        const CliRun r = cli(refused);
        EXPECT_EQ(r.code, 1) << refused.join(' ').toStdString();
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_THAT(cli({"settings", "list", "--json"}).out, ::testing::Not(HasSubstr("sk-plain")));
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
        const CliRun r = cli({"settings", "set", c.key, c.value});
        EXPECT_EQ(r.code, 1) << c.value;
        EXPECT_EQ(r.err, c.err) << c.value;
    }
    const std::string listed = cli({"settings", "list", "--json"}).out;
    EXPECT_THAT(listed, ::testing::Not(HasSubstr("evil.example")));
    EXPECT_THAT(listed, ::testing::Not(HasSubstr("hunter2")));
    EXPECT_EQ(cli({"settings", "set", "ai_compatible_base", "http://127.0.0.1:11434/v1"}).code, 0);
    EXPECT_EQ(cli({"settings", "get", "ai_compatible_base"}).out, "http://127.0.0.1:11434/v1\n");
}

} // namespace
