// vantrel-cli topology design, in-process with a keychain in memory and every AI call sent
// to a fake provider: the request the architect sends, the saved draft and its warnings,
// the JSON form against the export, and failures that change nothing but the usage page.
#include "cli/command.h"
#include "core/ai/architect.h"
#include "core/settings/secret_vault.h"
#include "core/store/clock.h"
#include "core/store/store.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "fixtures/cli_in_process.h"
#include "fixtures/file_bytes.h"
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
using vantrel::testing::FakeAiPeer;
using vantrel::testing::file_bytes;

namespace {

// Drives the AI design command in-process: the fake peer plays the provider, the command runs its
// tool loop and turns the model's JSON answer into a saved draft, and the tests read back the
// draft and the recorded usage. The fixture holds the peer, the database file and the secret
// store, which outlive the single runs and carry state from one command to the next. Replies must
// be queued before a run, in the order its requests will use them. A failed design may add usage
// but must leave the earlier draft as it was.
const std::string kKey = "sk-fake.cli.architect.key.1b2c3d";
const std::string kProject = "seed-contoso-001";

// An answer as models tend to give it: a sentence of prose, then JSON in a code fence, with one
// key the model format does not use. The design must still be read from it. Its two omitted
// resources, one connection, one pattern and one assumption are the source of the counts checked
// below.
const std::string kModel = R"(Here is the model you asked for:
```json
{
  "groups": [
    {"id": "tier-web", "label": "Presentation / Web", "layer": 0},
    {"id": "tier-data", "label": "Data", "layer": 2}
  ],
  "assignments": [
    {"resource": "app-contoso-portal", "group": "tier-web"},
    {"resource": "sql-contoso-prod", "group": "tier-data"}
  ],
  "omit": ["nsg-web-tier", "nsg-app-tier"],
  "connections": [{"from": "app-contoso-portal", "to": "sql-contoso-prod", "label": "queries"}],
  "patterns": ["n-tier web application"],
  "assumptions": ["Database connection inferred from naming"],
  "diagramTitle": "dropped"
}
```)";

using Ran = vantrel::testing::InProcessRun;

class CliTopologyDesign : public ::testing::Test {
protected:
    // The key is stored and the demo loaded here so that each test starts ready to design. EXPECT
    // is used because the ASSERT macros contain a return statement and cannot be used in a
    // constructor.
    CliTopologyDesign() {
        secrets.set(settings::kApiKeySecret, kKey);
        EXPECT_EQ(run({"demo", "load"}).code, 0);
    }

    // Every run builds a new host, as a new process would, while the database file, secrets and
    // peer stay the same.
    Ran run(std::vector<std::string> words) {
        host::NativeHost native(secrets, vantrel::testing::ai_peer_host_options(peer));
        return vantrel::testing::run_cli_in_process(native, db.string(), std::move(words));
    }

    // Calls and total tokens recorded under "architect" this month.
    std::pair<std::int64_t, std::int64_t> architect_usage() {
        auto database = host::db::open_database(db);
        store::Store store(*database);
        // The first seven characters of the timestamp are its year and month, as in 2026-12. If no
        // row matches, the result is a pair of zeros, so "never called" can be compared like any
        // other figure.
        for (const auto& op : store.usage_by_operation(store::now_timestamp().substr(0, 7)))
            if (op.operation == "architect") return {op.calls, op.total_tokens};
        return {0, 0};
    }

    // The active draft's document, warnings and notes as stored.
    std::vector<std::string> stored_draft() {
        auto database = host::db::open_database(db);
        store::Store store(*database);
        const auto draft = store.active_topology_draft(kProject);
        // An empty vector means no active draft, which differs from a draft whose warnings and
        // notes are absent: that one gives three strings, two of them empty. Comparing whole
        // vectors thus catches a change to any of the three parts.
        if (!draft) return {};
        return {draft->topology_data, draft->warnings.value_or(""),
                draft->assumptions.value_or("")};
    }

    FakeAiPeer peer;
    vantrel::testing::TempDir dir;
    // Uses dir in its initialiser, so it must stay declared after it.
    std::filesystem::path db = dir / "v.db";
    host::secrets::MemorySecretStore secrets;
};

TEST_F(CliTopologyDesign, DesignsSavesAndListsTheWarnings) {
    // The first request gets a tool call and the second, sent with the tool's result, gets the
    // final answer.
    peer.push(
        {200, FakeAiPeer::openai_tool_reply({{"c1", "list_resource_types", "{}"}}, {}, 900, 40)});
    peer.push({200, FakeAiPeer::openai_reply(kModel, "stop", 1500, 300)});
    const Ran plain = run({"topology", "design", kProject});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out, "2 secondary resources hidden for clarity (NSGs, NICs, monitoring "
                         "plumbing, etc.). They remain in the project.\n"
                         "AI-generated draft: groupings and connections are inferred. Review "
                         "and correct before relying on it.\n");
    EXPECT_EQ(plain.err, "list_resource_types: counts by resource type\n");

    const auto first = peer.calls()[0].json();
    EXPECT_EQ(first["messages"][0]["content"], ai::architect_system_prompt());
    EXPECT_EQ(first["messages"][1]["content"],
              "Produce the architecture model for this environment as a single JSON object.");
    std::vector<std::string> tools;
    for (const auto& t : first["tools"])
        tools.push_back(t["function"]["name"]);
    EXPECT_EQ(tools, (std::vector<std::string>{"list_resource_types", "list_resources",
                                               "get_resource_details", "get_findings"}));
    // Two requests were sent but the whole design counts as one call, with the tokens of both
    // rounds: 900 + 40 + 1500 + 300 = 2740.
    EXPECT_EQ(architect_usage(), std::make_pair(std::int64_t{1}, std::int64_t{2740}));

    const auto saved = stored_draft();
    ASSERT_EQ(saved.size(), 3u);
    const auto doc = nlohmann::json::parse(saved[0]);
    // The same two warnings that the plain run printed, one per line.
    EXPECT_EQ(nlohmann::json::parse(saved[1]).size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(saved[2]).size(), 2u); // the pattern and the assumption
    std::vector<std::string> containers;
    int resources = 0;
    for (const auto& n : doc["nodes"]) {
        if (n["type"] == "containerNode")
            containers.push_back(n["id"]);
        else
            ++resources;
    }
    // Group ids from the model gain a "grp:" prefix. The model assigned only two of the resources,
    // so a further container is added for those it left without a group.
    EXPECT_EQ(containers,
              (std::vector<std::string>{"grp:tier-web", "grp:tier-data", "grp:__unassigned__"}));
    EXPECT_EQ(resources, 25); // 27 demo resources, two hidden
    ASSERT_EQ(doc["edges"].size(), 1u);
    EXPECT_EQ(doc["edges"][0]["id"], "ai-edge-0");

    // --json: the saved document, byte for byte as the JSON export writes it.
    peer.push({200, FakeAiPeer::openai_reply(kModel, "stop", 10, 5)});
    // This reply answers at once with no tool round, so the run adds one call and 10 + 5 tokens,
    // which takes the total from 2740 to 2755 below.
    const Ran json = run({"topology", "design", kProject, "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    const Ran exported = run({"topology", "export", kProject, "--format", "json", "--out",
                              (dir / "diagram.json").string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    // Standard output ends with a newline that the exported file does not have.
    EXPECT_EQ(json.out, file_bytes(dir / "diagram.json") + "\n");
    EXPECT_EQ(architect_usage(), std::make_pair(std::int64_t{2}, std::int64_t{2755}));

    std::string everything = plain.out + plain.err + json.out + json.err;
    // SQLite can hold recent writes in the "-wal" file beside the database until a checkpoint, so
    // a search of the main file alone could miss a stored key.
    for (const char* suffix : {"", "-wal"})
        everything += file_bytes(db.string() + suffix);
    EXPECT_THAT(everything, Not(HasSubstr(kKey)));
}

TEST_F(CliTopologyDesign, ABrokenAnswerChangesNothingButTheUsage) {
    // A draft is built first so that a failed design has something it could wrongly replace.
    ASSERT_EQ(run({"topology", "build", kProject}).code, 0);
    const auto before = stored_draft();
    ASSERT_FALSE(before.empty());
    const std::string p = "Could not parse the AI architecture model: ";
    // The cases run from no JSON at all, through a missing required list, to a number out of range
    // and a value of the wrong type. The last two messages name the exact element by its index. An
    // empty groups list passes, which lets the third case get as far as its connection.
    const std::pair<std::string, std::string> cases[] = {
        {"I could not find any resources worth drawing.",
         p + "The AI did not return a JSON architecture model."},
        {R"({"assignments": [], "omit": []})", p + "groups is required"},
        {R"({"groups": [], "connections": [{"from": "a", "to": "b", "confidence": 1.5}]})",
         p + "connections[0].confidence must be a number from 0 to 1"},
        {R"({"groups": [{"id": "tier-web", "label": "Web", "layer": "top"}]})",
         p + "groups[0].layer must be a number"},
    };
    std::int64_t calls = 0;
    for (const auto& [answer, message] : cases) {
        peer.push({200, FakeAiPeer::openai_reply(answer, "stop", 100, 10)});
        const Ran r = run({"topology", "design", kProject});
        EXPECT_EQ(r.code, 1) << answer;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, message + "\n");
        EXPECT_EQ(stored_draft(), before) << answer;
        ++calls;
        // Each unusable answer still cost 100 + 10 tokens, so the total grows by 110 a case and
        // ends at 4 calls and 440 tokens.
        EXPECT_EQ(architect_usage(), std::make_pair(calls, 110 * calls)) << answer;
    }
}

TEST_F(CliTopologyDesign, LoopFailuresAreClassifiedAndTheirTokensRecorded) {
    ASSERT_EQ(run({"topology", "build", kProject}).code, 0);
    const auto before = stored_draft();

    peer.push(
        {200, FakeAiPeer::openai_tool_reply({{"c1", "list_resource_types", "{}"}}, {}, 300, 30)});
    peer.push({429, R"({"error":{"message":"Rate limit reached for requests"}})"});
    // The limit is also the default reply, so any retry after the pushed 429 meets the same
    // answer.
    peer.set_default({429, R"({"error":{"message":"Rate limit reached for requests"}})"});
    const Ran limited = run({"topology", "design", kProject});
    EXPECT_EQ(limited.code, 1);
    EXPECT_THAT(limited.err, HasSubstr("Too many requests sent. Please wait and try again.\n"));
    // Only the successful first round reported tokens, 300 + 30, and they are kept although the
    // design failed.
    EXPECT_EQ(architect_usage(), std::make_pair(std::int64_t{1}, std::int64_t{330}));
    EXPECT_EQ(stored_draft(), before);

    // A model that never stops investigating: ten rounds, then the forced final turn, whose
    // empty answer holds no JSON.
    peer.set_default(
        {200, FakeAiPeer::openai_tool_reply({{"c", "list_resource_types", "{}"}}, {}, 10, 1)});
    // The peer's list grows through the whole test, so the requests of the endless run are counted
    // from here.
    const std::size_t sent = peer.calls().size();
    const Ran endless = run({"topology", "design", kProject});
    EXPECT_EQ(endless.code, 1);
    EXPECT_THAT(endless.err, HasSubstr("Could not parse the AI architecture model: The AI did not "
                                       "return a JSON architecture model.\n"));
    const auto calls = peer.calls();
    ASSERT_EQ(calls.size() - sent, 11u);
    EXPECT_EQ(calls.back().json()["tool_choice"], "none");
    // Eleven requests at 10 + 1 tokens each add 121 to the earlier 330, giving 451 in two calls.
    EXPECT_EQ(architect_usage(), std::make_pair(std::int64_t{2}, std::int64_t{330 + 11 * 11}));
    EXPECT_EQ(stored_draft(), before);
}

TEST_F(CliTopologyDesign, RefusesWithoutResourcesOrKey) {
    const Ran created = run({"projects", "create", "--name", "Empty", "--json"});
    ASSERT_EQ(created.code, 0) << created.err;
    const std::string empty = nlohmann::json::parse(created.out)["id"];
    const Ran nothing = run({"topology", "design", empty});
    EXPECT_EQ(nothing.code, 1);
    EXPECT_EQ(nothing.err, "No resources to design an architecture from. Run a discovery first.\n");

    // Removed only now, so that the check above fails for want of resources while a key is
    // present, and this one for want of a key while resources are present.
    secrets.remove(settings::kApiKeySecret);
    const Ran keyless = run({"topology", "design", kProject});
    EXPECT_EQ(keyless.code, 1);
    EXPECT_EQ(keyless.err, "Configure your AI API key in Settings first\n");
    // Both conditions are checked before any request goes out, so the peer saw nothing and no
    // usage was recorded.
    EXPECT_TRUE(peer.calls().empty());
    EXPECT_EQ(architect_usage(), std::make_pair(std::int64_t{0}, std::int64_t{0}));
}

} // namespace
