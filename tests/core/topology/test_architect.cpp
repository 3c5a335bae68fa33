// The AI architect's answer from text to diagram: the JSON cut out of prose or fences, the
// strict checks that reject a whole answer, and the conversion over a small inventory with
// the traps a real one has (names differing only in case, plumbing to hide, tiers the model
// names but never fills).
#include "core/error.h"
#include "core/topology/architect_conversion.h"
#include "core/topology/architect_model.h"
#include "core/topology/layout.h"
#include "core/topology/style.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vantrel;
using namespace vantrel::topology;
using ::testing::ElementsAre;

namespace {

// In the store's name order (plain binary comparison: upper case first).
std::vector<store::Resource> inventory() {
    std::vector<store::Resource> out;
    // WEB-01 comes first and web-01 last, so a lookup that ignores case and takes the first match
    // lands on r-web-upper for either spelling.
    for (const auto& [id, name, type] :
         std::vector<std::array<const char*, 3>>{{"r-web-upper", "WEB-01", "app-service"},
                                                 {"r-app", "app-api", "app-service"},
                                                 {"r-kv", "kv-main", "key-vault"},
                                                 {"r-nsg", "nsg-web", "nsg"},
                                                 {"r-sql", "sql-main", "database"},
                                                 {"r-web-lower", "web-01", "app-service"}}) {
        store::Resource r;
        r.id = id;
        r.name = name;
        r.type = type;
        r.resource_group = "rg-app";
        out.push_back(r);
    }
    return out;
}

// Runs both stages, so a malformed answer throws from the parser instead of giving an empty
// diagram. With the default inventory the duplicate-name warning comes first in the result's
// warnings.
Topology convert(const std::string& answer,
                 const std::vector<store::Resource>& resources = inventory()) {
    return convert_architecture(parse_architecture_model(answer), resources);
}

// The pointer leads into the topology passed in and is valid only while that lives. It is null
// when no node has the id, which is how the tests check that a resource was hidden.
const Node* node(const Topology& t, const std::string& id) {
    for (const auto& n : t.document.nodes)
        if (n.id == id) return &n;
    return nullptr;
}

// Keeps the document's order, which the tests compare exactly.
std::vector<std::string> container_ids(const Topology& t) {
    std::vector<std::string> out;
    for (const auto& n : t.document.nodes)
        if (n.is_container()) out.push_back(n.id);
    return out;
}

// Puts id and direction on one line, as in "ai-edge-0 r-app>r-sql", so one comparison covers
// numbering, order and ends.
std::vector<std::string> edge_lines(const Topology& t) {
    std::vector<std::string> out;
    for (const auto& e : t.document.edges)
        out.push_back(e.id + " " + e.source + ">" + e.target);
    return out;
}

// The pair WEB-01 and web-01 is reported once, under its lower-case form.
const std::string kDuplicates =
    "Duplicate resource names in the inventory (web-01). The AI references resources by name, "
    "so its connections and omissions were applied to the first match of each name. Review "
    "those nodes.";

} // namespace

TEST(ArchitectModel, ProseAndFencesAroundTheJsonAreIgnored) {
    // The second answer ends its nested object and the whole with two braces in a row, so a cut at
    // the first closing brace would break it. It also carries a key the model does not know, and
    // both leave out connections, which then read as an empty list.
    for (const std::string& answer :
         {std::string(R"(Here is the model: {"groups": []} Hope it helps!)"),
          std::string("```json\n{\"groups\": [], \"extra\": {\"nested\": 1}}\n```")}) {
        const auto m = parse_architecture_model(answer);
        EXPECT_TRUE(m.groups.empty()) << answer;
        EXPECT_TRUE(m.connections.empty());
    }
}

TEST(ArchitectModel, RejectsTheWholeAnswerWhenARuleIsBroken) {
    const std::string p = "Could not parse the AI architecture model: ";
    // Messages give the path to the offending value with indexes from 0: in ["a", 3] the number is
    // omit[1]. Byte positions count from 1: in {"groups": [,]} the stray comma is the 13th byte. A
    // layer written as the text "0" is refused, not converted, and confidence is tried on both
    // sides of its range.
    const std::pair<std::string, std::string> cases[] = {
        {"I could not inspect the environment.", p + kNoJsonModel},
        {"} backwards {", p + kNoJsonModel},
        {R"({"assignments": []})", p + "groups is required"},
        {R"({"groups": {}})", p + "groups must be a list"},
        {R"({"groups": [{"id": "t", "label": "T", "layer": "0"}]})",
         p + "groups[0].layer must be a number"},
        {R"({"groups": [{"id": "t"}]})", p + "groups[0].label is required"},
        {R"({"groups": [], "connections": [{"from": "a", "to": "b", "confidence": 1.5}]})",
         p + "connections[0].confidence must be a number from 0 to 1"},
        {R"({"groups": [], "connections": [{"from": "a", "to": "b", "confidence": -0.1}]})",
         p + "connections[0].confidence must be a number from 0 to 1"},
        {R"({"groups": [], "omit": ["a", 3]})", p + "omit[1] must be a text"},
        {R"({"groups": [], "assignments": [{"resource": "a", "group": null}]})",
         p + "assignments[0].group must be a text"},
        {R"({"groups": [,]})", p + "invalid JSON at byte 13"},
    };
    for (const auto& [answer, message] : cases) {
        // Caught by hand because the whole message matters, not just that something was thrown.
        try {
            parse_architecture_model(answer);
            ADD_FAILURE() << "accepted: " << answer;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), message) << answer;
        }
    }
}

TEST(ArchitectModel, RepeatedAndReservedTierIdsAreDropped) {
    // These faults do not reject the answer. The first tier-web wins, so neither the later label
    // nor layer 5 survives, and __unassigned__ is reserved because the conversion uses that id for
    // its own "Other" tier.
    const auto m = parse_architecture_model(R"({"groups": [
        {"id": "tier-web", "label": "Web", "layer": 0},
        {"id": "tier-web", "label": "Web again", "layer": 5},
        {"id": "__unassigned__", "label": "Sneaky"}]})");
    ASSERT_EQ(m.groups.size(), 1u);
    EXPECT_EQ(m.groups[0].label, "Web");
}

TEST(ArchitectConversion, NamesDifferingInCaseAttachToTheFirstAndHideTogether) {
    // The answer mixes spellings on purpose: web-01, WEB-01 and SQL-MAIN must all be found without
    // regard to case.
    const auto shown = convert(R"({
        "groups": [{"id": "tier-web", "label": "Web", "layer": 0}],
        "assignments": [{"resource": "web-01", "group": "tier-web"}],
        "connections": [{"from": "web-01", "to": "SQL-MAIN"}, {"from": "WEB-01", "to": "kv-main"}]})");
    EXPECT_EQ(shown.warnings.front(), kDuplicates);
    // web-01 matches r-web-lower exactly, yet its edge still starts at r-web-upper, the first of
    // the name. Connections go to one node, while tiers and omissions apply to every node of the
    // name.
    EXPECT_THAT(edge_lines(shown),
                ElementsAre("ai-edge-0 r-web-upper>r-sql", "ai-edge-1 r-web-upper>r-kv"));
    // The tier is the name's: both spellings sit in it.
    EXPECT_EQ(node(shown, "r-web-upper")->parent_id, "grp:tier-web");
    EXPECT_EQ(node(shown, "r-web-lower")->parent_id, "grp:tier-web");

    for (const char* spelling : {"web-01", "WEB-01"}) {
        const auto hidden = convert(std::string(R"({"groups": [], "omit": [")") + spelling +
                                    R"(", "no-such-thing"],
            "connections": [{"from": "web-01", "to": "sql-main"}]})");
        EXPECT_FALSE(node(hidden, "r-web-upper")) << spelling;
        EXPECT_FALSE(node(hidden, "r-web-lower")) << spelling;
        EXPECT_TRUE(hidden.document.edges.empty());
        // The count is 1 although two nodes vanish: it counts the matched name, not the nodes, and
        // the unknown "no-such-thing" adds nothing. The connection goes too, since one of its ends
        // is hidden.
        EXPECT_THAT(hidden.warnings,
                    ElementsAre(kDuplicates,
                                "1 secondary resource hidden for clarity (NSGs, NICs, monitoring "
                                "plumbing, etc.). They remain in the project.",
                                kAiDraftWarning));
    }
}

TEST(ArchitectConversion, DroppedConnectionsDoNotAdvanceTheEdgeCounter) {
    const auto t = convert(R"({"groups": [], "omit": ["nsg-web", "kv-main"],
        "connections": [
            {"from": "app-api", "to": "app-api"},
            {"from": "app-api", "to": "nsg-web", "confidence": 0.9},
            {"from": "ghost", "to": "sql-main"},
            {"from": "app-api", "to": "sql-main", "label": "reads", "confidence": 0.9},
            {"from": "kv-main", "to": "app-api"},
            {"from": "sql-main", "to": "app-api"},
            {"from": "app-api", "to": "sql-main"}]})");
    // Of the seven connections, the first is a self-loop, the second and fifth touch hidden
    // resources and the third starts at an unknown name. The fourth, sixth and seventh remain and
    // are numbered 0, 1 and 2. The repeated app-api to sql-main pair is kept as a second edge, not
    // merged.
    EXPECT_THAT(edge_lines(t), ElementsAre("ai-edge-0 r-app>r-sql", "ai-edge-1 r-sql>r-app",
                                           "ai-edge-2 r-app>r-sql"));
    const Edge& labelled = t.document.edges[0];
    // A given label fills both the relationship type and the visible label; without one, as on the
    // next edge, the type falls back to "connects to" and the label stays empty.
    EXPECT_EQ(labelled.relationship_type, "reads");
    EXPECT_EQ(labelled.label, "reads");
    EXPECT_EQ(labelled.confidence, 0.9);
    EXPECT_EQ(labelled.type, "smoothstep");
    EXPECT_TRUE(labelled.animated);
    EXPECT_EQ(labelled.evidence_type, "inferred");
    // Without a confidence: 0.5, and the amber dashed style all AI edges have.
    const Edge& bare = t.document.edges[1];
    EXPECT_EQ(bare.confidence, 0.5);
    EXPECT_EQ(bare.relationship_type, "connects to");
    EXPECT_EQ(bare.label, "");
    for (const auto& e : t.document.edges)
        EXPECT_EQ(e.style, (EdgeStyle{"#f59e0b", 1.5, "6 4"}));
    // Index 1, because the duplicate-name warning takes index 0. The two hidden are nsg-web and
    // kv-main.
    EXPECT_EQ(t.warnings[1], "2 secondary resources hidden for clarity (NSGs, NICs, monitoring "
                             "plumbing, etc.). They remain in the project.");
}

TEST(ArchitectConversion, TiersHoldTheirResourcesAndEmptyOrUnknownTiersFallAway) {
    const auto t = convert(R"({
        "groups": [
            {"id": "tier-app", "label": "Application", "layer": 1},
            {"id": "tier-web", "label": "Web", "layer": 0},
            {"id": "tier-empty", "label": "Nobody here", "layer": 2},
            {"id": "tier-data", "label": "Data"}],
        "assignments": [
            {"resource": "app-api", "group": "tier-web"},
            {"resource": "APP-API", "group": "tier-app"},
            {"resource": "web-01", "group": "tier-web"},
            {"resource": "sql-main", "group": "tier-data"},
            {"resource": "kv-main", "group": "tier-nowhere"},
            {"resource": "nsg-web", "group": "tier-empty"}],
        "omit": ["nsg-web"],
        "patterns": ["n-tier web application"],
        "assumptions": ["Database connection inferred from naming"]})");
    // Containers follow the order of the answer, not the layers, with the catch-all tier last.
    // tier-empty is missing because its only resource is omitted, and tier-nowhere was never
    // declared, so kv-main falls into the catch-all.
    EXPECT_THAT(container_ids(t),
                ElementsAre("grp:tier-app", "grp:tier-web", "grp:tier-data", "grp:__unassigned__"));
    EXPECT_EQ(node(t, "r-app")->parent_id, "grp:tier-app"); // the later assignment wins
    EXPECT_EQ(node(t, "r-kv")->parent_id, "grp:__unassigned__");
    const Node& data = *node(t, "grp:tier-data");
    // The answer gives this tier no layer; 99 stands in and places it below the numbered layers.
    EXPECT_EQ(data.data.layer, 99);
    EXPECT_EQ(data.data.container_type, "resource-group");
    // No resource stands behind a tier, so it carries its own node id here.
    EXPECT_EQ(data.data.resource_id, "grp:tier-data");
    EXPECT_EQ(data.data.expanded, true);
    EXPECT_EQ(data.width, 560);
    EXPECT_EQ(data.height, 380);
    EXPECT_EQ(node(t, "grp:__unassigned__")->data.label, "Other");
    const Node& sql = *node(t, "r-sql");
    EXPECT_EQ(sql.data.confidence, "inferred");
    EXPECT_EQ(sql.data.icon_path, icon_path("database"));
    EXPECT_TRUE(sql.extent_parent);

    // Patterns come first, as info with a "Pattern: " prefix; the model's assumptions follow as
    // warnings with their text unchanged.
    ASSERT_EQ(t.assumptions.size(), 2u);
    EXPECT_EQ(t.assumptions[0].severity, "info");
    EXPECT_EQ(t.assumptions[0].message, "Pattern: n-tier web application");
    EXPECT_EQ(t.assumptions[1].severity, "warning");
    EXPECT_EQ(t.assumptions[1].message, "Database connection inferred from naming");
    EXPECT_NE(t.assumptions[0].id, t.assumptions[1].id);
    EXPECT_EQ(t.assumptions[0].id.size(), 36u);
    EXPECT_TRUE(t.assumptions[0].related_node_ids.empty());

    // Rows top to bottom: layer 0, layer 1, then the tier without a layer beside "Other".
    auto doc = t.document;
    // Works on the copy and sets positions in place, so the converted topology stays as it was.
    layout(doc.nodes);
    // Dereferences the search result unchecked, so it may only be asked for ids that are in the
    // document.
    auto y_of = [&](const char* id) {
        return std::find_if(doc.nodes.begin(), doc.nodes.end(),
                            [&](const Node& n) { return n.id == id; })
            ->y;
    };
    EXPECT_LT(y_of("grp:tier-web"), y_of("grp:tier-app"));
    EXPECT_LT(y_of("grp:tier-app"), y_of("grp:tier-data"));
    EXPECT_EQ(y_of("grp:tier-data"), y_of("grp:__unassigned__"));
}

TEST(ArchitectConversion, GroupsAloneGiveOneOtherTierWithEveryResource) {
    auto resources = inventory();
    // Drops web-01, the last in name order, so the duplicate warning stays away and five resources
    // remain.
    resources.pop_back(); // no names differing only in case
    const auto t =
        convert(R"({"groups": [{"id": "tier-web", "label": "Web", "layer": 0}]})", resources);
    // tier-web is declared but nothing is assigned to it, so it falls away and only the catch-all
    // is left.
    EXPECT_THAT(container_ids(t), ElementsAre("grp:__unassigned__"));
    // One container plus the five resources makes six nodes: without an omit list nothing is
    // hidden, not even the nsg.
    EXPECT_EQ(t.document.nodes.size(), 1 + resources.size());
    for (const auto& n : t.document.nodes) {
        if (!n.is_container()) {
            EXPECT_EQ(n.parent_id, "grp:__unassigned__");
        }
    }
    // The draft warning is present even when there is nothing else to report.
    EXPECT_THAT(t.warnings, ElementsAre(kAiDraftWarning));
    EXPECT_TRUE(t.assumptions.empty());
    EXPECT_TRUE(t.document.edges.empty());
}
