// The export view offscreen: what it says with and without documentation, an export that
// lands on disk and in the history, a refused path, and the preview dialog.
#include "core/ai/report_templates.h"
#include "core/store/store.h"
#include "ui/export/export_screen.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// The ASSERT macros work only in functions that return void, so this one uses EXPECT and returns
// null for a wrong screen; callers assert on the result. The info text is filled in after the page
// opens, so it is waited for before the screen is handed out.
ui::ExportScreen* open(UiHarness& ui, const std::string& project) {
    ui.open(QString::fromStdString("/projects/" + project + "/export"));
    auto* screen = dynamic_cast<ui::ExportScreen*>(ui.screen());
    EXPECT_TRUE(screen);
    if (screen) {
        EXPECT_TRUE(wait_until([&] { return !screen->info_text().isEmpty(); }));
    }
    ui.settle();
    return screen;
}

TEST(ExportScreen, SaysWhereToMakeDocumentationWhenThereIsNone) {
    UiHarness ui;
    const auto project = ui.store().create_project({.name = "Contoso"}).id;
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->info_text().startsWith("No documentation generated yet. Create it on the"));
    // The button can be pressed without documentation, and the request ends in a message that says
    // what to do first.
    ASSERT_TRUE(ui.click("Save Markdown"));
    ui.settle();
    EXPECT_TRUE(
        ui.toast_titles().contains("No documentation found. Generate documentation first."));
}

TEST(ExportScreen, NamesTheBuiltInTemplateTheSectionsMatch) {
    UiHarness ui;
    std::vector<store::SectionInput> executive;
    int order = 0;
    // `auto` makes a copy of the sections, so the loop does not depend on how long the looked-up
    // template lives.
    const auto defined = ai::find_template("template-executive")->sections;
    // Stored in the reverse order: the order does not matter.
    for (auto d = defined.rbegin(); d != defined.rend(); ++d)
        executive.push_back({d->key, d->title, "Text.", ++order});
    // All the template's sections plus one of its own, with the order number carried on from the
    // loop. This shows that one additional section is enough to stop the match.
    auto with_extra = executive;
    with_extra.push_back({"appendix", "Appendix", "More.", ++order});
    // The template's name appears only if the sections are the same set: its own five match, six
    // with the appendix do not. The last case also checks the singular, "1 section".
    const struct {
        std::vector<store::SectionInput> sections;
        QString content;
    } cases[] = {
        {executive, "Content: Executive Summary · 5 sections. "},
        {with_extra, "Content: Custom documentation · 6 sections. "},
        {{{"overview", "Overview", "Hello.", 1}}, "Content: Custom documentation · 1 section. "},
    };
    for (const auto& c : cases) {
        // A new project for each case, so no documentation from an earlier case can affect the
        // result.
        const auto project = ui.store().create_project({.name = "Contoso"}).id;
        ui.store().save_documentation(project, "Handover", std::nullopt, c.sections);
        auto* screen = open(ui, project);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->info_text().startsWith(c.content + "The visual style changes how it "
                                                               "looks, not what it says."))
            << screen->info_text().toStdString();
    }
}

TEST(ExportScreen, StylePickerTilesSelectAndClose) {
    for (auto theme : {ui::ThemePreference::Light, ui::ThemePreference::Dark}) {
        const QString suffix = theme == ui::ThemePreference::Dark ? "-dark" : "-light";
        UiHarness ui(theme);
        const auto project = ui.store().create_project({.name = "Contoso"}).id;
        std::vector<store::SectionInput> sections;
        int order = 0;
        // Takes the sections from the template itself, so they match it by construction. The text
        // below expects twelve of them.
        for (const auto& d : ai::find_template("template-technical-ops")->sections)
            sections.push_back({d.key, d.title, "Text.", ++order});
        ui.store().save_documentation(project, "Handover", std::nullopt, sections);
        auto* screen = open(ui, project);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(
            screen->info_text().startsWith("Content: Technical Operations Report · 12 sections."));
        save_screenshot(ui.window().window(), "export-template" + suffix);

        QString title;
        bool picked = false;
        // The dialog is modal, and the click below returns only once it has closed. The code that
        // works it must therefore be queued beforehand; it runs from the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = QApplication::activeModalWidget();
            // Without a dialog, the title stays empty and `picked` stays false, so the checks
            // after the click report it.
            if (!dialog) return;
            title = dialog->windowTitle();
            save_screenshot(dialog, "export-style-picker" + suffix);
            for (auto* tile : dialog->findChildren<QPushButton*>())
                if (tile->accessibleName() == "Modern" && tile->isChecked()) {
                    // Clicking the tile that is already checked must still close the dialog,
                    // although the selection does not change.
                    tile->click();
                    picked = true;
                }
            // If the tile is not found, the dialog is closed here; otherwise the click that opened
            // it would never return and the test would hang.
            if (!picked) dialog->close();
        });
        ASSERT_TRUE(ui.click("Change style"));
        EXPECT_EQ(title, "Choose a visual style");
        EXPECT_TRUE(picked); // the current style's tile, shown as chosen, closes the dialog
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(screen->options().template_id, "modern-technical");
        // The label gives the look and then its group. Both are called "Modern" here; "Ledger
        // Green  ·  Classic" in a later test shows the two apart.
        EXPECT_TRUE(label_texts(screen).contains("Modern  ·  Modern"));
    }
}

// What the style dialog shows in order: its group headings and its tiles' look names.
struct Picker {
    QStringList groups, looks;
    // The look after which each group heading comes, by index into `looks`.
    std::vector<int> group_at;
};

// Clicks the tile of a look in the style dialog once it is open.
Picker pick_in_dialog(UiHarness& ui, const QString& name) {
    Picker shown;
    // Queued before the click for the same reason as in the test above. Capturing by reference
    // works because the locals are still alive while the click waits for the dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        QPushButton* chosen = nullptr;
        // findChildren walks the widget tree in order, so headings and tiles arrive mixed as they
        // were added. That is what lets one pass tell which tiles follow which heading.
        for (auto* w : dialog->findChildren<QWidget*>()) {
            if (auto* tile = qobject_cast<QPushButton*>(w)) {
                shown.looks << tile->accessibleName();
                if (tile->accessibleName() == name) chosen = tile;
            } else if (auto* label = qobject_cast<QLabel*>(w);
                       label && label->parentWidget() == dialog) {
                // Only labels placed directly in the dialog count as headings; a label nested
                // inside another widget is skipped. The position noted is the number of tiles seen
                // so far, so a heading that comes after four tiles gets 4.
                shown.groups << label->text();
                shown.group_at.push_back(static_cast<int>(shown.looks.size()));
            }
        }
        // The tile is clicked only after the walk, since the click closes the dialog and the lists
        // must be complete by then. An unknown name closes it without a choice, so the caller is
        // not left waiting.
        if (chosen)
            chosen->click();
        else
            dialog->close();
    });
    EXPECT_TRUE(ui.click("Change style"));
    return shown;
}

TEST(ExportScreen, PickedLookIsKeptPerProjectAndRerendersThePreview) {
    UiHarness ui;
    const auto first = ui.store().create_project({.name = "Contoso"}).id;
    const auto second = ui.store().create_project({.name = "Fabrikam"}).id;
    // Both projects get the same documentation, so a difference between them can only come from
    // the look that was picked.
    for (const auto& p : {first, second})
        ui.store().save_documentation(p, "Handover", std::nullopt,
                                      {{"overview", "Overview", "Text.", 1}});
    auto* screen = open(ui, first);
    ASSERT_TRUE(screen);
    const Picker shown = pick_in_dialog(ui, "Ledger Green");
    EXPECT_EQ(shown.groups, QStringList({"Modern", "Classic", "Technical", "Expressive"}));
    // With fourteen looks, these positions mean groups of 4, 4, 3 and 3 tiles. The second group is
    // thus entries 4 to 7, which mid(4, 4) picks out below.
    EXPECT_EQ(shown.group_at, (std::vector<int>{0, 4, 8, 11}));
    ASSERT_EQ(shown.looks.size(), 14);
    EXPECT_EQ(shown.looks.mid(4, 4),
              QStringList({"Executive Classic", "Editorial Warm", "Ledger Green", "Formal Audit"}));
    EXPECT_EQ(screen->options().template_id, "ledger-green");

    // The pointer is taken again after each open, because the earlier one belongs to the page that
    // was left.
    screen = open(ui, second);
    ASSERT_TRUE(screen);
    // No look was ever picked for this project, so it still has the default.
    EXPECT_EQ(screen->options().template_id, "modern-technical") << "another project's own";
    screen = open(ui, first);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->options().template_id, "ledger-green") << "kept for its project";
    EXPECT_TRUE(label_texts(screen).contains("Ledger Green  ·  Classic"));

    screen->preview();
    // The preview is rendered in the background and gets up to thirty seconds, far more than a
    // normal interface step.
    ASSERT_TRUE(wait_until([&] { return screen->preview_dialog() != nullptr; }, 30000));
    screen->preview_dialog()->reject();
    // The closed dialog must be forgotten first. If its pointer were still set, the wait after the
    // next pick would be met by the old preview.
    ASSERT_TRUE(wait_until([&] { return screen->preview_dialog() == nullptr; }));
    pick_in_dialog(ui, "Formal Audit");
    EXPECT_EQ(screen->options().template_id, "formal-audit");
    EXPECT_TRUE(wait_until([&] { return screen->preview_dialog() != nullptr; }, 30000))
        << "a new look after a preview renders the preview again";
    // A failed EXPECT does not end the test, so the dialog may be missing here.
    if (screen->preview_dialog()) screen->preview_dialog()->reject();
}

TEST(ExportScreen, ExportsRecordsAndPreviews) {
    for (auto theme : {ui::ThemePreference::Light, ui::ThemePreference::Dark}) {
        // A new harness for each theme brings a new store, which is why the history count is 1 in
        // both passes.
        UiHarness ui(theme);
        const auto project = ui.store().create_project({.name = "Contoso"}).id;
        ui.store().save_documentation(
            project, "Estate Handover", std::nullopt,
            {{"overview", "Overview", "Hello.", 1},
             {"network", "Network", "| A | B |\n|---|---|\n| 1 | 2 |", 2}});
        auto* screen = open(ui, project);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->info_text().startsWith("Content: Custom documentation · 2 sections."))
            << screen->info_text().toStdString();
        save_screenshot(ui.window().window(),
                        theme == ui::ThemePreference::Dark ? "export-dark" : "export-light");
        TempDir dir;
        const QString path = QString::fromStdString((dir / "documentation.md").string());
        // Goes straight to the export with a given path, so no file dialog has to be answered. The
        // screen must be busy as soon as the call returns, and the wait below then sees it finish.
        screen->export_to(report::DocumentFormat::Markdown, path);
        EXPECT_TRUE(screen->busy());
        ASSERT_TRUE(wait_until([&] { return !screen->busy(); }, 30000));
        ui.settle();
        EXPECT_TRUE(ui.toast_titles().contains("Markdown exported"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The documentation's title becomes the top heading of the file, ahead of the sections.
        EXPECT_TRUE(file.readAll().startsWith("# Estate Handover\n"));
        EXPECT_EQ(ui.store().export_history().size(), 1u);
        // An export that succeeds also moves the project on to the "exported" status.
        EXPECT_EQ(ui.store().get_project(project).status, "exported");

        // A path the host refuses: an error toast, no history row.
        screen->export_to(report::DocumentFormat::ReportPdf,
                          QString::fromStdString((dir / "report.txt").string()));
        // A refused export must end the busy state as well, or the screen would stay locked.
        ASSERT_TRUE(wait_until([&] { return !screen->busy(); }, 30000));
        ui.settle();
        // The refusal is seen by what does not happen: no success toast, and still just the one
        // history row from the Markdown export.
        EXPECT_FALSE(ui.toast_titles().contains("Professional PDF exported"));
        EXPECT_EQ(ui.store().export_history().size(), 1u);

        // Runs after the refused export on the same screen, so it also shows that the failure did
        // not block later work.
        screen->preview();
        ASSERT_TRUE(wait_until([&] { return screen->preview_dialog() != nullptr; }, 30000));
        ui.settle();
        EXPECT_EQ(screen->preview_dialog()->windowTitle(), "Report Preview");
        save_screenshot(screen->preview_dialog(), theme == ui::ThemePreference::Dark
                                                      ? "export-preview-dark"
                                                      : "export-preview-light");
        // The dialog is closed and the events are handled before the harness goes away at the end
        // of the pass.
        screen->preview_dialog()->reject();
        ui.settle();
    }
}

} // namespace
