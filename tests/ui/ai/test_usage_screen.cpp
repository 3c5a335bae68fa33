// The AI Usage page: empty state, the newest month's tiles and tables, the month selector,
// and how unknown providers, models and deleted projects read.
#include "ui/ai/usage_screen.h"
#include "ui/ui_harness.h"

#include <QComboBox>
#include <QLocale>
#include <QTableWidget>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// A missing cell comes back as an empty string, so the result still has columnCount() entries and
// a failed comparison shows which cell was absent.
QStringList row(QTableWidget* t, int r) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}

// Tables are told apart by the text of their first header cell, and the first match wins. Each
// table visited must have a header item in column 0, since it is dereferenced directly. No match
// gives null, so callers assert before using the result.
QTableWidget* table_with_header(QWidget* root, const QString& first_column) {
    for (auto* t : root->findChildren<QTableWidget*>())
        if (t->horizontalHeaderItem(0)->text() == first_column) return t;
    return nullptr;
}

TEST(UsageMonthLabel, NamesTheMonthOrKeepsTheText) {
    // The month's name is spelled by the default locale, so it is fixed here to give the same text
    // on any machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ui::month_label("2025-03"), "March 2025");
    // There is no thirteenth month, so the text comes back unchanged instead of as a wrong or
    // empty name.
    EXPECT_EQ(ui::month_label("2025-13"), "2025-13");
    EXPECT_EQ(ui::month_label("March"), "March");
}

TEST(UsagePage, ShowsTheNewestMonthAndFollowsTheSelector) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    UiHarness ui;
    ui.open("/usage");
    EXPECT_TRUE(label_texts(ui.screen()).contains("No AI usage recorded yet"));

    auto& s = ui.store();
    const auto kept = s.create_project({"Kept", {}, "azure", "inherited", {}});
    const auto gone = s.create_project({"Gone", {}, "azure", "inherited", {}});
    // The three records left in the newest month add up to 1234 + 15 + 7 = 1256 tokens.
    s.record_token_usage({kept.id, "summary", "openai", "gpt-5.6-terra", 1000, 234});
    s.record_token_usage({gone.id, "architect", "anthropic", "claude-sonnet-5", 10, 5});
    s.record_token_usage({std::nullopt, "ai_analyst", std::nullopt, std::nullopt, 3, 4});
    // This is the only record with a prompt count of 1, which is how the UPDATE below finds it.
    // Another record with that count would be moved to 2024 as well.
    s.record_token_usage({kept.id, "summary", "openai", "gpt-5.6-terra", 1, 1});
    s.delete_project(gone.id);
    // One older record, moved back a month.
    ui.db().db().exec("UPDATE token_usage SET created_at = '2024-11-02 10:00:00' WHERE "
                      "prompt_tokens = 1");
    // All four rows are still there, so deleting a project must not delete its usage.
    ASSERT_EQ(ui.db().count("SELECT COUNT(*) FROM token_usage"), 4);

    ui.open("/dashboard"); // opening the same address again keeps the screen
    ui.open("/usage");
    const QStringList labels = label_texts(ui.screen());
    EXPECT_TRUE(labels.contains("1,256")) << labels.join(" | ").toStdString(); // total tokens
    EXPECT_TRUE(labels.contains("3"));                                         // calls
    auto* by_project = table_with_header(ui.screen(), "Project");
    auto* by_operation = table_with_header(ui.screen(), "Operation");
    auto* by_model = table_with_header(ui.screen(), "Provider");
    ASSERT_TRUE(by_project && by_operation && by_model);
    ASSERT_EQ(by_project->rowCount(), 2);
    // Rows are checked by position, and the expected ones run from the highest token total to the
    // lowest.
    EXPECT_EQ(row(by_project, 0), (QStringList{"Kept", "1", "1,234"}));
    // The deleted project's 15 tokens and the 7 recorded without a project share one row: 2 calls,
    // 22 tokens.
    EXPECT_EQ(row(by_project, 1), (QStringList{"Unassigned", "2", "22"}));
    EXPECT_EQ(row(by_operation, 0), (QStringList{"Environment Summary", "1", "1,234"}));
    EXPECT_EQ(row(by_operation, 1), (QStringList{"Topology Architect", "1", "15"}));
    EXPECT_EQ(row(by_operation, 2), (QStringList{"AI Analyst", "1", "7"}));
    // After provider and model come the calls, the two token counts as recorded, and their sum: 3
    // + 4 = 7.
    EXPECT_EQ(row(by_model, 2), (QStringList{"\u2014", "Unknown", "1", "3", "4", "7"}));
    EXPECT_TRUE(labels.contains("Token costs are billed by your AI provider under your own API "
                                "key. Check your provider's dashboard for exact billing."));
    save_screenshot(&ui.window(), "usage_light");

    auto* months = ui.screen()->findChild<QComboBox*>();
    ASSERT_NE(months, nullptr);
    ASSERT_EQ(months->count(), 2);
    // The newest month sits at index 0 and is shown on opening, so index 1 is the older one.
    EXPECT_EQ(months->itemText(1), "November 2024");
    months->setCurrentIndex(1);
    ui.settle();
    // The table pointers were taken before the month changed, so the page has to refill the same
    // widgets rather than replace them.
    EXPECT_EQ(by_project->rowCount(), 1);
    EXPECT_EQ(row(by_model, 0), (QStringList{"OpenAI", "gpt-5.6-terra", "1", "1", "1", "2"}));
    ui.theme().set_preference(ui::ThemePreference::Dark);
    ui.settle();
    save_screenshot(&ui.window(), "usage_dark");
}

} // namespace
