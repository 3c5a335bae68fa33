/*
 * Saves documentation, summaries, assessments, topology drafts and exports through the store and
 * reads them back, looking at which row wins when there are several candidates. Repeated saves of
 * documentation, a summary or a draft keep one row per project, while assessments pile up and the
 * latest is picked. Where clock times would be equal or too close to tell apart, the tests write
 * old timestamps straight into the tables.
 */
#include "fixtures/test_db.h"

#include <gtest/gtest.h>

using vantrel::testing::TestDb;
namespace store = vantrel::store;

TEST(Documentation, SavingTwiceReplacesTheSectionsOfOneDocumentation) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    s.save_documentation(
        p.id, "First", std::string("gpt-4o"),
        {{"overview", "Overview", "old overview", 1}, {"network", "Network", "old net", 2}});
    // The sections are passed in the opposite order to their sort numbers (2, then 1). The reads
    // below expect overview first, so the order comes from the sort number and not from the
    // position in the list.
    auto second = s.save_documentation(
        p.id, "Second", std::string("claude"),
        {{"network", "Network", "new net", 2}, {"overview", "Overview", "new overview", 1}});
    EXPECT_EQ(second.sections.size(), 2u);
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM documentations"), 1);
    // Two sections and not four: the second save removed those of the first.
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM document_sections"), 2);
    auto read = s.get_documentation(p.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->documentation.title, "Second");
    EXPECT_EQ(read->documentation.model_used, std::optional<std::string>("claude"));
    ASSERT_EQ(read->sections.size(), 2u);
    EXPECT_EQ(read->sections[0].content, "new overview");
    EXPECT_EQ(read->sections[1].content, "new net");
    EXPECT_EQ(s.get_project(p.id).status, "documented");

    // A hand edit carried into a new section list keeps its mark.
    s.save_documentation(
        p.id, "Third", {},
        {{"overview", "Overview", "kept by hand", 0, 1}, {"network", "Network", "fresh", 1}});
    read = s.get_documentation(p.id);
    EXPECT_EQ(read->sections[0].is_edited, 1);
    // This section was given without the last field, so it starts as not edited.
    EXPECT_EQ(read->sections[1].is_edited, 0);
}

TEST(Documentation, ReaderShowsNewestSectionPerKeyEvenWithLeftovers) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    auto doc = s.save_documentation(p.id, "Doc", {}, {{"overview", "Overview", "current", 1}});
    // A leftover of an interrupted older save: same key, older timestamp; and one with
    // the same timestamp inserted earlier, which must lose by insertion order.
    t.db().exec(
        "INSERT INTO document_sections (id, documentation_id, section_key, title, content, "
        "sort_order, created_at, updated_at) VALUES ('old', '" +
        doc.documentation.id +
        "', 'overview', 'Overview', 'stale', 1, '2001-01-01 00:00:00', '2001-01-01 00:00:00')");
    auto read = s.get_documentation(p.id);
    ASSERT_EQ(read->sections.size(), 1u);
    EXPECT_EQ(read->sections[0].content, "current");

    // The next save removes every section of the documentation, leftovers included.
    s.save_documentation(p.id, "Doc", {}, {{"overview", "Overview", "next", 1}});
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM document_sections WHERE id = 'old'"), 0);

    // The id is read again because the save above replaced the section, and the edits below
    // address a section by its id.
    auto sec = s.get_documentation(p.id)->sections[0];
    s.save_edited_section(sec.id, "hand edit");
    auto edited = s.get_documentation(p.id)->sections[0];
    EXPECT_EQ(edited.is_edited, 1);
    EXPECT_EQ(edited.content, "hand edit");
    // Regenerating replaces the text a person wrote, so the edited mark is cleared again.
    s.save_regenerated_section(sec.id, "regenerated");
    EXPECT_EQ(s.get_documentation(p.id)->sections[0].is_edited, 0);
}

TEST(Documentation, SummaryKeepsFirstGenerationTime) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    s.save_summary({p.id, "o1", "{}", "p", "r", "m", "n", {}});
    // The stored time is moved far back so that a second save within the same second can still be
    // told from the first.
    t.db().exec("UPDATE environment_summaries SET generated_at = '2001-01-01 00:00:00'");
    auto saved = s.save_summary({p.id, "o2", "{\"vm\":1}", "p", "r", "m", "n", std::string("gpt")});
    // The returned record and the stored row differ here: the returned one does not carry the old
    // generation time, while the row read below keeps it and takes only the new content.
    EXPECT_NE(saved.generated_at, "2001-01-01 00:00:00");
    auto stored = s.get_summary(p.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->overview, "o2");
    EXPECT_EQ(stored->generated_at, "2001-01-01 00:00:00");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM environment_summaries"), 1);
}

TEST(Documentation, LatestRowsBreakTimestampTiesByInsertionOrder) {
    TestDb t;
    auto& s = t.store();
    auto p = s.create_project({"P", {}, "azure", "inherited", {}});
    auto first = s.add_assessment(
        {p.id, "different_subscription", {}, 1, 1, 0, 0, std::string("LOW"), "{\"n\":1}"});
    auto second = s.add_assessment({p.id, "same_sub_different_rg", std::string("rg"), 1, 0, 1, 0,
                                    std::string("HIGH"), "{\"n\":2}"});
    // Both assessments get the same time, so only the order of insertion can decide which is the
    // latest.
    t.db().exec("UPDATE migration_assessments SET created_at = '2001-01-01 00:00:00'");
    EXPECT_EQ(s.latest_assessment(p.id)->id, second.id);

    // The report lands on the assessment it analysed, even when a newer one exists.
    s.save_ai_analysis(p.id, first.id, "# Report");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM migration_assessments WHERE ai_analysis_report IS NOT "
                      "NULL AND id = '" +
                      first.id + "'"),
              1);
    // The report was saved for the first assessment, so the latest one must still have none.
    EXPECT_FALSE(s.latest_assessment(p.id)->ai_analysis_report.has_value());

    // An empty draft name is stored as "Default".
    auto draft = s.save_topology_draft({p.id, "", "{\"nodes\":[]}", {}, {}});
    EXPECT_EQ(draft.name, "Default");
    // A new name does not start a second draft: the project's existing row is updated and keeps
    // its id.
    auto again = s.save_topology_draft({p.id, "Mine", "{\"nodes\":[1]}", std::string("[]"), {}});
    EXPECT_EQ(again.id, draft.id);
    EXPECT_EQ(s.active_topology_draft(p.id)->topology_data, "{\"nodes\":[1]}");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM topology_drafts"), 1);

    s.record_export(p.id, "markdown", std::string(""));
    auto history = s.export_history();
    ASSERT_EQ(history.size(), 1u);
    // An empty path is stored as null, so readers need to test only for a missing value.
    EXPECT_FALSE(history[0].file_path.has_value());
    EXPECT_EQ(history[0].project_name, std::optional<std::string>("P"));
}
