// The Documentation page as a user sees it, against a fake provider: the chooser, a run with
// its progress line and Stop, the section reader, hand edits behind the discard
// confirmation, and regenerating one section.
#include "core/ai/documentation_generation.h"
#include "core/settings/secret_vault.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "host/native_host.h"
#include "ui/ai/documentation_screen.h"
#include "ui/shell/app_context.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

std::string title_of(const ReceivedCall& c) {
    const nlohmann::json body = c.json();
    const std::string system = body["messages"][0]["content"];
    // The section's title is taken from the system prompt, between this mark and the next
    // quotation mark: Section to generate: "Project Overview" gives Project Overview. The mark has
    // to follow the wording of the prompt.
    const std::string mark = "Section to generate: \"";
    const auto at = system.find(mark) + mark.size();
    return system.substr(at, system.find('"', at) - at);
}

class DocumentationPage : public ::testing::Test, protected vantrel::testing::AiPeerHost {
protected:
    // Prepares the project, one resource, the key and a provider that answers at once, but does
    // not open the page. Each test opens it itself, so one of them can remove the key first.
    DocumentationPage() {
        project =
            ui.store().create_project({"Fabrikam", "Fabrikam Ltd", "azure", "inherited", {}}).id;
        store::NewResource r;
        r.project_id = project;
        r.name = "vm-web-01";
        r.type = "virtual-machine";
        ui.store().add_resource(r);
        secrets.set(settings::kApiKeySecret, "sk-ui-test-key-0002");
        answer(false);
    }
    void answer(bool hold, const std::string& prefix = "## Notes\n| A | B |\n|---|---|\n| 1 | 2 "
                                                       "|\n\nText of ") {
        // Replaces the way all later calls are answered. The values are captured by copy because
        // the responder outlives this call. Each reply ends in the title of the section asked for,
        // so a test can tell which text belongs where, and the prefix tells one run from another.
        peer.set_responder([hold, prefix](const ReceivedCall& c) -> ScriptedReply {
            return {200, FakeAiPeer::openai_reply(prefix + title_of(c), "stop", 40, 10), hold};
        });
    }
    void open() { ui.open(QString::fromStdString("/projects/" + project + "/documentation")); }
    // Looked up afresh on each call, since navigation replaces the screen. The page may be the
    // screen itself or a child of it, and the result is null while another screen is open.
    ui::DocumentationScreen* page() {
        if (auto* s = qobject_cast<ui::DocumentationScreen*>(ui.screen())) return s;
        return ui.screen()->findChild<ui::DocumentationScreen*>();
    }
    QPushButton* button(const QString& text) {
        return find_by_text<QPushButton>(ui.screen(), text);
    }
    bool toasted(const QString& title) { return ui.toast_titles().contains(title); }

    // Built after the base class, whose host it is given.
    UiHarness ui{ui::ThemePreference::Light, &native};
    std::string project;
};

TEST_F(DocumentationPage, ChoosesRunsStopsAndReads) {
    open();
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(label_texts(ui.screen()).contains("No documentation generated yet"));
    ASSERT_TRUE(ui.click("Generate Documentation"));
    const QStringList chooser = label_texts(ui.screen());
    for (const char* text :
         {"Choose Report Type", "Technical Operations Report", "Technical Ops",
          "Architecture Handoff Report", "Executive Summary", "Migration Assessment Report",
          "migration", "12 sections", "5 sections"})
        EXPECT_TRUE(chooser.contains(text)) << text;
    save_screenshot(&ui.window(), "documentation_chooser_light");

    // Held replies: the progress line and Stop; the sections received are kept.
    answer(true);
    // Starts the run by its template key, without a click in the chooser.
    page()->generate("template-executive");
    ASSERT_TRUE(wait_until([&] { return button("Stop") != nullptr; }));
    // Waits until three requests are held at once, so sections are requested in parallel. None has
    // been answered yet, which is why the progress line still names section 1 of 5.
    peer.wait_for_held(3);
    ASSERT_TRUE(wait_until([&] {
        return label_texts(ui.screen())
            .contains("Generating section 1 of 5: Environment Overview…");
    }));
    button("Stop")->click();
    ASSERT_TRUE(wait_until([&] { return toasted(ai::kDocumentationStopped); }));
    peer.release();
    // No section had arrived when Stop was clicked, so there is nothing to keep and no document is
    // stored.
    EXPECT_FALSE(ui.store().get_documentation(project));

    // A whole run with the default list.
    answer(false);
    ASSERT_TRUE(ui.click("Generate Documentation"));
    button("Use default 11-section template")->click();
    ASSERT_TRUE(wait_until([&] { return toasted("Documentation generated"); }));
    ui.settle();
    const QStringList labels = label_texts(ui.screen());
    for (const char* text : {"Sections", "Project Overview", "Observations & Risks"})
        EXPECT_TRUE(labels.contains(text)) << text;
    ASSERT_NE(button("Regenerate All"), nullptr);
    EXPECT_EQ(page()->selected_key(), "overview");
    // Usage is recorded for each section here: 11 sections, 11 rows. The stopped run before it had
    // no replies and adds none.
    EXPECT_EQ(ui.db().count("SELECT COUNT(*) FROM token_usage WHERE operation = "
                            "'documentation'"),
              11);
    save_screenshot(&ui.window(), "documentation_light");
    ui.theme().set_preference(ui::ThemePreference::Dark);
    // The theme change has to reach the widgets before the picture is taken.
    ui.settle();
    save_screenshot(&ui.window(), "documentation_dark");
}

TEST_F(DocumentationPage, EditsAreGuardedSavedAndRegenerated) {
    open();
    ASSERT_TRUE(ui.click("Generate Documentation"));
    page()->generate("template-architecture");
    ASSERT_TRUE(wait_until([&] { return toasted("Documentation generated"); }));
    ui.settle();

    // An unchanged draft needs no confirmation.
    ASSERT_TRUE(ui.click("Edit"));
    page()->select_section("core-services");
    EXPECT_EQ(page()->selected_key(), "core-services");
    EXPECT_FALSE(page()->editing());

    ASSERT_TRUE(ui.click("Edit"));
    // The same pointer is used again for the last edit of this test, so the page has to keep this
    // one editor widget through saving and regenerating.
    auto* editor = ui.screen()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setPlainText("My own words");
    // With changed text the switch waits for the dialog's answer. Keeping the edits must leave
    // both the selection and the open editor as they were.
    page()->select_section("data-tier");
    ASSERT_NE(page()->discard_dialog(), nullptr);
    EXPECT_EQ(page()->discard_dialog()->text(),
              "You have unsaved edits to this section. If you continue, they will be "
              "discarded.");
    EXPECT_EQ(page()->discard_dialog()->windowTitle(), "Discard unsaved changes?");
    ASSERT_TRUE(ui.click("Keep editing", page()->discard_dialog()));
    EXPECT_EQ(page()->selected_key(), "core-services");
    EXPECT_TRUE(page()->editing());

    ASSERT_TRUE(ui.click("Save"));
    ASSERT_TRUE(wait_until([&] { return toasted("Section saved"); }));
    EXPECT_TRUE(label_texts(ui.screen()).contains("edited"));
    const auto stored = ui.store().get_documentation(project);
    // core-services is the second section of this template, hence index 1 here and below.
    EXPECT_EQ(stored->sections[1].content, "My own words");
    EXPECT_EQ(stored->sections[1].is_edited, 1);

    // Regenerating drops the mark; the page remembers the template for the title.
    answer(false, "Again: ");
    ASSERT_TRUE(ui.click("Regenerate"));
    ASSERT_TRUE(wait_until([&] { return toasted("Section regenerated"); }));
    ui.settle();
    // The last call received must be for the section that was open, under its full title.
    EXPECT_EQ(title_of(peer.calls().back()), "Core Services & Workloads");
    EXPECT_FALSE(label_texts(ui.screen()).contains("edited"));
    EXPECT_EQ(ui.store().get_documentation(project)->sections[1].content,
              "Again: Core Services & Workloads");

    // Discarding an edit through the dialog.
    ASSERT_TRUE(ui.click("Edit"));
    editor->setPlainText("Throw away");
    // Starting over would lose the draft too, so it goes through the same dialog. Once the edits
    // are discarded, the action that was waiting continues and the chooser opens.
    ui.click("Regenerate All");
    ASSERT_NE(page()->discard_dialog(), nullptr);
    ASSERT_TRUE(ui.click("Discard changes", page()->discard_dialog()));
    EXPECT_FALSE(page()->editing());
    EXPECT_TRUE(label_texts(ui.screen()).contains("Choose Report Type"));
    // Cancel leaves the chooser without a run: the documents are shown again, unchanged.
    ASSERT_TRUE(ui.click("Cancel"));
    EXPECT_FALSE(label_texts(ui.screen()).contains("Choose Report Type"));
    EXPECT_NE(button("Regenerate All"), nullptr);
    // The text from before the discarded edit must still be stored: neither the draft nor the
    // cancelled chooser wrote anything.
    EXPECT_EQ(ui.store().get_documentation(project)->sections[1].content,
              "Again: Core Services & Workloads");
}

// The regeneration is the application's job: the page can be left and opened again, and
// shows the pass with its Stop, or its result once it landed.
TEST_F(DocumentationPage, RegenerationGoesOnWhileThePageIsClosed) {
    open();
    ASSERT_TRUE(ui.click("Generate Documentation"));
    page()->generate("template-architecture");
    ASSERT_TRUE(wait_until([&] { return toasted("Documentation generated"); }));
    ui.settle();
    const auto before = ui.store().get_documentation(project);
    const store::Section first = before->sections.front();
    // Regenerate works on the selected section, so the checks on the first stored section below
    // depend on this one being selected.
    ASSERT_EQ(page()->selected_key(), QString::fromStdString(first.section_key));
    const QString elsewhere = QString::fromStdString("/projects/" + project + "/resources");
    // Finds the widget on each call, because the page is closed and opened again between uses.
    const auto reader_text = [&] {
        return ui.screen()->findChild<QPlainTextEdit*>()->toPlainText().toStdString();
    };

    // Stopped from the reopened page: an info toast, the stored text untouched. The held
    // reply keeps the job running, so nothing here waits for the jobs to end.
    const QString address = QString::fromStdString("/projects/" + project + "/documentation");
    answer(true);
    button("Regenerate")->click();
    // Leaves the page only after the request has reached the provider, so the job is certainly
    // running while the page is closed.
    peer.wait_for_held(1);
    ui.window().navigate(elsewhere);
    QApplication::processEvents();
    ui.window().navigate(address);
    const QString progress =
        QString::fromStdString("Regenerating section 1 of 1: " + first.title + "…");
    // page() is tested first because the reopened screen may not be there yet on the early rounds
    // of the wait.
    ASSERT_TRUE(wait_until([&] { return page() && label_texts(ui.screen()).contains(progress); }));
    EXPECT_TRUE(page()->regenerating());
    ASSERT_NE(button("Stop regeneration"), nullptr);
    button("Stop regeneration")->click();
    ASSERT_TRUE(wait_until([&] { return !page()->regenerating(); }));
    EXPECT_TRUE(toasted(ai::kSectionsStopped));
    // Stopping is the user's own choice, so the toast informs and does not report an error.
    EXPECT_EQ(ui.toasts().shown().back().kind, ui::ToastKind::Info);
    // The held reply is let go after the job has stopped; the check that follows shows that it did
    // not reach the stored section.
    peer.release();
    EXPECT_EQ(ui.store().get_documentation(project)->sections.front().content, first.content);

    // Finished while the page is closed: the toast lands elsewhere and the reopened page
    // reads the new text.
    answer(false, "Again: ");
    // The delay gives the test time to leave the page before the reply lands. It is set back to
    // zero once the toast has appeared.
    peer.set_delay(std::chrono::milliseconds(300));
    button("Regenerate")->click();
    ui.window().navigate(elsewhere);
    ASSERT_TRUE(wait_until([&] { return toasted("Section regenerated"); }));
    peer.set_delay(std::chrono::milliseconds(0));
    const std::string stored = ui.store().get_documentation(project)->sections.front().content;
    // rfind with position 0 matches only at the very beginning, so it works as a prefix test.
    EXPECT_EQ(stored.rfind("Again: ", 0), 0u) << stored;
    open();
    ui.settle();
    EXPECT_FALSE(page()->regenerating());
    // The page was opened after the job ended, so its text can only have come from the store.
    EXPECT_EQ(reader_text(), stored);
}

TEST_F(DocumentationPage, MissingKeysAreToasted) {
    // Removed before the page opens, so the page never sees a key. The refusal must come before
    // the first request, which the empty call list confirms.
    secrets.remove(settings::kApiKeySecret);
    open();
    ASSERT_TRUE(ui.click("Generate Documentation"));
    page()->generate("template-executive");
    ASSERT_TRUE(
        wait_until([&] { return toasted("Please configure your AI API key in Settings first"); }));
    EXPECT_TRUE(peer.calls().empty());
}

} // namespace

// A run that fails midway leaves the sections after it from the run before: the page says how
// many, and its button brings exactly those up to date through the section regeneration.
TEST_F(DocumentationPage, SectionsAnUnfinishedRunLeftAreNamedAndRegenerated) {
    open();
    ASSERT_TRUE(ui.click("Generate Documentation"));
    page()->generate("template-executive");
    ASSERT_TRUE(wait_until([&] { return toasted("Documentation generated"); }));
    ui.settle();
    EXPECT_EQ(page()->stale_text(), "");
    EXPECT_EQ(button("Regenerate them"), nullptr);

    // One section is refused and the others get a text marked as the second run, so each stored
    // section shows which run it came from.
    peer.set_responder([](const ReceivedCall& c) -> ScriptedReply {
        if (title_of(c) == "Environment Complexity Assessment")
            return {400, R"({"error":{"message":"rate limited","code":"x"}})"};
        return {200, FakeAiPeer::openai_reply("Second run: " + title_of(c), "stop", 40, 10)};
    });
    page()->generate("template-executive");
    // Waits for the page to become idle and not for a toast, because this run does not end in
    // success.
    ASSERT_TRUE(wait_until([&] { return !page()->busy(); }));
    ui.settle();
    const auto doc = ui.store().get_documentation(project);
    ASSERT_TRUE(doc);
    // The test reads from the store which sections are stale instead of fixing a number, since
    // requests run in parallel. Both lists must have entries, or the checks below would prove
    // nothing.
    std::vector<std::string> stale, fresh;
    for (const store::Section& s : doc->sections)
        (s.stale ? stale : fresh).push_back(s.title);
    ASSERT_FALSE(stale.empty());
    ASSERT_FALSE(fresh.empty());
    // The mark and the text must agree for each section: new text without the mark, or the earlier
    // text with it.
    for (const store::Section& s : doc->sections)
        EXPECT_EQ(s.content.rfind("Second run: ", 0) == 0, !s.stale) << s.title;
    const QString said = QString("%1 of 5 sections are from an earlier run").arg(stale.size());
    EXPECT_EQ(page()->stale_text(), said);
    EXPECT_TRUE(label_texts(ui.screen()).contains(said));
    save_screenshot(&ui.window(), "documentation_earlier_run_light");

    answer(false, "Brought up to date: ");
    // Counted from here so that the calls of the two full runs do not enter into the comparison.
    const auto calls_before = peer.calls().size();
    ASSERT_TRUE(ui.click("Regenerate them"));
    ASSERT_TRUE(wait_until([&] { return toasted("Sections regenerated"); }));
    ui.settle();
    // One new call for each stale section and none for the others.
    EXPECT_EQ(peer.calls().size() - calls_before, stale.size());
    EXPECT_EQ(page()->stale_text(), "");
    EXPECT_FALSE(label_texts(ui.screen()).contains(said));
    const auto after = ui.store().get_documentation(project);
    for (const store::Section& s : after->sections) {
        EXPECT_FALSE(s.stale) << s.title;
        const bool was_stale = std::find(stale.begin(), stale.end(), s.title) != stale.end();
        // Stale sections carry the new prefix while the rest keep the text of the second run, so
        // the sections that were already current were not rewritten.
        EXPECT_EQ(s.content.rfind(was_stale ? "Brought up to date: " : "Second run: ", 0), 0u)
            << s.title;
    }
}
