/*
 * Covers the life of a project in the store: creation, listing, status changes, reset and
 * deletion. Most tests build rows through the store and then count them with plain SQL, so that a
 * faulty read method cannot hide a faulty write. Times are stored in whole seconds, so tests that
 * depend on a change of time first write an old date into the row. Reset keeps the project row and
 * deletion removes it, while token usage outlives both.
 */
#include "core/error.h"
#include "core/store/clock.h"
#include "fixtures/test_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using vantrel::testing::TestDb;
namespace store = vantrel::store;

namespace {

// Writes the status directly, because the store's own methods reach a status only through the
// events under test.
void force_status(TestDb& t, const std::string& id, const std::string& status) {
    t.db().exec("UPDATE projects SET status = '" + status + "' WHERE id = '" + id + "'");
}

// Builds the smallest resource the tests need and leaves the other fields at their defaults.
// Nothing is stored until the result is passed to the store.
store::NewResource resource(const std::string& project, const std::string& name) {
    store::NewResource r;
    r.project_id = project;
    r.name = name;
    r.type = "virtual-machine";
    return r;
}

} // namespace

TEST(Projects, CreateStoresEmptyOptionalTextAsNullAndUsesV4Ids) {
    TestDb t;
    // The client name is an empty string and the notes are absent; the empty string must come back
    // as no value, both from the call and from a later read.
    auto p =
        t.store().create_project({"Acme", std::string(""), "azure", "inherited", std::nullopt});
    EXPECT_FALSE(p.client_name.has_value());
    EXPECT_EQ(p.status, "created");
    EXPECT_EQ(p.created_at, p.updated_at);
    // The fixed 4 is the UUID version, and the digit from 8, 9, a or b that opens the next group
    // holds the variant.
    EXPECT_TRUE(std::regex_match(
        p.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_TRUE(std::regex_match(p.created_at, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    auto read = t.store().get_project(p.id);
    EXPECT_FALSE(read.client_name.has_value());
    EXPECT_FALSE(read.has_summary);
    EXPECT_EQ(read.resource_count, 0);
}

// Bulk writes take their ids in ascending order; they must still be distinct v4 ids.
TEST(Projects, AscendingIdBatchesAreSortedDistinctV4Ids) {
    const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    // 0 and 1 are the edge cases where there is nothing to sort; the larger batches give ids a
    // chance to collide or fall out of order.
    for (std::size_t count : {0, 1, 300, 5000}) {
        SCOPED_TRACE(count);
        const auto ids = vantrel::store::new_ids_ascending(count);
        ASSERT_EQ(ids.size(), count);
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        // In a sorted list equal ids would be neighbours, so looking at adjacent pairs is enough
        // to prove that all are distinct.
        EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
        for (const auto& id : ids)
            ASSERT_TRUE(std::regex_match(id, v4)) << id;
    }
}

TEST(Projects, UnknownProjectIsReportedByName) {
    TestDb t;
    try {
        t.store().get_project("nope");
        FAIL();
    } catch (const vantrel::Error& e) {
        EXPECT_STREQ(e.what(), "Project not found");
    }
}

TEST(Projects, ListCountsAndOrdersByLastUpdate) {
    TestDb t;
    auto a = t.store().create_project({"A", {}, "azure", "inherited", {}});
    auto b = t.store().create_project({"B", {}, "azure", "assessment", {}});
    // Both projects may be created within the same second, which would leave their order open.
    // Moving B far back makes A the later one for certain.
    t.db().exec("UPDATE projects SET updated_at = '2020-01-01 00:00:00' WHERE id = '" + b.id + "'");
    t.store().add_resource(resource(a.id, "vm1"));
    t.store().add_resource(resource(a.id, "vm2"));
    t.store().create_data_source(a.id, "csv", std::string("x.csv"), 10);
    auto list = t.store().list_projects();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "A");
    EXPECT_EQ(list[0].resource_count, 2);
    EXPECT_EQ(list[0].datasource_count, 1);
    // The rows added to A must not be counted for B.
    EXPECT_EQ(list[1].resource_count, 0);
}

TEST(Projects, StatusTransitions) {
    // Each event from each starting status; the table is the rule.
    using Event = void (*)(TestDb&, const std::string&);
    // The lambdas capture nothing, so they convert to plain function pointers. Their order must
    // match the rows of the expected table, which is indexed by the same number.
    const std::pair<const char*, Event> events[] = {
        {"add_resource",
         [](TestDb& t, const std::string& p) { t.store().add_resource(resource(p, "vm")); }},
        {"import",
         [](TestDb& t, const std::string& p) {
             // The import needs a data source to belong to, so this event covers both calls; the
             // expected status is the one after the import.
             auto ds = t.store().create_data_source(p, "csv", std::string("f.csv"), 1);
             t.store().import_resources(p, ds.id, {resource(p, "vm")});
         }},
        {"summary",
         [](TestDb& t, const std::string& p) {
             t.store().save_summary({p, "o", "{}", "pa", "r", "m", "on", std::string("gpt")});
         }},
        {"documentation",
         [](TestDb& t, const std::string& p) { t.store().save_documentation(p, "Doc", {}, {}); }},
        {"export",
         [](TestDb& t, const std::string& p) {
             t.store().record_export(p, "pdf", std::string("/tmp/x.pdf"));
         }},
        {"reset", [](TestDb& t, const std::string& p) { t.store().reset_project_data(p); }},
    };
    // The order must match the columns of the expected table. It also runs from the earliest
    // status to the latest, and apart from import and reset no event moves a project back.
    const char* starts[] = {"created", "ingesting", "analyzed", "documented", "exported"};
    // expected[event][start]
    const char* expected[6][5] = {
        {"ingesting", "ingesting", "analyzed", "documented", "exported"},
        {"ingesting", "ingesting", "ingesting", "documented", "exported"},
        {"analyzed", "analyzed", "analyzed", "documented", "exported"},
        {"documented", "documented", "documented", "documented", "exported"},
        {"exported", "exported", "exported", "exported", "exported"},
        {"created", "created", "created", "created", "created"},
    };
    for (int e = 0; e < 6; ++e) {
        for (int s = 0; s < 5; ++s) {
            // Each pair gets its own database, so no rows or status carry over from the pair
            // before.
            TestDb t;
            auto p = t.store().create_project({"P", {}, "azure", "inherited", {}});
            force_status(t, p.id, starts[s]);
            // This runs before the event so that a new update time shows even when everything
            // happens within one second.
            t.db().exec("UPDATE projects SET updated_at = '2000-01-01 00:00:00'");
            events[e].second(t, p.id);
            auto after = t.store().get_project(p.id);
            // For example, from "analyzed" (start 2) a single added resource (event 0) leaves
            // "analyzed", but an import (event 1) goes back to "ingesting", as the summary no
            // longer covers the inventory. From "documented" both leave the status alone.
            EXPECT_EQ(after.status, expected[e][s]) << events[e].first << " from " << starts[s];
            // The update time is checked only when the status changed; this test makes no demand
            // on it for events that leave the status as it was.
            if (after.status != starts[s]) {
                EXPECT_NE(after.updated_at, "2000-01-01 00:00:00");
            }
        }
    }
}

TEST(Projects, ResetClearsSessionBoundInspectionsAndEvidence) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    auto other = s.create_project({"Other", {}, "azure", "inherited", {}});
    auto ds = s.create_data_source(p.id, "azure_api", std::string("Azure: prod"), {});
    s.import_resources(p.id, ds.id, {resource(p.id, "vm1"), resource(p.id, "vm2")});
    // A row of another project, which shows that the reset is limited to the one it was given.
    s.add_resource(resource(other.id, "keep-me"));
    // The profile and the session are written with plain SQL. The session refers to the profile,
    // so the profile goes in first.
    t.db().exec("INSERT INTO connection_profiles (id, name) VALUES ('cp1', 'prod')");
    t.db().exec("INSERT INTO ingestion_sessions (id, project_id, source_type, "
                "connection_profile_id, status) "
                "VALUES ('s1', '" +
                p.id + "', 'azure_connection', 'cp1', 'completed')");
    const auto resources = s.list_resources(p.id);
    // The inspection refers to both a resource and the session, as does the evidence below, so the
    // reset has to deal with rows that depend on two parents.
    s.add_inspection({p.id,
                      resources[0].id,
                      std::string("s1"),
                      "microsoft.compute/virtualmachines",
                      "2024-03-01",
                      "completed",
                      std::string("{}"),
                      {},
                      {},
                      {},
                      {}});
    s.add_evidence({p.id, resources[0].id, "configuration", std::string("compute"), "vmSize",
                    std::string("D4"), std::string("azure_api"), std::string("s1")});
    s.add_relationship({p.id, resources[0].id, resources[1].id, "depends_on"});
    s.add_finding({p.id,
                   "risk",
                   "high",
                   "T",
                   {},
                   {},
                   std::vector<std::string>{},
                   std::vector<std::string>{resources[0].id}});
    s.save_summary({p.id, "o", "{}", "pa", "r", "m", "on", {}});
    s.save_documentation(p.id, "Doc", {}, {{"overview", "Overview", "text", 1}});
    s.add_assessment({p.id, "different_subscription", {}, 2, 1, 1, 0, std::string("LOW"), "{}"});
    s.save_topology_draft({p.id, "Default", "{}", {}, {}});
    s.record_export(p.id, "pdf", std::string("/tmp/a.pdf"));
    s.record_token_usage({p.id, "summary", std::string("openai"), std::string("gpt"), 10, 5});

    // A reset that deletes in an order the database refuses would throw here, so this is asserted
    // before the counts are looked at.
    ASSERT_NO_THROW(s.reset_project_data(p.id));
    auto after = s.get_project(p.id);
    EXPECT_EQ(after.status, "created");
    EXPECT_EQ(after.resource_count, 0);
    EXPECT_EQ(after.datasource_count, 0);
    // Only the project that was reset had rows in these tables, so the whole table must be empty
    // and no filter by project is needed.
    for (const char* table :
         {"resource_inspections", "evidence_items", "ingestion_sessions", "resource_relationships",
          "findings", "environment_summaries", "documentations", "migration_assessments",
          "topology_drafts", "export_history"}) {
        EXPECT_EQ(t.count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    }
    // Sections belong to a documentation and not directly to a project, so they have to go with
    // their documentation.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM document_sections"), 0);
    // The one resource left is that of the other project.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM resources"), 1);
    // Connection profiles do not belong to a project, and token usage is kept as a record, so the
    // reset leaves both.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM connection_profiles"), 1);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM token_usage"), 1);
}

TEST(Projects, DeleteCascadesEverythingButUsage) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    auto ds = s.create_data_source(p.id, "csv", std::string("a.csv"), 5);
    s.import_resources(p.id, ds.id, {resource(p.id, "a"), resource(p.id, "b")});
    const auto r = s.list_resources(p.id);
    s.add_relationship({p.id, r[0].id, r[1].id, "uses"});
    // This inspection has no session, so its removal cannot depend on a session being deleted
    // first.
    s.add_inspection({p.id, r[0].id, {}, "t", "v", "failed", {}, {}, {}, {}, std::string("boom")});
    s.add_evidence({p.id, r[0].id, "configuration", {}, "k", {}, {}, {}});
    s.record_token_usage({p.id, "summary", {}, {}, 1, 1});
    s.delete_project(p.id);
    // Counts cannot be negative, so a sum of 0 means that each of the five tables is empty.
    EXPECT_EQ(
        t.count("SELECT (SELECT COUNT(*) FROM resources) + (SELECT COUNT(*) FROM data_sources) + "
                "(SELECT COUNT(*) FROM resource_relationships) + (SELECT COUNT(*) FROM "
                "resource_inspections) + "
                "(SELECT COUNT(*) FROM evidence_items)"),
        0);
    // The usage row still carries the id of the deleted project, so code that reads it must cope
    // with an id that leads to no project.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM token_usage WHERE project_id = '" + p.id + "'"), 1);
}

TEST(Projects, RecordsKeepTheirSmallRules) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    auto f = s.add_finding(
        {p.id, "gap", "low", "T", {}, {}, std::vector<std::string>{}, std::vector<std::string>{}});
    // An empty list is stored as "[]" and an absent one as null, as the next finding shows, so the
    // two stay distinct.
    EXPECT_EQ(f.resource_ids, std::optional<std::string>("[]"));
    auto g = s.add_finding(
        {p.id, "risk", "critical", "U", {}, {}, std::nullopt, std::vector<std::string>{"x", "y"}});
    EXPECT_FALSE(g.evidence_ids.has_value());
    EXPECT_EQ(*g.resource_ids, R"(["x","y"])");
    auto list = s.list_findings(p.id);
    ASSERT_EQ(list.size(), 2u);
    // The critical finding was added after the low one and must still be listed first.
    EXPECT_EQ(list[0].severity, "critical");

    // The statement inserts two summaries with different ids for the same project. Neither clashes
    // with an earlier row, as the project has no summary yet, so the refusal comes from the second
    // row repeating the project id.
    EXPECT_THROW(
        t.db().exec(
            "INSERT INTO environment_summaries (id, project_id, overview, resource_distribution, "
            "patterns, risks, missing_docs, onboarding_notes) SELECT 'x2', project_id, '', '', '', "
            "'', '', '' "
            "FROM (SELECT '" +
            p.id + "' AS project_id) UNION ALL SELECT 'x3', '" + p.id +
            "', '', '', '', '', '', ''"),
        std::exception);

    auto rel_src = s.add_resource(resource(p.id, "a"));
    auto rel_dst = s.add_resource(resource(p.id, "b"));
    store::NewRelationship zero{p.id, rel_src.id, rel_dst.id, "uses"};
    // Zero is a real confidence and must not be taken for a missing value and replaced by a
    // default.
    zero.confidence = 0.0;
    EXPECT_EQ(s.add_relationship(zero).confidence, 0.0);
    // The lookup uses the target of the relationship, so relationships must be found from either
    // end and not just from their source.
    EXPECT_EQ(s.list_resource_relationships(rel_dst.id).size(), 1u);
}
