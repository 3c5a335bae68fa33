// vantrel-cli analyze, relationships list and findings list, run as a user would on a
// database of their own.
#include "fixtures/cli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

namespace vantrel::testing {
namespace {

class CliAnalysis : public ::testing::Test {
protected:
    Cli cli_;
    TempDir& dir = cli_.dir;

    ProcessResult cli(const std::string& words) { return cli_.run_words(words); }
};

TEST_F(CliAnalysis, AnalyzeThenListTheDemoProject) {
    ASSERT_EQ(cli("demo load").exit_code, 0);
    const ProcessResult analyze = cli("analyze seed-contoso-001");
    ASSERT_EQ(analyze.exit_code, 0) << analyze.err;
    // The demo's full provider types read as their effective types, so the type rules link
    // its resources too, and its vaults and storage accounts count for the findings.
    EXPECT_NE(analyze.out.find("Mapped 45 relationships."), std::string::npos) << analyze.out;
    // The three levels add up to the total above: 25 + 20 + 0 = 45.
    EXPECT_NE(analyze.out.find("Confidence: 25 high, 20 medium, 0 low"), std::string::npos);
    EXPECT_NE(analyze.out.find("Findings generated: 1"), std::string::npos);

    // This is a second analysis of the same project. The list below still holds 45 entries, not
    // 90, so a new run replaces the earlier relationships.
    const auto stats = nlohmann::json::parse(cli("analyze seed-contoso-001 --json").out);
    EXPECT_EQ(stats["statistics"]["totalRelationships"], 45);
    EXPECT_EQ(stats["statistics"]["byType"]["contains"], 25);
    EXPECT_EQ(stats["statistics"]["byType"]["connects_to"], 5);
    EXPECT_EQ(stats["statistics"]["byConfidence"]["medium"], 20);

    const auto relationships =
        nlohmann::json::parse(cli("relationships list seed-contoso-001 --json").out);
    ASSERT_EQ(relationships.size(), 45u);
    // The field is a string that itself holds JSON, so it is compared character by character, and
    // the first position depends on the list's order.
    EXPECT_EQ(relationships[0]["evidence_details"],
              R"({"details":"[rule:subscription_contains_rg] subscription field matches )"
              R"(subscription name"})");

    const ProcessResult table = cli("relationships list seed-contoso-001");
    EXPECT_NE(table.out.find("lb-web-prod         connects_to  vm-web-prod-01"), std::string::npos)
        << table.out;

    const auto findings = nlohmann::json::parse(cli("findings list seed-contoso-001 --json").out);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0]["title"], "Resource relationships partially inferred");
}

// One resource's links read from its side, as its detail panel reads them: the vault and
// the group point at the load balancer; its name-pattern links to the VMs point both ways.
TEST_F(CliAnalysis, OneResourcesRelationshipsShowTheirDirection) {
    ASSERT_EQ(cli("demo load").exit_code, 0);
    ASSERT_EQ(cli("analyze seed-contoso-001").exit_code, 0);
    const ProcessResult lb = cli("relationships list seed-contoso-001 --resource lb-web-prod");
    ASSERT_EQ(lb.exit_code, 0) << lb.err;
    for (const char* line :
         {"← secures kv-contoso-prod", "← contains rg-prod-eastus", "connects_to ↔ vm-web-prod-01"})
        EXPECT_NE(lb.out.find(line), std::string::npos) << line << "\n" << lb.out;
    for (const char* line : {"secures → kv-contoso-prod", "connects_to → vm-web-prod"})
        EXPECT_EQ(lb.out.find(line), std::string::npos) << line << "\n" << lb.out;
    // Columns line up by characters: the arrow is one, not its three bytes.
    EXPECT_NE(lb.out.find("RELATIONSHIP                  EVIDENCE"), std::string::npos) << lb.out;
    EXPECT_NE(lb.out.find("← secures kv-contoso-prod     inferred"), std::string::npos) << lb.out;

    const auto json = nlohmann::json::parse(
        cli("relationships list seed-contoso-001 --resource lb-web-prod --json").out);
    std::string lb_id;
    for (const auto& r : nlohmann::json::parse(cli("resources list seed-contoso-001 --json").out))
        if (r["name"] == "lb-web-prod") lb_id = r["id"];
    ASSERT_GT(json.size(), 2u);
    for (const auto& r : json)
        EXPECT_TRUE(r["source_resource_id"] == lb_id || r["target_resource_id"] == lb_id) << r;

    const ProcessResult missing = cli("relationships list seed-contoso-001 --resource nope");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "Resource not found: nope\n");
}

TEST_F(CliAnalysis, UnknownProjectIsReported) {
    for (const char* words : {"analyze nope", "relationships list nope", "findings list nope"}) {
        const ProcessResult run = cli(words);
        EXPECT_EQ(run.exit_code, 1) << words;
        EXPECT_EQ(run.err, "Project not found: nope\n") << words;
        EXPECT_EQ(run.out, "") << words;
    }
}

} // namespace
} // namespace vantrel::testing
