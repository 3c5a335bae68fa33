// The AI migration analysis in the migration view, against a fake provider: the folded
// report card, Stop and failures putting the previous report back, the missing key, and
// the report's PDF with its history row.
#include "core/settings/secret_vault.h"
#include "core/store/store.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "fixtures/pdf_text.h"
#include "host/native_host.h"
#include "ui/migration/analysis_card.h"
#include "ui/migration/migration_screen.h"
#include "ui/ui_harness.h"

#include <QFile>
#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;
using ::testing::HasSubstr;

namespace {

// Drives the AI analysis from button click to toast, card, stored row and PDF, with queued replies
// in place of a real provider. The fixture seeds a project with one VM and an API key; open()
// brings the view to a state with assessment results, and analyse() then clicks the button and
// waits for the run to end. A reply has to be pushed to the peer before the click that uses it.
// The store keeps the whole report while the card may show a shortened form, and the rule for that
// cut is checked here on plain strings.
TEST(ReportFold, FoldsBeforeTheSecondHeadingAfterALineBreak) {
    struct Case {
        const char* report;
        qsizetype cut; // -1: the whole report shows
        int sections;
    };
    // The cut is the index of the line break in front of a heading, so a heading at index 0
    // doesn't count towards it, though it does count as a section. In "Intro\n## A\na\n## B\nb"
    // the breaks before headings are at 5 and 12, and the second gives 12.
    const Case cases[] = {
        {"## One\nonly one heading", -1, 0},
        {"Intro\n## A\na\n## B\nb", 12, 2},
        {"## A\na\n## B\nb\n## C\nc", 13, 3},
        // Two headings, the first at the very start: no second line break before one.
        {"## A\na\n## B\nb", -1, 0},
        {"Text mentioning ## inline\n### Sub\nnot a level-two heading", -1, 0},
    };
    for (const auto& c : cases) {
        const auto fold = ui::report_fold(c.report);
        if (c.cut < 0) {
            EXPECT_FALSE(fold) << c.report;
            continue;
        }
        // Stops the test before an empty fold is dereferenced below.
        ASSERT_TRUE(fold) << c.report;
        EXPECT_EQ(fold->cut, c.cut) << c.report;
        EXPECT_EQ(fold->sections, c.sections) << c.report;
    }
}

// The first heading opens the text, so the fold falls before the third one: the card shows two
// sections of three until it is expanded.
const char* kReport = "## Executive Summary\nReady to move.\n"
                      "## Critical Blockers & Risks\n- sql-prod must be recreated\n"
                      "## Migration Sequence Recommendation\n1. Network first\n";

class AnalysisView : public ::testing::Test, protected vantrel::testing::AiPeerHost {
protected:
    AnalysisView() {
        project = ui.store().create_project({.name = "Fabrikam", .project_type = "assessment"}).id;
        store::NewResource r;
        r.project_id = project;
        r.name = "vm-web";
        r.type = "virtual-machine";
        r.resource_group = "rg-app";
        ui.store().add_resource(r);
        secrets.set(settings::kApiKeySecret, "fake-migration-credential-0042");
    }
    // Runs an assessment only when the view has no results yet. Opening the project a second time
    // therefore shows the stored row, with its report, instead of replacing it with a new one. The
    // result is null if another kind of screen came up.
    ui::MigrationScreen* open() {
        ui.open(QString::fromStdString("/projects/" + project + "/migration"));
        auto* screen = dynamic_cast<ui::MigrationScreen*>(ui.screen());
        if (screen && !screen->results()->isVisibleTo(screen)) {
            ui.click("Run Assessment");
            wait_until([&] { return screen->results()->isVisibleTo(screen); });
        }
        return screen;
    }
    QString last_toast() {
        const auto shown = ui.toasts().shown();
        return shown.empty() ? QString() : shown.back().title;
    }
    // True means the button is enabled again within 15 seconds, not that a report arrived. A
    // failed run and a missing key end the same way, so callers check the toast or the report as
    // well.
    bool analyse(ui::MigrationScreen* screen) {
        screen->analysis_button()->click();
        return wait_until([&] { return screen->analysis_button()->isEnabled(); }, 15000);
    }

    // The host object comes from the base class, which is built before this member and destroyed
    // after it, so the pointer stays valid for the harness's whole life.
    UiHarness ui{ui::ThemePreference::Light, &native};
    std::string project;
};

TEST_F(AnalysisView, ShowsTheReportFoldedAndExpandsIt) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    auto* card = screen->analysis_card();
    EXPECT_FALSE(card->isVisibleTo(screen));
    // The finish reason "length" marks a reply cut off at the token limit. The report is still
    // kept, so both the warning and the completion toast are expected.
    peer.push({200, FakeAiPeer::openai_reply(kReport, "length", 500, 200)});
    ASSERT_TRUE(analyse(screen));
    ui.settle();
    const QStringList toasts = ui.toast_titles();
    EXPECT_TRUE(toasts.contains("The response was cut off. Consider a smaller scope"));
    EXPECT_TRUE(toasts.contains("Migration analysis complete"));
    ASSERT_TRUE(card->isVisibleTo(screen));
    EXPECT_EQ(card->toggle_button()->text(), "Show full report (3 sections)");
    EXPECT_FALSE(card->shown_markdown().contains("Migration Sequence"));
    ui.window().resize(1280, 1400);
    ui.settle();
    save_screenshot(&ui.window(), "migration_analysis_light");
    ui.theme().set_preference(ui::ThemePreference::Dark);
    ui.settle();
    save_screenshot(&ui.window(), "migration_analysis_dark");
    card->toggle_button()->click();
    EXPECT_EQ(card->toggle_button()->text(), "Collapse report");
    EXPECT_EQ(card->shown_markdown(), kReport);
    // Folding affects the card alone; the row holds the full text.
    EXPECT_EQ(ui.store().latest_assessment(project)->ai_analysis_report, kReport);

    // Opening the view again shows the stored report.
    ui.open("/dashboard");
    auto* again = open();
    EXPECT_EQ(again->analysis_card()->report(), kReport);
}

TEST_F(AnalysisView, StopAndFailurePutThePreviousReportBack) {
    auto* screen = open();
    peer.push({200, FakeAiPeer::openai_reply(kReport)});
    ASSERT_TRUE(analyse(screen));

    // The last argument holds this reply back until release(), which keeps the run open long
    // enough to stop it.
    peer.push({200, FakeAiPeer::openai_reply("## Never\nshown"), true});
    screen->analysis_button()->click();
    // Makes sure the request has reached the peer, so Stop acts on a call in flight and not on one
    // still to be sent.
    peer.wait_for_held();
    EXPECT_TRUE(screen->analysis_card()->report().isEmpty()); // cleared while it runs
    ASSERT_TRUE(wait_until([&] { return screen->analysis_stop_button()->isVisibleTo(screen); }));
    screen->analysis_stop_button()->click();
    ASSERT_TRUE(wait_until([&] { return last_toast() == "Migration analysis stopped"; }));
    // Released only after the stop toast, so it is Stop and not the reply that ended the run.
    peer.release();
    EXPECT_EQ(ui.toasts().shown().back().kind, ui::ToastKind::Info);
    EXPECT_EQ(screen->analysis_card()->report(), kReport);

    peer.push({400, R"({"error":{"message":"model unavailable","type":"invalid_request_error"}})"});
    ASSERT_TRUE(analyse(screen));
    ui.settle();
    EXPECT_EQ(ui.toasts().shown().back().kind, ui::ToastKind::Error);
    EXPECT_EQ(screen->analysis_card()->report(), kReport);
    // The failed run must leave the stored report alone too, not just the card.
    EXPECT_EQ(ui.store().latest_assessment(project)->ai_analysis_report, kReport);
}

TEST_F(AnalysisView, WithoutAKeyNothingIsSent) {
    secrets.remove(settings::kApiKeySecret);
    auto* screen = open();
    ASSERT_TRUE(analyse(screen));
    ui.settle();
    EXPECT_EQ(last_toast(), "Configure your AI API key in Settings first");
    // The missing key is noticed before any request goes out.
    EXPECT_TRUE(peer.calls().empty());
}

TEST_F(AnalysisView, ExportsTheReportAsPdf) {
    auto* screen = open();
    peer.push({200, FakeAiPeer::openai_reply(kReport)});
    ASSERT_TRUE(analyse(screen));
    TempDir dir;
    const QString path = QString::fromStdString((dir / "Fabrikam-migration-analysis.pdf").string());
    screen->export_pdf(path);
    ui.settle();
    EXPECT_EQ(last_toast(), "Migration analysis exported as PDF");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PdfFile pdf(file.readAll().toStdString());
    EXPECT_THAT(pdf.text(1), HasSubstr("Fabrikam"));
    // This section lies beyond the card's fold and the card was never expanded, so finding it
    // shows that the PDF is made from the whole report.
    EXPECT_THAT(pdf.text(1), HasSubstr("Migration Sequence Recommendation"));
    const auto history = ui.store().export_history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].format, "pdf");
    EXPECT_EQ(history[0].file_path, path.toStdString());
}

} // namespace
