// The assessment engine: how a row's Azure type is found, scope, dependency groups over
// strong relationships, the complexity borders, and a run stored through the data layer.
#include "core/analysis/analysis_run.h"
#include "core/ingest/type_vocabulary.h"
#include "core/migration/assessment.h"
#include "core/migration/assessment_json.h"
#include "core/migration/catalogue.h"
#include "core/migration/run_assessment.h"
#include "core/settings/move_support_docs.h"
#include "core/store/demo_seed.h"
#include "fixtures/test_db.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <stop_token>

namespace vantrel::migration {
namespace {

// Checks the assessment engine on two levels. The plain tests build rows and links in memory and
// pass them through run to assess, with no database involved. The fixture tests store such rows in
// a test database, call run_assessment, and compare the stored text with what assess and
// to_json_text make of the store's own listings, so the in-memory engine is the yardstick for the
// stored path. The JSON tests hold the writer and reader against a general JSON library. Results
// are picked by position: assess keeps the order of its input, while a stored run comes out in
// name order.
constexpr const char* kDocs = "https://docs.test/move";

// Gives the row the same text as id and name, which lets tests compare group members' names with
// their ids. Group, raw data and properties stay null unless passed, and a null group belongs to
// no scope.
store::Resource row(std::string id, std::string type, store::OptText group = {},
                    store::OptText raw = {}, store::OptText properties = {}) {
    store::Resource r;
    // The id is copied here and moved into the name on the next line; the other way round would
    // read it after the move.
    r.id = id;
    r.name = std::move(id);
    r.type = std::move(type);
    r.resource_group = std::move(group);
    r.raw_data = std::move(raw);
    r.properties = std::move(properties);
    return r;
}

// The default confidence of 0.9 lies above the 0.7 border for grouping, so a link made without one
// groups whenever its type is a strong one.
store::Relationship link(std::string source, std::string type, std::string target,
                         double confidence = 0.9) {
    store::Relationship r;
    r.source_resource_id = std::move(source);
    r.target_resource_id = std::move(target);
    r.relationship_type = std::move(type);
    r.confidence = confidence;
    return r;
}

// Calls the engine directly with the real rule catalogue and the test address as documentation
// base. The defaults stand for a subscription move over all rows, without links or scope.
AssessmentResult run(const std::vector<store::Resource>& rows,
                     const std::vector<store::Relationship>& links = {},
                     std::string scenario = "different_subscription",
                     std::optional<std::string> scope = {}) {
    return assess(rows, links, {std::move(scenario), std::move(scope)}, catalogue(), kDocs);
}

TEST(Assessment, AzureTypeAndClassificationOfARow) {
    // One row with the Azure type and classification it must get. An empty azure_type means that
    // no type can be found, which is different from a found type without a rule.
    struct Case {
        const char* name;
        store::Resource row;
        const char* scenario;
        std::optional<std::string> azure_type;
        std::string_view classification;
    };
    // Together the cases fix the order in which sources are read: a resource id beats a portal
    // type name, raw data comes before properties, unreadable raw data is passed over, and the
    // stored type serves when nothing else tells. Member names match in any case and values are
    // trimmed, so TYPE with " SQL server " is still the server. From an id the provider and every
    // second segment after it count: Microsoft.Web/sites/app1/slots/staging gives
    // microsoft.web/sites/slots, in lower case.
    const Case cases[] = {
        {"slot id without a type member",
         row("a", "app-service", {},
             R"({"id":"/subscriptions/s/resourceGroups/g/providers/Microsoft.Web/sites/app1/slots/staging"})"),
         "different_subscription", "microsoft.web/sites/slots", "SUPPORTED"},
        {"type member in raw data",
         row("a", "other", {}, R"({"type":"Microsoft.Compute/virtualMachines"})"),
         "different_subscription", "microsoft.compute/virtualmachines",
         "SUPPORTED_WITH_PREREQUISITES"},
        {"invalid raw data, properties next",
         row("a", "other", {}, "{not json", R"({"type":"Microsoft.Network/privateEndpoints"})"),
         "same_sub_different_rg", "microsoft.network/privateendpoints", "NOT_SUPPORTED"},
        {"log-analytics is the workspace, not the first type listed under it",
         row("a", "log-analytics"), "different_subscription",
         "microsoft.operationalinsights/workspaces", "SUPPORTED"},
        {"same row, resource-group move", row("a", "log-analytics"), "same_sub_different_rg",
         "microsoft.operationalinsights/workspaces", "SUPPORTED"},
        {"a portal SQL database is a database, not its server", row("a", "SQL database"),
         "different_subscription", "microsoft.sql/servers/databases",
         "SUPPORTED_WITH_PREREQUISITES"},
        {"a portal SQL server is the server, not one of its databases",
         row("a", "database", {}, R"({"NAME":"sql1","TYPE":" SQL server "})"),
         "different_subscription", "microsoft.sql/servers", "SUPPORTED_WITH_PREREQUISITES"},
        {"a portal App Service plan is the plan, not an app",
         row("a", "app-service", {}, R"({"TYPE":"App Service plan"})"), "different_subscription",
         "microsoft.web/serverfarms", "SUPPORTED_WITH_PREREQUISITES"},
        {"a Resource Type column naming the Azure type",
         row("a", "log-analytics", {}, R"({"Resource Type":"Microsoft.Network/networkWatchers"})"),
         "different_subscription", "microsoft.network/networkwatchers", "NOT_SUPPORTED"},
        {"a portal type name stored as the type", row("a", "Snapshot"), "different_subscription",
         "microsoft.compute/snapshots", "CONDITIONALLY_SUPPORTED"},
        {"a resource id outranks the portal name",
         row("a", "database", {},
             R"({"TYPE":"SQL server","RESOURCE ID":"/subscriptions/s/resourceGroups/g/providers/Microsoft.Sql/servers/s1/databases/d1"})"),
         "different_subscription", "microsoft.sql/servers/databases",
         "SUPPORTED_WITH_PREREQUISITES"},
        {"any other scenario is a subscription move", row("a", "private-endpoint"), "elsewhere",
         "microsoft.network/privateendpoints", "NOT_SUPPORTED"},
        {"disk", row("a", "disk"), "different_subscription", "microsoft.compute/disks",
         "SUPPORTED"},
        {"a stored Azure type is never looked up itself, its effective type is",
         row("a", "microsoft.insights/metricalerts"), "different_subscription",
         "microsoft.operationalinsights/workspaces", "SUPPORTED"},
        {"a child type without a row moves with its parent", row("a", "subnet"),
         "different_subscription", "microsoft.network/virtualnetworks/subnets",
         "SUPPORTED_WITH_PREREQUISITES"},
        {"a full provider type with nothing else to read", row("a", "Microsoft.KeyVault/vaults"),
         "different_subscription", "microsoft.keyvault/vaults", "SUPPORTED_WITH_PREREQUISITES"},
        {"unknown kind", row("a", "gadget"), "different_subscription", std::nullopt,
         "UNKNOWN_REQUIRES_REVIEW"},
    };
    // Each row is assessed alone, so its classification can't depend on neighbours or links.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run({c.row}, {}, c.scenario);
        // The size is asserted, not just expected, because the next lines index the first element.
        // A failed assert also ends the test, so later cases are not run.
        ASSERT_EQ(result.resources.size(), 1u);
        EXPECT_EQ(result.resources[0].azure_type, c.azure_type);
        EXPECT_EQ(result.resources[0].classification, c.classification);
    }
}

// Covers four outcomes side by side: a type with its own rule, a child type using its parent's
// rule, a kind with no Azure type at all, and a known Azure type that has no rule.
TEST(Assessment, RuleTextsOrTheManualReviewNote) {
    const auto result = run({row("vm", "virtual-machine"),
                             row("fn", "other", {}, R"({"type":"microsoft.web/sites/functions"})"),
                             row("gz", "gadget"),
                             row("wd", "other", {}, R"({"type":"microsoft.gadgets/widgets"})")});
    // The engine doesn't sort, so the positions below follow the order of the rows passed in: vm,
    // fn, gz, wd.
    const auto& vm = result.resources[0];
    EXPECT_EQ(vm.prerequisites.size(), 4u);
    EXPECT_EQ(vm.limitations.size(), 3u);
    EXPECT_EQ(
        vm.manual_review_notes,
        std::vector<std::string>{"Must move NICs, managed disks, and availability set together"});
    // The anchor is the provider namespace with its dot dropped: microsoft.compute becomes
    // microsoftcompute. The part after the slash plays no role, which is why a child type such as
    // microsoft.web/sites/functions gets the same anchor as its parent.
    EXPECT_EQ(vm.documentation_url, std::string(kDocs) + "#microsoftcompute");
    // A child type without a rule of its own takes its parent's, and says so.
    const auto& fn = result.resources[1];
    EXPECT_EQ(fn.classification, "SUPPORTED_WITH_PREREQUISITES");
    // The note about the parent comes first and the parent rule's own notes follow. The demo
    // project test relies on that position when it reads the first note of a subnet.
    EXPECT_EQ(fn.manual_review_notes,
              (std::vector<std::string>{
                  "Moves with its parent microsoft.web/sites",
                  "Must move with App Service Plan and all sibling apps on the same plan"}));
    EXPECT_EQ(fn.documentation_url, std::string(kDocs) + "#microsoftweb");
    EXPECT_EQ(
        result.resources[2].manual_review_notes,
        std::vector<std::string>{"No migration rule found for gadget. Manual review required."});
    // Here an Azure type was found, so the note names it; for the gadget above there was none and
    // the note names the stored type instead. Both count as unknown, which makes the two in the
    // summary.
    const auto& widget = result.resources[3];
    EXPECT_EQ(
        widget.manual_review_notes,
        std::vector<std::string>{
            "No migration rule found for microsoft.gadgets/widgets. Manual review required."});
    // Without a rule the address stays bare, with no anchor added.
    EXPECT_EQ(widget.documentation_url, kDocs);
    EXPECT_TRUE(widget.prerequisites.empty());
    EXPECT_EQ(result.summary.unknown, 2);
}

// Every normalised type that several Azure types share falls back to the one that is that
// kind itself; a new shared type fails here until its fallback has been chosen.
TEST(Assessment, FallbackAzureTypeOfEverySharedNormalisedType) {
    // Has to list exactly the kinds that more than one Azure type maps to. When the type table
    // gains such a kind, add it here with the type chosen as its fallback.
    const std::map<std::string, std::string> expected = {
        {"app-service", "microsoft.web/sites"},
        {"cognitive-services", "microsoft.cognitiveservices/accounts"},
        {"database", "microsoft.sql/servers/databases"},
        {"disk", "microsoft.compute/disks"},
        {"dns-zone", "microsoft.network/dnszones"},
        {"event-hub", "microsoft.eventhub/namespaces"},
        {"firewall", "microsoft.network/azurefirewalls"},
        {"key-vault", "microsoft.keyvault/vaults"},
        {"load-balancer", "microsoft.network/loadbalancers"},
        {"log-analytics", "microsoft.operationalinsights/workspaces"},
        {"managed-identity", "microsoft.managedidentity/userassignedidentities"},
        {"nsg", "microsoft.network/networksecuritygroups"},
        {"storage-account", "microsoft.storage/storageaccounts"},
        {"subscription", "microsoft.resources/subscriptions"},
        {"virtual-network-gateway", "microsoft.network/virtualnetworkgateways"},
    };
    // Counts how many Azure types lead to each kind; those counted more than once are the shared
    // ones, for which a fallback has to be a choice.
    std::map<std::string, int> types_per_kind;
    for (const auto& [azure, kind] : ingest::normalised_type_table())
        ++types_per_kind[std::string(kind)];
    std::set<std::string> shared;
    for (const auto& [kind, count] : types_per_kind)
        if (count > 1) shared.insert(kind);
    std::set<std::string> listed;
    for (const auto& [kind, azure] : expected)
        listed.insert(kind);
    // Comparing whole sets works both ways: it fails for a shared kind that isn't listed above,
    // and also for a listed one that has stopped being shared.
    EXPECT_EQ(shared, listed);
    for (const auto& [kind, azure] : expected) {
        EXPECT_EQ(fallback_azure_type(kind), azure) << kind;
        // The fallback is one of the kind's own types and has a rule, or is a container.
        EXPECT_TRUE(catalogue().find(azure) || kind == "subscription") << kind;
    }
    // A kind that isn't in the table above still has a fallback, its own type, while an unknown
    // kind gives nothing instead of a guess.
    EXPECT_EQ(fallback_azure_type("vnet"), "microsoft.network/virtualnetworks");
    EXPECT_EQ(fallback_azure_type("gadget"), std::nullopt);
}

// Subscriptions and resource groups hold what moves; they are neither classified nor
// counted, and their "contains" links never join their whole content into one group.
TEST(Assessment, ContainersAreLeftOutAndCounted) {
    // The four containers are recognised by different routes: the normalised kind, the portal name
    // "Resource group", and for the management group the type member in its raw data, since its
    // stored type is just "other".
    const std::vector<store::Resource> rows = {
        row("sub", "subscription"),
        row("rg-a", "resource-group", "rg-a"),
        row("rg-b", "Resource group", "rg-b"),
        row("mg", "other", {}, R"({"type":"Microsoft.Management/managementGroups"})"),
        row("vm", "virtual-machine", "rg-a"),
        row("disk", "disk", "rg-a"),
        row("kv", "key-vault", "rg-b"),
        row("st", "storage-account", "rg-b"),
    };
    // If containers took part, the "contains" links would join all eight rows into one group. With
    // them gone, the attached_to link is the one that still has both ends.
    const std::vector<store::Relationship> links = {
        link("sub", "contains", "rg-a"),   link("sub", "contains", "rg-b"),
        link("rg-a", "contains", "vm"),    link("rg-a", "contains", "disk"),
        link("rg-b", "contains", "kv"),    link("rg-b", "contains", "st"),
        link("disk", "attached_to", "vm"),
    };
    const auto result = run(rows, links);
    std::vector<std::string> ids;
    for (const auto& a : result.resources)
        ids.push_back(a.resource_id);
    // What is left keeps its input order, with the containers simply skipped.
    EXPECT_EQ(ids, (std::vector<std::string>{"vm", "disk", "kv", "st"}));
    EXPECT_EQ(result.excluded_containers, 4);
    EXPECT_EQ(result.summary.total, 4);
    EXPECT_TRUE(result.blockers.empty());
    ASSERT_EQ(result.dependency_groups.size(), 1u);
    // The disk comes before the machine although its row is later: members are listed as the links
    // name them, source first.
    EXPECT_EQ(result.dependency_groups[0].resource_ids, (std::vector<std::string>{"disk", "vm"}));
    EXPECT_EQ(result.dependency_groups[0].reason, "Resources linked by attached_to relationship");
    EXPECT_EQ(excluded_containers_line(result.excluded_containers),
              "4 containers (subscriptions and resource groups) are not moved themselves and were "
              "left out.");
    EXPECT_EQ(excluded_containers_line(0), "");

    // A scoped run counts only the containers of its group.
    const auto scoped = run(rows, links, "same_sub_different_rg", "RG-A");
    // The group's own row carries "rg-a" as its resource group and so falls inside the scope. The
    // subscription and the management group have no resource group, and rg-b has another one. The
    // two resources counted are the machine and its disk.
    EXPECT_EQ(scoped.excluded_containers, 1);
    EXPECT_EQ(scoped.summary.total, 2);
}

TEST(Assessment, ScopeIsACaseBlindResourceGroup) {
    // Row b has no resource group at all, so a scoped run must leave it out, while a run without
    // scope must keep it.
    const std::vector<store::Resource> rows = {row("a", "disk", "rg-prod"), row("b", "disk"),
                                               row("c", "disk", "RG-PROD"),
                                               row("d", "disk", "rg-test")};
    auto ids = [](const AssessmentResult& r) {
        std::vector<std::string> out;
        for (const auto& a : r.resources)
            out.push_back(a.resource_id);
        return out;
    };
    const auto scoped = run(rows, {}, "different_subscription", "RG-Prod");
    EXPECT_EQ(ids(scoped), (std::vector<std::string>{"a", "c"}));
    // The scope is reported as the caller spelled it; case is ignored for the comparison alone.
    EXPECT_EQ(scoped.scope, "RG-Prod");
    EXPECT_EQ(scoped.summary.total, 2);
    // An empty scope counts as none: all four rows are assessed and the result holds no scope, not
    // an empty text.
    const auto all = run(rows, {}, "different_subscription", std::string());
    EXPECT_EQ(ids(all).size(), 4u);
    EXPECT_EQ(all.scope, std::nullopt);
}

// Each case runs the same six rows, five in the scope "rg" and one outside, and varies nothing but
// the links. Expected groups are given in order, as their position decides their id.
TEST(Assessment, DependencyGroups) {
    struct Group {
        std::string reason;
        std::vector<std::string> ids;
    };
    struct Case {
        const char* name;
        std::vector<store::Relationship> links;
        std::vector<Group> groups;
    };
    // Groups are numbered by the links, not by the rows: in the case that starts with d, group 1
    // is d, e, c although a is the first row. The types in a reason are sorted by name and listed
    // once, so depends_on stands before member_of even though its link came later. That depends_on
    // is a self link on a: it forms no group by itself, yet adds its type to the group a is
    // already in.
    const Case cases[] = {
        {"0.69 is too weak", {link("a", "contains", "b", 0.69)}, {}},
        {"0.7 groups",
         {link("a", "contains", "b", 0.7)},
         {{"Resources linked by contains relationship", {"a", "b"}}}},
        {"connects_to never groups", {link("a", "connects_to", "b", 1.0)}, {}},
        {"target outside the scope", {link("a", "attached_to", "out")}, {}},
        {"chain",
         {link("a", "contains", "b"), link("b", "attached_to", "c")},
         {{"Resources linked by attached_to, contains relationships", {"a", "b", "c"}}}},
        {"single uses",
         {link("c", "uses", "d")},
         {{"Resources linked by uses relationship", {"c", "d"}}}},
        {"self link alone forms no group", {link("a", "depends_on", "a")}, {}},
        {"numbered in the order of the store, members in first-registration order",
         {link("d", "hosted_on", "e"), link("b", "member_of", "a"), link("e", "uses", "c"),
          link("a", "depends_on", "a")},
         {{"Resources linked by hosted_on, uses relationships", {"d", "e", "c"}},
          {"Resources linked by depends_on, member_of relationships", {"b", "a"}}}},
        {"joining two groups later",
         {link("a", "contains", "b"), link("c", "contains", "d"), link("d", "uses", "b")},
         {{"Resources linked by contains, uses relationships", {"a", "b", "c", "d"}}}},
    };
    std::vector<store::Resource> rows;
    for (const char* id : {"a", "b", "c", "d", "e"})
        rows.push_back(row(id, "virtual-machine", "rg"));
    // This row lies outside the scope of the run below, so a link to it has one end missing and
    // must not form a group.
    rows.push_back(row("out", "disk", "elsewhere"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run(rows, c.links, "different_subscription", "rg");
        ASSERT_EQ(result.dependency_groups.size(), c.groups.size());
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            const auto& group = result.dependency_groups[g];
            EXPECT_EQ(group.id, "dep-group-" + std::to_string(g + 1));
            EXPECT_EQ(group.reason, c.groups[g].reason);
            EXPECT_EQ(group.resource_ids, c.groups[g].ids);
            EXPECT_EQ(group.resource_names, c.groups[g].ids); // names equal ids here
            // Membership is kept in two places, the group's id list and the group id on each
            // resource. This checks that the two agree for the members.
            for (const auto& a : result.resources) {
                const bool member = std::count(group.resource_ids.begin(), group.resource_ids.end(),
                                               a.resource_id) > 0;
                if (member) {
                    EXPECT_EQ(a.dependency_group_id, group.id) << a.resource_id;
                }
            }
        }
        // When no group is expected, no resource may carry a group id either; the loop above has
        // nothing to run over then and would not notice one.
        if (c.groups.empty()) {
            for (const auto& a : result.resources)
                EXPECT_EQ(a.dependency_group_id, std::nullopt);
        }
    }
}

// Calls complexity_of with hand-made summaries, which reaches exact ratios that would be tedious
// to build from rows.
TEST(Assessment, ComplexityBorders) {
    struct Case {
        const char* name;
        AssessmentSummary summary;
        std::size_t groups;
        const char* complexity;
    };
    // The numbers in a summary are total, supported, with prerequisites, conditional, not
    // supported, requiring recreation and unknown. Blockers are the fifth and sixth added
    // together, and the borders are strict: 1 of 10 stays LOW, 2 and 3 of 10 are HIGH, 4 of 10 is
    // VERY_HIGH. Unknown rows have a border of their own, so 3 of 10 unknown is still LOW where 3
    // blockers are HIGH. An empty summary has a total of zero and must come out LOW.
    const Case cases[] = {
        {"nothing at all", {}, 0, "LOW"},
        {"one blocker in ten is not above 0.1", {10, 9, 0, 0, 1, 0, 0}, 0, "LOW"},
        {"two in ten", {10, 8, 0, 0, 2, 0, 0}, 0, "HIGH"},
        {"three in ten is not above 0.3", {10, 7, 0, 0, 3, 0, 0}, 0, "HIGH"},
        {"four in ten", {10, 6, 0, 0, 0, 4, 0}, 0, "VERY_HIGH"},
        {"recreation counts as a blocker", {10, 8, 0, 0, 0, 2, 0}, 0, "HIGH"},
        {"unknown 0.3 is not above it", {10, 7, 0, 0, 0, 0, 3}, 0, "LOW"},
        {"unknown 0.4", {10, 6, 0, 0, 0, 0, 4}, 0, "HIGH"},
        {"more prerequisites than supported", {7, 3, 4, 0, 0, 0, 0}, 0, "MEDIUM"},
        {"as many prerequisites as supported", {6, 3, 3, 0, 0, 0, 0}, 0, "LOW"},
        {"two groups", {4, 4, 0, 0, 0, 0, 0}, 2, "MEDIUM"},
        {"four groups", {8, 8, 0, 0, 0, 0, 0}, 4, "HIGH"},
        {"five groups", {10, 10, 0, 0, 0, 0, 0}, 5, "HIGH"},
        {"six groups", {12, 12, 0, 0, 0, 0, 0}, 6, "VERY_HIGH"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(complexity_of(c.summary, c.groups), c.complexity) << c.name;
}

// Takes the highest group border through the whole engine. All twelve rows are plainly supported,
// so there are no blockers, unknowns or prerequisites, and the number of groups alone can raise
// the complexity.
TEST(Assessment, SixGroupsOfSupportedResourcesAreVeryHigh) {
    std::vector<store::Resource> rows;
    std::vector<store::Relationship> links;
    for (int g = 0; g < 6; ++g) {
        // Every pair gets names of its own and one link, so no two pairs can merge: a0 with b0 up
        // to a5 with b5 gives six groups.
        const std::string a = "a" + std::to_string(g), b = "b" + std::to_string(g);
        rows.push_back(row(a, "storage-account"));
        rows.push_back(row(b, "storage-account"));
        links.push_back(link(a, "uses", b));
    }
    const auto result = run(rows, links);
    EXPECT_EQ(result.summary.supported, 12);
    EXPECT_EQ(result.dependency_groups.size(), 6u);
    EXPECT_EQ(result.complexity, "VERY_HIGH");
}

// Gives each test a fresh database with one empty project. The database has to be declared before
// the project, because members are initialised in that order and the project is created through
// the store.
class AssessmentRunTest : public ::testing::Test {
protected:
    testing::TestDb db;
    std::string project =
        db.store().create_project({.name = "Move", .project_type = "assessment"}).id;

    // Returns the stored row, since links and checks need the id the store gave it.
    store::Resource add(const std::string& name, const std::string& type,
                        store::OptText group = {}) {
        store::NewResource in;
        in.project_id = project;
        in.name = name;
        in.type = type;
        in.resource_group = std::move(group);
        return db.store().add_resource(in);
    }
};

// Follows one run from stored rows to the saved assessment and back: the columns of the row, the
// text of the document, the order of its members, and reading it again.
TEST_F(AssessmentRunTest, StoresTheRowAndTheDocumentInOrder) {
    const auto web = add("web-01", "virtual-machine", "rg-app");
    const auto disk = add("disk-01", "disk", "rg-app");
    add("agw", "application-gateway", "rg-app");
    add("gizmo", "gadget");
    // Links the disk to the machine by their store ids. It is the one link in the project, hence
    // the single group dep-group-1 below.
    db.store().add_relationship({.project_id = project,
                                 .source_resource_id = disk.id,
                                 .target_resource_id = web.id,
                                 .relationship_type = "attached_to",
                                 .confidence = 0.9});

    const auto first = run_assessment(db.store(), project, {});
    // From here on row is the stored assessment, hiding the helper function of the same name in
    // this test.
    const auto& row = first.row;
    EXPECT_EQ(row.scenario, "different_subscription");
    EXPECT_EQ(row.scope, std::nullopt);
    EXPECT_EQ(row.total_resources, 4);
    // The column counts both kinds that can move: the disk, which is supported outright, and the
    // machine, which is supported with prerequisites.
    EXPECT_EQ(row.supported_count, 2);
    EXPECT_EQ(row.blocked_count, 1);
    EXPECT_EQ(row.unknown_count, 1);
    // The gateway is 1 of 4, so 0.25 lies above 0.1 but not above 0.3. The unknown gizmo is also
    // 0.25, which stays under the border for unknown rows.
    EXPECT_EQ(row.complexity, "HIGH"); // one blocker in four
    EXPECT_EQ(row.ai_analysis_report, std::nullopt);

    const auto latest = db.store().latest_assessment(project);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->id, row.id);
    EXPECT_EQ(latest->assessment_data, to_json_text(first.result));
    // Parsed with the ordered variant, because the plain JSON type sorts members by name and would
    // hide the order being checked.
    const auto doc = nlohmann::ordered_json::parse(latest->assessment_data);
    std::vector<std::string> keys;
    for (const auto& [k, v] : doc.items())
        keys.push_back(k);
    // The order of members is part of the document. Inserting, renaming or moving one in the
    // writer fails here and in the two lists that follow.
    EXPECT_EQ(keys, (std::vector<std::string>{"scenario", "scope", "resources", "dependencyGroups",
                                              "blockers", "complexity", "summary",
                                              "excludedContainers"}));
    EXPECT_EQ(doc["excludedContainers"], 0);
    keys.clear();
    for (const auto& [k, v] : doc["resources"][0].items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"resourceId", "resourceName", "resourceType",
                                              "azureType", "classification", "prerequisites",
                                              "limitations", "dependencyGroupId",
                                              "manualReviewNotes", "documentationUrl"}));
    keys.clear();
    for (const auto& [k, v] : doc["summary"].items())
        keys.push_back(k);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"total", "supported", "supportedWithPrereqs", "conditional",
                                        "notSupported", "requiresRecreation", "unknown"}));
    // Resources in name order; the blocker is a full copy.
    std::vector<std::string> names;
    for (const auto& r : doc["resources"])
        names.push_back(r["resourceName"]);
    EXPECT_EQ(names, (std::vector<std::string>{"agw", "disk-01", "gizmo", "web-01"}));
    EXPECT_EQ(doc["blockers"].size(), 1u);
    // The first resource is agw, the blocker. Its entry is repeated whole, not referred to by id.
    EXPECT_EQ(doc["blockers"][0], doc["resources"][0]);
    EXPECT_TRUE(doc["scope"].is_null());
    EXPECT_TRUE(doc["resources"][2]["azureType"].is_null());
    EXPECT_EQ(doc["resources"][1]["dependencyGroupId"], "dep-group-1");
    EXPECT_EQ(doc["dependencyGroups"][0]["resourceNames"],
              nlohmann::json::array({"disk-01", "web-01"}));
    EXPECT_EQ(doc["summary"]["total"], 4);

    // Reading the document and writing it again must give the same bytes, so nothing is lost or
    // reordered on the way.
    const auto parsed = parse_assessment(latest->assessment_data);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(to_json_text(*parsed), latest->assessment_data);

    // A second run adds a row; the newest is the latest even within the same second.
    const auto second = run_assessment(db.store(), project, {"same_sub_different_rg", "RG-APP"});
    EXPECT_EQ(db.count("SELECT count(*) FROM migration_assessments"), 2);
    EXPECT_EQ(db.store().latest_assessment(project)->id, second.row.id);
    EXPECT_EQ(second.row.scope, "RG-APP");
    EXPECT_EQ(second.row.total_resources, 3);
}

// The demo estate, mapped first: its subscriptions and resource groups are left out, its
// subnets move with their virtual network, and nothing it holds blocks a move.
TEST_F(AssessmentRunTest, TheDemoProjectIsAssessedByItsRealResources) {
    store::load_demo_data(db.store());
    // Mapping works on the rows loaded just before, and its outcome must be stored before the
    // assessment reads the project, so these steps can't change places.
    analysis::map_and_generate(db.store(), store::kDemoProjectId);
    for (const char* scenario : {"different_subscription", "same_sub_different_rg"}) {
        SCOPED_TRACE(scenario);
        const auto run = run_assessment(db.store(), store::kDemoProjectId, {scenario, {}});
        const auto& r = run.result;
        EXPECT_EQ(r.excluded_containers, 5); // two subscriptions, three resource groups
        // Together with the five containers this accounts for 27 rows. Of the 22, 16 have
        // prerequisites and 5 are supported, which leaves one; as nothing is blocked or unknown,
        // it is a conditional one.
        EXPECT_EQ(r.summary.total, 22);
        EXPECT_TRUE(r.blockers.empty());
        EXPECT_EQ(r.summary.unknown, 0);
        // Only "contains" links from containers could join them, and those are gone.
        EXPECT_TRUE(r.dependency_groups.empty());
        EXPECT_EQ(r.complexity, "MEDIUM"); // 16 with prerequisites against 5 supported
        int subnets = 0;
        for (const auto& a : r.resources) {
            EXPECT_NE(ingest::effective_type(a.resource_type), "resource-group");
            EXPECT_NE(ingest::effective_type(a.resource_type), "subscription");
            // A resource without an Azure type compares unequal too and is skipped, so no separate
            // check for null is needed.
            if (a.azure_type != "microsoft.network/virtualnetworks/subnets") continue;
            ++subnets;
            EXPECT_EQ(a.classification, "SUPPORTED_WITH_PREREQUISITES");
            ASSERT_FALSE(a.manual_review_notes.empty());
            EXPECT_EQ(a.manual_review_notes[0],
                      "Moves with its parent microsoft.network/virtualnetworks");
        }
        // Guards the checks inside the loop, which would pass unnoticed if no subnet were found.
        EXPECT_EQ(subnets, 3);
        // Looks at the saved text as well, so the count is known to reach the document and not
        // just the result in memory.
        EXPECT_EQ(nlohmann::json::parse(run.row.assessment_data)["excludedContainers"], 5);
    }
}

// The run reads rows in place and sorts them itself; whatever it stores must be what the
// engine makes of the store's whole listings.
TEST_F(AssessmentRunTest, RunAgreesWithTheEngineOverTheStoresListings) {
    // Unlike the fixture's add, this also takes raw data and properties and hands back just the
    // id, which is what the links below need.
    const auto put = [&](std::string name, std::string type, store::OptText group,
                         store::OptText raw = {}, store::OptText properties = {}) {
        store::NewResource in;
        in.project_id = project;
        in.name = std::move(name);
        in.type = std::move(type);
        in.resource_group = std::move(group);
        in.raw_data = std::move(raw);
        in.properties = std::move(properties);
        return db.store().add_resource(in).id;
    };
    // Equal names (kept in insertion order), names that differ only in case, a type
    // member, an id to derive the type from, unreadable raw data with properties next.
    const auto vm =
        put("web", "other", "rg-App", R"({"type":"Microsoft.Compute/virtualMachines"})");
    const auto disk = put("Web", "disk", "RG-APP");
    const auto slot = put(
        "web", "app-service", "rg-app",
        R"({"id":"/subscriptions/s/resourceGroups/g/providers/Microsoft.Web/sites/a/slots/b"})");
    const auto pe = put("pe", "other", "rg-net", "{not json",
                        R"({"type":"Microsoft.Network/privateEndpoints"})");
    const auto gizmo = put("gizmo", "gadget", std::nullopt);
    // The last character is two bytes of UTF-8, so both sorting and writing have to cope with a
    // name beyond ASCII.
    const auto kv = put("kv-\xc3\xa9", "key-vault", "rg-net");
    // Stores a link in the project and hides the helper of the same name, which merely builds one
    // in memory.
    const auto link = [&](const std::string& s, const std::string& type, const std::string& t,
                          double confidence) {
        db.store().add_relationship({.project_id = project,
                                     .source_resource_id = s,
                                     .target_resource_id = t,
                                     .relationship_type = type,
                                     .confidence = confidence});
    };
    // Without a scope these links make two groups: disk, vm, slot and gizmo on one side, kv and pe
    // on the other. The connects_to link would join them into one if it counted. In the scope
    // RG-app the gizmo is gone, as it has no resource group, and with it the contains link,
    // leaving disk, vm and slot. In rg-net the depends_on link alone joins kv and pe.
    link(disk, "attached_to", vm, 0.9);
    link(slot, "hosted_on", vm, 0.7);    // the border holds
    link(pe, "uses", kv, 0.69);          // just under it
    link(gizmo, "connects_to", kv, 1.0); // not a strong type
    link(kv, "depends_on", pe, 0.95);
    link(gizmo, "contains", disk, 0.8); // one end outside a scope

    // Both sides need the same documentation base, because the address is part of every resource
    // in the compared text.
    const std::string docs = settings::move_support_docs_url(db.store().get_settings());
    // The pairs cover both scenarios with and without a scope, scopes in a different case from the
    // stored groups, and a scope that matches no row and leaves an empty document.
    const std::pair<const char*, std::optional<std::string>> inputs[] = {
        {"different_subscription", std::nullopt}, {"same_sub_different_rg", std::nullopt},
        {"different_subscription", "RG-app"},     {"same_sub_different_rg", "rg-net"},
        {"different_subscription", "nowhere"},
    };
    for (const auto& [scenario, scope] : inputs) {
        const AssessmentInput input{scenario, scope};
        const auto stored = run_assessment(db.store(), project, input).row.assessment_data;
        const auto expected =
            assess(db.store().list_resources(project),
                   db.store().list_project_relationships(project), input, catalogue(), docs);
        // Comparing the whole text checks values, order of resources, group numbers and summary at
        // once.
        EXPECT_EQ(stored, to_json_text(expected)) << scenario << " " << scope.value_or("-");
    }
}

// A large project is read in ranges on two connections and classified in two halves:
// rows of another project stored in between, equal names in different ranges, unknown
// types met on both threads and links into the other project change nothing.
TEST_F(AssessmentRunTest, RunAgreesWithTheEngineOverInterleavedProjects) {
    const std::string other =
        db.store().create_project({.name = "Other", .project_type = "assessment"}).id;
    // Gadget and widget have no Azure type, so unknown rows of two kinds are spread all through
    // the project. They stand at odd positions and the raw data below goes to rows divisible by
    // four, so no raw data ever gives them a type.
    static const char* kTypes[] = {"virtual-machine", "disk",        "key-vault",
                                   "gadget",          "app-service", "widget"};
    static const char* kLinks[] = {"attached_to", "uses", "connects_to", "contains"};
    std::vector<std::string> ours, theirs;
    // One transaction holds the thousands of inserts. It has to be committed before the
    // assessment, as a second connection doesn't see rows of an open transaction.
    db.db().exec("BEGIN");
    // Four of every seven rows go to the project under test: 1,057 full rounds give 4,228 and the
    // last row adds one, 4,229 in all. Lowering the loop count could take the project below the
    // size this test is about.
    for (int i = 0; i < 7400; ++i) { // over 4,096 of them in the project
        store::NewResource in;
        // 700 is a multiple of 7, so rows with equal names fall into the same project: n3 is
        // stored at 3, 703, 1403 and on to 7003. Ties in the name are therefore spread over the
        // entire project and must keep their insertion order.
        in.name = "n" + std::to_string(i % 700); // equal names far apart
        in.type = kTypes[i % 6];
        in.resource_group = i % 3 ? "rg-a" : "rg-b";
        if (i % 4 == 0) in.raw_data = R"({"type":"Microsoft.Compute/virtualMachines"})";
        in.project_id = i % 7 < 4 ? project : other;
        (in.project_id == project ? ours : theirs).push_back(db.store().add_resource(in).id);
    }
    const auto link = [&](const std::string& s, const std::string& t, int i) {
        // Three of the four types are strong, and every fifth link has a confidence of 0.5, below
        // the border. So 12 of any 20 links in a row can group, and the rest must be ignored.
        db.store().add_relationship({.project_id = project,
                                     .source_resource_id = s,
                                     .target_resource_id = t,
                                     .relationship_type = kLinks[i % 4],
                                     .confidence = i % 5 ? 0.9 : 0.5});
    };
    // The factor 13 throws the targets far from their sources: row 1 links to row 18, row 400 to
    // 5,205 modulo 4,229, which is row 976. Groups thus reach across the ranges in which the rows
    // are read.
    for (std::size_t i = 0; i + 1 < ours.size(); ++i)
        link(ours[i], ours[(i * 13 + 5) % ours.size()], static_cast<int>(i));
    link(ours[3], theirs[2], 0); // an end in the other project
    db.db().exec("COMMIT");
    const std::string docs = settings::move_support_docs_url(db.store().get_settings());
    for (const auto& input : {AssessmentInput{"different_subscription", std::nullopt},
                              AssessmentInput{"same_sub_different_rg", "RG-B"}}) {
        const auto stored = run_assessment(db.store(), project, input).row.assessment_data;
        const auto expected =
            assess(db.store().list_resources(project),
                   db.store().list_project_relationships(project), input, catalogue(), docs);
        // Makes sure that the comparison has several groups to compare; two texts without any
        // would agree as well.
        if (!input.scope) {
            EXPECT_GT(expected.dependency_groups.size(), 1u);
        }
        EXPECT_EQ(stored, to_json_text(expected)) << input.scenario;
    }

    // A project with few rows far apart is read whole, through its index.
    const std::string sparse =
        db.store().create_project({.name = "Sparse", .project_type = "assessment"}).id;
    // The row named z is stored before the one named a, so the order of the store differs from the
    // name order that the document must have.
    const auto kv =
        db.store().add_resource({.project_id = sparse, .name = "z", .type = "key-vault"});
    for (int i = 0; i < 5; ++i)
        db.store().add_resource({.project_id = other, .name = "x", .type = "disk"});
    const auto vm =
        db.store().add_resource({.project_id = sparse, .name = "a", .type = "virtual-machine"});
    db.store().add_relationship({.project_id = sparse,
                                 .source_resource_id = kv.id,
                                 .target_resource_id = vm.id,
                                 .relationship_type = "uses",
                                 .confidence = 0.9});
    const auto stored = run_assessment(db.store(), sparse, {}).row.assessment_data;
    EXPECT_EQ(stored, to_json_text(assess(db.store().list_resources(sparse),
                                          db.store().list_project_relationships(sparse), {},
                                          catalogue(), docs)));
    // Both sides could agree on a document without a group, so the group is looked for by itself.
    EXPECT_NE(stored.find("dep-group-1"), std::string::npos);
}

// An empty project is a valid run that stores a row of zeros, whereas an unknown project id is an
// error.
TEST_F(AssessmentRunTest, EmptyProjectAndMissingProject) {
    const auto run = run_assessment(db.store(), project, {});
    EXPECT_EQ(run.row.total_resources, 0);
    EXPECT_EQ(run.row.supported_count, 0);
    EXPECT_EQ(run.row.blocked_count, 0);
    EXPECT_EQ(run.row.unknown_count, 0);
    EXPECT_EQ(run.row.complexity, "LOW");
    EXPECT_EQ(run.result.dependency_groups.size(), 0u);

    try {
        run_assessment(db.store(), "no-such-project", {});
        // Reached when nothing was thrown; without it the test would pass in that case. The error
        // is caught by hand because its text is checked, not just its type.
        ADD_FAILURE() << "expected an error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Project not found");
    }
}

TEST_F(AssessmentRunTest, DocumentationAddressComesFromTheSetting) {
    add("kv", "key-vault");
    add("gizmo", "gadget");
    db.store().set_setting(settings::kMoveSupportDocsUrlKey, "https://mirror.test/moves");
    // In name order gizmo comes before kv. The gizmo has no rule and gets the bare address from
    // the setting, and the key vault gets the same address with its anchor.
    auto result = run_assessment(db.store(), project, {}).result;
    EXPECT_EQ(result.resources[0].documentation_url, "https://mirror.test/moves");
    EXPECT_EQ(result.resources[1].documentation_url, "https://mirror.test/moves#microsoftkeyvault");

    // A setting that isn't a web address is not passed on into the document; the run uses the
    // built-in default instead.
    db.store().set_setting(settings::kMoveSupportDocsUrlKey, "javascript:alert(1)");
    result = run_assessment(db.store(), project, {}).result;
    EXPECT_EQ(result.resources[0].documentation_url, settings::kDefaultMoveSupportDocsUrl);
}

TEST_F(AssessmentRunTest, StoppedRunStoresNothing) {
    add("kv", "key-vault");
    std::stop_source stop;
    // The stop is requested before the run begins, so the outcome doesn't depend on timing. The
    // run must leave by throwing Stopped, without an assessment row written.
    stop.request_stop();
    TaskControl control;
    control.stop = stop.get_token();
    EXPECT_THROW(run_assessment(db.store(), project, {}, control), Stopped);
    EXPECT_EQ(db.count("SELECT count(*) FROM migration_assessments"), 0);
}

// The document as a general JSON writer makes it, member for member.
nlohmann::ordered_json expected_json(const AssessedResource& a) {
    // A default-made JSON value is null, so a missing text becomes null and not an empty string.
    const auto opt = [](const std::optional<std::string>& v) {
        return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json();
    };
    return {{"resourceId", a.resource_id},
            {"resourceName", a.resource_name},
            {"resourceType", a.resource_type},
            {"azureType", opt(a.azure_type)},
            {"classification", a.classification},
            {"prerequisites", a.prerequisites.list()},
            {"limitations", a.limitations.list()},
            {"dependencyGroupId", opt(a.dependency_group_id)},
            {"manualReviewNotes", a.manual_review_notes.list()},
            {"documentationUrl", a.documentation_url}};
}

// Long lists are written in two halves on two threads and joined: whatever the length,
// the text is one document, with shared rule texts repeated wherever they are held.
TEST(AssessmentJson, ListsOfAnyLengthAreOneDocument) {
    // The texts hold what a writer must handle with care: quotes and a tab, which have to be
    // escaped, and a two-byte character, which the library leaves as it is.
    const SharedTexts shared{"Stop \"it\" first", "tab\there", "caf\xc3\xa9"};
    const SharedTexts other{"one"};
    // Covers the empty list, a single entry, both sides of 4,096, and an odd length that can't be
    // split into equal halves.
    for (const std::size_t n : {0, 1, 4095, 4096, 5001}) {
        AssessmentResult r;
        r.scenario = "different_subscription";
        nlohmann::ordered_json resources = nlohmann::ordered_json::array();
        // Each field is filled by a different divisor, so full, empty and null values meet in many
        // combinations. Entry 0 has a name with control characters, no Azure type, no
        // prerequisites, a note of its own and a group; entry 1 has an Azure type and the shared
        // prerequisites but no limitations, note or group.
        for (std::size_t i = 0; i < n; ++i) {
            AssessedResource a;
            a.resource_id = "id-" + std::to_string(i);
            a.resource_name = i % 11 ? "name " + std::to_string(i) : std::string("ctl\x01\n");
            a.resource_type = "vm";
            if (i % 3) a.azure_type = "microsoft.compute/virtualmachines";
            a.classification = "supported";
            if (i % 2) a.prerequisites = shared;
            if (i % 5 == 0) a.limitations = other;
            if (i % 7 == 0) a.manual_review_notes = {"own note " + std::to_string(i)};
            if (i % 4 == 0) a.dependency_group_id = "dep-group-1";
            a.documentation_url = "https://d.test#x";
            // The expected entry is built and the first copy made before the resource is moved
            // into the blockers. Moving it earlier would leave the others with an emptied object.
            resources.push_back(expected_json(a));
            r.resources.push_back(a);
            r.blockers.push_back(std::move(a));
        }
        r.complexity = "LOW";
        // Scope and summary were left at their defaults in the result, so null and zeros are
        // expected. Both lists are long here, which sends the blockers through the same lengths as
        // the resources.
        nlohmann::ordered_json doc = {{"scenario", r.scenario},
                                      {"scope", nullptr},
                                      {"resources", resources},
                                      {"dependencyGroups", nlohmann::ordered_json::array()},
                                      {"blockers", resources},
                                      {"complexity", "LOW"},
                                      {"summary",
                                       {{"total", 0},
                                        {"supported", 0},
                                        {"supportedWithPrereqs", 0},
                                        {"conditional", 0},
                                        {"notSupported", 0},
                                        {"requiresRecreation", 0},
                                        {"unknown", 0}}},
                                      {"excludedContainers", n % 3}};
        r.excluded_containers = static_cast<std::int64_t>(n % 3);
        const std::string text = to_json_text(r);
        // The library's compact output, without spaces, is the standard: the writer has to match
        // it byte for byte, escapes included.
        EXPECT_EQ(text, doc.dump()) << n;
        // Reading must restore the lists so that a second writing gives the same text, whether a
        // list was shared between resources or held by one.
        const auto parsed = parse_assessment(text);
        ASSERT_TRUE(parsed) << n;
        EXPECT_EQ(to_json_text(*parsed), text) << n;
    }
}

TEST(AssessmentJson, UnreadableDocumentsAreNothing) {
    // Empty text, text cut short, an array at the top, a document without its resources, and
    // resources that are an object and not a list. The reader answers with an empty result for
    // these and doesn't throw.
    for (const char* text : {"", "{", "[]", R"({"scenario":"x"})", R"({"resources":{}})"})
        EXPECT_FALSE(parse_assessment(text)) << text;
}

} // namespace
} // namespace vantrel::migration
