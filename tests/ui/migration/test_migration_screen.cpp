// The migration view: configuration, a run and what it shows, a stored result on opening,
// and the states with nothing to show.
#include "core/migration/run_assessment.h"
#include "core/store/store.h"
#include "ui/migration/classification_table_model.h"
#include "ui/migration/migration_screen.h"
#include "ui/resources/resource_table_model.h"
#include "ui/shell/jobs_indicator.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sidebar.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <map>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Fills a store with a small inventory, opens the migration view on it and compares what the
// widgets show with what the run stored. A run started from the view ends later, so tests click
// and then poll for a visible change before they read figures. That change has to be one the
// earlier state could not already satisfy, which is why the awaited condition differs from run to
// run. Some tests call the assessment directly or add a row by hand, so that the view opens on a
// stored result.
std::string make_project(UiHarness& ui) {
    return ui.store().create_project({.name = "Move", .project_type = "assessment"}).id;
}

// Returns the new row's id, which relationships need. Passing nullopt as the group stores a
// resource that belongs to no resource group.
std::string add(UiHarness& ui, const std::string& project, const std::string& name,
                const std::string& type, store::OptText group) {
    store::NewResource r;
    r.project_id = project;
    r.name = name;
    r.type = type;
    r.resource_group = std::move(group);
    return ui.store().add_resource(r).id;
}

// Gives null when the address leads to another kind of screen. A pointer from an earlier call
// should not be used after navigating, since it belongs to the view that was left.
ui::MigrationScreen* open(UiHarness& ui, const std::string& project) {
    ui.open(QString::fromStdString("/projects/" + project + "/migration"));
    return dynamic_cast<ui::MigrationScreen*>(ui.screen());
}

QStringList combo_texts(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Reads the display text of a cell. The columns used in these tests are 0 name, 1 type, 2
// classification, 3 dependency group and 4 notes.
QString cell(ui::MigrationScreen* s, int row, int column) {
    return s->table_model()->index(row, column).data().toString();
}

TEST(MigrationScreen, ProjectWithoutResourcesCannotRun) {
    UiHarness ui;
    auto* screen = open(ui, make_project(ui));
    ASSERT_TRUE(screen);
    const QStringList labels = label_texts(screen);
    EXPECT_TRUE(labels.contains("Migration Assessment"));
    EXPECT_TRUE(labels.contains("Assess resource move readiness based on Azure documentation"));
    EXPECT_TRUE(labels.contains("Assessment Configuration"));
    EXPECT_FALSE(screen->run_button()->isEnabled());
    EXPECT_FALSE(screen->results()->isVisibleTo(screen));
    EXPECT_EQ(combo_texts(screen->scenario()),
              (QStringList{"Move to Different Subscription",
                           "Move to Different Resource Group (same sub)"}));
}

TEST(MigrationScreen, RunShowsFiguresBlockersGroupsAndTable) {
    UiHarness ui;
    const auto project = make_project(ui);
    // The six resources cover each outcome: the VM, disk and vault can move, the gateway and
    // firewall are blocked, and the made-up type "gadget" has no rule. That gives 3 movable + 2
    // blocked + 1 unknown = 6.
    const auto vm = add(ui, project, "vm-web", "virtual-machine", "rg-b");
    const auto disk = add(ui, project, "disk-web", "disk", "rg-b");
    add(ui, project, "agw-edge", "application-gateway", "rg-a");
    add(ui, project, "fw-edge", "firewall", "rg-a");
    add(ui, project, "gizmo", "gadget", std::nullopt);
    add(ui, project, "kv-ops", "key-vault", "RG-B");
    // This one link puts the disk and the VM into a single dependency group; the other four
    // resources stay outside any group.
    ui.store().add_relationship({.project_id = project,
                                 .source_resource_id = disk,
                                 .target_resource_id = vm,
                                 .relationship_type = "attached_to",
                                 .confidence = 0.9});

    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    // Each distinct group once, first seen in name order (agw, disk, fw, gizmo, kv, vm).
    EXPECT_EQ(combo_texts(screen->scope()),
              (QStringList{"All Resource Groups", "rg-a", "rg-b", "RG-B"}));
    ASSERT_TRUE(screen->run_button()->isEnabled());
    EXPECT_FALSE(screen->results()->isVisibleTo(screen));

    ASSERT_TRUE(ui.click("Run Assessment"));
    // Results are hidden until the first run ends, so their appearance is a good signal here; the
    // later runs in this test need another one.
    ASSERT_TRUE(wait_until([&] { return screen->results()->isVisibleTo(screen); }));
    EXPECT_TRUE(ui.toast_titles().contains("Assessment complete: 6 resources evaluated"));
    EXPECT_EQ(screen->figure("Total Resources"), "6");
    EXPECT_EQ(screen->figure("Movable (incl. conditional)"), "3");
    EXPECT_EQ(screen->figure("Blocked / Recreate"), "2");
    EXPECT_EQ(screen->complexity(), "VERY_HIGH");
    EXPECT_EQ(screen->unknown_line(), "1 unknown");
    EXPECT_EQ(screen->containers_line(), "");
    const QStringList labels = label_texts(screen);
    EXPECT_TRUE(labels.contains("Blockers (2)"));
    EXPECT_TRUE(labels.contains(QStringLiteral("\u2022 Application Gateway does not support move. "
                                               "Must be recreated.")));
    EXPECT_TRUE(labels.contains("Dependency Groups (1)"));
    EXPECT_TRUE(labels.contains("These resources are linked and should move together."));
    EXPECT_TRUE(labels.contains("Resources linked by attached_to relationship"));
    EXPECT_TRUE(labels.contains("Resource Classification"));
    save_screenshot(&ui.window(), "migration-light");

    // Rows come in name order, which fixes the indexes used below: agw 0, disk 1, fw 2, gizmo 3,
    // kv 4, vm 5.
    ASSERT_EQ(screen->table_model()->rowCount(), 6);
    EXPECT_EQ(cell(screen, 0, 0), "agw-edge");
    EXPECT_EQ(cell(screen, 0, 2), "Not Supported");
    // A resource without a dependency group shows a dash, not an empty cell.
    EXPECT_EQ(cell(screen, 0, 3), QStringLiteral("\u2014"));
    EXPECT_EQ(cell(screen, 1, 0), "disk-web");
    EXPECT_EQ(cell(screen, 1, 3), "Group 1");
    EXPECT_EQ(cell(screen, 1, 4), "If attached to a VM, the VM must also move");
    EXPECT_EQ(cell(screen, 3, 0), "gizmo");
    EXPECT_EQ(cell(screen, 3, 2), "Review Needed");
    // The note names the stored type, so a reader can tell which type lacks a rule.
    EXPECT_EQ(cell(screen, 3, 4), "No migration rule found for gadget. Manual review required.");

    // Resource-group rows are not assessed; the view says how many it left out.
    add(ui, project, "rg-a", "resource-group", std::nullopt);
    // Written as a full Azure type, while the row before uses the short key; both have to be
    // recognised as containers.
    add(ui, project, "rg-b", "Microsoft.Resources/resourceGroups", std::nullopt);
    ASSERT_TRUE(ui.click("Run Assessment"));
    // The results are already on screen from the first run, so the test waits for the line that
    // was empty then.
    ASSERT_TRUE(wait_until([&] { return !screen->containers_line().isEmpty(); }));
    EXPECT_EQ(screen->containers_line(), "2 containers (subscriptions and resource groups) are "
                                         "not moved themselves and were left out.");
    // The store now holds eight rows, but the two containers are not counted.
    EXPECT_EQ(screen->figure("Total Resources"), "6");
    save_screenshot(&ui.window(), "migration-containers");

    // A scoped run for a resource-group move replaces what is shown.
    screen->scenario()->setCurrentIndex(1);
    // Index 2 is "rg-b". The scope matches group names without regard to case, so vm-web, disk-web
    // and also kv-ops in "RG-B" are assessed.
    screen->scope()->setCurrentIndex(2);
    ASSERT_TRUE(ui.click("Run Assessment"));
    // The total goes from 6 to 3, which tells the new result from the one still on show.
    ASSERT_TRUE(wait_until([&] { return screen->figure("Total Resources") == "3"; }));
    // The blocked gateway and firewall and the unknown gadget are outside this scope, and the
    // rating drops from VERY_HIGH.
    EXPECT_EQ(screen->complexity(), "MEDIUM");
    EXPECT_EQ(ui.store().latest_assessment(project)->scope, "rg-b");
    EXPECT_EQ(ui.store().latest_assessment(project)->scenario, "same_sub_different_rg");

    ui.theme().set_preference(ui::ThemePreference::Dark);
    ui.settle();
    save_screenshot(&ui.window(), "migration-dark");
}

// The assessment is the application's job, not the screen's: leave the view while it runs
// and come back, and the view shows it running with its Stop; its result lands on the
// view that is open when it ends.
TEST(MigrationScreen, ARunningAssessmentIsShownAgainWhenTheViewIsReopened) {
    UiHarness ui;
    const auto project = make_project(ui);
    add(ui, project, "kv-ops", "key-vault", "rg");
    add(ui, project, "st-ops", "storage-account", "rg");
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen && screen->run_button()->isEnabled());
    const QString address = QString::fromStdString("/projects/" + project + "/migration");

    // Another connection holds the write lock, so the run waits to store its row.
    SQLite::Database blocker(ui.db().path(), SQLite::OPEN_READWRITE, 5000);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // leave the run free to finish.
    blocker.exec("BEGIN IMMEDIATE");
    screen->run_button()->click();
    ASSERT_TRUE(wait_until([&] { return !screen->stop_button()->isHidden(); }));
    ui.window().navigate(QString::fromStdString("/projects/" + project + "/resources"));
    QApplication::processEvents();
    ui.window().navigate(address);
    // Navigation made a new view, so the pointer is fetched again before use.
    screen = dynamic_cast<ui::MigrationScreen*>(ui.screen());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->stop_button()->isHidden());
    EXPECT_TRUE(screen->stop_button()->isEnabled());
    // Run stays disabled in the reopened view, so a second run can't be started beside the first.
    EXPECT_FALSE(screen->run_button()->isEnabled());
    // The sidebar lists it too, whatever screen is open.
    auto* indicator = ui.window().sidebar().jobs();
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_EQ(indicator->text(), "1 task running");
    ASSERT_EQ(indicator->lines().size(), 1);
    EXPECT_TRUE(indicator->lines()[0].startsWith("Migration assessment: "))
        << indicator->lines()[0].toStdString();

    // Gives up the write lock, so the waiting run can store its row and end.
    blocker.exec("COMMIT");
    ASSERT_TRUE(wait_until([&] { return screen->results()->isVisibleTo(screen); }));
    ui.settle();
    EXPECT_TRUE(screen->stop_button()->isHidden());
    EXPECT_TRUE(indicator->isHidden());
    EXPECT_EQ(screen->figure("Total Resources"), "2");
    EXPECT_TRUE(ui.toast_titles().contains("Assessment complete: 2 resources evaluated"));
}

TEST(MigrationScreen, StoredResultShowsOnOpeningAndUnreadableOneIsIgnored) {
    UiHarness ui;
    const auto project = make_project(ui);
    add(ui, project, "kv-ops", "key-vault", "rg");
    // The text is not valid JSON. The view treats such a row as if there were no result: nothing
    // is shown and no toast appears.
    ui.store().add_assessment({.project_id = project,
                               .scenario = "different_subscription",
                               .assessment_data = "{broken"});
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->results()->isVisibleTo(screen));
    EXPECT_TRUE(ui.toast_titles().isEmpty());

    // The new run adds a later row, which takes the place of the unreadable one as the latest.
    ASSERT_TRUE(ui.click("Run Assessment"));
    ASSERT_TRUE(wait_until([&] { return screen->results()->isVisibleTo(screen); }));
    screen = open(ui, project); // a fresh view reads the new latest row
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->results()->isVisibleTo(screen));
    EXPECT_EQ(screen->figure("Total Resources"), "1");
    EXPECT_EQ(screen->complexity(), "MEDIUM");
}

TEST(MigrationScreen, ExportsTheShownAssessmentAsCsv) {
    UiHarness ui;
    const auto project = make_project(ui);
    // A spreadsheet would take a cell that starts with "=" for a formula, so this name checks how
    // the export writes such text.
    add(ui, project, "=cmd|x", "key-vault", "rg");
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.click("Run Assessment"));
    ASSERT_TRUE(wait_until([&] { return screen->results()->isVisibleTo(screen); }));
    EXPECT_TRUE(screen->csv_button()->isEnabled());
    TempDir dir;
    const QString path = QString::fromStdString((dir / "migration-assessment.csv").string());
    screen->export_csv(path);
    // The export goes on after the call returns, so the file is read only once it has ended.
    ASSERT_TRUE(wait_until([&] { return !screen->exporting(); }, 30000));
    ui.settle();
    EXPECT_TRUE(ui.toast_titles().contains("Migration assessment exported as CSV"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    EXPECT_TRUE(csv.startsWith("Resource Name,Resource Type,Classification,"));
    // The line break ties the match to the start of a row. The name gets a leading apostrophe, and
    // the type is written as its stored key, not as the label the table shows.
    EXPECT_TRUE(csv.contains("\n'=cmd|x,key-vault,")) << csv.toStdString();
    EXPECT_EQ(ui.store().export_history().front().format, "csv");
}

// The same type reads the same whether it was stored short or as its Azure type; the
// stored text stays as it was in the result.
TEST(MigrationScreen, TypeColumnShowsTheTypesDisplayLabel) {
    UiHarness ui;
    const auto project = make_project(ui);
    add(ui, project, "app-imported", "app-service", "rg");
    add(ui, project, "app-demo", "Microsoft.Web/sites", "rg");
    add(ui, project, "kv-ops", "key-vault", "rg");
    // Runs without the view, so the screen has to show these rows from the stored result.
    migration::run_assessment(ui.store(), project, {});
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(wait_until([&] { return screen->results()->isVisibleTo(screen); }));
    // Keyed by name, so the checks don't depend on row order.
    std::map<QString, QString> type;
    for (int row = 0; row < screen->table_model()->rowCount(); ++row)
        type[cell(screen, row, 0)] = cell(screen, row, 1);
    EXPECT_EQ(type["app-imported"], "App Service");
    EXPECT_EQ(type["app-demo"], "App Service");
    EXPECT_EQ(type["kv-ops"], "Key Vault");
    const auto latest = ui.store().latest_assessment(project);
    ASSERT_TRUE(latest);
    // Searches the raw JSON, so the match relies on it being written without a space after the
    // colon.
    EXPECT_NE(latest->assessment_data.find(R"("resourceType":"Microsoft.Web/sites")"),
              std::string::npos);
}

// At the small window sizes the table fits its card: no sideways scrolling, the notes on
// screen with room to read, and every text that is cut short whole in its tooltip.
TEST(MigrationScreen, ClassificationTableFitsNarrowWindows) {
    UiHarness ui;
    const auto project = make_project(ui);
    // Name and group are long enough to compete with the notes for width, which makes the narrow
    // sizes a real test.
    add(ui, project, "vm-web-prod-eastus-application-tier-primary-0001", "virtual-machine",
        "rg-web-prod-eastus-application-tier");
    add(ui, project, "gizmo-with-a-rather-long-name-for-a-gadget", "gadget", std::nullopt);
    migration::run_assessment(ui.store(), project, {});
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(wait_until([&] { return screen->results()->isVisibleTo(screen); }));
    QTableView* table = screen->table();
    const int kNotes = 4;
    for (const QSize size : {QSize(1024, 680), QSize(1280, 800)}) {
        ui.window().resize(size);
        // Lets the layout catch up with the new size before widths are measured.
        ui.settle();
        const std::string where = std::to_string(size.width());
        // A scroll bar whose maximum is 0 has nowhere to go, so no column lies past the edge.
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << where;
        // Adds up the columns still shown; one that was hidden to make room takes no width and is
        // skipped.
        int used = 0;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            if (!table->isColumnHidden(c)) used += table->columnWidth(c);
        EXPECT_LE(used, table->viewport()->width()) << where;
        EXPECT_FALSE(table->isColumnHidden(kNotes)) << where;
        EXPECT_GE(table->columnWidth(kNotes), 180) << where;
        // The classification badges keep their whole label, the longest included.
        EXPECT_GE(table->columnWidth(ui::ClassificationTableModel::kClassificationColumn),
                  ui::type_pill_cell_width("With Prerequisites", table->fontMetrics()))
            << where;
        EXPECT_GE(table->verticalHeader()->defaultSectionSize(),
                  2 * table->fontMetrics().lineSpacing())
            << where << ": a note gets two lines";
    }
    for (int row = 0; row < table->model()->rowCount(); ++row)
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            const QModelIndex index = table->model()->index(row, c);
            // Holds for every cell, cut short or not, so the check needn't work out which texts
            // were shortened.
            EXPECT_EQ(index.data(Qt::ToolTipRole), index.data(Qt::DisplayRole)) << row << c;
        }
    save_screenshot(&ui.window(), "migration-table-narrow");
}

TEST(MigrationScreen, MissingProjectShowsAnErrorToast) {
    UiHarness ui;
    auto* screen = open(ui, "no-such-project");
    // An unknown id still opens the migration view, which reports the problem itself.
    ASSERT_TRUE(screen);
    EXPECT_TRUE(ui.toast_titles().contains("Project not found"));
    // The button is gone here, whereas a project without resources shows it disabled.
    EXPECT_FALSE(screen->run_button()->isVisibleTo(screen));
}

} // namespace
