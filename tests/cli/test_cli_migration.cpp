// vantrel-cli assess and move-rules, run as a user would on a database of their own.
#include "fixtures/cli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

namespace vantrel::testing {
namespace {

// Drives vantrel-cli's assess and move-rules commands and checks both their readable and their
// JSON output. Command lines are written as one string, which this helper splits at whitespace
// before the fixture passes the words on. The assess tests first create a project and import a
// small CSV inventory, and the expected counts follow from its rows. The move-rules test needs no
// project, but it changes a setting halfway that later runs in it see.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream split(line);
    for (std::string w; split >> w;)
        out.push_back(w);
    return out;
}

class CliMigration : public ::testing::Test {
protected:
    Cli cli;
    // No quoting is understood, so an argument containing a space cannot go through here.
    // make_project passes the CSV path to cli.run directly for that reason.
    ProcessResult run(const std::string& line) { return cli.run(words(line)); }

    // A project with a VM and its disk linked strongly, an application gateway (a blocker)
    // and a resource of a kind the catalogue does not know.
    std::string make_project() {
        // The checks in this helper are EXPECT ones because ASSERT returns without a value and so
        // does not compile in a function that returns a string. If creation fails, the JSON parse
        // below throws and ends the test.
        const auto created = run("projects create --name Move --type assessment --json");
        EXPECT_EQ(created.exit_code, 0) << created.err;
        const std::string id = nlohmann::json::parse(created.out)["id"];
        const auto csv = cli.dir / "inventory.csv";
        // The temporary stream closes the file at the end of the statement, before the import
        // reads it. The last row has an empty resource group, so a scope naming a group leaves it
        // out.
        std::ofstream(csv) << "name,type,resourceGroup\n"
                              "vm-01,Microsoft.Compute/virtualMachines,rg-app\n"
                              "agw-01,Microsoft.Network/applicationGateways,rg-edge\n"
                              "gizmo,Contoso.Widgets/gizmos,\n";
        const auto imported = cli.run({"import", id, csv.string()});
        EXPECT_EQ(imported.exit_code, 0) << imported.err;
        return id;
    }
};

TEST_F(CliMigration, AssessPrintsTheSummaryOrTheStoredDocument) {
    const std::string project = make_project();
    const auto text = run("assess " + project);
    ASSERT_EQ(text.exit_code, 0) << text.err;
    // The three are the CSV rows. The one blocker below is the gateway, and the one unknown is the
    // gizmo type.
    EXPECT_NE(text.out.find("Assessment complete: 3 resources evaluated"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Complexity"), std::string::npos);
    EXPECT_NE(text.out.find("VERY_HIGH (1 unknown)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Blockers (1)"), std::string::npos);

    // The scope is given in capitals while the inventory says rg-app, so the match must ignore
    // case. It leaves just vm-01; with the gateway and the unknown type out of scope, the
    // complexity drops from VERY_HIGH to MEDIUM. The document still echoes the scope as typed.
    const auto json =
        run("assess " + project + " --scenario same_sub_different_rg --scope RG-APP --json");
    ASSERT_EQ(json.exit_code, 0) << json.err;
    // ordered_json keeps members in the order they were read. The plain json type sorts them by
    // key, and the byte comparison at the end would then fail on order alone.
    const auto doc = nlohmann::ordered_json::parse(json.out);
    EXPECT_EQ(doc["scenario"], "same_sub_different_rg");
    EXPECT_EQ(doc["scope"], "RG-APP");
    ASSERT_EQ(doc["resources"].size(), 1u);
    EXPECT_EQ(doc["resources"][0]["resourceName"], "vm-01");
    EXPECT_EQ(doc["resources"][0]["azureType"], "microsoft.compute/virtualmachines");
    EXPECT_EQ(doc["resources"][0]["classification"], "SUPPORTED_WITH_PREREQUISITES");
    EXPECT_EQ(doc["complexity"], "MEDIUM");
    EXPECT_EQ(doc["summary"]["total"], 1);
    // Exactly the stored text: compact, members in their order.
    EXPECT_EQ(json.out, doc.dump() + "\n");
}

// A portal export names types as the portal shows them; none of these blocks a move, and
// the subscription and resource-group rows are counted apart instead of assessed.
TEST_F(CliMigration, APortalExportAssessesWithoutFalseBlockers) {
    const auto created = run("projects create --name Portal --type assessment --json");
    ASSERT_EQ(created.exit_code, 0) << created.err;
    const std::string id = nlohmann::json::parse(created.out)["id"];
    const auto csv = cli.dir / "portal.csv";
    std::ofstream(csv) << "NAME,TYPE,RESOURCE GROUP,LOCATION,SUBSCRIPTION\n"
                          "log-ops,Log Analytics workspace,rg-ops,East US,Contoso\n"
                          "sqldb-orders,SQL database,rg-data,East US,Contoso\n"
                          "vnet-hub,Virtual network,rg-net,East US,Contoso\n"
                          "rg-ops,Resource group,,East US,Contoso\n"
                          "rg-data,Resource group,,East US,Contoso\n"
                          "Contoso,Subscription,,,Contoso\n";
    ASSERT_EQ(cli.run({"import", id, csv.string()}).exit_code, 0);
    const auto text = run("assess " + id);
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_NE(text.out.find("Assessment complete: 3 resources evaluated\n3 containers "
                            "(subscriptions and resource groups) are not moved themselves and "
                            "were left out.\n"),
              std::string::npos)
        << text.out;
    EXPECT_EQ(text.out.find("Blockers"), std::string::npos) << text.out;

    const auto doc = nlohmann::json::parse(run("assess " + id + " --json").out);
    EXPECT_EQ(doc["excludedContainers"], 3);
    EXPECT_TRUE(doc["blockers"].empty());
    std::map<std::string, std::string> azure;
    for (const auto& r : doc["resources"])
        azure[r["resourceName"]] = r["azureType"];
    EXPECT_EQ(azure, (std::map<std::string, std::string>{
                         {"log-ops", "microsoft.operationalinsights/workspaces"},
                         {"sqldb-orders", "microsoft.sql/servers/databases"},
                         {"vnet-hub", "microsoft.network/virtualnetworks"}}));
}

TEST_F(CliMigration, AssessRefusesBadInput) {
    const std::string project = make_project();
    struct Case {
        std::string line, error;
    };
    const Case cases[] = {
        {"assess nope", "Project not found: nope\n"},
        {"assess " + project + " --scenario sideways",
         "--scenario must be different_subscription or same_sub_different_rg\n"},
        {"move-rules --source elsewhere", "--source must be curated or microsoft-matrix\n"},
        {"settings set move_support_docs_url file:///etc/passwd",
         "move_support_docs_url must be an http:// or https:// address\n"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.line);
        EXPECT_EQ(r.exit_code, 1) << c.line;
        EXPECT_EQ(r.err, c.error) << c.line;
        EXPECT_TRUE(r.out.empty()) << c.line;
    }
}

TEST_F(CliMigration, MoveRulesFilterAsThePageDoes) {
    const auto json = run("move-rules redis --json");
    ASSERT_EQ(json.exit_code, 0) << json.err;
    const auto rules = nlohmann::ordered_json::parse(json.out);
    // The rows are checked by index, so order counts: the curated rule comes before the one from
    // the matrix.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0]["displayName"], "Azure Cache for Redis");
    EXPECT_EQ(rules[0]["source"], "curated");
    EXPECT_EQ(rules[0]["documentationUrl"],
              "https://learn.microsoft.com/en-us/azure/azure-resource-manager/management/"
              "move-support-resources#microsoftcache");
    EXPECT_EQ(rules[1]["azureType"], "microsoft.cache/redisenterprise");
    EXPECT_EQ(rules[1]["source"], "microsoft-matrix");
    // Collects the member names in document order; adding, dropping or moving a member changes the
    // output and fails the comparison.
    std::vector<std::string> keys;
    for (const auto& [k, v] : rules[0].items())
        keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"azureType", "displayName", "moveSupport", "prerequisites",
                                        "limitations", "dependencyNotes", "documentationUrl",
                                        "confidenceLevel", "lastReviewed", "source"}));

    // The setting replaces the page address, while the part after # still comes from the resource
    // type, as in "#microsoftnetwork" below. It stays stored for later runs, so the check of the
    // default address has to come before it.
    ASSERT_EQ(run("settings set move_support_docs_url https://mirror.test/moves").exit_code, 0);
    const auto filtered = nlohmann::json::parse(
        run("move-rules --classification NOT_SUPPORTED --source curated --json").out);
    ASSERT_EQ(filtered.size(), 4u);
    EXPECT_EQ(filtered[3]["azureType"], "microsoft.network/privateendpoints");
    EXPECT_EQ(filtered[3]["documentationUrl"], "https://mirror.test/moves#microsoftnetwork");

    // The total is taken from the JSON list, so new matrix rules do not break this test; only the
    // count of 34 curated ones is fixed.
    const auto all = nlohmann::json::parse(run("move-rules --json").out);
    const auto text = run("move-rules");
    EXPECT_NE(text.out.find(std::to_string(all.size()) + " resource types: 34 curated in depth, "),
              std::string::npos)
        << text.out;
    // The three words reach the program as separate arguments and together form a filter that
    // matches nothing.
    EXPECT_NE(run("move-rules no such type").out.find("No matching rules"), std::string::npos);
}

} // namespace
} // namespace vantrel::testing
