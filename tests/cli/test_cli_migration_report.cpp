// vantrel-cli migration-report generate|show, export --format migration-pdf and exports list,
// against a fake provider behind a private endpoint on 127.0.0.1 that needs no key.
#include "fakes/fake_ai_peer.h"
#include "fixtures/cli.h"
#include "fixtures/pdf_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

using ::testing::HasSubstr;
using vantrel::testing::Cli;
using vantrel::testing::compatible_ai;
using vantrel::testing::FakeAiPeer;

namespace {

const std::string kProject = "seed-contoso-001";

void use_peer(Cli& cli, const FakeAiPeer& peer) {
    ASSERT_TRUE(cli.set_settings(compatible_ai(peer.base())));
}

TEST(CliMigrationReport, NeedsAnAssessmentThenGeneratesShowsAndExports) {
    FakeAiPeer peer;
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    use_peer(cli, peer);

    for (const char* action : {"generate", "show"}) {
        const auto none = cli.run({"migration-report", action, kProject});
        EXPECT_EQ(none.exit_code, 1) << action;
        EXPECT_EQ(none.err, "No migration assessment found. Run an assessment first.\n");
    }
    EXPECT_TRUE(peer.calls().empty());

    ASSERT_EQ(cli.run({"assess", kProject}).exit_code, 0);
    const auto empty = cli.run({"migration-report", "show", kProject, "--json"});
    ASSERT_EQ(empty.exit_code, 0) << empty.err;
    EXPECT_TRUE(nlohmann::json::parse(empty.out)["report"].is_null());
    const auto pdf_too_soon = cli.run(
        {"export", kProject, "--format", "migration-pdf", "--out", (cli.dir / "a.pdf").string()});
    EXPECT_EQ(pdf_too_soon.exit_code, 1);
    EXPECT_THAT(pdf_too_soon.err, HasSubstr("No migration analysis found"));

    peer.push({200, FakeAiPeer::openai_reply("## Executive Summary\nМожно переносить.\n", "length",
                                             900, 300)});
    const auto made = cli.run({"migration-report", "generate", kProject});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(made.out, "## Executive Summary\nМожно переносить.\n\n");
    EXPECT_EQ(made.err, "The response was cut off. Consider a smaller scope\n");
    const std::string prompt = peer.calls().at(0).json()["messages"][1]["content"];
    EXPECT_THAT(prompt, HasSubstr("for project \"Contoso Azure Migration\""));
    EXPECT_THAT(prompt, HasSubstr("## Resource Details\n- "));

    const auto shown =
        nlohmann::json::parse(cli.run({"migration-report", "show", kProject, "--json"}).out);
    EXPECT_EQ(shown["report"], "## Executive Summary\nМожно переносить.\n");
    const auto usage = nlohmann::json::parse(cli.run({"usage", "--json"}).out);
    EXPECT_EQ(usage.at(0)["total_tokens"], 1200);

    const std::string out = (cli.dir / "contoso-migration-analysis.pdf").string();
    const auto exported = cli.run({"export", kProject, "--format", "migration-pdf", "--out", out});
    ASSERT_EQ(exported.exit_code, 0) << exported.err;
    std::ifstream in(out, std::ios::binary);
    const vantrel::testing::PdfFile pdf(std::string((std::istreambuf_iterator<char>(in)), {}));
    EXPECT_THAT(pdf.text(1), HasSubstr("Можно переносить."));
    EXPECT_THAT(pdf.text(1), HasSubstr("Page 1 of 1"));
}

TEST(CliExports, ListsNewestFirstAndSearchesLikeTheView) {
    Cli cli;
    const auto empty = cli.run({"exports", "list"});
    EXPECT_EQ(empty.exit_code, 0);
    EXPECT_EQ(empty.out, "No exports yet\n");
    EXPECT_EQ(cli.run({"exports", "list", "--json"}).out, "[]\n");

    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    ASSERT_EQ(cli.run({"assess", kProject}).exit_code, 0);
    for (const char* name : {"first.csv", "pdf-named.csv"})
        ASSERT_EQ(
            cli.run({"export", kProject, "--format", "csv", "--out", (cli.dir / name).string()})
                .exit_code,
            0);

    const auto all = nlohmann::ordered_json::parse(cli.run({"exports", "list", "--json"}).out);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["file_name"], "pdf-named.csv");
    EXPECT_EQ(all[1]["file_name"], "first.csv");
    std::vector<std::string> members;
    for (const auto& [key, value] : all[0].items())
        members.push_back(key);
    EXPECT_EQ(members,
              (std::vector<std::string>{"id", "project_id", "project_name", "client_name", "format",
                                        "file_path", "file_name", "created_at"}));
    EXPECT_EQ(all[0]["project_id"], kProject);
    EXPECT_EQ(all[0]["project_name"], "Contoso Azure Migration");
    EXPECT_EQ(all[0]["format"], "csv");
    EXPECT_EQ(all[0]["file_path"], (cli.dir / "pdf-named.csv").string());

    // The format is not searched: "pdf" finds the file named so, not the CSV rows as such.
    const auto pdf = nlohmann::json::parse(cli.run({"exports", "list", "PDF", "--json"}).out);
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(pdf[0]["file_name"], "pdf-named.csv");
    const auto text = cli.run({"exports", "list", "contoso"});
    EXPECT_THAT(text.out, HasSubstr("first.csv"));
    EXPECT_THAT(text.out, HasSubstr("CSV"));
    EXPECT_EQ(cli.run({"exports", "list", "nowhere"}).out, "No matching exports\n");
}

} // namespace
