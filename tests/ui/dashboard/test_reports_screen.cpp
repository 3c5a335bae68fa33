// The Reports view offscreen: the states, the search over file, project and client names,
// file names from either kind of path, deleted projects, and a stale load thrown away.
#include "core/report/export_history.h"
#include "core/store/store.h"
#include "ui/dashboard/reports_screen.h"
#include "ui/ui_harness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Gives null if the address led to a screen of another type, so callers assert on the result
// before they use it.
ui::dashboard::ReportsScreen* open(UiHarness& ui) {
    ui.open("/reports");
    return qobject_cast<ui::dashboard::ReportsScreen*>(ui.screen());
}

// Reads the first column from top to bottom. Comparing the list therefore checks the order of the
// rows as well as which ones are shown.
QStringList files(ui::dashboard::ReportsScreen* s) {
    QStringList out;
    for (int r = 0; r < s->table()->rowCount(); ++r)
        out << s->table()->item(r, 0)->text();
    return out;
}

// Setting the text triggers the filter as typing would, and settling lets the table catch up
// before it is read.
void search(UiHarness& ui, ui::dashboard::ReportsScreen* s, const QString& query) {
    s->search()->setText(query);
    ui.settle();
}

// Both slashes and backslashes separate parts. A separator at the end is ignored, so
// "/home/me/out/" gives "out", and a path that is empty or absent gives an empty name.
TEST(ExportFileName, TakesTheLastPartOfEitherKindOfPath) {
    const std::pair<store::OptText, const char*> cases[] = {
        {std::string("C:\\Reports\\report.pdf"), "report.pdf"},
        {std::string("/home/me/out/inventory.xlsx"), "inventory.xlsx"},
        {std::string("/home/me/out/"), "out"},
        {std::string("plain.csv"), "plain.csv"},
        {std::string(""), ""},
        {std::nullopt, ""},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(report::export_file_name(path), name) << path.value_or("(none)");
}

TEST(ReportsScreen, EmptyHistoryInvitesAnExport) {
    UiHarness ui;
    auto* screen = open(ui);
    ASSERT_TRUE(screen);
    const QStringList labels = label_texts(ui.screen());
    EXPECT_TRUE(labels.contains("Every deliverable exported from your projects, in one place"));
    EXPECT_TRUE(labels.contains("No exports yet"));
    // The button in the empty state leads somewhere: the window's address must change to the
    // project list.
    ASSERT_TRUE(ui.click("Browse projects"));
    EXPECT_EQ(ui.window().address(), "/projects");
}

TEST(ReportsScreen, SearchesNamesNotFormatsAndShowsWindowsFileNames) {
    UiHarness ui;
    const auto a = ui.store().create_project({.name = "Contoso Move", .client_name = "Contoso"});
    const auto b = ui.store().create_project({.name = "Fabrikam", .client_name = "Northwind"});
    ui.store().record_export(a.id, "pdf", std::string("C:\\Reports\\report.pdf"));
    ui.store().record_export(a.id, "pdf", std::string("/out/summary-final")); // a PDF, no "pdf"
    ui.store().record_export(b.id, "csv", std::string("/out/pdf-notes.csv"));
    ui.store().record_export(b.id, "markdown", std::nullopt);
    auto* screen = open(ui);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->count()->text(), "4 of 4 exports");
    // The newest export comes first, so the rows are the reverse of the order recorded above. The
    // Markdown export has no path and shows a dash in place of a file name.
    EXPECT_EQ(files(screen), (QStringList{QStringLiteral("\u2014"), "pdf-notes.csv",
                                          "summary-final", "report.pdf"}));
    // Row 3 is the export recorded first. The cell shows just the file name, and the tooltip keeps
    // the full path.
    EXPECT_EQ(screen->table()->item(3, 0)->toolTip(),
              "C:\\Reports\\report.pdf\nFile may have been moved since export");
    // A row without a path offers neither action.
    auto* no_path = screen->table()->cellWidget(0, 5);
    EXPECT_FALSE(find_by_text<QPushButton>(no_path, "Copy path")->isEnabled());
    EXPECT_FALSE(find_by_text<QPushButton>(no_path, "Show in Files")->isEnabled());

    save_screenshot(&ui.window(), "reports_light");
    ui.theme().set_preference(ui::ThemePreference::Dark);
    ui.settle();
    save_screenshot(&ui.window(), "reports_dark");

    // Spaces around the query and its case are ignored. Both hits have "pdf" in their file name;
    // "summary-final" was exported as a PDF but is not found, because the format is not searched.
    search(ui, screen, "  PDF ");
    EXPECT_EQ(files(screen), (QStringList{"pdf-notes.csv", "report.pdf"}));
    EXPECT_EQ(screen->count()->text(), "2 of 4 exports");
    // Matches the client name, which brings up both of Fabrikam's exports, including the one
    // without a file.
    search(ui, screen, "northwind");
    EXPECT_EQ(files(screen), (QStringList{QStringLiteral("\u2014"), "pdf-notes.csv"}));
    // Matches the project name, though neither file name contains these words.
    search(ui, screen, "contoso move");
    EXPECT_EQ(files(screen), (QStringList{"summary-final", "report.pdf"}));
    search(ui, screen, "nothing like it");
    EXPECT_TRUE(label_texts(ui.screen()).contains("No matching exports"));
    EXPECT_TRUE(label_texts(ui.screen()).contains("Try a different search term."));

    // Leaves report.pdf as the only match and so as row 0, which makes the buttons in its last
    // column the right ones to press.
    search(ui, screen, "report");
    auto* actions = screen->table()->cellWidget(0, 5);
    find_by_text<QPushButton>(actions, "Copy path")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "C:\\Reports\\report.pdf");
    EXPECT_EQ(ui.toast_titles().back(), "File path copied to clipboard");
    QString revealed;
    // Stands in for the desktop's file manager. It notes the path and reports failure before
    // returning, so the error toast is already there when click() comes back.
    screen->set_reveal([&](const QString& path, QObject*, std::function<void(bool)> done) {
        revealed = path;
        done(false);
    });
    find_by_text<QPushButton>(actions, "Show in Files")->click();
    EXPECT_EQ(revealed, "C:\\Reports\\report.pdf");
    EXPECT_EQ(ui.toast_titles().back(),
              "Couldn't show the file in Files. It may have been moved or deleted.");
}

TEST(ReportsScreen, ADeletedProjectsRowsAreGone) {
    UiHarness ui;
    const auto kept = ui.store().create_project({.name = "Kept"});
    const auto gone = ui.store().create_project({.name = "Gone"});
    ui.store().record_export(kept.id, "pdf", std::string("/out/kept.pdf"));
    ui.store().record_export(gone.id, "pdf", std::string("/out/gone.pdf"));
    // The project is deleted after its export was recorded, so the test covers rows that already
    // exist. The total drops as well: the counter says "1 of 1", not "1 of 2".
    ui.store().delete_project(gone.id);
    auto* screen = open(ui);
    EXPECT_EQ(files(screen), QStringList{"kept.pdf"});
    EXPECT_EQ(screen->count()->text(), "1 of 1 export");
}

TEST(ReportsScreen, AnOlderLoadsAnswerIsDiscarded) {
    UiHarness ui;
    const auto p = ui.store().create_project({.name = "P"});
    ui.store().record_export(p.id, "pdf", std::string("/out/first.pdf"));
    auto* screen = open(ui);
    ASSERT_EQ(files(screen), QStringList{"first.pdf"});

    // The older read finishes first with one row; its answer waits in the event queue
    // while a newer read sees two rows. Only the newer one may reach the table.
    screen->loader().reload();
    ui.worker().wait_idle();
    // Recorded between the two reads, so they can be told apart by their size: the older one has
    // one row, the newer one two.
    ui.store().record_export(p.id, "pdf", std::string("/out/second.pdf"));
    QList<int> shown;
    // Qt calls slots in the order they were connected, so this one runs after handlers the screen
    // connected when it opened and sees the table as they left it. Changes reported while a load
    // is still running are skipped.
    QObject::connect(&screen->loader(), &ui::LoaderBase::changed, screen, [&] {
        if (!screen->loader().loading()) shown << screen->table()->rowCount();
    });
    screen->loader().reload();
    ui.settle();
    // The list must hold a single entry. If the older answer had been accepted, the table would
    // have been reported with one row too.
    EXPECT_EQ(shown, QList<int>{2});
    EXPECT_EQ(files(screen), (QStringList{"second.pdf", "first.pdf"}));
}

TEST(ReportsScreen, AFailedReadOffersRetry) {
    UiHarness ui;
    // Renaming the table makes the real query fail, and renaming it back lets the same query
    // succeed on the retry. The history is empty, so success shows as the empty state in place of
    // the error.
    ui.db().db().exec("ALTER TABLE export_history RENAME TO export_history_away");
    open(ui);
    const QStringList labels = label_texts(ui.screen());
    EXPECT_TRUE(labels.contains("Couldn't load export history"));
    ui.db().db().exec("ALTER TABLE export_history_away RENAME TO export_history");
    ASSERT_TRUE(ui.click("Retry"));
    EXPECT_TRUE(label_texts(ui.screen()).contains("No exports yet"));
}

} // namespace
