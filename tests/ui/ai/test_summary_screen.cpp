// The Summary page as a user sees it, against a fake provider: empty state, generating with
// the page still responsive, stopping midway, the stored briefing's cards, and the toasts.
#include "core/ingest/type_vocabulary.h"
#include "core/settings/secret_vault.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "host/native_host.h"
#include "ui/ai/summary_screen.h"
#include "ui/shell/app_context.h"
#include "ui/ui_harness.h"

#include "ui/ai/markdown_view.h"
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Three sections, each under its own "##" heading, so the page has to show three cards. There is
// no "Architectural Patterns" section, which lets the test check that a section without text gets
// no card.
const char* kAnswer = "## Architecture Overview\nA **hub** network with two spokes.\n"
                      "## Risks & Concerns\n- `sql-prod` allows public access\n"
                      "## Onboarding Notes\nStart with the hub.\n";

// Each test gets a fresh project with two resources and a configured key. The tests use the fake
// provider and the secrets through the protected base class, queue replies on `peer` before
// clicking, and then wait for a toast or a button to see the result.
class SummaryPage : public ::testing::Test, protected vantrel::testing::AiPeerHost {
protected:
    SummaryPage() {
        // Members are initialised before the constructor body runs, so the store behind `ui` can
        // be used here.
        project =
            ui.store().create_project({"Fabrikam", "Fabrikam Ltd", "azure", "inherited", {}}).id;
        for (const char* name : {"vnet-hub", "vm-web-01"}) {
            store::NewResource r;
            r.project_id = project;
            r.name = name;
            // The first two letters choose the type: "vnet-hub" starts with "vn" and becomes a
            // vnet, while "vm-web-01" becomes a virtual machine. The project thus holds two kinds
            // of resource for the distribution.
            r.type = name[0] == 'v' && name[1] == 'n' ? "vnet" : "virtual-machine";
            r.resource_group = "rg-core";
            ui.store().add_resource(r);
        }
        // Generating needs a key. The failure test removes it again to reach the message about a
        // missing one.
        secrets.set(settings::kApiKeySecret, "sk-ui-test-key-0001");
    }
    void open() { ui.open(QString::fromStdString("/projects/" + project + "/summary")); }
    // Looks the button up by its current caption and gives null if there is none. Captions change
    // with the page's state, so the tests look a button up again after each step instead of
    // keeping the pointer.
    QPushButton* button(const QString& text) {
        return find_by_text<QPushButton>(ui.screen(), text);
    }
    // Gives an empty string while nothing has been shown, so it can be polled from the start
    // without calling back() on an empty list.
    QString last_toast() {
        const auto shown = ui.toasts().shown();
        return shown.empty() ? QString() : shown.back().title;
    }

    // Base classes are built before members and destroyed after them, so `native` already exists
    // when its address is passed here and outlives the harness.
    UiHarness ui{ui::ThemePreference::Light, &native};
    std::string project;
};

TEST_F(SummaryPage, GeneratesStopsAndRegenerates) {
    open();
    EXPECT_TRUE(label_texts(ui.screen()).contains("No summary generated yet"));
    ASSERT_NE(button("Generate Summary"), nullptr);

    // A held reply: the page stays responsive, shows its loading line and offers Stop.
    peer.push({200, FakeAiPeer::openai_reply("## Architecture Overview\nnever shown"), true});
    button("Generate Summary")->click();
    ASSERT_TRUE(wait_until([&] { return button("Stop") != nullptr; }));
    // Stop is pressed only once the peer holds the request, so the test interrupts a call that is
    // under way and not one that has yet to be sent.
    peer.wait_for_held();
    EXPECT_FALSE(button("Generating…")->isEnabled());
    EXPECT_TRUE(label_texts(ui.screen())
                    .contains("Analyzing your environment with AI… this may take 15–30 seconds"));
    button("Stop")->click();
    ASSERT_TRUE(wait_until([&] { return last_toast() == "Summary generation stopped"; }));
    // The toast about stopping has already appeared while the reply was held back, which shows
    // that Stop does not wait for the provider to answer.
    peer.release();
    EXPECT_TRUE(label_texts(ui.screen()).contains("No summary generated yet"));
    // A stopped run leaves nothing behind: no usage row and no stored summary, and the page is
    // back in its empty state.
    EXPECT_EQ(ui.db().count("SELECT COUNT(*) FROM token_usage"), 0);
    EXPECT_FALSE(ui.store().get_summary(project));

    peer.push({200, FakeAiPeer::openai_reply(kAnswer, "stop", 700, 300)});
    button("Generate Summary")->click();
    ASSERT_TRUE(wait_until([&] { return last_toast() == "Summary generated"; }));
    // The labels are read once, after the toast. contains() on a string list compares whole
    // entries, so each heading must be the full text of a label, with its ampersand intact.
    const QStringList labels = label_texts(ui.screen());
    for (const char* text :
         {"Resource Distribution", "Architecture Overview", "Risks & Concerns", "Onboarding Notes"})
        EXPECT_TRUE(labels.contains(text)) << text;
    EXPECT_FALSE(labels.contains("Architectural Patterns")); // empty sections have no card
    // The distribution names kinds as the other screens do, never by their internal key.
    const auto stored = ui.store().get_summary(project);
    ASSERT_TRUE(stored);
    const auto distribution = nlohmann::json::parse(stored->resource_distribution);
    ASSERT_FALSE(distribution.empty());
    // The keys come from the stored JSON, so the check follows whatever kinds were counted. Each
    // must have a display name that is on the page.
    for (const auto& [key, count] : distribution.items()) {
        const auto display = ingest::type_display(key);
        ASSERT_TRUE(display) << key;
        EXPECT_TRUE(labels.contains(QString::fromStdString(display->label))) << key;
        // Where the display name equals the key, the label is expected on the page, so its absence
        // can only be checked for keys that differ.
        if (display->label != key) {
            EXPECT_FALSE(labels.contains(QString::fromStdString(key))) << key;
        }
    }
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QString& l) { return l.startsWith("Generated "); }));
    ASSERT_NE(button("Regenerate"), nullptr);
    // Exactly one row after two runs: the finished one was recorded and the stopped one was not.
    EXPECT_EQ(ui.db().count("SELECT COUNT(*) FROM token_usage WHERE operation = 'summary'"), 1);
    save_screenshot(&ui.window(), "summary_light");
    ui.theme().set_preference(ui::ThemePreference::Dark);
    ui.settle();
    save_screenshot(&ui.window(), "summary_dark");

    // A cut-off answer is kept, with a warning.
    peer.push({200, FakeAiPeer::openai_reply("## Architecture Overview\nShorter.", "length")});
    button("Regenerate")->click();
    // Waits for the button and not for a toast, since the toasts are searched as a whole below. It
    // relies on the click having renamed or disabled the button before returning; otherwise the
    // wait would end at once. The lookup comes first in the condition because the button may be
    // missing for a while.
    ASSERT_TRUE(
        wait_until([&] { return button("Regenerate") && button("Regenerate")->isEnabled(); }));
    bool warned = false;
    for (const auto& t : ui.toasts().shown())
        warned = warned || t.title == "The response was cut off. Consider a smaller scope";
    EXPECT_TRUE(warned);
    // The new text replaces the earlier overview, even though the answer was cut off.
    EXPECT_EQ(ui.store().get_summary(project)->overview, "Shorter.");
}

TEST_F(SummaryPage, FailuresAreToastedAndKeepTheStoredSummary) {
    secrets.remove(settings::kApiKeySecret);
    open();
    button("Generate Summary")->click();
    ASSERT_TRUE(wait_until(
        [&] { return last_toast() == "Please configure your AI API key in Settings first"; }));
    // The missing key is noticed before a request is made, so the provider sees no call.
    EXPECT_TRUE(peer.calls().empty());

    secrets.set(settings::kApiKeySecret, "sk-ui-test-key-0001");
    // One reply for each attempt: a single click makes three calls before the error is shown. The
    // first click made none, so the total checked below is exactly three.
    peer.push({429, R"({"error":{"message":"Rate limit reached"}})"});
    peer.push({429, R"({"error":{"message":"Rate limit reached"}})"});
    peer.push({429, R"({"error":{"message":"Rate limit reached"}})"});
    button("Generate Summary")->click();
    ASSERT_TRUE(wait_until(
        [&] { return last_toast() == "Too many requests sent. Please wait and try again."; }));
    EXPECT_EQ(peer.calls().size(), 3u);
    // The button has its first caption again, so the user can try once more after the failure.
    ASSERT_NE(button("Generate Summary"), nullptr);
}

// A long briefing, as a model writes one, at the smallest window in both themes: the page
// never scrolls sideways and its Regenerate button stays inside the window.
TEST_F(SummaryPage, ALongBriefingFitsTheSmallWindow) {
    std::string table = "| Resource | Group | Note |\n|---|---|---|\n";
    for (int i = 0; i < 6; ++i)
        table += "| app-contoso-portal-production-" + std::to_string(i) +
                 " | rg-prod-networking-westeurope | public endpoint without a private link |\n";
    // Saved straight to the store, so the page shows it without the provider. The fields hold what
    // tends to push a page wide: a table with long names, a path without spaces and a long command
    // in a code block.
    store::SummaryInput input;
    input.project_id = project;
    input.overview = "### Hub and spokes\nA hub network with two spokes.\n\n#### Identity\n"
                     "Managed identities throughout.\n\n" +
                     table;
    // Adjacent string literals are joined by the compiler, so the two pieces form one JSON object
    // of kinds and their counts.
    input.resource_distribution =
        R"({"virtual-machine":4,"vnet":2,"nsg":3,"storage-account":2,"recovery-vault":1,)"
        R"("key-vault":1,"app-service":2,"database":2,"load-balancer":1})";
    input.risks = "- `/subscriptions/00000000-0000-0000-0000-000000000000/resourceGroups/"
                  "rg-prod-networking/providers/Microsoft.Network/networkSecurityGroups/"
                  "nsg-web-tier-allows-any-inbound`\n";
    input.onboarding_notes = "```\naz network nsg rule list --resource-group rg-prod-networking "
                             "--nsg-name nsg-web-tier --output table --query \"[].name\"\n```\n";
    ui.store().save_summary(input);
    for (const auto preference : {ui::ThemePreference::Light, ui::ThemePreference::Dark}) {
        // In the second pass the page from the first pass is still open when the theme changes,
        // and it is then opened again.
        ui.theme().set_preference(preference);
        ui.window().resize(1024, 680);
        open();
        ui.settle();
        const std::string theme = ui::theme_name(preference).toStdString();
        auto* page = ui.window().findChild<QScrollArea*>("mainScroll");
        ASSERT_TRUE(page);
        // A scroll bar's maximum is how far the content can move, so 0 means that nothing is wider
        // than the visible area.
        EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0) << theme;
        auto* regenerate = button("Regenerate");
        ASSERT_TRUE(regenerate) << theme;
        // The button's corner is mapped into window coordinates. contains() then holds only if the
        // whole rectangle lies inside the window, so a button that is partly cut off fails.
        const QRect at(regenerate->mapTo(&ui.window(), QPoint(0, 0)), regenerate->size());
        EXPECT_TRUE(ui.window().rect().contains(at)) << theme;
        save_screenshot(&ui.window(), QString::fromStdString("summary_long_" + theme + "_small"));
        // Tables follow the theme, also after a switch while the page is open.
        const QColor border = ui.window().palette().color(QPalette::Mid);
        int tables = 0;
        for (auto* v : ui.screen()->findChildren<ui::MarkdownView*>())
            for (QTextFrame* frame : v->document()->rootFrame()->childFrames())
                if (auto* grid = qobject_cast<QTextTable*>(frame)) {
                    ++tables;
                    EXPECT_EQ(grid->format().borderBrush().color(), border) << theme;
                }
        // Only the overview holds a table, so one is expected across all the Markdown views. The
        // count also keeps the colour check from passing with no table found.
        EXPECT_EQ(tables, 1) << theme;
    }
}

} // namespace
