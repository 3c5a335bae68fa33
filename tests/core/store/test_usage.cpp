/*
 * Records token usage through the store and checks the totals it reports by month, operation,
 * project and model. The first test fills a database with rows that fall into different groups,
 * then asks for each grouping in turn. The second takes the table away and shows that a failed
 * write stays inside the store.
 */
#include "core/store/clock.h"
#include "fixtures/test_db.h"

#include <gtest/gtest.h>

using vantrel::testing::TestDb;
namespace store = vantrel::store;

TEST(Usage, AggregatesByMonthOperationProjectAndModel) {
    TestDb t;
    auto& s = t.store();
    auto kept = s.create_project({"Kept", {}, "azure", "inherited", {}});
    auto gone = s.create_project({"Gone", {}, "azure", "inherited", {}});
    s.record_token_usage(
        {kept.id, "summary", std::string("openai"), std::string("gpt-4o"), 100, 50});
    s.record_token_usage(
        {kept.id, "documentation", std::string("openai"), std::string("gpt-4o"), 1000, 500});
    s.record_token_usage(
        {gone.id, "architect", std::string("anthropic"), std::string("claude"), 10, 10});
    s.record_token_usage({std::nullopt, "ai_analyst", std::string("anthropic"),
                          std::string("claude"), 5, std::nullopt});
    // Both counts are zero, so this call leaves no row: four recorded rows plus the one inserted
    // by hand make the five counted below.
    s.record_token_usage({kept.id, "summary", {}, {}, 0, 0}); // nothing to record
    // The usage row outlives its project but loses the project id, so it joins the ai_analyst row
    // in the group without a project: 20 + 5 = 25 tokens over 2 calls.
    s.delete_project(gone.id);
    t.db().exec(
        "INSERT INTO token_usage (id, project_id, operation, prompt_tokens, completion_tokens, "
        "total_tokens, created_at) VALUES ('old', NULL, 'summary', 1, 1, 2, '2025-11-30 "
        "23:59:59')");
    EXPECT_EQ(t.count("SELECT COUNT(*) FROM token_usage"), 5);

    const std::string month = store::now_timestamp().substr(0, 7);
    auto months = s.usage_by_month();
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].month, month);
    EXPECT_EQ(months[0].calls, 4);
    // 100 + 1000 + 10 + 5; the completion count missing from the last row adds nothing to the 560
    // below.
    EXPECT_EQ(months[0].prompt_tokens, 1115);
    EXPECT_EQ(months[0].completion_tokens, 560);
    EXPECT_EQ(months[0].total_tokens, 1675);
    EXPECT_EQ(months[1].month, "2025-11");

    auto ops = s.usage_by_operation(month);
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].operation, "documentation");

    auto projects = s.usage_by_project(month);
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].project_name, std::optional<std::string>("Kept"));
    EXPECT_EQ(projects[0].total_tokens, 1650);
    EXPECT_FALSE(projects[1].project_id.has_value());
    EXPECT_FALSE(projects[1].project_name.has_value());
    EXPECT_EQ(projects[1].calls, 2);
    EXPECT_EQ(projects[1].total_tokens, 25);

    auto models = s.usage_by_model(month);
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0].model, std::optional<std::string>("gpt-4o"));
    EXPECT_EQ(models[1].calls, 2);
}

TEST(Usage, RecordingNeverThrows) {
    TestDb t;
    // With no table the insert has to fail, and the caller must not notice.
    t.db().exec("DROP TABLE token_usage");
    EXPECT_NO_THROW(t.store().record_token_usage({std::nullopt, "summary", {}, {}, 3, 4}));
}
