// The Move Rules page: description and chips from the catalogue, search as the user types,
// filters, the overflow button and the empty state.
#include "core/migration/catalogue.h"
#include "core/migration/rule_search.h"
#include "ui/migration/move_rules_screen.h"
#include "ui/ui_harness.h"
#include "ui/widgets/empty_state.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Checks the Move Rules page against migration::catalogue(), from which the expected chips, totals
// and overflow text are worked out. Search text, classification chips and source chips narrow one
// list, which is read back through shown_types right after each change. Chip labels end in a
// count, so chip_starting looks up the full label by its opening words before click_chip is
// called; it gives an empty string when none fits.
QString chip_starting(ui::MoveRulesScreen* screen, const QString& start) {
    for (const QString& label : screen->chip_labels())
        if (label.startsWith(start + " (")) return label;
    return {};
}

ui::MoveRulesScreen* open(UiHarness& ui) {
    ui.open("/move-rules");
    return dynamic_cast<ui::MoveRulesScreen*>(ui.screen());
}

TEST(MoveRulesScreen, DescriptionAndChipsComeFromTheCatalogue) {
    UiHarness ui;
    auto* screen = open(ui);
    ASSERT_TRUE(screen);
    const auto& cat = migration::catalogue();
    const QStringList labels = label_texts(screen);
    EXPECT_TRUE(labels.contains("Move Rules"));
    EXPECT_TRUE(labels.contains(QString::fromStdString(migration::catalogue_description(cat))));
    QStringList chips;
    for (const auto& c : migration::classification_chips(cat))
        chips << QString::fromStdString(c.label);
    // The two source chips come after the classification chips, and the order is part of the
    // comparison. The 34 curated rules are a fixed figure here; the matrix chip counts all the
    // others.
    chips << "Curated (34)" << QString("Microsoft matrix (%1)").arg(cat.rules().size() - 34);
    EXPECT_EQ(screen->chip_labels(), chips);
    EXPECT_EQ(screen->search()->placeholderText(),
              QStringLiteral("Search by resource type or name\u2026"));

    // The first hundred in display order, curated first, and the rest behind a button.
    const QStringList shown = screen->shown_types();
    ASSERT_EQ(shown.size(), 100);
    EXPECT_EQ(shown.first(), "microsoft.compute/virtualmachines");
    // Positions 0 to 33 hold the curated rules, so 34 is the first one after them.
    EXPECT_EQ(shown[34], QString::fromStdString(cat.rules()[34]->azure_type));
    // With 250 rules, for example, the button would read "Show all 250 matches (150 more)".
    const auto rest = cat.rules().size() - 100;
    EXPECT_EQ(screen->show_all_button()->text(),
              QString("Show all %1 matches (%2 more)").arg(cat.rules().size()).arg(rest));
    save_screenshot(&ui.window(), "move-rules-light");
    ASSERT_TRUE(ui.click(screen->show_all_button()->text()));
    EXPECT_EQ(screen->shown_types().size(), static_cast<int>(cat.rules().size()));
    EXPECT_FALSE(screen->show_all_button()->isVisibleTo(screen));
    // Any change hides the overflow again.
    ASSERT_TRUE(screen->click_chip(chips[1]));
    // The filter may leave fewer than a hundred, so only the upper bound is checked.
    EXPECT_LE(screen->shown_types().size(), 100);
}

TEST(MoveRulesScreen, SearchFiltersAsTheUserTypes) {
    UiHarness ui;
    auto* screen = open(ui);
    ASSERT_TRUE(screen);
    // Each insert changes the text and filters again, so the list has to be right after five
    // changes in a row.
    for (const QChar ch : QStringLiteral("redis"))
        screen->search()->insert(ch); // one keystroke at a time
    EXPECT_EQ(screen->shown_types(),
              (QStringList{"microsoft.cache/redis", "microsoft.cache/redisenterprise"}));
    EXPECT_TRUE(label_texts(screen).contains("Azure Cache for Redis"));
    EXPECT_FALSE(screen->show_all_button()->isVisibleTo(screen));
    ui.theme().set_preference(ui::ThemePreference::Dark);
    ui.settle();
    save_screenshot(&ui.window(), "move-rules-redis-dark");

    screen->search()->setText("network");
    // The three conditions add up: a rule must match "network", be not supported and be curated to
    // stay in the list.
    ASSERT_TRUE(screen->click_chip(chip_starting(screen, "Not Supported")));
    ASSERT_TRUE(screen->click_chip(chip_starting(screen, "Curated")));
    const QStringList blocked = {
        "microsoft.network/applicationgateways", "microsoft.network/virtualnetworkgateways",
        "microsoft.network/azurefirewalls", "microsoft.network/privateendpoints"};
    EXPECT_EQ(screen->shown_types(), blocked);
    // A selected chip clears when clicked again: every curated network rule.
    ASSERT_TRUE(screen->click_chip(chip_starting(screen, "Not Supported")));
    EXPECT_EQ(screen->shown_types().size(), 10);
    ASSERT_TRUE(screen->click_chip(chip_starting(screen, "Not Supported")));
    EXPECT_EQ(screen->shown_types(), blocked);
    // "All" clears the classification only.
    ASSERT_TRUE(screen->click_chip(chip_starting(screen, "All")));
    // Ten again, as before: the search text and the curated chip still apply.
    EXPECT_EQ(screen->shown_types().size(), 10);

    // Only the classification was cleared above, so the curated chip is still on; the text alone
    // is enough to empty the list.
    screen->search()->setText("  no such type ");
    EXPECT_TRUE(screen->shown_types().isEmpty());
    EXPECT_TRUE(screen->empty_state()->isVisibleTo(screen));
    EXPECT_EQ(screen->empty_state()->title(), "No matching rules");
    EXPECT_EQ(screen->empty_state()->description(),
              "Try a different search term or clear the filters.");
}

} // namespace
