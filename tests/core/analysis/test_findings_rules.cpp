// The findings rules on small inventories, with inspections stored through the data layer.
#include "analysis_fixture.h"
#include "core/ingest/resource_overview.h"
#include "core/store/demo_seed.h"

namespace vantrel::testing {
namespace {

using Titles = std::vector<std::string>;

// Tests fill the project through the inherited helpers first and call generate() last, since the
// rules read only what the store holds at that moment. One test may change the rows and call it
// again to see the new outcome.
class FindingsTest : public AnalysisTest {
protected:
    std::vector<store::Finding> generate() {
        return analysis::generate_findings(db.store(), project);
    }
    // Runs the rules again on each call and keeps the order in which they returned their findings,
    // so a test can compare whole lists.
    Titles titles() {
        Titles out;
        for (const auto& f : generate())
            out.push_back(f.title);
        return out;
    }
    // A finding holds its resource ids as JSON text, so the comparison is of strings: the ids must
    // come in the same order and without spaces, as in ["a","b"].
    static std::string ids_json(std::vector<std::string> ids) { return nlohmann::json(ids).dump(); }
};

TEST_F(FindingsTest, EmptyProjectHasNoFindings) {
    EXPECT_TRUE(generate().empty());
    // The returned list alone would not show a row written to the table, so the table is counted
    // as well.
    EXPECT_EQ(db.count("SELECT count(*) FROM findings"), 0);
}

// Four resources in two groups hold no vault, no NSG and nothing for backup, which gives three
// findings. The order checked here is the order of the returned list.
TEST_F(FindingsTest, QuickScannedProjectGetsTheMissingBuildingBlocksInRuleOrder) {
    auto vm1 = add({"vm1", "virtual-machine", "rg-a"});
    auto vm2 = add({"vm2", "virtual-machine", "rg-b"});
    add({"net1", "vnet", "rg-a"});
    add({"st1", "storage-account", "rg-a"});
    const auto findings = generate();
    // An ASSERT, because the indexing below would read past the end of a shorter list.
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].title, "No Key Vault detected");
    EXPECT_EQ(findings[0].description,
              "No Azure Key Vault was found. Secrets management approach is unclear.");
    EXPECT_EQ(findings[0].severity, "high");
    EXPECT_EQ(findings[0].finding_type, "risk");
    EXPECT_EQ(findings[0].category, "security");
    // A finding about the whole project has no id list at all, which differs from the text of an
    // empty array.
    EXPECT_EQ(findings[0].resource_ids, std::nullopt);
    EXPECT_EQ(findings[1].title, "VMs without Network Security Groups");
    EXPECT_EQ(findings[1].description, "2 virtual machine(s) found but no NSGs detected. Network "
                                       "traffic may be unrestricted.");
    // Both machines are named in one finding, in the order they were added, although they sit in
    // different resource groups.
    EXPECT_EQ(findings[1].resource_ids, ids_json({vm1.id, vm2.id}));
    EXPECT_EQ(findings[2].title, "No backup strategy detected");
    EXPECT_EQ(findings[2].category, "reliability");
    EXPECT_EQ(findings[2].evidence_ids, std::nullopt);
    // What the screens read back is the same list, in severity order.
    const auto stored = db.store().list_findings(project);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].title, "VMs without Network Security Groups");
}

// The rule needs more than 10 resources in one group. Even rows go to "RG-A" and odd ones to
// "rg-a", so 11 rows split 6 to 5 by spelling; the finding appears only if group names are
// compared without regard to case.
TEST_F(FindingsTest, SingleResourceGroupBoundary) {
    for (int count : {10, 11}) {
        SCOPED_TRACE(count);
        // Both passes use the same project, so rows left from the pass of 10 would otherwise be
        // counted along with the 11.
        db.store().reset_project_data(project);
        for (int i = 0; i < count; ++i)
            add({"res" + std::to_string(i), "key-vault", std::string(i % 2 ? "rg-a" : "RG-A")});
        const Titles t = titles();
        const bool fired =
            std::find(t.begin(), t.end(), "Single resource group architecture") != t.end();
        EXPECT_EQ(fired, count == 11);
    }
}

// One row describes a single resource with at most one inspection, and the findings that must
// point to that resource. An empty expected list means that there must be none.
struct DeepCase {
    const char* label;
    std::string type, name;
    const char* status; // inspection status, or nullptr for no inspection
    // JSON text as the store keeps it, sometimes broken on purpose; an empty optional means the
    // inspection has no such text.
    store::OptText normalized, warnings;
    std::vector<std::string> expected; // "severity|type|category|title|description"
};

TEST_F(FindingsTest, DeepInspectionRulesReadTheNewestCompletedInspection) {
    // Values have to match exactly. The boolean false fires the purge rule, but the text "false"
    // and a missing member do not, and "Allow" counts where "allow" does not. NSG warnings are
    // picked by the lower-case word "permissive": of the four in the list, the first and the last
    // each give a finding, while "Permissive but capitalised" is passed over.
    const DeepCase cases[] = {
        {"key vault without purge protection",
         "key-vault",
         "kv1",
         "completed",
         R"({"enablePurgeProtection":false})",
         {},
         {"medium|observation|security|Key Vault lacks purge protection: kv1|Observed: Key Vault "
          "does not have purge protection enabled. Deleted secrets/keys cannot be recovered if "
          "purged."}},
        {"key vault quick-scanned", "key-vault", "kv1", nullptr, {}, {}, {}},
        {"purge protection absent, warning present",
         "key-vault",
         "kv1",
         "completed",
         R"({"skuName":"standard"})",
         R"(["Key Vault does not have purge protection enabled"])",
         {}},
        {"purge protection as text",
         "key-vault",
         "kv1",
         "completed",
         R"({"enablePurgeProtection":"false"})",
         {},
         {}},
        {"failed inspection is not read",
         "key-vault",
         "kv1",
         "failed",
         R"({"enablePurgeProtection":false})",
         {},
         {}},
        {"unreadable properties count as absent", "key-vault", "kv1", "completed", "{oops", {}, {}},
        {"permissive nsg, one finding per warning",
         "nsg",
         "nsg1",
         "completed",
         "{}",
         R"(["2 overly permissive inbound rule(s) allowing all traffic: a, b","other",)"
         R"("Permissive but capitalised","1 more permissive rule"])",
         {"high|risk|security|Permissive NSG rules: nsg1|Observed: 2 overly permissive inbound "
          "rule(s) allowing all traffic: a, b",
          "high|risk|security|Permissive NSG rules: nsg1|Observed: 1 more permissive rule"}},
        {"storage open to all networks",
         "storage-account",
         "st1",
         "completed",
         R"({"networkDefaultAction":"Allow"})",
         {},
         {"medium|risk|security|Storage account allows public access: st1|Observed: storage "
          "account network default action is 'Allow', meaning it accepts traffic from all "
          "networks."}},
        {"storage action in other case",
         "storage-account",
         "st1",
         "completed",
         R"({"networkDefaultAction":"allow"})",
         {},
         {}},
        {"sql public access",
         "database",
         "sql1",
         "completed",
         R"({"publicNetworkAccess":"Enabled"})",
         {},
         {"medium|risk|security|SQL Server allows public network access: sql1|Observed: SQL "
          "Server has public network access enabled."}},
        {"vnet subnets without nsg",
         "vnet",
         "net1",
         "completed",
         "{}",
         R"(["2 subnet(s) without NSG: a, b"])",
         {"medium|observation|security|Subnets without NSG in net1|Observed: 2 subnet(s) "
          "without NSG: a, b"}},
        {"unreadable warnings count as none", "vnet", "net1", "completed", "{}", "[broken", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs an inventory of just its own resource; one left from an earlier case
        // would add findings whose ids differ from r.id.
        db.store().reset_project_data(project);
        auto r = add({c.name, c.type});
        // A null status stands for a resource that was listed but never inspected, so no
        // inspection row is written.
        if (c.status) inspect(r, c.status, {}, c.normalized, c.warnings);
        std::vector<std::string> got;
        for (const auto& f : generate()) {
            if (!f.resource_ids) continue; // project-wide findings are covered elsewhere
            EXPECT_EQ(f.resource_ids, ids_json({r.id}));
            // Category and description are optional; a missing one becomes an empty field between
            // the bars, so it shows up as a mismatch instead of throwing.
            got.push_back(f.severity + "|" + f.finding_type + "|" + f.category.value_or("") + "|" +
                          f.title + "|" + f.description.value_or(""));
        }
        // Comparing whole lists also checks the number and order of findings, so a surplus one
        // fails the case too.
        EXPECT_EQ(got, c.expected);
    }
}

// Only the second inspection has protection on. Reading the oldest row, or the newest whatever its
// status, would find false and report the vault. Findings without resource ids may still appear,
// so the loop checks that none names a resource.
TEST_F(FindingsTest, NewerCompletedInspectionReplacesOlderOne) {
    auto kv = add({"kv1", "key-vault"});
    inspect(kv, "completed", {}, R"({"enablePurgeProtection":false})");
    inspect(kv, "completed", {}, R"({"enablePurgeProtection":true})");
    inspect(kv, "failed", {}, R"({"enablePurgeProtection":false})");
    for (const auto& f : generate())
        EXPECT_EQ(f.resource_ids, std::nullopt) << f.title;
}

// Each rule gives one finding for all the resources it matches, with the count in the title.
// disk-b is attached and drops out, leaving 2 of 3 disks. The null for vm-b means unknown and not
// false, so only vm-a is counted.
TEST_F(FindingsTest, UnattachedDisksAndVmsWithoutBootDiagnosticsAreGrouped) {
    auto d1 = add({"disk-a", "disk"});
    auto d2 = add({"disk-b", "disk"});
    auto d3 = add({"disk-c", "disk"});
    auto v1 = add({"vm-a", "virtual-machine"});
    auto v2 = add({"vm-b", "virtual-machine"});
    inspect(d1, "completed", {}, R"({"isAttached":false})");
    inspect(d2, "completed", {}, R"({"isAttached":true})");
    inspect(d3, "completed", {}, R"({"isAttached":false})");
    inspect(v1, "completed", {}, R"({"bootDiagnosticsEnabled":false})");
    inspect(v2, "completed", {}, R"({"bootDiagnosticsEnabled":null})");
    // Lookup by title keeps the test free of the rule order and of other findings this inventory
    // brings up. If a title came twice, emplace would keep the first.
    std::map<std::string, store::Finding> by_title;
    for (const auto& f : generate())
        by_title.emplace(f.title, f);
    // Checked with ASSERT first, because at() throws on a missing key.
    ASSERT_TRUE(by_title.count("2 unattached managed disk(s)"));
    const auto& disks = by_title.at("2 unattached managed disk(s)");
    EXPECT_EQ(disks.description, "Observed: disk-a, disk-c. These disks are not attached to any "
                                 "VM and may be orphaned.");
    // The ids follow the same order as the names in the description.
    EXPECT_EQ(disks.resource_ids, ids_json({d1.id, d3.id}));
    EXPECT_EQ(disks.severity, "low");
    ASSERT_TRUE(by_title.count("1 VM(s) without boot diagnostics"));
    const auto& vms = by_title.at("1 VM(s) without boot diagnostics");
    EXPECT_EQ(vms.description, "Observed: vm-a. Boot diagnostics is not enabled, making "
                               "troubleshooting harder.");
    EXPECT_EQ(vms.resource_ids, ids_json({v1.id}));
}

// The finding counts inspection rows, not distinct resources. After the last inspect() there are
// 20 completed rows and 1 failed, 21 in all for 20 resources, because the twentieth has one of
// each.
TEST_F(FindingsTest, DeepInspectionPartiallyCompletedCountsEveryInspectionRow) {
    std::vector<store::Resource> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back(add({"r" + std::to_string(i), "disk"}));
    for (int i = 0; i < 19; ++i)
        inspect(rows[i], "completed", {}, "{}");
    inspect(rows[19], "failed", {});
    // Generates anew on every call, so the second check sees the row added in between. If the
    // finding is absent the result is empty, which fails the comparison with the text.
    auto find = [&] {
        for (const auto& f : generate())
            if (f.title == "Deep inspection partially completed") return f.description;
        // Spelled as OptText because both returns of the lambda must have the same type; a bare
        // std::nullopt would not compile.
        return store::OptText();
    };
    EXPECT_EQ(find(), "19 resources were deeply inspected, 1 failed. Some configuration details "
                      "may be missing.");
    // A later success does not erase the earlier failure of the same resource.
    inspect(rows[19], "completed", {}, "{}");
    EXPECT_EQ(find(), "20 resources were deeply inspected, 1 failed. Some configuration details "
                      "may be missing.");
}

// Two limits are checked together: a relationship counts only below 0.6, and the finding needs
// more than three of them.
TEST_F(FindingsTest, LowConfidenceRelationshipsNeedMoreThanThree) {
    std::vector<store::Resource> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(add({"r" + std::to_string(i), "key-vault"}));
    for (int count : {3, 4}) {
        SCOPED_TRACE(count);
        // Only the relationships are cleared between passes; the five resources are used again, so
        // their ids in rows stay valid.
        db.store().delete_project_relationships(project);
        // Links each resource to the next, r0 to r1 and so on. With a count of 4 the last link
        // ends at rows[4], which is why five resources are needed.
        for (int i = 0; i < count; ++i)
            db.store().add_relationship({project, rows[i].id, rows[i + 1].id, "connects_to",
                                         "bidirectional", "name_pattern", 0.5, std::nullopt});
        // Sits exactly on the limit and must not count. If it did, the pass with 3 would reach 4
        // and fire, and the other pass would report 5.
        db.store().add_relationship({project, rows[0].id, rows[4].id, "backs_up", "forward",
                                     "inferred", 0.6, std::nullopt});
        std::optional<store::Finding> found;
        for (const auto& f : generate())
            if (f.title == "Resource relationships partially inferred") found = f;
        if (count == 3) {
            EXPECT_FALSE(found);
        } else {
            // Stops the test before the optional is dereferenced below.
            ASSERT_TRUE(found);
            EXPECT_EQ(found->description, "4 resource relationships have a confidence below "
                                          "0.6. Consider validating these relationships.");
            EXPECT_EQ(found->severity, "info");
        }
    }
}

// The demo rows carry full provider types ("Microsoft.KeyVault/vaults"); rules and the
// distribution read them as their effective types, so the inventory's vault, backup vault
// and storage accounts count and no row is "Other".
TEST_F(FindingsTest, DemoProjectFindingsAndDistributionFollowItsInventory) {
    // The demo rows belong to their own project, so every call here uses kDemoProjectId and not
    // the fixture's project.
    store::load_demo_data(db.store());
    // Maps the relationships before generating, so the one finding expected below rests on links
    // inferred in this same call.
    const auto outcome = analysis::map_and_generate(db.store(), store::kDemoProjectId);
    Titles t;
    for (const auto& f : outcome.findings)
        t.push_back(f.title);
    // Comparing the full list also proves that none of the missing-building-block findings appears
    // for this inventory.
    EXPECT_EQ(t, (Titles{"Resource relationships partially inferred"}));

    const auto overview = ingest::overview_of(db.store().list_resources(store::kDemoProjectId));
    std::vector<std::pair<std::string, std::int64_t>> bars;
    for (const auto& bar : overview.distribution)
        bars.emplace_back(bar.label, bar.count);
    // Bars run from the highest count to the lowest. The counts add up to 27 resources, so a demo
    // row added or retyped changes this table.
    EXPECT_EQ(bars, (std::vector<std::pair<std::string, std::int64_t>>{
                        {"Virtual Machine", 5},
                        {"Resource Group", 3}, // equal counts keep the name order's first sight
                        {"Storage Account", 3},
                        {"Subnet", 3},
                        {"App Service", 2},
                        {"Subscription", 2},
                        {"Network Security Group", 2},
                        {"Database", 2},
                        {"Virtual Network", 2},
                        {"Key Vault", 1},
                        {"Load Balancer", 1},
                        {"Recovery Services Vault", 1},
                    }));
}

} // namespace
} // namespace vantrel::testing
