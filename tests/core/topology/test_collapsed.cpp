/*
 * Checks how a large project is drawn: above 400 resources the diagram opens with its groups
 * collapsed into boxes that carry totals, and edges are merged between them. The database tests
 * insert rows, build or open a topology and then pass each result into the next expand or collapse
 * call, because that call works from the diagram it is given. The remaining tests build documents,
 * aggregates or nodes by hand to check the JSON form, the summary text and the layout of many
 * boxes. Several expectations rely on group boxes being ordered by name.
 */
#include "core/topology/collapsed.h"
#include "core/topology/draft.h"
#include "topology_project.h"

#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace topology = vantrel::topology;
namespace store = vantrel::store;
using vantrel::testing::TestDb;

namespace {

// Adds bulk inserts and lookups to the shared project fixture, whose database, project id and
// control object the tests use directly. Ids are returned in creation order, so vms[i] and
// disks[i] can be paired by index.
class CollapsedTopology : public vantrel::testing::TopologyProject {
protected:
    // `count` resources of `type` in `group`, named "<group>-<type>-<i>".
    std::vector<std::string> fill(const std::string& group, const std::string& type, int count) {
        // One transaction around the loop spares SQLite a separate commit for each of several
        // hundred inserts.
        SQLite::Transaction tx(db.db());
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(add(group + "-" + type + "-" + std::to_string(i), type, group));
        // Needed before returning: a SQLiteCpp transaction that is destroyed without a commit
        // rolls back, and the returned ids would then name rows that do not exist.
        tx.commit();
        return ids;
    }
    // Evidence and confidence are left at the struct's defaults, as these tests are about counts
    // and ends of edges.
    void link(const std::string& from, const std::string& to, const std::string& type) {
        db.store().add_relationship({.project_id = project,
                                     .source_resource_id = from,
                                     .target_resource_id = to,
                                     .relationship_type = type});
    }
    // Returns a pointer into the given document, or null when the id is absent, so the document
    // must outlive the result.
    const topology::Node* node(const topology::Document& doc, const std::string& id) {
        auto it = std::find_if(doc.nodes.begin(), doc.nodes.end(),
                               [&](const topology::Node& n) { return n.id == id; });
        return it == doc.nodes.end() ? nullptr : &*it;
    }
};

} // namespace

// The threshold counts resources, not the subscription and group rows drawn as boxes.
TEST_F(CollapsedTopology, OpensCollapsedOnlyAboveTheThreshold) {
    // 400 is the last size that opens in full and 401 the first that collapses. The row with 3
    // containers holds 403 rows in total but still 400 resources, so it must stay open.
    struct Case {
        unsigned resources, container_rows;
        bool collapsed;
    } cases[] = {{399, 0, false}, {400, 0, false}, {400, 3, false}, {401, 0, true}};
    for (const auto& c : cases) {
        // A new database for each case, so that rows from one size do not add to the next.
        TestDb fresh;
        const std::string id =
            fresh.store().create_project({.name = "P", .project_type = "inherited"}).id;
        SQLite::Transaction tx(fresh.db());
        for (unsigned i = 0; i < c.resources; ++i) {
            store::NewResource in;
            in.project_id = id;
            in.name = "vm-" + std::to_string(i);
            in.type = "virtual-machine";
            in.resource_group = i % 2 ? "rg-a" : "rg-b";
            fresh.store().add_resource(in);
        }
        // These rows have no resource group of their own, yet the node count expected below does
        // not grow, so they add neither a box nor an "Ungrouped" container.
        for (unsigned i = 0; i < c.container_rows; ++i) {
            store::NewResource in;
            in.project_id = id;
            in.name = "rg-" + std::to_string(i);
            in.type = "resource-group";
            fresh.store().add_resource(in);
        }
        tx.commit();
        const auto t =
            topology::build_and_layout(fresh.store(), id, topology::Direction::TopBottom, control);
        SCOPED_TRACE(::testing::Message() << c.resources << " + " << c.container_rows);
        EXPECT_EQ(topology::is_collapsed_diagram(t.document), c.collapsed);
        // The two group boxes are there in both states. Open, each resource adds a node, 402 in
        // all for 400 resources; collapsed, the boxes stand alone.
        EXPECT_EQ(t.document.nodes.size(), 2u + (c.collapsed ? 0u : c.resources));
        if (c.collapsed) {
            // The first resource goes to rg-b, yet rg-a is node 0. For 401 resources the indexes
            // run from 0 to 400, of which 200 are odd, and 401 / 2 in integer division is also
            // 200.
            EXPECT_TRUE(t.document.nodes[0].is_collapsed());
            EXPECT_EQ(t.document.nodes[0].data.aggregate->resource_count,
                      c.resources / 2); // rg-a: the odd ones
            EXPECT_EQ(*t.document.nodes[0].width, topology::kCollapsedWidth);
        }
    }
}

TEST_F(CollapsedTopology, MergesEdgesPerContainerPairAndTypeAndDropsInnerOnes) {
    const auto vms = fill("rg-app", "virtual-machine", 300);
    const auto disks = fill("rg-data", "disk", 100);
    // 300 + 100 + 2 makes 402 resources, just above the threshold. Smaller groups would open the
    // diagram in full and the merged edges would not appear.
    const auto vaults = fill("rg-sec", "key-vault", 2);
    for (int i = 0; i < 100; ++i)
        link(vms[i], disks[i], "depends_on");
    for (int i = 0; i < 30; ++i)
        link(vms[i], disks[i], "connects_to");
    for (int i = 0; i < 7; ++i)
        link(vaults[0], vms[i], "secures");
    link(vms[0], vms[1], "connects_to"); // inside one group
    // This link does cross from one group to another, so it is its type that keeps it out, unlike
    // the link above, which is dropped for staying inside one box.
    link(disks[0], vms[0], "contains");  // never drawn
    const auto t =
        topology::build_and_layout(db.store(), project, topology::Direction::TopBottom, control);
    const auto& doc = t.document;
    ASSERT_EQ(doc.nodes.size(), 3u); // containers only, by name
    EXPECT_EQ(doc.nodes[0].id, "rg:rg-app");
    EXPECT_EQ(doc.nodes[0].data.aggregate->type_counts,
              (std::vector<std::pair<std::string, std::int64_t>>{{"virtual-machine", 300}}));
    struct Expected {
        std::string source, target, type;
        std::int64_t count;
    };
    std::vector<Expected> seen;
    // A missing count is recorded as -1, so an edge that was not merged shows up as a mismatch.
    for (const auto& e : doc.edges)
        seen.push_back({e.source, e.target, e.relationship_type, e.count.value_or(-1)});
    // The same pair of boxes appears twice, because links of different types are not added
    // together. The comparison is by position, so the order of the edges is fixed as well.
    const std::vector<Expected> want = {{"rg:rg-app", "rg:rg-data", "depends_on", 100},
                                        {"rg:rg-app", "rg:rg-data", "connects_to", 30},
                                        {"rg:rg-sec", "rg:rg-app", "secures", 7}};
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].source, want[i].source);
        EXPECT_EQ(seen[i].target, want[i].target);
        EXPECT_EQ(seen[i].type, want[i].type);
        EXPECT_EQ(seen[i].count, want[i].count);
    }
    // Line width grows with the number of merged links: 100 are drawn thicker than 7.
    EXPECT_GT(doc.edges[0].style.stroke_width, doc.edges[2].style.stroke_width);
    EXPECT_EQ(topology::aggregate_summary(*doc.nodes[0].data.aggregate),
              "300 resources · 300 Virtual Machine");
}

TEST_F(CollapsedTopology, ExpandingShowsAGroupAndCollapsingRestoresTheSameDiagram) {
    const auto vms = fill("rg-app", "virtual-machine", 400);
    const auto disks = fill("rg-data", "disk", 2);
    link(vms[0], disks[0], "depends_on");
    link(vms[1], disks[0], "depends_on");
    link(vms[0], vms[1], "connects_to");
    link(disks[1], disks[0], "connects_to");
    // 402 resources, so the project opens collapsed. This topology is the starting point for the
    // calls below and the reference for the final comparison.
    const auto first = topology::open_topology(db.store(), project, control).topology;

    auto open = topology::set_container_expanded(db.store(), project, first, "rg:rg-data", true,
                                                 topology::Direction::TopBottom, control);
    const auto& doc = open.document;
    ASSERT_EQ(doc.nodes.size(), 4u); // two containers and the two disks
    EXPECT_TRUE(doc.nodes[0].is_collapsed());
    EXPECT_FALSE(doc.nodes[1].is_collapsed());
    EXPECT_EQ(doc.nodes[2].parent_id, std::optional<std::string>("rg:rg-data"));
    // The collapsed group's side merges onto its box; the open group's edges are its own.
    ASSERT_EQ(doc.edges.size(), 2u);
    // Both VM links end at the same disk, so they merge into one edge with count 2 that starts at
    // the closed box and ends at the disk itself. The link between the two VMs is hidden inside
    // that box, and the link between the disks is drawn singly, without a count.
    EXPECT_EQ(doc.edges[0].source, "rg:rg-app");
    EXPECT_EQ(doc.edges[0].target, disks[0]);
    EXPECT_EQ(doc.edges[0].count, std::optional<std::int64_t>(2));
    EXPECT_EQ(doc.edges[1].source, disks[1]);
    EXPECT_FALSE(doc.edges[1].count);
    // Expanding a group rebuilds nodes and edges but must not add the assumptions a second time.
    EXPECT_EQ(open.assumptions.size(), first.assumptions.size());
    // Laid out again: the open box is sized for its children.
    EXPECT_GT(*doc.nodes[1].height, topology::kCollapsedHeight);

    // "doc" is a const reference to this same document, so the edit goes through "open", and it is
    // "open" that the next call receives.
    open.document.nodes[2].data.confidence = "confirmed"; // the user's call survives
    const auto again = topology::set_container_expanded(
        db.store(), project, open, "rg:rg-app", true, topology::Direction::TopBottom, control);
    EXPECT_EQ(again.document.nodes.size(), 2u + 400u + 2u);
    EXPECT_EQ(node(again.document, doc.nodes[2].id)->data.confidence,
              std::optional<std::string>("confirmed"));

    // The inner call closes rg-app first and its result is what the outer call closes rg-data in.
    // Passing "again" to both would lose the first change.
    const auto closed = topology::set_container_expanded(
        db.store(), project,
        topology::set_container_expanded(db.store(), project, again, "rg:rg-app", false,
                                         topology::Direction::TopBottom, control),
        "rg:rg-data", false, topology::Direction::TopBottom, control);
    // Comparing the JSON text covers whatever is saved of order, positions and sizes. It also
    // shows that the confidence set on the disk leaves nothing behind once its group is closed.
    EXPECT_EQ(topology::to_json(closed.document), topology::to_json(first.document));
}

TEST(CollapsedDocument, AggregatesAndCountsRoundTripAndOlderDocumentsLackThem) {
    topology::Document doc;
    topology::Node box;
    box.id = "rg:a";
    box.type = topology::kContainerNode;
    // A box counts as collapsed when it is marked as not expanded and also has an aggregate; the
    // older document below has just the first.
    box.data.expanded = false;
    box.data.aggregate = topology::Aggregate{12, {{"virtual-machine", 7}, {"disk", 5}}};
    doc.nodes.push_back(box);
    topology::Edge e;
    e.id = "agg";
    e.source = e.target = "rg:a";
    e.count = 12;
    doc.edges.push_back(e);
    const auto back = topology::document_from_json(topology::to_json(doc));
    EXPECT_TRUE(back.nodes[0].is_collapsed());
    EXPECT_EQ(back.nodes[0].data.aggregate, box.data.aggregate);
    // The aggregate and the expanded flag are read into their own fields, so nothing of them may
    // be left over here.
    EXPECT_TRUE(back.nodes[0].data.extra.empty());
    EXPECT_EQ(back.edges[0].count, std::optional<std::int64_t>(12));
    // Writing the document again must give the same text, which catches a field that is read but
    // not written back.
    EXPECT_EQ(topology::to_json(back), topology::to_json(doc));

    const auto old = topology::parse_document(
        R"({"nodes":[{"id":"rg:a","type":"containerNode","data":{"label":"a","expanded":false}}],)"
        R"("edges":[{"id":"e","source":"x","target":"y","data":{"relationshipType":"t"}}]})");
    EXPECT_FALSE(old.nodes[0].is_collapsed()); // no aggregate: nothing to stand for
    EXPECT_FALSE(topology::is_collapsed_diagram(old));
    EXPECT_FALSE(old.edges[0].count);
}

TEST(CollapsedDocument, SummaryNamesTheTopTypesThenAnEllipsis) {
    // The counts add up to the total, 9 + 5 + 3 + 2 + 2 = 21, and the types are listed from the
    // largest down.
    const topology::Aggregate a{
        21, {{"virtual-machine", 9}, {"disk", 5}, {"vnet", 3}, {"nsg", 2}, {"key-vault", 2}}};
    const auto lines = topology::aggregate_lines(a);
    // One line for the total, the fixed number of type lines, and one for the ellipsis. This holds
    // while kCollapsedTypeLines is below the five types given; raising it that far calls for more
    // types here.
    ASSERT_EQ(lines.size(), 1 + topology::kCollapsedTypeLines + 1);
    EXPECT_EQ(lines[0], "21 resources");
    EXPECT_EQ(lines.back(), "…");
    EXPECT_EQ(topology::aggregate_summary(topology::Aggregate{1, {{"disk", 1}}}),
              "1 resource · 1 Managed Disk");
}

// Hundreds of collapsed boxes are laid out about as wide as a window, not as a strip; a
// diagram without collapsed boxes keeps the usual row width.
TEST(CollapsedLayout, ManyCollapsedBoxesSpreadIntoALandscape) {
    for (const bool collapsed : {true, false}) {
        std::vector<topology::Node> nodes;
        for (int i = 0; i < 300; ++i) {
            topology::Node box;
            box.id = "rg:" + std::to_string(i);
            box.type = topology::kContainerNode;
            // The aggregate is present in both rounds, so this flag is the one difference between
            // them and decides which row width is used.
            box.data.expanded = !collapsed;
            box.data.aggregate = topology::Aggregate{1, {{"disk", 1}}};
            nodes.push_back(box);
        }
        // Positions and sizes are written into the nodes in place, so the bounds have to be
        // measured after this call.
        topology::layout(nodes);
        const auto b = topology::bounds(topology::canvas_rects(nodes));
        if (collapsed) {
            // Wider than high, but by less than 2.5 times: 300 boxes in one row or one column
            // would both fail.
            EXPECT_GT(b.width, b.height);
            EXPECT_LT(b.width, 2.5 * b.height);
        } else {
            EXPECT_LE(b.width, topology::kMaxRowWidth);
        }
    }
}
