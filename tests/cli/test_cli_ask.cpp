// vantrel-cli ask, in-process with a keychain in memory and every AI call sent to a fake
// provider: the answer on standard output, one line per tool call on standard error, the
// JSON form, failures with the classifier's message, and the usage of every run.
#include "cli/command.h"
#include "core/settings/secret_vault.h"
#include "core/store/clock.h"
#include "core/store/store.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "fixtures/cli_in_process.h"
#include "fixtures/temp_dir.h"
#include "host/db/database.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <SQLiteCpp/Database.h>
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
using ::testing::StartsWith;
using vantrel::testing::FakeAiPeer;

namespace {

// Kept distinctive because the first test ends by searching for this text in the output and the
// database bytes, where a chance match would mislead.
const std::string kKey = "sk-fake.cli.ask.key.7f6e5d4c";
const std::string kProject = "seed-contoso-001";
const std::string kQuestion = "What resources are exposed to the internet?";

using Ran = vantrel::testing::InProcessRun;

// Each test gets a new fixture with the key stored and the demo project loaded. Within a test, the
// runs share the peer, the keychain and the database file, so scripted replies, recorded calls and
// usage add up from one run to the next.
class CliAsk : public ::testing::Test {
protected:
    CliAsk() {
        secrets.set(settings::kApiKeySecret, kKey);
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor. A failed load is reported but the test body still runs.
        EXPECT_EQ(run({"demo", "load"}).code, 0);
    }

    Ran run(std::vector<std::string> words) {
        // A new host for each run stands in for a new process. Only what the fixture holds carries
        // over, so a key removed between two runs is gone for the second.
        host::NativeHost native(secrets, vantrel::testing::ai_peer_host_options(peer));
        return vantrel::testing::run_cli_in_process(native, db.string(), std::move(words));
    }

    // Calls and total tokens recorded under "ai_analyst" this month.
    std::pair<std::int64_t, std::int64_t> analyst_usage() {
        auto database = host::db::open_database(db);
        store::Store store(*database);
        for (const auto& op : store.usage_by_operation(store::now_timestamp().substr(0, 7)))
            if (op.operation == "ai_analyst") return {op.calls, op.total_tokens};
        // A month without such an entry reads as zero calls and zero tokens.
        return {0, 0};
    }

    std::string database_bytes() const {
        std::string all;
        // SQLite can keep committed pages in the "-wal" file until a checkpoint, so the main file
        // alone could miss recent writes. A file that does not exist adds no bytes.
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(db.string() + suffix, std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return all;
    }

    FakeAiPeer peer;
    vantrel::testing::TempDir dir;
    // Members are initialised in the order of their declaration, so dir has to stay above db,
    // which is built from it.
    std::filesystem::path db = dir / "v.db";
    host::secrets::MemorySecretStore secrets;
};

TEST_F(CliAsk, AnswersWithTheToolCallsListedAndRecordsTheUsage) {
    // Two identical pairs of replies, one for the plain run and one for the JSON run. Each run
    // takes a reply that asks for tools and then the one that answers, so the order of the pushes
    // matters.
    for (int i = 0; i < 2; ++i) {
        peer.push({200, FakeAiPeer::openai_tool_reply(
                            {{"c1", "get_findings", "{}"},
                             {"c2", "list_resources", R"({"typeContains":"ip","limit":5})"}},
                            {}, 1000, 50)});
        peer.push({200, FakeAiPeer::openai_reply("- pip-web is public.", "stop", 2000, 80)});
    }

    const Ran plain = run({"ask", kProject, kQuestion});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out, "- pip-web is public.\n");
    EXPECT_EQ(plain.err, "get_findings: assessment findings\n"
                         "list_resources: type contains \"ip\" · limit 5\n");

    // The first request of the plain run, made before any tool had run: the system prompt, then
    // the question as typed.
    const auto first = peer.calls()[0].json();
    EXPECT_EQ(first["model"], "gpt-5.6-terra");
    EXPECT_THAT(first["messages"][0]["content"].get<std::string>(),
                StartsWith("You are Rizir, an Azure environment analyst"));
    EXPECT_EQ(first["messages"][1]["content"], kQuestion);
    EXPECT_EQ(first["tools"].size(), 4u);

    const Ran json = run({"ask", kProject, kQuestion, "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    // The ordered type keeps members as they were written. The default json type sorts them by
    // name, which would make the comparison of their order below meaningless.
    const auto j = nlohmann::ordered_json::parse(json.out);
    std::vector<std::string> members;
    for (const auto& [k, v] : j.items())
        members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"answer", "steps", "iterations", "usage",
                                                 "truncated", "model"}));
    EXPECT_EQ(j["answer"], "- pip-web is public.");
    EXPECT_EQ(j["iterations"], 2);
    // Usage is summed over both replies: 1000 + 2000 prompt tokens and 50 + 80 completion tokens.
    EXPECT_EQ(j["usage"],
              (nlohmann::ordered_json{{"prompt_tokens", 3000}, {"completion_tokens", 130}}));
    EXPECT_EQ(j["truncated"], false);
    EXPECT_EQ(j["model"], "gpt-reply-name");
    ASSERT_EQ(j["steps"].size(), 2u);
    EXPECT_EQ(j["steps"][1]["name"], "list_resources");
    EXPECT_EQ(j["steps"][1]["args"],
              (nlohmann::ordered_json{{"typeContains", "ip"}, {"limit", 5}}));
    // A step's result is a string that itself holds JSON, so it needs a second parse.
    const auto findings = nlohmann::json::parse(j["steps"][0]["result"].get<std::string>());
    EXPECT_EQ(findings["count"], findings["findings"].size());

    // Usage counts one call per run, although each run made two requests. The tokens are 2 × (3000
    // + 130) = 6260.
    EXPECT_EQ(analyst_usage(), std::make_pair(std::int64_t{2}, std::int64_t{6260}));
    for (const std::string& text : {plain.out, plain.err, json.out, json.err, database_bytes()})
        EXPECT_THAT(text, Not(HasSubstr(kKey)));
}

TEST_F(CliAsk, FailuresExitOneWithTheClassifiedMessage) {
    const Ran missing = run({"ask", "no-such-project", kQuestion});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "Project not found: no-such-project\n");

    // A question made of spaces alone counts as missing.
    const Ran blank = run({"ask", kProject, "   "});
    EXPECT_EQ(blank.code, 1);
    EXPECT_EQ(blank.err, "Missing argument: QUESTION\n");

    peer.push(
        {401, R"({"error":{"message":"Incorrect API key provided","code":"invalid_api_key"}})"});
    const Ran rejected = run({"ask", kProject, kQuestion});
    EXPECT_EQ(rejected.code, 1);
    EXPECT_EQ(rejected.out, "");
    EXPECT_EQ(rejected.err, "The AI API key is missing or invalid.\n");

    secrets.remove(settings::kApiKeySecret);
    const Ran keyless = run({"ask", kProject, kQuestion});
    EXPECT_EQ(keyless.code, 1);
    EXPECT_EQ(keyless.err, "Configure your AI API key in Settings first\n");
    // The one call is the rejected one, so the unknown project and the blank question reached no
    // provider either.
    EXPECT_EQ(peer.calls().size(), 1u); // nothing sent without a key
}

TEST_F(CliAsk, AFailedRunStillRecordsTheTokensItUsed) {
    peer.push(
        {200, FakeAiPeer::openai_tool_reply({{"c1", "list_resource_types", "{}"}}, {}, 100, 20)});
    // The second reply has no content and stops for length, which is what leads to the token
    // budget message below.
    peer.push({200, FakeAiPeer::openai_reply(std::nullopt, "length", 700, 8192)});
    const Ran r = run({"ask", kProject, kQuestion, "--json"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "list_resource_types: counts by resource type\n"
                     "The model used its entire token budget on reasoning. Try a smaller scope "
                     "or different model\n");
    // Both replies count although the run failed: 100 + 20 + 700 + 8192 = 9012 tokens, recorded as
    // one call.
    EXPECT_EQ(analyst_usage(), std::make_pair(std::int64_t{1}, std::int64_t{9012}));
}

} // namespace
