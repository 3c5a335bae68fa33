// A large estate on the topology screen: built as a job, opened with its groups collapsed,
// groups expanded and collapsed on the canvas, the export following what is shown, and a
// build that runs while the screen is away shown again when it comes back.
#include "core/store/store.h"
#include "core/topology/collapsed.h"
#include "core/topology/draft.h"
#include "ui/shell/app_context.h"
#include "ui/topology/topology_canvas.h"
#include "ui/topology/topology_scene.h"
#include "ui/topology/topology_screen.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// 402 resources: 400 machines in rg-app, two disks in rg-data, linked across.
std::string large_project(UiHarness& ui) {
    const auto project = ui.store().create_project({.name = "Estate", .project_type = "x"}).id;
    SQLite::Transaction tx(ui.db().db());
    auto add = [&](const std::string& name, const char* type, const char* group) {
        store::NewResource r;
        r.project_id = project;
        r.name = name;
        r.type = type;
        r.resource_group = group;
        return ui.store().add_resource(r).id;
    };
    std::vector<std::string> vms;
    for (int i = 0; i < 400; ++i)
        vms.push_back(add("vm-" + std::to_string(i), "virtual-machine", "rg-app"));
    const auto disk = add("disk-0", "disk", "rg-data");
    add("disk-1", "disk", "rg-data");
    for (int i = 0; i < 3; ++i)
        ui.store().add_relationship({.project_id = project,
                                     .source_resource_id = vms[i],
                                     .target_resource_id = disk,
                                     .relationship_type = "depends_on"});
    tx.commit();
    return project;
}

ui::TopologyScreen* current(UiHarness& ui) {
    return dynamic_cast<ui::TopologyScreen*>(ui.screen());
}

void double_click(ui::TopologyScreen* screen, const QPointF& scene_point) {
    auto* canvas = screen->canvas();
    const QPointF at = canvas->mapFromScene(scene_point);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, canvas->viewport()->mapToGlobal(at),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas->viewport(), &e);
}

} // namespace

TEST(TopologyCollapsed, GroupsOpenCollapsedExpandAndCollapseAndTheExportFollows) {
    UiHarness ui;
    const auto project = large_project(ui);
    ui.open(QString::fromStdString("/projects/" + project + "/topology"));
    auto* screen = current(ui);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(wait_until([&] { return screen->loaded() && !screen->busy(); }, 30000));
    auto* scene = screen->scene();
    ASSERT_EQ(scene->nodes().size(), 2u);
    EXPECT_TRUE(scene->node("rg:rg-data")->node().is_collapsed());
    ASSERT_EQ(scene->edges().size(), 1u);
    EXPECT_EQ(scene->edges()[0]->edge().count, std::optional<std::int64_t>(3));

    // A double-click on the collapsed box shows its two disks and their own edges.
    auto* data = scene->node("rg:rg-data");
    double_click(screen, data->sceneBoundingRect().center());
    ASSERT_NE(screen->build_job(), 0u);
    ui.settle();
    ASSERT_EQ(scene->nodes().size(), 4u);
    EXPECT_FALSE(scene->node("rg:rg-data")->node().is_collapsed());
    EXPECT_TRUE(scene->node("rg:rg-app")->node().is_collapsed());
    EXPECT_TRUE(screen->unsaved());
    EXPECT_EQ(scene->edges()[0]->edge().count, std::optional<std::int64_t>(3));

    // Saved as shown: the collapsed box keeps its aggregate, the open one its resources.
    ASSERT_TRUE(ui.click("Save changes"));
    ASSERT_TRUE(wait_until([&] { return !screen->busy(); }));
    const auto saved = topology::load_draft(ui.store(), project);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->document.nodes.size(), 4u);
    EXPECT_TRUE(saved->document.nodes[0].is_collapsed());
    EXPECT_EQ(saved->document.nodes[0].data.aggregate->resource_count, 400);
    EXPECT_EQ(saved->document.edges[0].count, std::optional<std::int64_t>(3));

    // The export draws the canvas as it is now, and the history records it.
    TempDir dir;
    const QString path = QString::fromStdString((dir / "d.json").string());
    screen->export_to(render::ExportFormat::Json, path);
    ui.settle();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto exported = topology::parse_document(file.readAll().toStdString());
    EXPECT_EQ(exported.nodes.size(), 4u);
    ASSERT_EQ(ui.store().export_history().size(), 1u);
    EXPECT_EQ(ui.store().export_history().front().format, "json");

    // The details panel's action folds the group away again: the diagram it opened with.
    if (auto* details = find_by_text<QPushButton>(screen, "Details"); !details->isChecked())
        ui.click("Details");
    scene->clearSelection();
    scene->node("rg:rg-data")->setSelected(true);
    ui.settle();
    ASSERT_TRUE(ui.click("Collapse group"));
    ui.settle();
    EXPECT_EQ(scene->nodes().size(), 2u);
    EXPECT_TRUE(scene->node("rg:rg-data")->node().is_collapsed());
    EXPECT_EQ(scene->edges().size(), 1u);
}

// The build belongs to the application: a screen opened while it runs shows its progress
// and Stop, and its result when it lands.
TEST(TopologyCollapsed, ABuildRunningWhenTheScreenOpensIsShownAndItsResultLands) {
    UiHarness ui;
    const auto project = large_project(ui);
    const QString id = QString::fromStdString(project);
    std::atomic<bool> release{false};
    const quint64 job = ui.window().context().jobs().start<topology::Topology>(
        id, "topology-build", "Building the diagram",
        [&release, project](store::Store& s, const TaskControl& control) {
            while (!release) {
                control.throw_if_stopped();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return topology::build_and_layout(s, project, topology::Direction::TopBottom, control);
        },
        {});
    ASSERT_NE(job, 0u);
    ui.window().navigate("/projects/" + id + "/topology");
    ASSERT_TRUE(wait_until([&] { return current(ui) && current(ui)->build_job() == job; }));
    auto* screen = current(ui);
    EXPECT_FALSE(screen->loaded());
    EXPECT_TRUE(find_by_text<QPushButton>(screen, "Stop"));
    release = true;
    ASSERT_TRUE(wait_until([&] { return screen->loaded(); }, 30000));
    EXPECT_EQ(screen->build_job(), 0u);
    EXPECT_EQ(screen->scene()->nodes().size(), 2u);
    EXPECT_TRUE(screen->unsaved());
}

// Stopping the build is a stop, not a failure: no error toast, an empty canvas to work on.
TEST(TopologyCollapsed, StoppingTheBuildShowsAStopNotAnError) {
    UiHarness ui;
    const auto project = large_project(ui);
    const QString id = QString::fromStdString(project);
    const quint64 job = ui.window().context().jobs().start<topology::Topology>(
        id, "topology-build", "Building the diagram",
        [](store::Store&, const TaskControl& control) {
            while (true) {
                control.throw_if_stopped();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return topology::Topology{};
        },
        [&ui](const ui::Outcome<topology::Topology>& o) {
            if (o.stopped) ui.toasts().info("Diagram build stopped");
        });
    ui.window().navigate("/projects/" + id + "/topology");
    ASSERT_TRUE(wait_until([&] { return current(ui) && current(ui)->build_job() == job; }));
    ASSERT_TRUE(ui.click("Stop"));
    auto* screen = current(ui);
    ASSERT_TRUE(wait_until([&] { return screen->loaded(); }));
    EXPECT_TRUE(ui.toast_titles().contains("Diagram build stopped"));
    EXPECT_EQ(ui.toasts().shown().size(), 1u);
    EXPECT_TRUE(screen->scene()->nodes().empty());
}
