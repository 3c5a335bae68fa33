/*
 * Builds a source project with rows that refer to each other, duplicates it in each mode, and
 * checks what the copy holds. The copy gets new ids, so references inside copied rows must be
 * rewritten to the copied resources and evidence. Ids that have no copy are either left as they
 * are, in findings, or cause the row to be left out, in relationships. The last test checks that a
 * failed copy leaves nothing behind.
 */
#include "fixtures/test_db.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using vantrel::testing::TestDb;
namespace store = vantrel::store;

namespace {

// Ids the tests need after the setup; foreign is the resource that belongs to the other project.
struct Source {
    std::string project, vm, disk, foreign, evidence;
};

// A project with two resources, a relationship between them, one to a resource of
// another project, evidence, a finding naming a resource that no longer exists, and
// documentation.
Source make_source(TestDb& t) {
    auto& s = t.store();
    auto p = s.create_project(
        {"Src", std::string("Client"), "azure", "assessment", std::string("notes")});
    auto other = s.create_project({"Other", {}, "azure", "inherited", {}});
    auto ds = s.create_data_source(p.id, "csv", std::string("a.csv"), 1);
    store::NewResource vm{p.id, {}, {}, "vm", "virtual-machine"};
    store::NewResource disk{p.id, {}, {}, "disk", "disk"};
    s.import_resources(p.id, ds.id, {vm, disk});
    auto foreign = s.add_resource({other.id, {}, {}, "elsewhere", "vnet"});
    auto rows = s.list_resources(p.id);
    // Resources are listed by name, so "disk" is row 0 and "vm" is row 1, although they were
    // imported the other way round.
    Source src{p.id, rows[1].id, rows[0].id, foreign.id, {}};
    s.add_relationship({p.id, src.vm, src.disk, "uses"});
    // The target lies outside the project, so a copy of this relationship would have no copied
    // resource to point to.
    s.add_relationship({p.id, src.vm, src.foreign, "depends_on"});
    s.add_evidence({p.id,
                    src.vm,
                    "configuration",
                    std::string("compute"),
                    "vmSize",
                    std::string("D4"),
                    {},
                    {}});
    src.evidence = s.list_evidence(p.id)[0].id;
    // The finding names one resource that will be copied and one id that matches nothing, so a
    // single copy shows both ways of handling an id.
    s.add_finding({p.id,
                   "risk",
                   "high",
                   "Public IP",
                   {},
                   std::string("security"),
                   std::vector<std::string>{src.evidence},
                   std::vector<std::string>{src.vm, "gone-id"}});
    s.save_documentation(p.id, "Doc", std::string("gpt"), {{"overview", "Overview", "text", 1}});
    s.save_summary({p.id, "o", "{}", "p", "r", "m", "n", {}});
    return src;
}

} // namespace

TEST(Duplicate, ModesCopyTheirDepth) {
    struct Case {
        store::DuplicateMode mode;
        std::int64_t resources, relationships, sections, findings, evidence;
        const char* status;
    };
    // The source has two relationships, but the copying modes expect 1, because the one that leads
    // to the other project is dropped. The status follows the depth: nothing copied gives
    // "created", resources give "ingesting", and documentation gives "documented".
    const Case cases[] = {
        {store::DuplicateMode::TemplateOnly, 0, 0, 0, 0, 0, "created"},
        {store::DuplicateMode::StructureOnly, 2, 1, 0, 0, 0, "ingesting"},
        {store::DuplicateMode::Full, 2, 1, 1, 1, 1, "documented"},
    };
    for (const Case& c : cases) {
        TestDb t;
        auto src = make_source(t);
        auto r = t.store().duplicate_project(src.project, "Copy", c.mode);
        EXPECT_EQ(r.resources_copied, c.resources);
        EXPECT_EQ(r.relationships_copied, c.relationships);
        EXPECT_EQ(r.sections_copied, c.sections);
        auto copy = t.store().get_project(r.new_project_id);
        EXPECT_EQ(copy.status, c.status);
        EXPECT_EQ(copy.client_name, std::optional<std::string>("Client"));
        EXPECT_EQ(copy.project_type, "assessment");
        EXPECT_EQ(copy.notes, std::optional<std::string>("notes"));
        // Data sources and the summary stay behind in every mode, the full one included.
        EXPECT_EQ(copy.datasource_count, 0);
        EXPECT_FALSE(copy.has_summary);
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM findings WHERE project_id = '" + copy.id + "'"),
                  c.findings);
        EXPECT_EQ(
            t.count("SELECT COUNT(*) FROM evidence_items WHERE project_id = '" + copy.id + "'"),
            c.evidence);
        // As the data sources are not copied, a copied resource must not keep a link to the source
        // project's one.
        EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources WHERE project_id = '" + copy.id +
                          "' AND data_source_id IS NOT NULL"),
                  0);
    }
}

TEST(Duplicate, FullCopyRemapsIdsAndKeepsUnknownOnes) {
    TestDb t;
    auto src = make_source(t);
    auto r = t.store().duplicate_project(src.project, "Copy", store::DuplicateMode::Full);
    auto finding = t.store().list_findings(r.new_project_id).at(0);
    auto ids = nlohmann::json::parse(*finding.resource_ids);
    ASSERT_EQ(ids.size(), 2u);
    // The first id must have changed, and the count below proves that the new one is a resource of
    // the copy and not just a different string.
    EXPECT_NE(ids[0], src.vm);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources WHERE project_id = '" + r.new_project_id +
                      "' AND id = '" + ids[0].get<std::string>() + "'"),
              1);
    // An id without a copied resource stays in the list unchanged, in its old position.
    EXPECT_EQ(ids[1], "gone-id");
    auto ev = nlohmann::json::parse(*finding.evidence_ids);
    // The evidence reference must lead to the copy's own evidence, not to the source's.
    EXPECT_EQ(ev[0], t.store().list_evidence(r.new_project_id).at(0).id);
    auto rels = t.store().list_project_relationships(r.new_project_id);
    ASSERT_EQ(rels.size(), 1u);
    EXPECT_NE(rels[0].source_resource_id, src.vm);
}

TEST(Duplicate, FailurePartWayLeavesNoCopy) {
    TestDb t;
    auto src = make_source(t);
    // The condition spares the source project, so only findings written for a copy fail. Without
    // the trigger the full copy would succeed, as the tests above show.
    t.db().exec("CREATE TEMP TRIGGER fail_copy BEFORE INSERT ON findings WHEN NEW.project_id <> '" +
                src.project + "' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    const auto before = t.count("SELECT COUNT(*) FROM projects");
    EXPECT_THROW(t.store().duplicate_project(src.project, "Copy", store::DuplicateMode::Full),
                 std::exception);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM projects"), before);
    // Counting projects alone would miss resources left behind under a project id that was rolled
    // back.
    EXPECT_EQ(
        t.count("SELECT COUNT(*) FROM resources WHERE project_id NOT IN (SELECT id FROM projects)"),
        0);
}
