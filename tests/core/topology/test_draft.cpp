/*
 * Runs the topology draft functions against a project in a test database and checks when a draft
 * is built, stored, kept or replaced. Opening a project with no stored draft builds one in memory
 * and leaves the table empty; after a save, opening returns the stored copy. A build then keeps
 * that copy unless its rebuild flag is true. Resources have to be added before the open or build
 * that is meant to include them.
 */
#include "core/error.h"
#include "core/topology/draft.h"
#include "topology_project.h"

#include <gtest/gtest.h>

namespace topology = vantrel::topology;
namespace store = vantrel::store;

namespace {

using TopologyDraftTest = vantrel::testing::TopologyProject;

} // namespace

TEST_F(TopologyDraftTest, OpeningWithoutDraftBuildsTheSameFirstDraftWithoutStoringIt) {
    const auto vm = add("vm-1", "virtual-machine", "rg-b");
    const auto disk = add("disk-1", "disk", "rg-a");
    db.store().add_relationship({.project_id = project,
                                 .source_resource_id = vm,
                                 .target_resource_id = disk,
                                 .relationship_type = "depends_on"});
    const auto first = topology::open_topology(db.store(), project, control);
    // Nothing was stored by the first open, so this one builds again; equal JSON shows that the
    // build is deterministic.
    const auto second = topology::open_topology(db.store(), project, control);
    EXPECT_FALSE(first.saved);
    EXPECT_EQ(first.project_name, "Topo");
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM topology_drafts"), 0);
    EXPECT_EQ(topology::to_json(first.topology.document),
              topology::to_json(second.topology.document));
    // Resources come by name, so disk-1's group is the first container; laid out already.
    ASSERT_EQ(first.topology.document.nodes.size(), 4u);
    EXPECT_EQ(first.topology.document.nodes[0].id, "rg:rg-a");
    // The second container starts after the first one's width of 240 and a gap of 36.
    EXPECT_EQ(first.topology.document.nodes[1].x, 276);
    EXPECT_EQ(first.topology.document.nodes[2].data.location,
              std::optional<std::string>("westeurope"));
    EXPECT_EQ(first.topology.document.edges.size(), 1u);
}

TEST_F(TopologyDraftTest, SavedDraftReopensUnchangedAndBuildKeepsItUnlessRebuilt) {
    add("vm-1", "virtual-machine", "rg");
    auto opened = topology::open_topology(db.store(), project, control);
    // A reference into opened, so the edits below are part of what save_draft writes.
    auto& doc = opened.topology.document;
    doc.nodes[1].x = 123;                  // the user moved a node
    doc.nodes[1].extra["selected"] = true; // canvas state kept as it stands
    opened.topology.assumptions.clear();
    topology::save_draft(db.store(), project, opened.topology);
    // The second save must replace the first: the count below stays at one row per project.
    topology::save_draft(db.store(), project, opened.topology);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM topology_drafts"), 1);

    const auto reopened = topology::open_topology(db.store(), project, control);
    EXPECT_TRUE(reopened.saved);
    EXPECT_EQ(topology::to_json(reopened.topology.document), topology::to_json(doc));
    EXPECT_EQ(reopened.topology.warnings, opened.topology.warnings);
    EXPECT_TRUE(reopened.topology.assumptions.empty());

    const auto kept = topology::build_draft(db.store(), project, false, control);
    EXPECT_FALSE(kept.built);
    EXPECT_EQ(kept.topology.document.nodes[1].x, 123);
    const auto rebuilt = topology::build_draft(db.store(), project, true, control);
    EXPECT_TRUE(rebuilt.built);
    // Rebuilding stores its result without a save_draft call: the moved 123 is gone and the child
    // is back at 20, the grid's first column.
    EXPECT_EQ(topology::load_draft(db.store(), project)->document.nodes[1].x, 20);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM topology_drafts"), 1);
}

TEST_F(TopologyDraftTest, BrokenStoredDocumentAndUnknownProjectFail) {
    // Written straight through the store, because save_draft would only produce valid JSON.
    db.store().save_topology_draft({.project_id = project, .topology_data = "{not json"});
    EXPECT_THROW(topology::open_topology(db.store(), project, control), vantrel::Error);
    try {
        topology::build_draft(db.store(), "missing", false, control);
        FAIL();
    } catch (const vantrel::Error& e) {
        EXPECT_STREQ(e.what(), "Project not found");
    }
}
