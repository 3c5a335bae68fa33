// The JSON command table: argument checks before a command runs, results in their JSON
// form, and the command's own error passed through unchanged.
#include "core/error.h"
#include "host/command_table.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::host;

namespace {

// Records calls; fails azure_authenticate the way the identity platform would.
class RecordingHost : public Host {
public:
    using Host::azure_get_resource_details; // the gated form stays the base's
    // One entry per recorded call, in order. Tests compare the whole list, or expect it empty to
    // prove that a refused call never reached the host.
    std::vector<std::string> calls;
    std::map<std::string, std::string> secrets;

    // An unknown key gives nullopt, which the table must turn into a JSON null and not into an
    // error.
    std::optional<std::string> get_secret(const std::string& key) override {
        calls.push_back("get_secret " + key);
        auto it = secrets.find(key);
        return it == secrets.end() ? std::nullopt : std::optional(it->second);
    }
    // Records the key but not the value; the stored value is checked by reading it back through
    // get_secret.
    void set_secret(const std::string& key, const std::string& value) override {
        calls.push_back("set_secret " + key);
        secrets[key] = value;
    }
    void delete_secret(const std::string& key) override { calls.push_back("delete_secret " + key); }
    bool migrate_legacy_secrets() override {
        calls.push_back("migrate_legacy_secrets");
        return false;
    }
    // Throws whatever it is given, with JSON quotes inside the message, so that any rewording or
    // escaping on the way through the table would show.
    TokenResponse azure_authenticate(const std::string&, const std::string&,
                                     const std::string&) override {
        calls.push_back("azure_authenticate");
        throw Error("Authentication failed (401 Unauthorized): {\"error\":\"invalid_client\"}");
    }
    AzureTestResult azure_test_connection(const std::string& t, const std::string&,
                                          const std::string&) override {
        calls.push_back("azure_test_connection " + t);
        return {true,
                1,
                {{"s-1", "Prod", "Enabled"}},
                "Connected successfully. Found 1 subscription(s)."};
    }
    std::vector<AzureSubscription> azure_list_subscriptions(const std::string&) override {
        calls.push_back("azure_list_subscriptions");
        return {};
    }
    std::vector<AzureResourceGroup> azure_list_resource_groups(const std::string&,
                                                               const std::string&) override {
        calls.push_back("azure_list_resource_groups");
        return {};
    }
    // Records both arguments, which shows the order they arrive in. The three trailing nulls of
    // the result are there to check that empty members are written as null and not left out.
    std::vector<AzureResource> azure_list_resources(const std::string& token,
                                                    const std::string& sub) override {
        calls.push_back("azure_list_resources " + token + " " + sub);
        return {{"/subscriptions/s-1/x", "x", "Microsoft.Web/sites", "westeurope", nullptr, nullptr,
                 nullptr}};
    }
    // The members are deliberately not in alphabetical order, so a table that sorted them would be
    // noticed.
    Json azure_get_resource_details(const std::string&, const std::string& id,
                                    const std::string&) override {
        calls.push_back("azure_get_resource_details " + id);
        return Json::parse(R"({"z":1,"a":2})");
    }
    // The user's files are read by screens and the CLI directly, never through the table.
    std::int64_t input_file_size(const std::string&) override { throw Error("not a command"); }
    std::string read_input_file(const std::string&, std::int64_t) override {
        throw Error("not a command");
    }
    vantrel::ingest::Workbook read_xls(std::string_view) override { throw Error("not a command"); }
    // A dash in the record stands for an optional field that arrived unset. The model is echoed in
    // the answer, or "default" when there was none.
    AiGenerateResult generate_ai_text(const AiGenerateInput& in, std::stop_token) override {
        calls.push_back("generate_ai_text " + in.provider.value_or("-") + " " +
                        in.model.value_or("-"));
        return {"answer", 1, 2, 3, false, in.model.value_or("default")};
    }
    // Returns the body it received, so the caller's result shows that it passed through unchanged
    // in both directions.
    Json call_ai_provider(const ProviderRequest& in, std::stop_token) override {
        calls.push_back("call_ai_provider " + in.provider);
        return in.body;
    }
    // The token is fixed and comes back as a bare string; putting it into an object is the table's
    // work.
    std::string register_export_path(const std::string& path) override {
        calls.push_back("register_export_path " + path);
        return "export-1";
    }
    // Records the bytes as text, so a list of numbers sent by the caller can be read as
    // characters.
    void write_registered_export(const std::string& token, std::string_view contents) override {
        calls.push_back("write_registered_export " + token + " " + std::string(contents));
    }
    void write_registered_text_export(const std::string& token,
                                      const std::string& contents) override {
        calls.push_back("write_registered_text_export " + token + " " + contents);
    }
    std::string build_xlsx(const XlsxWorkbook&) override { throw Error("not a command"); }
};

// Catches only Error, so an exception of another type escapes and fails the test. The fixed text
// for a call that went through makes an unexpected success readable in the failure message.
std::string error_of(RecordingHost& h, const std::string& name, const Json& args) {
    try {
        invoke(h, name, args);
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(CommandTable, RefusesBadCallsBeforeTheCommandRuns) {
    RecordingHost host;
    // A null argument counts as missing, while one of the wrong type gets its own message. The
    // same holds for the arguments as a whole: null is taken as having none, so get_secret then
    // complains about `key`, but an array is refused outright. Names are case-sensitive:
    // `clientid` does not serve as `clientId`.
    const struct {
        const char* command;
        Json args;
        const char* expected;
    } cases[] = {
        {"azure_list_resources",
         {{"accessToken", "t"}},
         "Command azure_list_resources: missing required argument `subscriptionId`"},
        {"azure_list_resources",
         {{"accessToken", "t"}, {"subscriptionId", nullptr}},
         "Command azure_list_resources: missing required argument `subscriptionId`"},
        {"azure_list_resources",
         {{"accessToken", "t"}, {"subscriptionId", 42}},
         "Command azure_list_resources: argument `subscriptionId` must be a string"},
        {"set_secret",
         {{"key", "k"}, {"value", Json::array({1})}},
         "Command set_secret: argument `value` must be a string"},
        {"get_secret", Json::array(), "Command get_secret: arguments must be a JSON object"},
        {"get_secret", nullptr, "Command get_secret: missing required argument `key`"},
        {"drop_database", Json::object(), "Unknown command: drop_database"},
        {"azure_authenticate",
         {{"tenantId", "t"}, {"clientid", "c"}, {"clientSecret", "s"}},
         "Command azure_authenticate: missing required argument `clientId`"},
        {"write_registered_export",
         {{"token", "t"}, {"contents", "abc"}},
         "Command write_registered_export: argument `contents` must be an array"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of(host, c.command, c.args), c.expected)
            << c.command << " " << c.args.dump();
    // All cases share one host, so a single command that ran despite its bad arguments would leave
    // an entry here.
    EXPECT_TRUE(host.calls.empty());
}

TEST(CommandTable, ReturnsResultsInTheirJsonFormAndPassesErrorsThrough) {
    RecordingHost host;
    // Nothing is stored yet, so null means "no such secret". The null from set_secret on the next
    // line is the result of a command that returns nothing.
    EXPECT_EQ(invoke(host, "get_secret", {{"key", "ai_api_key"}}), Json(nullptr));
    EXPECT_EQ(invoke(host, "set_secret", {{"key", "ai_api_key"}, {"value", "v"}}), Json(nullptr));
    EXPECT_EQ(invoke(host, "get_secret", {{"key", "ai_api_key"}}), Json("v"));
    // A command without parameters accepts null in place of an arguments object.
    EXPECT_EQ(invoke(host, "migrate_legacy_secrets", nullptr), Json(false));
    // Comparing the dumped text fixes the member order and the explicit nulls too. The unknown
    // argument `extra` is ignored, not refused.
    EXPECT_EQ(
        invoke(host, "azure_list_resources",
               {{"accessToken", "tok"}, {"subscriptionId", "s-1"}, {"extra", 1}})
            .dump(),
        R"([{"id":"/subscriptions/s-1/x","name":"x","resource_type":"Microsoft.Web/sites","location":"westeurope","tags":null,"sku":null,"properties":null}])");
    EXPECT_EQ(
        invoke(host, "azure_test_connection",
               {{"tenantId", "t"}, {"clientId", "c"}, {"clientSecret", "s"}})
            .dump(),
        R"({"success":true,"subscription_count":1,"subscriptions":[{"subscription_id":"s-1","display_name":"Prod","state":"Enabled"}],"message":"Connected successfully. Found 1 subscription(s)."})");
    // The host's own JSON comes back with z still before a, so the table neither sorts nor
    // reshapes it.
    EXPECT_EQ(invoke(host, "azure_get_resource_details",
                     {{"accessToken", "t"}, {"resourceId", "/x"}, {"apiVersion", "1"}})
                  .dump(),
              R"({"z":1,"a":2})");
    // The expected text is exactly what the host threw. The "Command ...:" prefix belongs to the
    // table's own argument errors and must not be added here.
    EXPECT_EQ(error_of(host, "azure_authenticate",
                       {{"tenantId", "t"}, {"clientId", "c"}, {"clientSecret", "s"}}),
              "Authentication failed (401 Unauthorized): {\"error\":\"invalid_client\"}");
}

TEST(CommandTable, PassesStructuredInputsToTheAiCommands) {
    RecordingHost host;
    // The fields sit one level down, under `input`, and use snake_case names, unlike the camelCase
    // arguments of the Azure commands. The null model must reach the host as unset, which the
    // answer shows as "default" and the record below as a dash.
    EXPECT_EQ(
        invoke(host, "generate_ai_text",
               {{"input",
                 {{"user_prompt", "u"},
                  {"system_prompt", "s"},
                  {"api_key", "k"},
                  {"provider", "anthropic"},
                  {"model", nullptr}}}})
            .dump(),
        R"({"text":"answer","prompt_tokens":1,"completion_tokens":2,"total_tokens":3,"truncated":false,"model":"default"})");
    // The braces {1, 2} become a JSON array, which shows that the body need not be an object.
    EXPECT_EQ(invoke(host, "call_ai_provider",
                     {{"input", {{"provider", "openai"}, {"api_key", "k"}, {"body", {1, 2}}}}})
                  .dump(),
              "[1,2]");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"generate_ai_text anthropic -",
                                                    "call_ai_provider openai"}));
}

TEST(CommandTable, AnswersTheSecretAzureAndAiCommands) {
    // Compares names and order together, so adding, removing or moving a command means changing
    // this list. Host methods such as read_input_file, read_xls and build_xlsx are absent because
    // they cannot be called by name.
    EXPECT_EQ(
        command_names(),
        (std::vector<std::string>{
            "get_secret", "set_secret", "delete_secret", "migrate_legacy_secrets",
            "azure_authenticate", "azure_test_connection", "azure_list_subscriptions",
            "azure_list_resource_groups", "azure_list_resources", "azure_get_resource_details",
            "generate_ai_text", "call_ai_provider", "register_export_path",
            "write_registered_export", "write_registered_text_export"}));
}

TEST(CommandTable, CarriesExportPathsAndBytes) {
    RecordingHost host;
    EXPECT_EQ(invoke(host, "register_export_path", {{"path", "/tmp/r.pdf"}}).dump(),
              R"({"token":"export-1"})");
    // The contents travel as a list of numbers: 104 and 105 are the bytes of "hi", which is what
    // the host records below.
    EXPECT_EQ(
        invoke(host, "write_registered_export", {{"token", "export-1"}, {"contents", {104, 105}}}),
        Json(nullptr));
    EXPECT_EQ(
        invoke(host, "write_registered_text_export", {{"token", "export-1"}, {"contents", "text"}}),
        Json(nullptr));
    // 256 and -1 lie just outside the range of a byte, 1.5 is no whole number and "a" is no number
    // at all. Each is inside a proper array, so the message differs from the one for contents that
    // are not an array.
    for (const Json& bad : {Json(256), Json(-1), Json(1.5), Json("a")})
        EXPECT_EQ(error_of(host, "write_registered_export",
                           {{"token", "t"}, {"contents", Json::array({bad})}}),
                  "Command write_registered_export: argument `contents` must be a list of byte "
                  "values 0 to 255")
            << bad.dump();
    // Exactly three entries: the four refused writes above used the same host and left no trace,
    // so no byte is written before the whole list has been checked.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"register_export_path /tmp/r.pdf",
                                                    "write_registered_export export-1 hi",
                                                    "write_registered_text_export export-1 text"}));
}

} // namespace
