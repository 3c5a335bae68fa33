// The pairwise rules and inspection links on small inventories, read back from the
// database as stored.
#include "analysis_fixture.h"

namespace vantrel::testing {
namespace {

using Lines = std::vector<std::string>;

// Two resources and the lines that must read back for them. A line gives source, type, target,
// direction, evidence and confidence, then the rule with its detail text.
struct NameCase {
    const char* label;
    // The braces fill name, type, resource group, Azure id, properties and subscription in that
    // order; a is stored before b.
    ResourceSpec a, b;
    // An empty list demands that no relationship at all is stored, whichever rule might have made
    // it.
    Lines expected;
};

TEST_F(AnalysisTest, NamePatternMatchesAndNonMatches) {
    // A link needs two shared significant segments, folded for case and counted from the target's
    // side: web-foo to api-web-web finds web twice, the other way round once. If both orders
    // match, the name that sorts first is the source, so app-web-dev precedes app-web-prod
    // although it is stored second. The words for, and and the do not count, nor does a
    // two-character part such as db. A name of one segment is left out, or portal to portal-portal
    // would count two matches.
    const NameCase cases[] = {
        {"two shared segments, earlier name is source",
         {"app-web-prod", "virtual-machine"},
         {"app-web-dev", "nsg"},
         {"app-web-dev -connects_to-> app-web-prod | bidirectional | name_pattern | 0.5 | "
          "[rule:name_pattern_match] Shared name segments: app, web"}},
        {"one shared segment", {"web-db", "virtual-machine"}, {"web-app", "app-service"}, {}},
        {"same type", {"app-web-prod", "nsg"}, {"app-web-dev", "nsg"}, {}},
        {"case and separators fold",
         {"app_web_x", "disk"},
         {"APP-WEB-y", "vnet"},
         {"APP-WEB-y -connects_to-> app_web_x | bidirectional | name_pattern | 0.5 | "
          "[rule:name_pattern_match] Shared name segments: app, web"}},
        {"repeated target segment matches in one order only",
         {"api-web-web", "disk"},
         {"web-foo", "vnet"},
         {"web-foo -connects_to-> api-web-web | bidirectional | name_pattern | 0.5 | "
          "[rule:name_pattern_match] Shared name segments: web, web"}},
        {"stop words and short parts are not significant",
         {"for-and-the-web-db", "disk"},
         {"web-for-and-db-the", "vnet"},
         {}},
        {"single-segment name", {"portal", "disk"}, {"portal-portal", "vnet"}, {}},
        {"resource groups take no part",
         {"app-web-prod", "resource-group"},
         {"app-web-dev", "virtual-machine"},
         {}},
        {"subscriptions take no part",
         {"app-web-prod", "subscription"},
         {"app-web-dev", "virtual-machine"},
         {}},
        // Lengths count broken UTF-8 as the replacement characters it decodes to.
        {"a lone lead byte is one character, so its segment is too short",
         {"a\xf2-web-x", "disk"},
         {"a\xf2-web-y", "vnet"},
         {}},
        {"a broken sequence inside a longer segment still counts",
         {"\xef)~x-web-1", "disk"},
         {"\xef)~x-web-2", "vnet"},
         {"\xef)~x-web-1 -connects_to-> \xef)~x-web-2 | bidirectional | name_pattern | 0.5 | "
          "[rule:name_pattern_match] Shared name segments: \xef\xbf\xbd)~x, web"}},
    };
    // In the last two cases, a plus the byte f2 makes two characters and is dropped, while ef)~x
    // makes four and stays. Names read back with their raw bytes, whereas the detail text holds
    // the replacement character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one project, so the previous pair must go first; app-web-prod and
        // app-web-dev return under other types and would pair up with leftovers.
        db.store().reset_project_data(project);
        add(c.a);
        add(c.b);
        EXPECT_EQ(map(), c.expected);
    }
}

// Both names share app and web, so the name rule also proposes a link for this pair at 0.5. Its
// connects_to falls together with the inspection's uses, and since the inspection has confidence
// 1, a single line with its type, direction and text remains.
TEST_F(AnalysisTest, InspectionLinkWinsOverNamePatternOfSameCanonicalType) {
    auto vm = add({"app-web-vm", "virtual-machine", {}, "/s/vms/vm1"});
    add({"app-web-nic", "nic", {}, "/s/nics/n1"});
    // The target is in capitals while the NIC is stored as /s/nics/n1, so ids have to match
    // without regard to case.
    inspect(vm, "completed",
            R"([{"targetAzureId":"/S/NICS/N1","relationshipType":"uses","evidenceType":"direct",)"
            R"("confidence":1,"details":"VM uses NIC"}])");
    EXPECT_EQ(map(), Lines{"app-web-vm -uses-> app-web-nic | forward | direct | 1 | "
                           "[inspection] VM uses NIC"});
}

// One disk and one VM run through six combinations of stored properties and inspection. Without a
// usable managedBy the disk rule has nothing to go on, and a link can then come from the
// inspection alone.
TEST_F(AnalysisTest, DiskToVmDependsOnWhereManagedByIsVisible) {
    struct Case {
        const char* label;
        store::OptText disk_properties;
        store::OptText inspection;
        Lines expected;
    };
    const std::string rule_line = "osdisk -depends_on-> vm1 | forward | direct | 1 | "
                                  "[rule:disk_to_vm] Disk managedBy references VM";
    // When both sources speak, the pair keeps one line: attached_to and depends_on fold together
    // here, and a later candidate with the same confidence of 1 does not displace the earlier one.
    const std::string inspector_line =
        "osdisk -attached_to-> vm1 | forward | direct | 1 | [inspection] Disk attached to VM";
    const std::string attached =
        R"([{"targetAzureId":"/s/vms/VM1","relationshipType":"attached_to",)"
        R"("evidenceType":"direct","confidence":1,"details":"Disk attached to VM"}])";
    // An empty managedBy and the number 7 are both valid JSON; the rule must pass over them
    // without a link and without failing the run.
    const Case cases[] = {
        {"file import with a managedBy column (upper-case id)",
         R"({"managedBy":"/S/VMS/VM1"})",
         {},
         {rule_line}},
        {"quick scan: managedBy is not among the properties",
         R"({"diskState":"Attached"})",
         {},
         {}},
        {"deep scan adds the inspector's link",
         R"({"diskState":"Attached"})",
         attached,
         {inspector_line}},
        {"both: the inspection link came first and is as confident",
         R"({"managedBy":"/s/vms/vm1"})",
         attached,
         {inspector_line}},
        {"empty managedBy never links", R"({"managedBy":""})", {}, {}},
        {"managedBy that is not text", R"({"managedBy":7})", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        db.store().reset_project_data(project);
        // The id is kept because the inspection has to be filed under the disk, whose links it
        // lists.
        auto disk = add({"osdisk", "disk", {}, "/s/disks/d1", c.disk_properties});
        add({"vm1", "virtual-machine", {}, "/s/vms/vm1"});
        if (c.inspection) inspect(disk, "completed", c.inspection);
        EXPECT_EQ(map(), c.expected);
    }
}

// Membership comes from comparing a row's group text with the name of the resource-group row.
// RG-Prod, delta and epsilon carry matching text too, but groups and subscriptions are not
// members, so RG-Prod does not contain itself either. gamma names another group and zeta none.
TEST_F(AnalysisTest, ResourceGroupRowContainsItsMembersCaseInsensitively) {
    add({"RG-Prod", "resource-group", "RG-Prod"});
    add({"alpha", "virtual-machine", "rg-prod"});
    add({"beta", "disk", "RG-PROD"});
    add({"gamma", "virtual-machine", "rg-other"});
    add({"delta", "resource-group", "rg-prod"});
    add({"epsilon", "subscription", "rg-prod"});
    add({"zeta", "nic"});
    EXPECT_EQ(map(), (Lines{"RG-Prod -contains-> alpha | forward | direct | 1 | "
                            "[rule:rg_contains_resource] resource_group field matches RG name",
                            "RG-Prod -contains-> beta | forward | direct | 1 | "
                            "[rule:rg_contains_resource] resource_group field matches RG name"}));
}

// The subscription text of rga matches Sub-One once case is ignored. vma carries the same text but
// is no resource group, so it gets no link, and rgb names a subscription that has no row.
TEST_F(AnalysisTest, SubscriptionRowContainsItsResourceGroups) {
    add({"Sub-One", "subscription"});
    add({"rga", "resource-group", {}, {}, {}, "sub-one"});
    add({"rgb", "resource-group", {}, {}, {}, "sub-two"});
    add({"vma", "virtual-machine", {}, {}, {}, "sub-one"});
    EXPECT_EQ(map(), Lines{"Sub-One -contains-> rga | forward | direct | 1 | "
                           "[rule:subscription_contains_rg] subscription field matches "
                           "subscription name"});
}

// Both rules go by the group text alone, hence the inferred evidence. kv1 links to the four other
// rows of rg1, the recovery vault included, while rsv1 links to the VM and nothing else. vm2 lies
// in rg2 and vm3 has no group, so neither is reached.
TEST_F(AnalysisTest, KeyVaultSecuresItsGroupAndRecoveryVaultBacksUpItsVms) {
    add({"kv1", "key-vault", "rg1"});
    add({"vm1", "virtual-machine", "RG1"});
    add({"disk1", "disk", "rg1"});
    add({"nic1", "nic", "rg1"});
    add({"rsv1", "recovery-vault", "rg1"});
    add({"vm2", "virtual-machine", "rg2"});
    add({"vm3", "virtual-machine"});
    const auto stats = analysis::map_relationships(db.store(), project);
    Lines lines;
    for (const auto& r : db.store().list_project_relationships(project))
        lines.push_back(line(r));
    const std::string kv = " | forward | inferred | 0.5 | [rule:keyvault_secures_rg] Key Vault "
                           "in same resource group";
    EXPECT_EQ(lines, (Lines{"kv1 -secures-> disk1" + kv, "kv1 -secures-> nic1" + kv,
                            "kv1 -secures-> rsv1" + kv, "kv1 -secures-> vm1" + kv,
                            "rsv1 -backs_up-> vm1 | forward | inferred | 0.6 | "
                            "[rule:vault_to_vm_inferred] Recovery vault in same resource group "
                            "as VM"}));
    EXPECT_EQ(stats.total_relationships, 5u);
    using TypeCounts = std::vector<std::pair<std::string, std::size_t>>;
    // The counts are a list of pairs, so their order is checked too: the four secures links come
    // before the one backs_up.
    EXPECT_EQ(stats.by_type, (TypeCounts{{"secures", 4}, {"backs_up", 1}}));
    EXPECT_EQ(stats.high, 0u);
    // Confidences of 0.5 and 0.6 both land in the medium band, which makes 4 + 1 = 5.
    EXPECT_EQ(stats.medium, 5u);
    EXPECT_EQ(stats.low, 0u);
    // Counting again from the stored rows must give the figures that the run itself returned.
    const auto stored = analysis::statistics_of(db.store().list_project_relationships(project));
    EXPECT_EQ(stored.by_type, stats.by_type);
    EXPECT_EQ(stored.medium, 5u);
}

TEST_F(AnalysisTest, IdRulesCompareCaseInsensitivelyAndNeverOnEmptyIds) {
    struct Case {
        const char* label;
        std::vector<ResourceSpec> rows;
        Lines expected;
    };
    // Two references to one NIC in different case give one link. Empty ids on both sides would be
    // equal as text, and an empty VNet id would be a prefix of /subnets/a, so blanks must never
    // match. The prefix has to end at a slash, or /s/v would also claim /s/vx/subnets/a. The NSG
    // names /s/vm too, but a VM is not a target of that rule.
    const Case cases[] = {
        {"vm to nic, upper-case reference",
         {{"vm1",
           "virtual-machine",
           {},
           "/s/vm1",
           R"({"networkProfile":{"networkInterfaces":[{"id":"/S/NIC1"},{"id":"/s/nic1"}]}})"},
          {"nic1", "nic", {}, "/s/nic1"}},
         {"vm1 -connects_to-> nic1 | forward | direct | 1 | [rule:vm_to_nic] VM networkProfile "
          "references NIC"}},
        {"vm to nic, empty ids",
         {{"vm1",
           "virtual-machine",
           {},
           "/s/vm1",
           R"({"networkProfile":{"networkInterfaces":[{"id":""}]}})"},
          {"nic1", "nic", {}, ""}},
         {}},
        {"vnet contains subnet by id prefix",
         {{"net1", "vnet", {}, "/s/V"},
          {"sub1", "subnet", {}, "/S/v/subnets/a"},
          {"sub2", "subnet", {}, "/s/vx/subnets/a"}},
         {"net1 -contains-> sub1 | forward | direct | 1 | [rule:vnet_contains_subnet] Subnet "
          "resource ID is child of VNet resource ID"}},
        {"vnet with an empty id is nobody's parent",
         {{"net1", "vnet", {}, ""}, {"sub1", "subnet", {}, "/subnets/a"}},
         {}},
        {"nsg secures subnets and vnets it names",
         {{"nsg1",
           "nsg",
           {},
           "/s/nsg1",
           R"({"subnets":[{"id":"/S/V/SUBNETS/A"},{"id":"/s/v"},{"id":"/s/vm"},{"id":""}]})"},
          {"net1", "vnet", {}, "/s/v"},
          {"sub1", "subnet", {}, "/s/v/subnets/a"},
          {"vm1", "virtual-machine", {}, "/s/vm"},
          {"blank", "subnet", {}, ""}},
         {"net1 -contains-> sub1 | forward | direct | 1 | [rule:vnet_contains_subnet] Subnet "
          "resource ID is child of VNet resource ID",
          "nsg1 -secures-> net1 | forward | direct | 1 | [rule:nsg_to_subnet] NSG subnets "
          "reference target",
          "nsg1 -secures-> sub1 | forward | direct | 1 | [rule:nsg_to_subnet] NSG subnets "
          "reference target"}},
        {"app service depends on its plan",
         {{"site1", "app-service", {}, "/s/site1", R"({"serverFarmId":"/S/PLAN1"})"},
          {"plan1", "app-service", {}, "/s/plan1"}},
         {"site1 -depends_on-> plan1 | forward | direct | 1 | [rule:appservice_to_plan] App "
          "Service serverFarmId references plan"}},
        {"app service with empty serverFarmId",
         {{"site1", "app-service", {}, "/s/site1", R"({"serverFarmId":""})"},
          {"plan1", "app-service", {}, ""}},
         {}},
        {"unreadable properties are passed over",
         {{"vm1", "virtual-machine", {}, "/s/vm1", "{not json"}, {"nic1", "nic", {}, "/s/nic1"}},
         {}},
        {"escaped member names are still read",
         {{"disk1", "disk", {}, "/s/d1", R"({"managed\u0042y":"/s/vm1"})"},
          {"vm1", "virtual-machine", {}, "/s/vm1"}},
         {"disk1 -depends_on-> vm1 | forward | direct | 1 | [rule:disk_to_vm] Disk managedBy "
          "references VM"}},
    };
    // The last case spells the B of managedBy as a JSON escape, which a search of the raw text
    // would miss, so the properties have to be parsed. Text that does not parse leaves its row
    // without links but does not stop the run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        db.store().reset_project_data(project);
        for (const auto& r : c.rows)
            add(r);
        EXPECT_EQ(map(), c.expected);
    }
}

// One VM gets three inspections, and the second supplies the links: the first is older, and the
// third is newer but failed.
TEST_F(AnalysisTest, InspectionEntriesAreFilteredAndOnlyTheNewestCompletedCounts) {
    auto vm = add({"vm1", "virtual-machine", {}, "/s/vm1"});
    add({"nic1", "nic", {}, "/s/nic1"});
    // Joins its arguments into JSON text unescaped, so they must not contain quotes or
    // backslashes.
    auto entry = [](const char* target, const char* type, const char* details) {
        return std::string(R"({"targetAzureId":")") + target + R"(","relationshipType":")" + type +
               R"(","evidenceType":"direct","confidence":1,"details":")" + details + R"("})";
    };
    inspect(vm, "completed", "[" + entry("/s/nic1", "uses", "old") + "]");
    // One of these four entries survives. /s/elsewhere belongs to no stored resource, /S/VM1 is
    // the inspected VM itself in other case, and the third target is blank.
    inspect(vm, "completed",
            "[" + entry("/s/elsewhere", "uses", "missing") + "," + entry("/S/VM1", "uses", "self") +
                "," + entry("", "uses", "blank") + "," + entry("/s/nic1", "uses", "new") + "]");
    // No other entry uses peers_with, so a link of that type would show that a failed inspection
    // was read.
    inspect(vm, "failed", "[" + entry("/s/nic1", "peers_with", "failed") + "]");
    EXPECT_EQ(map(), Lines{"vm1 -uses-> nic1 | forward | direct | 1 | [inspection] new"});
}

// a and b meet twice, by name at 0.5 and through the VM's network profile at 1. The stronger
// candidate brings its own source, direction and text, so the link runs from b to a, but it keeps
// the first place in the list; the two links to c follow.
TEST_F(AnalysisTest, MoreConfidentCandidateReplacesEarlierOneInItsPlace) {
    add({"app-web-a", "nic", {}, "/s/nic"});
    add({"app-web-b",
         "virtual-machine",
         {},
         "/s/vm",
         R"({"networkProfile":{"networkInterfaces":[{"id":"/s/nic"}]}})"});
    // Without id, group or properties, this disk can be linked by its name alone.
    add({"app-web-c", "disk"});
    const std::string np = " | bidirectional | name_pattern | 0.5 | [rule:name_pattern_match] "
                           "Shared name segments: app, web";
    EXPECT_EQ(map(), (Lines{"app-web-b -connects_to-> app-web-a | forward | direct | 1 | "
                            "[rule:vm_to_nic] VM networkProfile references NIC",
                            "app-web-a -connects_to-> app-web-c" + np,
                            "app-web-b -connects_to-> app-web-c" + np}));
}

// Mapping again must replace the stored links and not add to them: the lines stay equal while the
// row ids change.
TEST_F(AnalysisTest, RunningTwiceReplacesRowsWithTheSameContent) {
    add({"kv1", "key-vault", "rg1"});
    add({"vm1", "virtual-machine", "rg1"});
    add({"app-web-x", "disk", "rg1"});
    add({"app-web-y", "nic", "rg1"});
    const auto first = db.store().list_project_relationships(project).size();
    EXPECT_EQ(first, 0u);
    const auto once = map();
    const auto ids_once = db.store().list_project_relationships(project);
    const auto twice = map();
    const auto ids_twice = db.store().list_project_relationships(project);
    EXPECT_EQ(once, twice);
    // Asserted, because the loop reads both lists by one index.
    ASSERT_EQ(ids_once.size(), ids_twice.size());
    for (size_t i = 0; i < ids_once.size(); ++i)
        EXPECT_NE(ids_once[i].id, ids_twice[i].id);
    // Counts the whole table and not the project's listing, so rows left over from the first run
    // would show up here.
    EXPECT_EQ(db.count("SELECT count(*) FROM resource_relationships"),
              static_cast<std::int64_t>(once.size()));
}

// The bytes ff, fe and fd are not valid UTF-8 and become one replacement character each, so the
// first segment is three characters long and counts beside web. Otherwise the pair would share one
// segment and get no link.
TEST_F(AnalysisTest, NamesThatAreNotUtf8AreStoredWithReplacementCharacters) {
    add({"\xff\xfe\xfd-web-a", "disk"});
    add({"\xff\xfe\xfd-web-b", "nic"});
    const auto lines = map();
    ASSERT_EQ(lines.size(), 1u);
    // EF BF BD is the replacement character U+FFFD written in UTF-8.
    EXPECT_NE(lines[0].find("Shared name segments: \xEF\xBF\xBD"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(", web"), std::string::npos);
}

} // namespace
} // namespace vantrel::testing
