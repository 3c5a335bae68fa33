// The upload screen as a user drives it: dropping files, the picker's rules, the toasts
// each outcome shows, the sources list, manual entry and clearing the project.
#include "core/project_lock.h"
#include "fixtures/temp_dir.h"
#include "ui/ingest/drop_zone.h"
#include "ui/ingest/upload_screen.h"
#include "ui/shell/app_context.h"
#include "ui/ui_harness.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <fstream>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Opens the upload screen on a new project, hands it files or form input, and compares the toasts,
// labels and database rows that result. An import runs on after offer_files returns, so the drop
// helper waits until the screen is no longer busy and lets the window settle before anything is
// checked. The screen pointer is good only while that screen is open, so a test that navigates
// away has to fetch it again. Refusals are judged by the exact list of toasts and by an unchanged
// row count.
QString fixture(const char* name) {
    return QString(VANTREL_INGEST_FIXTURES) + "/" + name;
}

struct Upload {
    UiHarness ui;
    std::string project;
    ui::UploadScreen* screen = nullptr;

    // The project has to exist first because its id is part of the screen's path. screen stays
    // null if the path opened anything else, which some tests assert on before using it.
    Upload() {
        store::NewProject p;
        p.name = "Contoso";
        p.project_type = "inherited";
        project = ui.store().create_project(p).id;
        ui.open(QString::fromStdString("/projects/" + project + "/upload"));
        screen = dynamic_cast<ui::UploadScreen*>(ui.screen());
    }

    // A file refused on the spot never makes the screen busy, so the wait ends at once and the
    // same helper serves refusals and imports.
    void drop(const QStringList& paths) {
        screen->offer_files(paths);
        EXPECT_TRUE(wait_until([&] { return !screen->busy(); }, 20000));
        ui.settle();
    }

    // Kinds and titles are copied in the order shown, so a test can compare the whole list and
    // catch an extra or misplaced toast.
    std::vector<std::pair<ui::ToastKind, QString>> toasts() {
        std::vector<std::pair<ui::ToastKind, QString>> out;
        for (const auto& t : ui.toasts().shown())
            out.emplace_back(t.kind, t.title);
        return out;
    }

    std::int64_t resources() {
        return ui.db().count("SELECT COUNT(*) FROM resources WHERE project_id = '" + project + "'");
    }
};

TEST(UploadScreen, ImportsADroppedFileAndListsItsSource) {
    Upload u;
    ASSERT_TRUE(u.screen);
    EXPECT_EQ(u.screen->drop_zone()->headline(), "Drag & drop a file here");
    EXPECT_EQ(u.screen->tabs()->tabText(0), "File Upload");
    // With no source imported yet there is nothing to run again, so the button stays hidden until
    // the check after the import.
    EXPECT_FALSE(u.screen->rediscover_button()->isVisibleTo(u.screen));

    u.screen->offer_files({fixture("inventory_utf8.csv")});
    // Checked before events are processed, so offer_files itself has to mark the screen busy. That
    // is what makes the second offer below get ignored.
    EXPECT_TRUE(u.screen->busy());
    EXPECT_EQ(u.screen->drop_zone()->headline(), "Parsing file...");
    u.screen->offer_files({fixture("portal_export.csv")}); // ignored while busy
    EXPECT_TRUE(wait_until([&] { return !u.screen->busy(); }, 20000));
    u.ui.settle();

    using K = ui::ToastKind;
    // The list is exact, so a toast from the ignored second file would fail here.
    EXPECT_EQ(u.toasts(), (std::vector<std::pair<K, QString>>{
                              {K::Info, "1 duplicate skipped (same Azure resource ID)."},
                              {K::Success, "Parsed 5 resources from inventory_utf8.csv"}}));
    EXPECT_EQ(u.screen->drop_zone()->headline(), "Uploaded: inventory_utf8.csv");
    EXPECT_EQ(u.resources(), 5);
    // A screen opened again names the file the data came from.
    u.ui.open("/projects");
    u.ui.open(QString::fromStdString("/projects/" + u.project + "/upload"));
    // Opening another path replaced the screen, so the old pointer must not be used from here on.
    u.screen = dynamic_cast<ui::UploadScreen*>(u.ui.screen());
    ASSERT_TRUE(u.screen);
    EXPECT_EQ(u.screen->drop_zone()->headline(), "Uploaded: inventory_utf8.csv");
    const QStringList labels = label_texts(u.screen);
    EXPECT_TRUE(labels.contains("Uploaded Sources"));
    EXPECT_TRUE(labels.contains("inventory_utf8.csv"));
    EXPECT_TRUE(labels.contains("CSV · 5 resources parsed"));
    EXPECT_TRUE(labels.contains("parsed"));
    EXPECT_TRUE(u.screen->rediscover_button()->isVisibleTo(u.screen));
    save_screenshot(&u.ui.window(), "upload_after_import");
}

TEST(UploadScreen, RejectionsAndFailuresKeepTheData) {
    Upload u;
    // This import provides the three resources and the headline that must survive each refusal
    // below.
    u.drop({fixture("resource_graph.json")});
    ASSERT_EQ(u.resources(), 3);
    // Clears the import's success toast, leaving only refusals in the list compared later.
    u.ui.toasts().dismiss_all();

    // Two files at once are refused as a whole, and neither is imported. This offer and the next
    // are not waited for, as both must be turned down without leaving the screen busy, or the drop
    // after them would be ignored.
    u.screen->offer_files({fixture("portal_export.csv"), fixture("inventory_utf8.csv")});
    u.screen->offer_files({fixture("make_fixtures.py")});
    u.drop({fixture("inventory_utf16le_nobom.csv")});
    u.drop({fixture("decompression_bomb.xlsx")});
    using K = ui::ToastKind;
    EXPECT_EQ(u.toasts(),
              (std::vector<std::pair<K, QString>>{
                  {K::Error, "Please upload one file at a time."},
                  {K::Error, "\"make_fixtures.py\" is not a supported file type. Upload a CSV, "
                             "JSON, or Excel (.xlsx/.xls) file."},
                  {K::Error, "This file uses an unsupported text encoding. Re-save it as UTF-8 "
                             "(or UTF-16 with BOM) and try again. Existing project data was not "
                             "modified."},
                  {K::Error, "Excel file could not be read: the workbook expands to more than 9 "
                             "MB of cell data. Existing project data was not modified."}}));
    EXPECT_EQ(u.resources(), 3);
    // The headline goes back to the last file that was imported, not the last one tried.
    EXPECT_EQ(u.screen->drop_zone()->headline(), "Uploaded: resource_graph.json");
}

TEST(UploadScreen, TheSizeLimitIsTheConfiguredFigure) {
    Upload u;
    EXPECT_TRUE(label_texts(u.screen).contains("Supports CSV, JSON, and Excel files (max 10MB)"));
    // The screen is already open with the old figure, so the new limit has to be picked up when a
    // file is offered.
    u.ui.store().set_setting("import_max_mb", "1");
    TempDir dir;
    const auto big = dir / "big.csv";
    // The notes column alone is 1048576 bytes, exactly 1 MB, and the other text adds 38, which
    // puts the file just over the limit. Binary mode keeps each newline at one byte, and the
    // temporary stream closes at the end of the statement, so the file is complete when offered.
    std::ofstream(big, std::ios::binary)
        << "Name,Type,Notes\nvm-1,Virtual machine," << std::string(1024 * 1024, 'n') << "\n";
    u.screen->offer_files({QString::fromStdString(big.string())});
    u.ui.settle();
    using K = ui::ToastKind;
    EXPECT_EQ(u.toasts(), (std::vector<std::pair<K, QString>>{
                              {K::Error, "\"big.csv\" exceeds the 1 MB size limit."}}));
    EXPECT_FALSE(u.screen->busy());
    EXPECT_EQ(u.resources(), 0);
    EXPECT_TRUE(label_texts(u.screen).contains("Supports CSV, JSON, and Excel files (max 1MB)"));

    // The same file fits under 2 MB, which shows that its size was the only ground for refusal.
    u.ui.store().set_setting("import_max_mb", "2");
    u.drop({QString::fromStdString(big.string())});
    EXPECT_EQ(u.resources(), 1);
}

TEST(UploadScreen, AnImportRunningElsewhereIsReported) {
    Upload u;
    {
        // Holds the project's lock for the whole drop, standing in for other work on the same
        // project and database. The inner block releases it before the checks.
        ProjectLock discovery(u.project, u.ui.db().path().string());
        u.drop({fixture("inventory_utf8.csv")});
    }
    ASSERT_FALSE(u.toasts().empty());
    EXPECT_EQ(u.toasts().back().second, kProjectBusy);
    EXPECT_EQ(u.resources(), 0);
}

TEST(UploadScreen, ManualEntryAddsAResource) {
    Upload u;
    u.screen->tabs()->setCurrentIndex(2);
    auto* tab = u.screen->tabs()->currentWidget();
    // The fields are told apart by position: 0 is the name and 1 the resource group. Reordering
    // them in the form would break this test.
    auto edits = tab->findChildren<QLineEdit*>();
    auto* type = tab->findChild<QComboBox*>();
    auto* add = find_by_text<QPushButton>(tab, "Add Resource");
    ASSERT_TRUE(type && add && edits.size() >= 5);
    EXPECT_FALSE(add->isEnabled()); // name and type are required
    EXPECT_EQ(type->placeholderText(), "Select type");
    EXPECT_EQ(type->itemText(0), "Subscription");
    edits[0]->setText("vm-web-prod-01");
    // The entry is chosen by its data key, not its visible label, and that key is what the stored
    // resource's type is compared with.
    type->setCurrentIndex(type->findData("virtual-machine"));
    edits[1]->setText("rg-prod");
    ASSERT_TRUE(add->isEnabled());
    save_screenshot(&u.ui.window(), "upload_manual_entry");
    add->click();
    // No toast has been shown so far, so the first one to appear is the answer to the click.
    EXPECT_TRUE(wait_until([&] { return !u.toasts().empty(); }));
    u.ui.settle();
    EXPECT_EQ(u.toasts().back().second, "Resource added");
    EXPECT_TRUE(edits[0]->text().isEmpty());
    // An index of -1 means nothing is selected, so the form is back to its starting state and a
    // type must be chosen again.
    EXPECT_EQ(type->currentIndex(), -1);
    const auto resources = u.ui.store().list_resources(u.project);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].type, "virtual-machine");
    EXPECT_EQ(resources[0].resource_group, "rg-prod");
    // A resource typed in by hand has no uploaded source behind it, so this stays empty.
    EXPECT_EQ(resources[0].data_source_id, std::nullopt);
    EXPECT_EQ(u.ui.store().get_project(u.project).status, "ingesting");
}

TEST(UploadScreen, ClearingTheProjectRemovesItsData) {
    Upload u;
    u.drop({fixture("portal_export.csv")});
    ASSERT_EQ(u.resources(), 12);
    u.screen->clear_project_data();
    // The import's toast is already listed, so the wait looks at the newest title rather than for
    // any toast. That earlier toast also means back() never meets an empty list.
    EXPECT_TRUE(wait_until([&] { return u.toasts().back().second.startsWith("Project data"); }));
    u.ui.settle();
    EXPECT_EQ(u.toasts().back().second,
              "Project data cleared. Upload a new source to re-discover.");
    EXPECT_EQ(u.resources(), 0);
    EXPECT_FALSE(u.screen->rediscover_button()->isVisibleTo(u.screen));
}

// The change is the project's news, not the page's: leaving before the clearing has finished
// still tells the open screens.
TEST(UploadScreen, AClearingFinishedAfterLeavingIsStillAnnounced) {
    Upload u;
    u.drop({fixture("portal_export.csv")});
    ASSERT_EQ(u.resources(), 12);
    QStringList changed;
    // Connected only after the import has finished, so the import's own change is not recorded.
    QObject::connect(&u.ui.window().context(), &ui::AppContext::project_changed,
                     [&](const QString& id) { changed.append(id); });
    u.screen->clear_project_data();
    // A QPointer turns null when its widget is deleted, which lets the test prove that the screen
    // is really gone.
    QPointer<QWidget> left = u.screen;
    u.ui.window().navigate("/projects");
    // Delivers only the pending deletions. Running the ordinary event loop here could also deliver
    // the clearing's result while the screen still exists, and the case would not be tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(left); // gone before the clearing's result arrives
    u.ui.settle();
    EXPECT_EQ(u.resources(), 0);
    // Exactly one announcement is expected, carrying this project's id; a missing or repeated one
    // fails.
    EXPECT_EQ(changed, QStringList{QString::fromStdString(u.project)});
}

} // namespace
