// The AI Analyst page against a fake provider: a question with two steps and its
// disclosure, a failed run that keeps its steps, Stop, blank questions, a double click,
// and the usage every run records.
#include "core/settings/secret_vault.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "host/native_host.h"
#include "ui/ai/assistant_screen.h"
#include "ui/ai/markdown_view.h"
#include "ui/shell/app_context.h"
#include "ui/shell/main_window.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Used both as the caption of the suggestion button to click and as the text that must reach the
// provider, so it has to match the page word for word.
const QString kExposed = "What resources are exposed to the internet?";

class AssistantPage : public ::testing::Test, protected vantrel::testing::AiPeerHost {
protected:
    AssistantPage() {
        // The project comes first because its id is part of the page's address. The key is stored
        // before the page opens; the test of a missing key takes it out again.
        project = ui.store().create_project({"Fabrikam", {}, "azure", "inherited", {}}).id;
        store::NewResource r;
        r.project_id = project;
        r.name = "pip-web";
        r.type = "public-ip";
        r.resource_group = "rg-web";
        ui.store().add_resource(r);
        secrets.set(settings::kApiKeySecret, "sk-ui-analyst-key-0002");
        ui.open(QString::fromStdString("/projects/" + project + "/assistant"));
        // The cast gives null if another screen opened.
        page = qobject_cast<ui::AssistantScreen*>(ui.screen());
    }
    void push_two_steps() {
        // One reply that asks for two tools: a single provider turn, yet two steps on the page.
        // The last two numbers are its token counts, and the 300 prompt tokens reappear in the
        // failed run's total.
        peer.push({200, FakeAiPeer::openai_tool_reply(
                            {{"c1", "list_resource_types", "{}"}, {"c2", "get_findings", "{}"}}, {},
                            300, 30)});
    }
    // Looks the button up by its whole caption, step count included, and gives null when there is
    // none. Finding it therefore also proves the count.
    QToolButton* disclosure(const QString& text) {
        return find_by_text<QToolButton>(ui.screen(), text);
    }
    QString last_toast() {
        const auto shown = ui.toasts().shown();
        return shown.empty() ? QString() : shown.back().title;
    }
    std::int64_t usage_rows() {
        // Counts runs, not provider calls: the suggested question takes two calls and leaves one
        // row.
        return ui.db().count("SELECT COUNT(*) FROM token_usage WHERE operation = 'ai_analyst'");
    }
    bool shows_markdown(const QString& part) {
        // Compares the rendered text, so the markup is gone: "**pip-web** is public." is found as
        // "pip-web is public."
        for (auto* v : ui.screen()->findChildren<ui::MarkdownView*>())
            if (v->toPlainText().contains(part)) return true;
        return false;
    }

    // Takes the address of the inherited host. Base classes are constructed before members, so the
    // host exists by the time the harness uses it.
    UiHarness ui{ui::ThemePreference::Light, &native};
    std::string project;
    // Points at the screen opened last. Navigating replaces that screen, so a test that leaves the
    // page must fetch the pointer again.
    ui::AssistantScreen* page = nullptr;
};

TEST_F(AssistantPage, ASuggestedQuestionShowsItsStepsBehindADisclosure) {
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(label_texts(ui.screen()).contains("Ask Rizir about this environment"));
    push_two_steps();
    peer.push({200, FakeAiPeer::openai_reply("**pip-web** is public.", "stop", 500, 50)});

    // Two clicks before the page has redrawn: one question.
    auto* suggestion = find_by_text<QPushButton>(ui.screen(), kExposed);
    ASSERT_NE(suggestion, nullptr);
    suggestion->click();
    suggestion->click();
    ASSERT_TRUE(wait_until([&] { return disclosure("Investigated · 2 tool calls") != nullptr; }));
    EXPECT_FALSE(page->busy());
    // One run makes two calls, the tool request and the answer. A second run started by the second
    // click would show up as further calls.
    EXPECT_EQ(peer.calls().size(), 2u);
    // Message 0 is the system prompt, so the user's question is message 1.
    EXPECT_EQ(peer.calls()[0].json()["messages"][1]["content"], kExposed.toStdString());
    EXPECT_TRUE(shows_markdown("pip-web is public."));
    EXPECT_EQ(label_texts(ui.screen()).count("You"), 1);
    EXPECT_FALSE(label_texts(ui.screen()).contains("Ask Rizir about this environment"));
    EXPECT_EQ(usage_rows(), 1);

    // Collapsed until opened: then each step with its label.
    auto* toggle = disclosure("Investigated · 2 tool calls");
    const QStringList collapsed = label_texts(ui.screen());
    EXPECT_FALSE(std::any_of(collapsed.begin(), collapsed.end(),
                             [](const QString& l) { return l.contains("assessment findings"); }));
    toggle->click();
    const QStringList labels = label_texts(ui.screen());
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QString& l) {
        // A step's label joins the tool's name, its description and the start of its result, with
        // two spaces between them.
        return l.startsWith("get_findings  assessment findings  {\"count\":");
    }));
}

// The question is the application's job: leave the page while it runs and come back, and
// the page shows it running, then the question with its answer.
TEST_F(AssistantPage, AQuestionGoesOnWhileTheUserIsElsewhere) {
    // Keeps the answer back for 400 ms so that the run is still going when the page is opened
    // again.
    peer.set_delay(std::chrono::milliseconds(400));
    peer.push({200, FakeAiPeer::openai_reply("**pip-web** is public.", "stop", 500, 50)});
    page->ask(kExposed);
    ASSERT_TRUE(page->busy());
    const QString address = QString::fromStdString("/projects/" + project + "/assistant");
    ui.window().navigate(QString::fromStdString("/projects/" + project + "/resources"));
    QApplication::processEvents();
    ui.window().navigate(address);
    // This is a new screen object. It never started the question, so busy() can only be true if it
    // picked up the running job.
    page = qobject_cast<ui::AssistantScreen*>(ui.screen());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->busy());
    ASSERT_TRUE(wait_until([&] { return !page->busy(); }));
    ui.settle();
    EXPECT_EQ(label_texts(ui.screen()).count("You"), 1);
    EXPECT_TRUE(label_texts(ui.screen()).contains(kExposed));
    EXPECT_TRUE(shows_markdown("pip-web is public."));
    EXPECT_EQ(usage_rows(), 1);
}

TEST_F(AssistantPage, AFailedRunKeepsItsStepsAndRecordsItsTokens) {
    push_two_steps();
    // The first turn succeeds and the second is refused, so the run fails with two steps already
    // done.
    peer.push({400, R"({"error":{"message":"context too long","code":"bad_request"}})"});
    page->ask("  Assess the security posture  ");
    ASSERT_TRUE(wait_until([&] { return !page->busy(); }));
    ui.settle(); // the new entry's widgets are shown on the next turn of the event loop
    EXPECT_NE(disclosure("Investigated · 2 tool calls"), nullptr);
    EXPECT_TRUE(shows_markdown("Agent run failed"));
    EXPECT_TRUE(last_toast().contains("context too long"));
    // Only the turn that succeeded counts: 300 prompt tokens. COALESCE turns the sum over no rows,
    // which is NULL, into 0.
    EXPECT_EQ(ui.db().count("SELECT COALESCE(SUM(prompt_tokens), 0) FROM token_usage WHERE "
                            "operation = 'ai_analyst'"),
              300);
}

TEST_F(AssistantPage, BlankQuestionsAndAMissingKeyAddNothing) {
    page->ask("   \n ");
    // Checked without waiting: a blank question must not start a run at all. The one without a key
    // is waited for, because its refusal arrives as a toast.
    EXPECT_FALSE(page->busy());
    secrets.remove(settings::kApiKeySecret);
    page->ask(kExposed);
    ASSERT_TRUE(wait_until([&] { return !page->busy(); }));
    EXPECT_EQ(last_toast(), "Configure your AI API key in Settings first");
    EXPECT_TRUE(peer.calls().empty());
    EXPECT_FALSE(label_texts(ui.screen()).contains("You"));
    EXPECT_TRUE(label_texts(ui.screen()).contains("Ask Rizir about this environment"));
}

TEST_F(AssistantPage, StopEndsTheRunAndKeepsItsUsage) {
    peer.push(
        {200, FakeAiPeer::openai_tool_reply({{"c1", "list_resource_types", "{}"}}, {}, 120, 12)});
    // The third value holds the reply back until release(), so the run cannot finish before Stop
    // is clicked.
    peer.push({200, FakeAiPeer::openai_reply("never shown"), true});
    page->ask(kExposed);
    // Both conditions are needed. The caption shows that the first step was recorded, the call
    // count that the second request has gone out, so Stop interrupts a turn that is really
    // waiting.
    ASSERT_TRUE(wait_until([&] {
        return label_texts(ui.screen()).contains("Investigating… (1 tool call)") &&
               peer.calls().size() == 2; // the second turn is in flight
    }));
    find_by_text<QPushButton>(ui.screen(), "Stop")->click();
    ASSERT_TRUE(wait_until([&] { return !page->busy(); }));
    // Released only after the run has ended, so the held text cannot be what ended it.
    peer.release();
    EXPECT_TRUE(shows_markdown("Stopped"));
    EXPECT_NE(disclosure("Investigated · 1 tool call"), nullptr);
    // The stopped run still records its usage, as one row like a completed one.
    EXPECT_EQ(usage_rows(), 1);
}

} // namespace
