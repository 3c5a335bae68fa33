// "Map Relationships" on the resources screen: the run, its toasts, the button's caption
// and the cards that show the result.
#include "core/store/demo_seed.h"
#include "core/store/store.h"
#include "ui/resources/resource_table_model.h"
#include "ui/resources/resources_screen.h"
#include "ui/ui_harness.h"

#include <QPushButton>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

ui::ResourcesScreen* open(UiHarness& ui, const std::string& project) {
    ui.open(QString::fromStdString("/projects/" + project + "/resources"));
    EXPECT_TRUE(wait_until([&] { return !label_texts(ui.screen()).contains("Loading resources…"); },
                           60000));
    ui.settle();
    return dynamic_cast<ui::ResourcesScreen*>(ui.screen());
}

bool toast_shown(UiHarness& ui, ui::ToastKind kind, const QString& title) {
    for (const auto& t : ui.toasts().shown())
        if (t.kind == kind && t.title == title) return true;
    return false;
}

TEST(MapRelationships, DemoProjectMapsAndShowsRelationshipsAndFindings) {
    UiHarness ui;
    store::load_demo_data(ui.store());
    auto* screen = open(ui, "seed-contoso-001");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->map_button()->text(), "Map Relationships");
    EXPECT_TRUE(screen->map_button()->isEnabled());
    EXPECT_TRUE(label_texts(screen).contains("No relationships mapped yet"));

    screen->map_button()->click();
    EXPECT_FALSE(screen->map_button()->isEnabled()); // busy while the run is going
    ASSERT_TRUE(wait_until([&] {
        ui.settle();
        return toast_shown(ui, ui::ToastKind::Success,
                           "Mapped 45 relationships. Select a resource to see its connections.");
    }));
    ui.settle();
    EXPECT_EQ(screen->map_button()->text(), "Re-map Relationships");
    EXPECT_TRUE(screen->map_button()->isEnabled());
    EXPECT_EQ(screen->tile_value("Relationships"), "45");
    // The demo holds a vault, a backup vault and storage accounts (read as their effective
    // types), so only the low-confidence note remains.
    EXPECT_EQ(screen->tile_value("Findings"), "1");
    const QStringList labels = label_texts(screen);
    EXPECT_TRUE(labels.contains("Resource relationships partially inferred"))
        << labels.join(" | ").toStdString();
    EXPECT_FALSE(labels.contains("No Key Vault detected")) << labels.join(" | ").toStdString();
    for (const auto& t : ui.toasts().shown())
        EXPECT_NE(t.kind, ui::ToastKind::Loading);
    save_screenshot(&ui.window(), "resources_mapped");

    // The detail panel of the load balancer lists every link it takes part in.
    std::string lb;
    for (const auto& r : ui.store().list_resources("seed-contoso-001"))
        if (r.name == "lb-web-prod") lb = r.id;
    int links = 0;
    for (const auto& rel : ui.store().list_project_relationships("seed-contoso-001"))
        links += rel.source_resource_id == lb || rel.target_resource_id == lb;
    ASSERT_GT(links, 0);
    const int row = screen->model()->row_of(lb);
    ASSERT_GE(row, 0);
    screen->click_row(row);
    ASSERT_TRUE(wait_until([&] {
        ui.settle();
        return label_texts(screen).contains(QString("Relationships (%1)").arg(links));
    }));
    save_screenshot(&ui.window(), "resources_mapped_detail");
}

// Stop on the loading toast ends the run as stopped: an information toast, never an error,
// and nothing written.
TEST(MapRelationships, StopFromTheToastIsNotAnError) {
    UiHarness ui;
    store::load_demo_data(ui.store());
    auto* screen = open(ui, "seed-contoso-001");
    ASSERT_TRUE(screen);
    // Another connection holds the write lock, so the run waits before it writes anything.
    SQLite::Database blocker(ui.db().path(), SQLite::OPEN_READWRITE, 5000);
    blocker.exec("BEGIN IMMEDIATE");
    screen->map_button()->click();
    QString loading;
    for (const auto& t : ui.toasts().shown())
        if (t.kind == ui::ToastKind::Loading) loading = t.id;
    ASSERT_FALSE(loading.isEmpty());
    ASSERT_TRUE(ui.toasts().trigger_cancel(loading));
    blocker.exec("COMMIT");
    ASSERT_TRUE(wait_until([&] {
        ui.settle();
        return toast_shown(ui, ui::ToastKind::Info, "Mapping stopped");
    }));
    for (const auto& t : ui.toasts().shown())
        EXPECT_NE(t.kind, ui::ToastKind::Error) << t.title.toStdString();
    EXPECT_TRUE(ui.store().list_project_relationships("seed-contoso-001").empty());
    EXPECT_TRUE(screen->map_button()->isEnabled());
}

TEST(MapRelationships, NothingInferredGivesTheInformationToast) {
    UiHarness ui;
    store::NewProject p;
    p.name = "Plain";
    p.project_type = "inherited";
    const auto project = ui.store().create_project(p).id;
    store::NewResource r;
    r.project_id = project;
    r.name = "single";
    r.type = "virtual-machine";
    ui.store().add_resource(r);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    screen->map_button()->click();
    ASSERT_TRUE(wait_until([&] {
        ui.settle();
        return toast_shown(ui, ui::ToastKind::Info,
                           "No relationships inferred. Deep Scan captures cross-resource "
                           "references that improve mapping.");
    }));
    ui.settle();
    EXPECT_EQ(screen->map_button()->text(), "Map Relationships");
    // The findings ran too: a lone VM has no key vault, NSG, VNet or backup.
    EXPECT_EQ(screen->tile_value("Findings"), "4");
}

// 60 VMs and 60 disks of one workload: "crm" and "prod" are in more than 50 names, so
// the run sets them aside, links nothing by name, and says so in its toast and its card.
TEST(MapRelationships, CommonNameSegmentsAreNamedInTheToastAndTheCard) {
    UiHarness ui;
    store::NewProject p;
    p.name = "Convention";
    p.project_type = "inherited";
    const auto project = ui.store().create_project(p).id;
    std::vector<store::NewResource> rows;
    for (int i = 0; i < 120; ++i) {
        store::NewResource r;
        r.project_id = project;
        r.name = (i % 2 ? "disk-crm-prod-" : "vm-crm-prod-") + std::to_string(1000 + i / 2);
        r.type = i % 2 ? "disk" : "virtual-machine";
        rows.push_back(r);
    }
    const auto source = ui.store().create_data_source(project, "csv", "estate.csv", 1);
    ui.store().import_resources(project, source.id, rows);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    screen->map_button()->click();
    const QString note = "Name segments shared by many resources were not used for name "
                         "matching: crm, prod, disk";
    ASSERT_TRUE(wait_until([&] {
        ui.settle();
        for (const auto& t : ui.toasts().shown())
            if (t.kind == ui::ToastKind::Info && t.description == note) return true;
        return false;
    }));
    ui.settle();
    EXPECT_EQ(screen->common_segments_note(), note);
    EXPECT_TRUE(label_texts(screen).contains(note));
    save_screenshot(&ui.window(), "resources_common_segments");
}

TEST(MapRelationships, ProjectWithoutResourcesCannotBeMapped) {
    UiHarness ui;
    store::NewProject p;
    p.name = "Empty";
    p.project_type = "inherited";
    auto* screen = open(ui, ui.store().create_project(p).id);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->map_button()->isEnabled());
}

} // namespace
