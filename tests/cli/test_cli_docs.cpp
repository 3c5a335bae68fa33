// vantrel-cli docs generate|show against a fake provider on 127.0.0.1, through a private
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
using vantrel::testing::ReceivedCall;
using vantrel::testing::ScriptedReply;

namespace {

const std::string kProject = "seed-contoso-001";

// Answers "About <title>" for each section, or fails the one named.
void answer_by_section(FakeAiPeer& peer, const std::string& fail = "") {
    // Captures the name by value: the responder is kept and called after this function has
    // returned, when a reference to the default argument would dangle.
    peer.set_responder([fail](const ReceivedCall& c) -> ScriptedReply {
        const std::string system = c.json()["messages"][0]["content"];
        const std::string mark = "Section to generate: \"";
        // Finds the title between the mark and the next quote: a prompt with Section to generate:
        // "Storage" yields Storage. It relies on the mark being in the first message.
        const auto at = system.find(mark) + mark.size();
        const std::string title = system.substr(at, system.find('"', at) - at);
        // With the default empty name no real title matches, so every section is answered.
        if (title == fail) return {400, R"({"error":{"message":"rate limited","code":"x"}})"};
        return {200, FakeAiPeer::openai_reply("About " + title, "stop", 30, 10)};
    });
}

// Returns void because ASSERT needs it. A failed ASSERT here leaves only this helper.
void use_peer(Cli& cli, const FakeAiPeer& peer) {
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    ASSERT_TRUE(cli.set_settings(compatible_ai(peer.base())));
}

TEST(CliDocs, GeneratesShowsAndCountsEverySection) {
    FakeAiPeer peer;
    answer_by_section(peer);
    Cli cli;
    use_peer(cli, peer);

    // A project without documentation is not an error: the result is an empty list and exit code
    // 0.
    const auto none = cli.run({"docs", "show", kProject, "--json"});
    EXPECT_EQ(none.exit_code, 0) << none.err;
    EXPECT_EQ(none.out, "[]\n");

    EXPECT_EQ(cli.run({"settings", "set", "ai_concurrency", "7"}).err,
              "ai_concurrency must be a whole number from 1 to 6\n");
    ASSERT_EQ(cli.run({"settings", "set", "ai_concurrency", "2"}).exit_code, 0);

    const auto made = cli.run({"docs", "generate", kProject, "--template", "template-executive"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(made.out, "Documentation generated\n");
    // Progress goes to standard error and counts from 1, in template order even with two sections
    // allowed at once.
    EXPECT_THAT(made.err, HasSubstr("Generating section 1 of 5: Environment Overview\u2026\n"
                                    "Generating section 2 of 5: Major Services & Capabilities"));
    // One request per section, and none besides.
    EXPECT_EQ(peer.calls().size(), 5u);

    const auto shown = cli.run({"docs", "show", kProject});
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_THAT(shown.out, HasSubstr(" - Executive Summary\n\n## Environment Overview\n\nAbout "
                                     "Environment Overview\n\n## Major Services"));
    const auto j = nlohmann::json::parse(cli.run({"docs", "show", kProject, "--json"}).out);
    ASSERT_EQ(j.size(), 5u);
    EXPECT_EQ(j[4]["section_key"], "next-actions");
    EXPECT_EQ(j[4]["title"], "Recommended Next Actions");
    EXPECT_EQ(j[4]["content"], "About Recommended Next Actions");
    // sort_order counts from 0, so the fifth and last section has 4.
    EXPECT_EQ(j[4]["sort_order"], 4);
    EXPECT_EQ(j[4]["is_edited"], 0);

    const auto usage = nlohmann::json::parse(cli.run({"usage", "--json"}).out);
    // The five calls are gathered into one usage entry, not listed one by one.
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0]["calls"], 5);

    // Without a template: the default eleven sections.
    ASSERT_EQ(cli.run({"docs", "generate", kProject}).exit_code, 0);
    // Eleven and not sixteen: the new set replaces the five sections made before.
    EXPECT_EQ(nlohmann::json::parse(cli.run({"docs", "show", kProject, "--json"}).out).size(), 11u);
}

TEST(CliDocs, ReportsFailuresOnStandardError) {
    FakeAiPeer peer;
    answer_by_section(peer, "Storage");
    Cli cli;
    use_peer(cli, peer);
    const auto failed = cli.run({"docs", "generate", kProject});
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_EQ(failed.out, "");
    // The message gives the section's place, the provider's status and code, and says that the
    // other work was kept.
    EXPECT_THAT(failed.err,
                HasSubstr("Section \"Storage\" (6 of 11) failed: OpenAI-compatible API error 400 "
                          "Bad Request (x): rate limited Completed sections were saved."));
    // All eleven sections are listed, so the one that failed has an entry as well.
    EXPECT_EQ(nlohmann::json::parse(cli.run({"docs", "show", kProject, "--json"}).out).size(), 11u);

    const auto unknown = cli.run({"docs", "generate", kProject, "--template", "nope"});
    EXPECT_EQ(unknown.exit_code, 1);
    // The unknown template is refused with the valid ids spelled out, so this text changes
    // whenever a template is added or renamed.
    EXPECT_EQ(unknown.err, "Unknown report template nope (templates: template-technical-ops, "
                           "template-architecture, template-executive, template-migration)\n");
    EXPECT_EQ(cli.run({"docs", "show", "no-such-project"}).err,
              "Project not found: no-such-project\n");
}

} // namespace
