/*
 * Builds diagrams from hand-made resource and relationship rows and checks the nodes, edges,
 * warnings and assumptions that come back, without a database. Each builder test makes its rows
 * with two small helpers, passes them to build_deterministic and reads the returned topology,
 * partly by position, so the order of the output is checked too. The style tests at the end call
 * the lookup functions for colours, captions and icons directly. No state is shared between tests.
 */
#include "core/topology/builder.h"
#include "core/topology/style.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace topology = vantrel::topology;
namespace store = vantrel::store;

namespace {

// The three optional fields default to no value, which the builder tests tell apart from a blank
// string. Arguments are taken by value and moved into the row, so a literal or a temporary can be
// passed.
store::Resource res(std::string id, std::string name, std::string type, store::OptText group = {},
                    store::OptText azure_id = {}, store::OptText subscription = {}) {
    store::Resource r;
    r.id = std::move(id);
    r.name = std::move(name);
    r.type = std::move(type);
    r.resource_group = std::move(group);
    r.azure_resource_id = std::move(azure_id);
    r.subscription = std::move(subscription);
    return r;
}

// The defaults describe a strong link, direct evidence at 0.9, so a test names evidence or
// confidence just where they matter to it.
store::Relationship rel(std::string id, std::string from, std::string to, std::string type,
                        std::string evidence = "direct", double confidence = 0.9) {
    store::Relationship r;
    r.id = std::move(id);
    r.source_resource_id = std::move(from);
    r.target_resource_id = std::move(to);
    r.relationship_type = std::move(type);
    r.evidence_type = std::move(evidence);
    r.confidence = confidence;
    return r;
}

// Returns a pointer into the topology's own node list, so it is valid while that topology lives
// and its nodes stay unchanged. The null result for an unknown id is itself used, to show that a
// row was not drawn.
const topology::Node* find(const topology::Topology& t, const std::string& id) {
    for (const auto& n : t.document.nodes)
        if (n.id == id) return &n;
    return nullptr;
}

} // namespace

TEST(TopologyBuilder, GroupsByTrimmedLowerCasedGroupWithFirstSpellingAsLabel) {
    // " RG-App " and "rg-app" share the key rg-app once trimmed and lower-cased. The label keeps
    // the case of the first spelling but not its spaces.
    auto t = topology::build_deterministic({res("a", "a", "disk", " RG-App ", {}, "sub-1"),
                                            res("b", "b", "disk", "rg-app"),
                                            res("c", "c", "disk", "Other", {}, "  ")},
                                           {});
    // Two group boxes plus three resources. A third box would mean that the two spellings were not
    // merged.
    ASSERT_EQ(t.document.nodes.size(), 5u);
    const auto& box = t.document.nodes[0];
    EXPECT_EQ(box.id, "rg:rg-app");
    EXPECT_EQ(box.type, "containerNode");
    EXPECT_EQ(box.data.label, "RG-App");
    // Boxes come before the resources, in the order their groups first appear in the rows: sorting
    // by name would have put rg:other ahead of rg:rg-app.
    EXPECT_EQ(t.document.nodes[1].id, "rg:other");
    EXPECT_EQ(find(t, "a")->parent_id, std::optional<std::string>("rg:rg-app"));
    EXPECT_EQ(find(t, "b")->parent_id, std::optional<std::string>("rg:rg-app"));
    EXPECT_TRUE(find(t, "b")->extent_parent);
    // Only the group whose first resource named a subscription gets a note; a blank
    // subscription counts as none.
    ASSERT_EQ(t.assumptions.size(), 1u);
    EXPECT_EQ(t.assumptions[0].message,
              "Resource group \"RG-App\" grouped under subscription sub-1.");
    // The note points at the box by its node id, which has the "rg:" prefix, and not at the
    // resource that supplied the subscription.
    EXPECT_EQ(t.assumptions[0].related_node_ids, std::vector<std::string>{"rg:rg-app"});
    EXPECT_EQ(t.assumptions[0].severity, "info");
}

// Rows that are subscriptions, resource groups or management groups are the boxes: no
// node of their own, no "Ungrouped" box for a subscription row without a group, and no
// count in the ungrouped warning.
TEST(TopologyBuilder, ContainerRowsAreNotDrawnAsNodes) {
    // The box id comes from the group name on the rows, so rg:rg-app exists whether or not a
    // resource-group row does. Row "s" has no group on purpose: treated as an ordinary resource it
    // would have opened the ungrouped box.
    auto t = topology::build_deterministic(
        {res("s", "contoso-sub", "subscription", {}, {}, "contoso-sub"),
         res("m", "root-mg", "Microsoft.Management/managementGroups"),
         res("g", "rg-app", "resource-group", "rg-app", {}, "contoso-sub"),
         res("v", "vm-web", "virtual-machine", "rg-app", {}, "contoso-sub")},
        {rel("e1", "g", "v", "contains"), rel("e2", "s", "g", "contains")});
    // Four rows leave two nodes, the rg-app box and the VM inside it.
    ASSERT_EQ(t.document.nodes.size(), 2u);
    EXPECT_EQ(t.document.nodes[0].id, "rg:rg-app");
    EXPECT_EQ(t.document.nodes[1].id, "v");
    EXPECT_EQ(find(t, "s"), nullptr);
    EXPECT_EQ(find(t, "g"), nullptr);
    EXPECT_EQ(find(t, "rg:__ungrouped__"), nullptr);
    for (const auto& w : t.warnings)
        EXPECT_EQ(w.find("Ungrouped"), std::string::npos) << w;
}

TEST(TopologyBuilder, UngroupedWarningCountsResourcesAndComesFirst) {
    struct Case {
        int ungrouped;
        std::string warning;
    } cases[] = {
        {1, "1 resource have no resource group and are shown under \"Ungrouped\""},
        {3, "3 resources have no resource group and are shown under \"Ungrouped\""},
    };
    for (const auto& c : cases) {
        // Even rows have no group and odd rows a blank one, so three rows give none, blank, none.
        // The count of 3 is reached just if both forms are treated as ungrouped.
        std::vector<store::Resource> rows;
        for (int i = 0; i < c.ungrouped; ++i)
            rows.push_back(res("r" + std::to_string(i), "n", "vm",
                               i % 2 ? store::OptText("  ") : store::OptText()));
        // One properly grouped disk with a subscription, so that there is exactly one note to find
        // and it can be shown to belong to rg:rg.
        rows.push_back(res("g", "g", "disk", "rg", {}, "sub"));
        auto t = topology::build_deterministic(rows, {});
        // The ungrouped warning plus the two about a missing security group and a missing
        // firewall, since the rows hold neither kind. The ASSERT also protects the indexing that
        // follows.
        ASSERT_EQ(t.warnings.size(), 3u) << c.ungrouped;
        EXPECT_EQ(t.warnings[0], c.warning);
        // The ungrouped box is the first node here because its resources are the first rows.
        EXPECT_EQ(t.document.nodes[0].id, "rg:__ungrouped__");
        EXPECT_EQ(t.document.nodes[0].data.label, "Ungrouped");
        // The ungrouped container never gets a subscription note, even with one.
        ASSERT_EQ(t.assumptions.size(), 1u);
        EXPECT_EQ(t.assumptions[0].related_node_ids[0], "rg:rg");
    }
}

// Warnings are compared as whole lists, so both the wording and the order, security group before
// firewall, are fixed. A kind that is present removes its own warning and leaves the other alone.
TEST(TopologyBuilder, MissingKindWarningsAndHubSpokeNote) {
    struct Case {
        const char* name;
        std::vector<store::Resource> rows;
        std::vector<store::Relationship> rels;
        std::vector<std::string> warnings;
        std::vector<std::string> notes;
    };
    const std::string nsg_warn =
        "No Network Security Groups found in source data, so the security posture may be "
        "incomplete";
    const std::string fw_warn =
        "No Azure Firewall found, so the network perimeter may not be represented";
    // In the peering case p1 and p2 join the same two networks in opposite directions and both
    // count, giving 2. p3 ends at a disk and "c" is a contains link, so neither adds to the
    // number. A single network peered with itself gives no note.
    const Case cases[] = {
        {"nothing", {res("a", "a", "disk", "g")}, {}, {nsg_warn, fw_warn}, {}},
        {"nsg and firewall",
         {res("a", "a", "nsg", "g"), res("b", "b", "firewall", "g")},
         {},
         {},
         {}},
        {"full provider types count as their kind",
         {res("a", "a", "Microsoft.Network/networkSecurityGroups", "g"),
          res("b", "b", "Microsoft.Network/azureFirewalls", "g")},
         {},
         {},
         {}},
        {"one vnet peering itself",
         {res("v", "v", "vnet", "g")},
         {rel("p", "v", "v", "peers_with")},
         {nsg_warn, fw_warn},
         {}},
        {"two vnets peered twice, one peering to a non-vnet, one contains",
         {res("v1", "v1", "vnet", "g"), res("v2", "v2", "vnet", "g"), res("d", "d", "disk", "g"),
          res("f", "f", "firewall", "g"), res("n", "n", "nsg", "g")},
         {rel("p1", "v1", "v2", "peers_with"), rel("p2", "v2", "v1", "peers_with", "inferred"),
          rel("p3", "v1", "d", "peers_with"), rel("c", "v1", "v2", "contains")},
         {},
         {"Possible hub-spoke topology inferred from 2 VNet peering connection(s)"}},
        {"two vnets, no peering",
         {res("v1", "v1", "vnet", "g"), res("v2", "v2", "vnet", "g"), res("n", "n", "nsg", "g")},
         {rel("x", "v1", "v2", "connects_to")},
         {fw_warn},
         {}},
    };
    for (const auto& c : cases) {
        auto t = topology::build_deterministic(c.rows, c.rels);
        EXPECT_EQ(t.warnings, c.warnings) << c.name;
        // Notes about grouping under a subscription are filtered out by their opening words, which
        // leaves the hub-spoke note to compare. A change to that wording in the builder must be
        // followed here.
        std::vector<std::string> notes;
        for (const auto& n : t.assumptions)
            if (n.message.rfind("Resource group", 0) != 0) notes.push_back(n.message);
        EXPECT_EQ(notes, c.notes) << c.name;
        // The hub-spoke note is the last assumption, and it lists each network once even though
        // two peerings join them.
        if (!c.notes.empty()) {
            EXPECT_EQ(t.assumptions.back().related_node_ids,
                      (std::vector<std::string>{"v1", "v2"}));
        }
    }
}

// The table shows three outcomes. Inferred or name-pattern evidence gives "inferred"; direct
// evidence gives "confirmed" when the resource also has a non-empty Azure id; everything else,
// including no relationships or an unknown evidence word, is "ambiguous". Contains links are not
// drawn as edges but still count as evidence.
TEST(TopologyBuilder, NodeConfidenceFollowsEvidenceAtEitherEnd) {
    struct Case {
        const char* name;
        store::OptText azure_id;
        std::vector<std::string> evidence; // one relationship per entry, touching "x"
        const char* expected;
    };
    const Case cases[] = {
        {"no relationships", std::string("/sub/x"), {}, "ambiguous"},
        {"direct with azure id", std::string("/sub/x"), {"direct"}, "confirmed"},
        {"direct without azure id", {}, {"direct"}, "ambiguous"},
        {"direct with empty azure id", std::string(""), {"direct"}, "ambiguous"},
        {"inferred", {}, {"inferred"}, "inferred"},
        {"name pattern beside direct without id", {}, {"direct", "name_pattern"}, "inferred"},
        {"only contains, direct", std::string("/sub/x"), {"contains:direct"}, "confirmed"},
        {"unknown evidence", std::string("/sub/x"), {"manual"}, "ambiguous"},
    };
    for (const auto& c : cases) {
        std::vector<store::Relationship> rels;
        int i = 0;
        for (const auto& e : c.evidence) {
            // An entry such as "contains:direct" carries the relationship type in front of the
            // evidence. The prefix is 9 characters long, so substr(9) leaves "direct".
            const bool contains = e.rfind("contains:", 0) == 0;
            const std::string evidence = contains ? e.substr(9) : e;
            // Alternate ends so both directions count.
            rels.push_back(i % 2 ? rel("e" + std::to_string(i), "y", "x",
                                       contains ? "contains" : "depends_on", evidence)
                                 : rel("e" + std::to_string(i), "x", "y",
                                       contains ? "contains" : "depends_on", evidence));
            ++i;
        }
        // "y" has no Azure id and is there just to be the other end; the expectation concerns "x"
        // alone. In the two-entry case the name-pattern link runs from y to x, so "inferred" is
        // reached because incoming links are looked at as well.
        auto t = topology::build_deterministic(
            {res("x", "x", "virtual-machine", "g", c.azure_id), res("y", "y", "disk", "g")}, rels);
        EXPECT_EQ(find(t, "x")->data.confidence, std::optional<std::string>(c.expected)) << c.name;
    }
}

TEST(TopologyBuilder, EdgesSkipContainsAndDanglingEndsAndCarryTheirStyle) {
    auto t = topology::build_deterministic(
        {res("a", "a", "virtual-machine", "g"), res("b", "b", "disk", "g")},
        {rel("c", "a", "b", "contains"), rel("d", "a", "b", "connects_to", "direct", 0.95),
         rel("i", "b", "a", "depends_on", "inferred", 0.9),
         rel("n", "a", "b", "secures", "name_pattern", 0.9), rel("x", "a", "gone", "depends_on")});
    // Of five relationships, "c" is dropped as a contains link and "x" because no row has the id
    // "gone". The other three keep their input order, which the indexes below depend on.
    ASSERT_EQ(t.document.edges.size(), 3u);
    const auto& d = t.document.edges[0];
    EXPECT_EQ(d.id, "d");
    EXPECT_EQ(d.type, "default");
    EXPECT_FALSE(d.animated);
    EXPECT_EQ(d.label, "connects_to");
    // The fields are stroke colour, width and dash pattern. Direct evidence at 0.95 gives a solid
    // line, which is expressed by having no dash value at all.
    EXPECT_EQ(d.style, (topology::EdgeStyle{"#10b981", 2, std::nullopt}));
    // The inferred edge is animated while the direct one is not. The three styles also get thinner
    // as the evidence weakens: 2, 1.5, then 1.
    EXPECT_TRUE(t.document.edges[1].animated);
    EXPECT_EQ(t.document.edges[1].style, (topology::EdgeStyle{"#f59e0b", 1.5, "6 4"}));
    EXPECT_EQ(t.document.edges[2].style, (topology::EdgeStyle{"#ef4444", 1, "3 3"}));
    EXPECT_EQ(find(t, "a")->data.icon_path,
              std::optional<std::string>(
                  "/icons/azure/Icons/compute/10021-icon-service-Virtual-Machine.svg"));
    // A row with the full provider type keeps it but gets its kind's icon.
    auto full = topology::build_deterministic(
        {res("k", "k", "Microsoft.KeyVault/vaults", "g"), res("o", "o", "something-else", "g")},
        {});
    EXPECT_EQ(find(full, "k")->data.resource_type,
              std::optional<std::string>("Microsoft.KeyVault/vaults"));
    EXPECT_EQ(find(full, "k")->data.icon_path,
              std::optional<std::string>(
                  "/icons/azure/Icons/security/10245-icon-service-Key-Vaults.svg"));
    // A type without an icon of its own gets the general one, so the node still has a path to
    // load.
    EXPECT_EQ(find(full, "o")->data.icon_path,
              std::optional<std::string>(
                  "/icons/azure/Icons/general/10001-icon-service-All-Resources.svg"));
}

// Green needs direct evidence and at least 0.8, so 0.79 turns amber. Inferred evidence is amber
// whatever the number, as 0.95 and 0.1 show. Otherwise 0.5 is still amber and 0.49 is red, and a
// name pattern at 0.9 is red because a high number does not lift it to green.
TEST(TopologyStyle, EdgeStyleRulesInOrder) {
    struct Case {
        const char* evidence;
        double confidence;
        const char* stroke;
    } cases[] = {
        {"direct", 0.8, "#10b981"},       {"direct", 0.79, "#f59e0b"},
        {"direct", 0.6, "#f59e0b"},       {"inferred", 0.95, "#f59e0b"},
        {"inferred", 0.1, "#f59e0b"},     {"name_pattern", 0.9, "#ef4444"},
        {"name_pattern", 0.5, "#f59e0b"}, {"direct", 0.49, "#ef4444"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(topology::edge_style(c.evidence, c.confidence).stroke, c.stroke)
            << c.evidence << ' ' << c.confidence;
}

// Known keys get a readable caption and others come back unchanged: "peers_with" keeps its
// underscore and "tier" its lower case.
TEST(TopologyStyle, CaptionsAndIconFallback) {
    EXPECT_EQ(topology::relationship_caption("connects_to"), "connects to");
    EXPECT_EQ(topology::relationship_caption("backs_up"), "backs up");
    EXPECT_EQ(topology::relationship_caption("peers_with"), "peers_with");
    EXPECT_EQ(topology::container_caption("resource-group"), "Resource Group");
    EXPECT_EQ(topology::container_caption("tier"), "tier");
    EXPECT_EQ(topology::icon_path("microsoft.foo/bars"),
              "/icons/azure/Icons/general/10001-icon-service-All-Resources.svg");
    // The folder name holds spaces and a plus sign, and the path is returned with them as they
    // are, not percent-encoded.
    EXPECT_EQ(topology::icon_path("automation-account"),
              "/icons/azure/Icons/management + governance/"
              "00022-icon-service-Automation-Accounts.svg");
}
