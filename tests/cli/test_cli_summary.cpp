// vantrel-cli summary generate|show against a fake provider on 127.0.0.1, through a private
// OpenAI-compatible endpoint that needs no key.
#include "fakes/fake_ai_peer.h"
#include "fixtures/cli.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using ::testing::HasSubstr;
using vantrel::testing::Cli;
using vantrel::testing::compatible_ai;
using vantrel::testing::FakeAiPeer;

namespace {

// Follows a summary from demo data through generation to display, with a fake provider answering
// on loopback. The generate command sends one chat request, splits the Markdown reply into fields
// by its headings and stores the result, which show then reads back. Replies are queued on the
// peer, or set as its default, before the command that needs them. Each test makes its own peer
// and Cli, and the demo project must be loaded before anything else can refer to it.
TEST(CliSummary, GeneratesAndShowsTheDemoSummaryAndCountsItsUsage) {
    FakeAiPeer peer;
    peer.push({200, FakeAiPeer::openai_reply("## Architecture Overview\nHub and spoke.\n"
                                             "## Risks & Concerns\n- Public SQL endpoint\n",
                                             "stop", 1500, 400)});
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    const std::string project = "seed-contoso-001";

    // A project without a summary is not an error: show exits 0 and prints null, which is still a
    // valid JSON document.
    const auto none = cli.run({"summary", "show", project, "--json"});
    EXPECT_EQ(none.exit_code, 0) << none.err;
    EXPECT_EQ(none.out, "null\n");

    ASSERT_TRUE(cli.set_settings(compatible_ai(peer.base())));

    const auto made = cli.run({"summary", "generate", project, "--json"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const auto j = nlohmann::json::parse(made.out);
    EXPECT_EQ(j["project_id"], project);
    EXPECT_EQ(j["overview"], "Hub and spoke.");
    EXPECT_EQ(j["risks"], "- Public SQL endpoint");
    // The reply has no patterns section, so the field is an empty string, not null or absent.
    EXPECT_EQ(j["patterns"], "");
    EXPECT_EQ(j["model_used"], "llama-3.1-8b");
    EXPECT_EQ(j["truncated"], false);
    // The distribution is a string that itself holds JSON, hence the second parse.
    EXPECT_TRUE(nlohmann::json::parse(j["resource_distribution"].get<std::string>()).is_object());

    // Asserted before indexing, as calls()[0] needs at least one recorded request.
    ASSERT_EQ(peer.calls().size(), 1u);
    EXPECT_EQ(peer.calls()[0].path, "/v1/chat/completions");
    EXPECT_FALSE(peer.calls()[0].has_header("Authorization"));
    EXPECT_THAT(peer.calls()[0].json()["messages"][1]["content"].get<std::string>(),
                HasSubstr("Analyze this Azure environment for project \""));

    const auto shown = cli.run({"summary", "show", project});
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_THAT(shown.out, HasSubstr("## Risks & Concerns\n- Public SQL endpoint\n"));

    const auto usage = nlohmann::json::parse(cli.run({"usage", "--json"}).out);
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0]["calls"], 1);
    // 1500 + 400 from the single reply.
    EXPECT_EQ(usage[0]["total_tokens"], 1900);
}

TEST(CliSummary, ReportsFailuresOnStandardError) {
    FakeAiPeer peer;
    // A default reply answers however many requests arrive, where a pushed one would serve a
    // single request.
    peer.set_default({400, R"({"error":{"message":"unknown model","code":"model_not_found"}})"});
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    cli.run({"settings", "set", "ai_provider", "openai-compatible"});
    cli.run({"settings", "set", "ai_model", "nope"});
    cli.run({"settings", "set", "ai_compatible_base", peer.base()});
    const auto failed = cli.run({"summary", "generate", "seed-contoso-001"});
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(failed.err,
              "OpenAI-compatible API error 400 Bad Request (model_not_found): unknown model\n");
    const auto missing = cli.run({"summary", "generate", "no-such-project"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "Project not found: no-such-project\n");
    // The failed generation above must not leave a partial summary behind, so show still prints
    // null.
    EXPECT_EQ(cli.run({"summary", "show", "seed-contoso-001", "--json"}).out, "null\n");
}

} // namespace
