// The resources screen: its states, figures and table, and browsing 100,000 resources.
#include "core/analysis/analysis_run.h"
#include "core/ingest/xlsx_reader.h"
#include "core/store/demo_seed.h"
#include "core/store/store.h"
#include "fixtures/temp_dir.h"
#include "ui/ingest/upload_screen.h"
#include "ui/resources/resource_detail_panel.h"
#include "ui/resources/resource_table_model.h"
#include "ui/resources/resources_screen.h"
#include "ui/ui_harness.h"
#include "ui/widgets/column_fit.h"
#include "ui/widgets/empty_state.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>
#include <map>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

std::string make_project(UiHarness& ui) {
    store::NewProject p;
    p.name = "Contoso";
    p.project_type = "inherited";
    return ui.store().create_project(p).id;
}

void add_resources(UiHarness& ui, const std::string& project, int count) {
    static const char* kTypes[] = {"virtual-machine", "vnet", "nsg",
                                   "storage-account", "disk", "gadget"};
    auto ds = ui.store().create_data_source(project, "csv", "big.csv", 1);
    std::vector<store::NewResource> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        store::NewResource r;
        r.project_id = project;
        r.name = "res-" + std::to_string(i);
        r.type = kTypes[i % 6];
        if (i % 7) r.resource_group = "rg-" + std::to_string(i % 40);
        r.location = i % 2 ? "westeurope" : "northeurope";
        r.tags = R"({"env":"prod","n":")" + std::to_string(i) + "\"}";
        rows.push_back(std::move(r));
    }
    ui.store().import_resources(project, ds.id, rows);
}

ui::ResourcesScreen* open(UiHarness& ui, const std::string& project) {
    ui.open(QString::fromStdString("/projects/" + project + "/resources"));
    EXPECT_TRUE(wait_until([&] { return !label_texts(ui.screen()).contains("Loading resources…"); },
                           60000));
    ui.settle();
    return dynamic_cast<ui::ResourcesScreen*>(ui.screen());
}

TEST(ResourcesScreen, EmptyProjectShowsTheEmptyState) {
    UiHarness ui;
    auto* screen = open(ui, make_project(ui));
    ASSERT_TRUE(screen);
    const QStringList labels = label_texts(screen);
    EXPECT_TRUE(labels.contains("No resources yet"));
    EXPECT_TRUE(labels.contains("Discovered Resources"));
    EXPECT_TRUE(labels.contains("0 resources found across your Azure environment"));
    EXPECT_FALSE(screen->excel_button()->isEnabled());
}

TEST(ResourcesScreen, ExportsTheInventoryToExcel) {
    UiHarness ui;
    const auto project = make_project(ui);
    add_resources(ui, project, 12);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->excel_button()->isEnabled());
    EXPECT_EQ(screen->excel_button()->text(), "Export to Excel");
    TempDir dir;
    const QString path = QString::fromStdString((dir / "inventory.xlsx").string());
    screen->export_excel(path);
    ASSERT_TRUE(wait_until([&] { return !screen->exporting(); }, 30000));
    ui.settle();
    EXPECT_TRUE(ui.toast_titles().contains("Inventory exported to Excel"));
    save_screenshot(&ui.window(), "resources-excel-light");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(ingest::read_xlsx(std::string_view(bytes.constData(), bytes.size())).rows.size(),
              12u);
    EXPECT_EQ(ui.store().export_history().front().format, "xlsx");
    EXPECT_TRUE(screen->excel_button()->isEnabled());

    // A refused path leaves an error toast and the button usable again.
    screen->export_excel(QString::fromStdString((dir / "inventory.txt").string()));
    ASSERT_TRUE(wait_until([&] { return !screen->exporting(); }, 30000));
    ui.settle();
    EXPECT_TRUE(screen->excel_button()->isEnabled());
    EXPECT_EQ(ui.store().export_history().size(), 1u);

    UiHarness dark(ui::ThemePreference::Dark);
    const auto dark_project = make_project(dark);
    add_resources(dark, dark_project, 12);
    ASSERT_TRUE(open(dark, dark_project));
    save_screenshot(&dark.window(), "resources-excel-dark");
}

// The demo's rows carry full Azure types; the workbook names them as the table does.
TEST(ResourcesScreen, TheWorkbookTypeColumnReadsLikeTheTable) {
    UiHarness ui;
    store::load_demo_data(ui.store());
    auto* screen = open(ui, store::kDemoProjectId);
    ASSERT_TRUE(screen);
    TempDir dir;
    const QString path = QString::fromStdString((dir / "inventory.xlsx").string());
    screen->export_excel(path);
    ASSERT_TRUE(wait_until([&] { return !screen->exporting(); }, 30000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto book = ingest::read_xlsx(std::string_view(bytes.constData(), bytes.size()));

    std::map<QString, QString> table;
    for (int row = 0; row < screen->model()->rowCount(); ++row)
        table[screen->model()->index(row, 0).data().toString()] =
            screen->model()->index(row, 1).data().toString();
    std::map<QString, QString> workbook;
    QStringList labels;
    for (const auto& row : book.rows) {
        const auto& header = book.column_lists[row.columns];
        ASSERT_EQ(header[1], "Type");
        const QString label = QString::fromStdString(std::string(row.cells[1].text));
        workbook[QString::fromStdString(std::string(row.cells[0].text))] = label;
        labels << label;
    }
    EXPECT_EQ(workbook.size(), 27u);
    EXPECT_EQ(workbook, table);
    EXPECT_FALSE(labels.contains("Other")) << labels.join(", ").toStdString();
}

TEST(ResourcesScreen, FiguresFiltersSelectionAndDetails) {
    UiHarness ui;
    const auto project = make_project(ui);
    add_resources(ui, project, 60);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->tile_value("Resources"), "60");
    // rg-21, rg-28 and rg-35 only ever fell on rows without a group.
    EXPECT_EQ(screen->tile_value("Resource Groups"), "37");
    EXPECT_EQ(screen->tile_value("Relationships"), "0");
    const QStringList labels = label_texts(screen);
    EXPECT_TRUE(labels.contains("No relationships mapped yet"));
    EXPECT_TRUE(labels.contains("No findings"));
    EXPECT_EQ(screen->model()->rowCount(), 60);
    EXPECT_EQ(screen->model()->headerData(4, Qt::Horizontal, Qt::DisplayRole), "SKU");
    EXPECT_EQ(screen->model()->index(0, 4).data(), "-");

    // The filter offers effective types: "gadget" rows are "other".
    EXPECT_EQ(screen->type_filter()->findData("gadget"), -1);
    screen->type_filter()->setCurrentIndex(screen->type_filter()->findData("other"));
    EXPECT_EQ(screen->model()->rowCount(), 10);
    EXPECT_EQ(screen->model()->index(0, 1).data(), "Other");
    screen->search()->setText("RES-5");
    EXPECT_EQ(screen->model()->rowCount(), 3); // res-5, res-53 and res-59 among the gadgets
    screen->search()->clear();
    screen->type_filter()->setCurrentIndex(0);

    screen->click_row(0);
    ui.settle();
    const auto* first = screen->model()->resource_at(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(screen->detail()->isVisibleTo(screen));
    const QStringList details = label_texts(screen->detail());
    EXPECT_TRUE(details.contains(QString::fromStdString(first->name)));
    EXPECT_TRUE(details.contains("Not inspected (run Deep Scan)"));
    EXPECT_TRUE(details.contains("Relationships (0)"));
    EXPECT_TRUE(details.contains("env: prod"));
    EXPECT_EQ(first->type, "virtual-machine");
    EXPECT_TRUE(details.contains("Virtual Machine")); // the type's label, not its key
    EXPECT_FALSE(details.contains("virtual-machine"));
    // With the panel open every column still fits: SKU ends inside the table.
    ui.window().resize(1280, 800);
    ui.settle();
    const auto* header = screen->table()->horizontalHeader();
    EXPECT_LE(header->sectionViewportPosition(4) + header->sectionSize(4),
              header->viewport()->width());
    save_screenshot(&ui.window(), "resources_selected");
    screen->click_row(0); // the selected row again clears the selection
    EXPECT_FALSE(screen->detail()->isVisibleTo(screen));
}

// Each line reads the way round the link goes: the vault secures the load balancer (inbound
// to it), the load balancer sends traffic to the VM (outbound).
// At 1024x680 with the panel open, the table stays readable: no header cut, no sideways
// scrolling, names that still tell apart, and the panel closes by its button and by Esc.
TEST(ResourcesScreen, TableStaysReadableBesideTheDetailPanel) {
    UiHarness ui;
    store::load_demo_data(ui.store());
    ui.window().resize(1024, 680);
    auto* screen = open(ui, store::kDemoProjectId);
    ASSERT_TRUE(screen);
    auto* table = screen->table();
    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "panel open" : "panel closed");
        if (panel) screen->click_row(0);
        ui.settle();
        ASSERT_EQ(screen->detail()->isVisible(), panel);
        auto* header = table->horizontalHeader();
        const QFontMetrics fm(header->font());
        int shown = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c)) continue;
            ++shown;
            const QString title =
                screen->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_GE(header->sectionSize(c), fm.horizontalAdvance(title) + 16)
                << title.toStdString();
        }
        EXPECT_GE(shown, 3); // name, type and group always
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
        // What the name cells show, shortened as the view shortens them, differs row to row.
        const int room = header->sectionSize(0) - 12;
        QSet<QString> names;
        for (int r = 0; r < screen->model()->rowCount(); ++r)
            names.insert(fm.elidedText(screen->model()->index(r, 0).data().toString(),
                                       table->textElideMode(), room));
        EXPECT_EQ(names.size(), screen->model()->rowCount());
    }
    EXPECT_LE(screen->detail()->width(), 380);

    ASSERT_TRUE(ui.click("\u00d7", screen->detail()));
    EXPECT_FALSE(screen->detail()->isVisible());
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    screen->click_row(1);
    ASSERT_TRUE(screen->detail()->isVisible());
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Escape);
    ui.settle();
    EXPECT_FALSE(screen->detail()->isVisible());
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
}

// A finding's title wraps inside its card at the small window size instead of running past
// the card's edge.
TEST(ResourcesScreen, FindingTitlesStayInsideTheirCard) {
    UiHarness ui;
    store::load_demo_data(ui.store());
    analysis::map_and_generate(ui.store(), store::kDemoProjectId);
    ui.window().resize(1024, 680);
    auto* screen = open(ui, store::kDemoProjectId);
    ASSERT_TRUE(screen);
    QLabel* title = nullptr;
    for (auto* label : screen->findChildren<QLabel*>())
        if (label->text() == "Resource relationships partially inferred") title = label;
    ASSERT_TRUE(title);
    QScrollArea* area = nullptr;
    for (QWidget* w = title->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(area);
    const QRect in_view(title->mapTo(area->viewport(), QPoint(0, 0)), title->size());
    EXPECT_LE(in_view.right(), area->viewport()->width()) << in_view.right();
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
}

// A type badge never leaves its cell, however long its label or narrow the column.
TEST(ResourcesScreen, TypeBadgeStaysInsideItsCell) {
    const QRect cell(100, 0, 110, 30);
    for (const int text_width : {10, 94, 95, 400}) {
        const QRect pill = ui::type_pill_rect(cell, text_width, 16);
        EXPECT_TRUE(cell.contains(pill)) << text_width;
        EXPECT_EQ(pill.width(), std::min(text_width + 16, 98)) << text_width;
    }
}

// A label that fits its pill is shown whole at any font size; one that does not is
// shortened and still fits.
TEST(ResourcesScreen, TypeBadgeLabelIsWholeWhenItFits) {
    for (const int size : {11, 12, 13, 14, 15}) {
        QFont font = QApplication::font();
        font.setPixelSize(size);
        const QFontMetrics fm(font);
        for (const QString text :
             {"Supported", "With Prerequisites", "Conditional", "Not Supported", "Recreate",
              "Review Needed", "Network Security Group", "Recovery Services Vault"}) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(size));
            const QRect wide(0, 0, 400, 30);
            const QRect pill = ui::type_pill_rect(wide, fm.horizontalAdvance(text), fm.height());
            EXPECT_EQ(ui::type_pill_label(text, fm, pill).toStdString(), text.toStdString());
            const QRect narrow(0, 0, 60, 30);
            const QRect small = ui::type_pill_rect(narrow, fm.horizontalAdvance(text), fm.height());
            const QString cut = ui::type_pill_label(text, fm, small);
            EXPECT_NE(cut, text);
            EXPECT_LE(fm.horizontalAdvance(cut), small.width() - 16);
        }
    }
}

// The table's columns between their least and preferred widths, hiding the ones that give
// way first when even the least widths do not fit.
TEST(ColumnFit, SharesTheWidthAndHidesInOrder) {
    const std::vector<ui::ColumnShare> shares = {{.least = 100, .preferred = 200, .spare = 1},
                                                 {.least = 50, .preferred = 100},
                                                 {.least = 50, .preferred = 50, .hide_order = 1},
                                                 {.least = 50, .preferred = 50, .hide_order = 2}};
    const struct {
        int available;
        std::vector<int> widths;
    } cases[] = {
        {500, {300, 100, 50, 50}}, // spare room to the column that takes it
        {400, {200, 100, 50, 50}}, // exactly the preferred widths
        {325, {150, 75, 50, 50}},  // each gives up the same part of its slack
        {250, {100, 50, 50, 50}},  // all at their least
        {249, {132, 66, 50, 0}},   // ... then the highest order gives way first
        {200, {100, 50, 50, 0}},   {199, {132, 66, 0, 0}}, // ... and the next
        {120, {100, 50, 0, 0}}, // the ones that never hide keep their least widths
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::ColumnFit::widths_for(shares, c.available), c.widths) << c.available;
}

TEST(ResourcesScreen, DetailRelationshipLinesShowTheirDirection) {
    UiHarness ui;
    const auto project = make_project(ui);
    auto ds = ui.store().create_data_source(project, "csv", "small.csv", 1);
    std::vector<store::NewResource> rows;
    for (const char* name : {"lb-web", "kv-prod", "vm-web", "app-web"}) {
        store::NewResource r;
        r.project_id = project;
        r.name = name;
        r.type = "load-balancer";
        rows.push_back(r);
    }
    ui.store().import_resources(project, ds.id, rows);
    std::map<std::string, std::string> id;
    for (const auto& r : ui.store().list_resources(project))
        id[r.name] = r.id;
    ui.store().add_relationship({project, id["kv-prod"], id["lb-web"], "secures"});
    ui.store().add_relationship({project, id["lb-web"], id["vm-web"], "connects_to"});
    // The load balancer is this link's target, but a bidirectional link points both ways.
    ui.store().add_relationship(
        {project, id["app-web"], id["lb-web"], "connects_to", "bidirectional", "inferred", 0.5});

    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    screen->click_row(screen->model()->row_of(id["lb-web"]));
    ASSERT_TRUE(wait_until([&] {
        ui.settle();
        return label_texts(screen->detail()).contains("Relationships (3)");
    }));
    // What a reader sees on each line, left to right, and what a screen reader announces.
    QStringList read, announced;
    for (auto* line : screen->detail()->findChildren<QWidget*>("relationshipLine")) {
        read << label_texts(line).join(' ');
        announced << line->accessibleName();
    }
    read.sort();
    announced.sort();
    EXPECT_EQ(read, (QStringList{"connects_to → vm-web High", "connects_to ↔ app-web Medium",
                                 "← secures kv-prod High"}));
    EXPECT_EQ(announced,
              (QStringList{"connects_to → vm-web", "connects_to ↔ app-web", "← secures kv-prod"}));
    ui.window().resize(1280, 800);
    ui.settle();
    save_screenshot(&ui.window(), "resources_detail_direction");
}

TEST(ResourcesScreen, BrowsesOneHundredThousandResourcesSmoothly) {
    UiHarness ui;
    const auto project = make_project(ui);
    add_resources(ui, project, 100000);
    QElapsedTimer opening;
    opening.start();
    auto* screen = open(ui, project);
    const auto open_ms = opening.elapsed();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->model()->rowCount(), 100000);
    EXPECT_EQ(screen->tile_value("Resources"), "100000");

    // Scrolling and painting touch only the visible rows.
    QElapsedTimer painting;
    painting.start();
    auto* bar = screen->table()->verticalScrollBar();
    for (int step = 0; step <= 20; ++step) {
        bar->setValue(bar->maximum() * step / 20);
        screen->table()->viewport()->grab();
    }
    const auto paint_ms = painting.elapsed();

    QElapsedTimer filtering;
    filtering.start();
    screen->search()->setText("res-9999");
    const auto filter_ms = filtering.elapsed();
    EXPECT_EQ(screen->model()->rowCount(), 11); // res-9999 and res-99990..99999
    std::printf("100k resources: open %lld ms, 21 scroll+paint %lld ms, filter %lld ms\n",
                static_cast<long long>(open_ms), static_cast<long long>(paint_ms),
                static_cast<long long>(filter_ms));
    // Generous bounds for the sanitizer build on a shared machine.
    EXPECT_LT(paint_ms, 5000);
    EXPECT_LT(filter_ms, 3000);
    save_screenshot(&ui.window(), "resources_100k");
}

// An open screen learns of an import made elsewhere in the program (here an upload screen
// that is not on show) and shows the new inventory without being reopened.
TEST(ResourcesScreen, ReloadsAfterAnImportMadeElsewhere) {
    UiHarness ui;
    const std::string project = make_project(ui);
    ui::ResourcesScreen* screen = open(ui, project);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(label_texts(screen).contains("No resources yet"));

    ui::UploadScreen elsewhere(ui.window().context(), QString::fromStdString(project));
    ui.settle();
    elsewhere.offer_files({QString(VANTREL_INGEST_FIXTURES) + "/portal_export.csv"});
    ASSERT_TRUE(wait_until([&] { return !elsewhere.busy(); }, 20000));
    ui.settle();
    ASSERT_EQ(ui.screen(), screen); // still the same screen, never reopened
    EXPECT_EQ(screen->tile_value("Resources"), "12");
    EXPECT_EQ(screen->model()->rowCount(), 12);
}

} // namespace
