// The topology screen offscreen: opening, editing on the canvas, the palette, notes, saving
// and reopening, and the JSON export against the stored draft.
#include "core/store/demo_seed.h"
#include "core/store/store.h"
#include "core/topology/document.h"
#include "ui/shell/toast_host.h"
#include "ui/topology/topology_canvas.h"
#include "ui/topology/topology_scene.h"
#include "ui/topology/topology_screen.h"
#include "ui/ui_harness.h"

#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Two groups with linked resources, one with a subscription (so there is a note).
std::string make_project(UiHarness& ui) {
    auto project = ui.store().create_project({.name = "Contoso", .project_type = "inherited"}).id;
    auto add = [&](const char* name, const char* type, const char* group) {
        store::NewResource r;
        r.project_id = project;
        r.name = name;
        r.type = type;
        r.resource_group = group;
        r.subscription = "sub-1";
        r.azure_resource_id = std::string("/subscriptions/sub-1/") + name;
        return ui.store().add_resource(r).id;
    };
    // The order of insertion is not the order of list_resources: the tests below expect sql-main
    // at index 0 and vm-web at index 1. Adding a resource here can shift those indexes.
    const auto vm = add("vm-web", "virtual-machine", "rg-app");
    const auto db = add("sql-main", "database", "rg-app");
    const auto vnet = add("vnet-hub", "vnet", "rg-net");
    ui.store().add_relationship({.project_id = project,
                                 .source_resource_id = vm,
                                 .target_resource_id = db,
                                 .relationship_type = "depends_on"});
    // This edge crosses from rg-net into rg-app, so together with the one above both edges touch
    // vm-web. The container deletion test relies on that to end with no edges.
    ui.store().add_relationship({.project_id = project,
                                 .source_resource_id = vnet,
                                 .target_resource_id = vm,
                                 .relationship_type = "connects_to",
                                 .evidence_type = "inferred",
                                 .confidence = 0.6});
    return project;
}

// Opens the screen, waits for its diagram and then unfolds both side panels, so tests can use the
// resource list and the details without caring about the window size. A panel's button is clicked
// only when unchecked, since a click on an open panel would fold it. Callers still assert on the
// result, because the checks here do not stop the test.
ui::TopologyScreen* open(UiHarness& ui, const std::string& project) {
    ui.open(QString::fromStdString("/projects/" + project + "/topology"));
    auto* screen = dynamic_cast<ui::TopologyScreen*>(ui.screen());
    EXPECT_TRUE(screen);
    if (screen) {
        EXPECT_TRUE(wait_until([&] { return screen->loaded(); }, 30000));
    }
    ui.settle();
    // The side panels, folded away on a small window, opened as the user opens them.
    for (const char* panel : {"Resources", "Details"})
        if (auto* b = find_by_text<QPushButton>(screen, panel); b && !b->isChecked())
            ui.click(panel);
    return screen;
}

// Gives the active draft's JSON text, or an empty string when nothing has been saved for the
// project.
std::string stored(UiHarness& ui, const std::string& project) {
    auto draft = ui.store().active_topology_draft(project);
    return draft ? draft->topology_data : std::string();
}

} // namespace

TEST(TopologyScreen, FirstDraftIsUnsavedAndSavedDraftReopensUnchanged) {
    UiHarness ui;
    const auto project = make_project(ui);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->unsaved());
    // Two containers plus the three resources inside them.
    EXPECT_EQ(screen->scene()->nodes().size(), 5u);
    EXPECT_EQ(screen->scene()->edges().size(), 2u);
    EXPECT_TRUE(find_by_text<QAbstractButton>(screen, "Save changes"));
    save_screenshot(ui.window().window(), "topology-light");

    // Drag vm-web with the mouse: it lands on the 10-unit grid.
    auto* vm = screen->scene()->node(ui.store().list_resources(project)[1].id);
    // vm-web must sit inside a container, because the positions below are relative to that parent
    // and not to the whole scene.
    ASSERT_TRUE(vm && vm->parentItem());
    ASSERT_EQ(vm->pos(), QPointF(210, 60));
    auto* canvas = screen->canvas();
    // With any other zoom the pixel offsets sent below would be scaled, and the expected positions
    // would no longer follow from them.
    canvas->resetTransform(); // zoom 1: one view pixel is one canvas unit
    canvas->centerOn(vm);
    const QPoint from = canvas->mapFromScene(vm->sceneBoundingRect().center());
    // Sends the events straight to the viewport, where a graphics view receives its mouse input,
    // with both the local and the global position filled in.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), canvas->viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &e);
    };
    // Every offset is measured from the press point, so the drag as a whole is (-43, 27) and not
    // the sum of the two moves.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(-20, 5), Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(-43, 27), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(-43, 27), Qt::NoButton);
    // From (210, 60) the drag leads to (167, 87), which snaps to the nearest tens: (170, 90).
    EXPECT_EQ(vm->pos(), QPointF(170, 90));
    EXPECT_TRUE(vm->isSelected());
    // Pushed far outside, it stays inside its container (420 by 190).
    vm->setPos(5003, -77);
    // The node is 160 wide, so x stops at 420 - 160 = 260 and the negative y stops at 0.
    EXPECT_EQ(vm->pos(), QPointF(420 - 160, 0));
    // Back to the dragged position, which is the one the reopened draft is checked for at the end.
    vm->setPos(170, 90);

    ASSERT_TRUE(ui.click("Save changes"));
    // Saving goes on after the click returns, so the store is read only once the screen is no
    // longer busy.
    ASSERT_TRUE(wait_until([&] { return !screen->busy(); }));
    ui.settle();
    EXPECT_FALSE(screen->unsaved());
    EXPECT_TRUE(ui.toast_titles().contains("Topology draft saved"));
    const auto saved = topology::parse_document(stored(ui, project));
    // Held as a copy, so it can still be compared after the project has been opened a second time.
    const auto on_screen = screen->scene()->document();
    EXPECT_EQ(topology::to_json(saved), topology::to_json(on_screen));

    auto* again = open(ui, project);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->unsaved());
    EXPECT_EQ(topology::to_json(again->scene()->document()), topology::to_json(on_screen));
    EXPECT_EQ(again->scene()->node(vm->node().id)->pos(), QPointF(170, 90));
}

TEST(TopologyScreen, DeletingAContainerTakesItsChildrenAndTheirEdges) {
    UiHarness ui;
    const auto project = make_project(ui);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    // Only the container is selected; its two resources have to go because they are its children.
    screen->scene()->node("rg:rg-app")->setSelected(true);
    screen->canvas()->setFocus();
    // The key press goes directly to the canvas, so this covers the keyboard route and not just
    // delete_selection().
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(screen->canvas(), &del);
    ui.settle();
    const auto doc = screen->scene()->document();
    ASSERT_EQ(doc.nodes.size(), 2u); // rg-net and vnet-hub
    EXPECT_EQ(doc.nodes[0].id, "rg:rg-net");
    // One edge ran inside rg-app and the other came in from vnet-hub. The second must go too,
    // although its source is still on the canvas.
    EXPECT_TRUE(doc.edges.empty());
    EXPECT_TRUE(screen->unsaved());
    // The resources stay; the palette offers them again.
    EXPECT_EQ(ui.store().list_resources(project).size(), 3u);
    // Only resources are counted: vnet-hub is left, and its container does not add to the number.
    EXPECT_TRUE(label_texts(screen).contains("3 total, 1 on canvas"));
}

// Takes one resource off the canvas, brings it back through the palette and lays the diagram out,
// then dismisses a note. It saves between the stages so that each later check of unsaved() is
// about the latest edit alone.
TEST(TopologyScreen, PaletteAddsAFreeNodeAndNotesCanBeDismissed) {
    UiHarness ui;
    const auto project = make_project(ui);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    // Remove sql-main, then add it back from the palette as a free node.
    const auto sql = ui.store().list_resources(project)[0];
    ASSERT_EQ(sql.name, "sql-main");
    screen->scene()->node(sql.id)->setSelected(true);
    screen->scene()->delete_selection();
    ASSERT_TRUE(ui.click("Save changes"));
    ASSERT_TRUE(wait_until([&] { return !screen->busy(); }));

    // Resources are listed as children of group rows, hence the recursive search.
    QTreeWidgetItem* row = nullptr;
    for (auto* item :
         screen->resource_list()->findItems("sql-main", Qt::MatchExactly | Qt::MatchRecursive))
        row = item;
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(1), "Add to canvas");
    // Column 1 holds the row's action. Emitting the signal stands in for a click on that cell, so
    // no mouse position has to be worked out.
    emit screen->resource_list()->itemClicked(row, 1);
    ui.settle();
    auto* added = screen->scene()->node(sql.id);
    ASSERT_TRUE(added);
    // A node without a parent item is free: it returns outside any container, even though its
    // resource still belongs to rg-app.
    EXPECT_FALSE(added->parentItem());
    EXPECT_EQ(added->pos(), QPointF(200, 200));
    EXPECT_EQ(added->node().data.confidence, std::optional<std::string>("ambiguous"));
    EXPECT_TRUE(screen->unsaved());

    // Auto Layout puts the free node below the containers.
    ASSERT_TRUE(ui.click("Auto Layout"));
    // The containers are 190 high and the free node is placed 72 below them at the left edge, so
    // its y is 262.
    EXPECT_EQ(screen->scene()->node(sql.id)->pos(), QPointF(0, 190 + 72));

    // Two subscription notes; dismissing one leaves one and marks the draft unsaved.
    ASSERT_TRUE(ui.click("Save changes"));
    ASSERT_TRUE(wait_until([&] { return !screen->busy(); }));
    ui.settle();
    // Adding and laying out may leave a selection behind; the notes are checked with nothing
    // selected.
    screen->scene()->clearSelection();
    ui.settle();
    EXPECT_TRUE(label_texts(screen).contains("Assumptions (2)"));
    ASSERT_TRUE(ui.click("Dismiss"));
    ui.settle();
    EXPECT_EQ(screen->assumptions().size(), 1u);
    EXPECT_TRUE(label_texts(screen).contains("Assumptions (1)"));
    // The draft was saved just before, so only the dismissal can have made it unsaved again.
    EXPECT_TRUE(screen->unsaved());
}

// The direction button lays the diagram out again the other way: containers side by side
// become a column, and back.
TEST(TopologyScreen, DirectionButtonTurnsTheLayout) {
    UiHarness ui;
    const auto project = make_project(ui);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    // Looks the node up by id on every call, so it reads the position after the latest layout. The
    // two values kept below are copies of the first layout.
    auto pos = [&](const char* id) { return screen->scene()->node(id)->pos(); };
    const QPointF app = pos("rg:rg-app"), net = pos("rg:rg-net");
    ASSERT_EQ(app.y(), net.y()); // one row
    // The button's text is the current direction, so "TB" is clicked to leave top-to-bottom and
    // "LR" to return to it.
    ASSERT_TRUE(ui.click("TB"));
    EXPECT_EQ(screen->direction(), topology::Direction::LeftRight);
    EXPECT_EQ(pos("rg:rg-app").x(), pos("rg:rg-net").x()); // one column
    EXPECT_NE(pos("rg:rg-app").y(), pos("rg:rg-net").y());
    ASSERT_TRUE(ui.click("LR"));
    // Laying out again in the first direction must give exactly the same positions, so the layout
    // may not depend on where the nodes were before.
    EXPECT_EQ(pos("rg:rg-app"), app);
    EXPECT_EQ(pos("rg:rg-net"), net);
}

// "Expand" folds both side panels and "Collapse" brings them back; each also folds alone.
TEST(TopologyScreen, SidePanelsFoldAway) {
    UiHarness ui;
    const auto project = make_project(ui);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    // A scroll area's content is a child of its viewport, so the area itself is two parents up.
    // Wrapping the details in another widget would break this step.
    auto* details = screen->details()->parentWidget()->parentWidget(); // the scroll area
    // isVisibleTo asks whether the panel would show if the screen did, so the result does not
    // depend on the state of the window around it.
    ASSERT_TRUE(screen->resource_list()->isVisibleTo(screen));
    ASSERT_TRUE(details->isVisibleTo(screen));
    ASSERT_TRUE(ui.click("Expand"));
    EXPECT_FALSE(screen->resource_list()->isVisibleTo(screen));
    EXPECT_FALSE(details->isVisibleTo(screen));
    ASSERT_TRUE(ui.click("Collapse"));
    EXPECT_TRUE(screen->resource_list()->isVisibleTo(screen));
    ASSERT_TRUE(ui.click("Details"));
    EXPECT_FALSE(details->isVisibleTo(screen));
    EXPECT_TRUE(screen->resource_list()->isVisibleTo(screen));
    // With just one panel folded the button offers "Expand" again; "Collapse" is its text while
    // both are folded.
    EXPECT_TRUE(find_by_text<QPushButton>(screen, "Expand"));
}

TEST(TopologyScreen, JsonExportEqualsTheStoredDocumentInDarkTheme) {
    UiHarness ui(ui::ThemePreference::Dark);
    const auto project = make_project(ui);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    // A first draft exists only on the canvas, so it is saved to give the export something in the
    // store to be compared with.
    ASSERT_TRUE(ui.click("Save changes"));
    ASSERT_TRUE(wait_until([&] { return !screen->busy(); }));
    EXPECT_TRUE(screen->scene()->dark());
    save_screenshot(ui.window().window(), "topology-dark");
    TempDir dir;
    const QString path = QString::fromStdString((dir / "topology-architecture.json").string());
    screen->export_to(render::ExportFormat::Json, path);
    // The file is written while the screen is busy, so reading it earlier could find it missing or
    // incomplete.
    ASSERT_TRUE(wait_until([&] { return !screen->busy(); }));
    ui.settle();
    EXPECT_TRUE(ui.toast_titles().contains("JSON exported"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both sides are parsed first, so differences in indentation or key order do not matter, only
    // the content.
    EXPECT_EQ(nlohmann::json::parse(file.readAll().toStdString()),
              nlohmann::json::parse(stored(ui, project)));

    // A path that cannot be written gives an error toast, not a success.
    screen->export_to(render::ExportFormat::Png,
                      QString::fromStdString((dir / "no" / "x.png").string()));
    // The test never creates the folder "no", so the image has nowhere to be written. The screen
    // must still stop being busy.
    ASSERT_TRUE(wait_until([&] { return !screen->busy(); }));
    ui.settle();
    EXPECT_FALSE(ui.toast_titles().contains("PNG exported"));
}

TEST(TopologyScreen, UnknownProjectGoesToTheProjectList) {
    UiHarness ui;
    ui.open("/projects/nope/topology");
    // The current screen is fetched anew on every try, because the redirect replaces it while the
    // test waits.
    ASSERT_TRUE(wait_until([&] { return !dynamic_cast<ui::TopologyScreen*>(ui.screen()); }));
}

// "Add to canvas" and "Focus on canvas" show on the row under the mouse only.
TEST(TopologyScreen, RowActionsShowOnTheHoveredRowOnly) {
    UiHarness ui;
    const auto project = make_project(ui);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    // Groups are the top-level rows and resources their children, so the loop collects only the
    // rows that carry an action.
    auto* tree = screen->resource_list();
    std::vector<QTreeWidgetItem*> rows;
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i)
            rows.push_back(tree->topLevelItem(g)->child(i));
    // One row is hovered and another has to stay blank, so at least two are needed.
    ASSERT_GE(rows.size(), 2u);
    // Whether anything is drawn in a row's action cell (text shows as off-colour pixels).
    auto action_drawn = [&](QTreeWidgetItem* row) {
        // The text stays in the item even while it is not painted, so only a picture of the list
        // can show what the user sees.
        const QImage image = tree->viewport()->grab().toImage();
        // The part of the row inside column 1, drawn in by 2 pixels on each side so that lines or
        // edges around the cell are not taken for text.
        const QRect cell = tree->visualItemRect(row).intersected(
            tree->visualRect(tree->indexFromItem(row, 1)).adjusted(2, 2, -2, -2));
        // The corner pixel serves as the background colour; a single pixel that differs means
        // something is drawn. This works only while the cell has a plain background.
        const QRgb first = image.pixel(cell.topLeft());
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixel(x, y) != first) return true;
        return false;
    };
    // Selection and the current row can change how a row is painted, so both are cleared before
    // the comparison without a mouse.
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    for (auto* row : rows)
        EXPECT_FALSE(action_drawn(row)) << row->text(0).toStdString();

    // The hover event is sent by hand to the middle of the second row, with (-1, -1) as the
    // previous position, as if the mouse had just come in from outside.
    const QPointF at = tree->visualItemRect(rows[1]).center();
    QHoverEvent hover(QEvent::HoverMove, at, tree->viewport()->mapToGlobal(at), QPointF(-1, -1));
    QApplication::sendEvent(tree->viewport(), &hover);
    EXPECT_TRUE(action_drawn(rows[1]));
    EXPECT_FALSE(action_drawn(rows[0]));
    EXPECT_EQ(rows[1]->text(1), "Focus on canvas"); // still there for the click
}

// A diagram opened before the inventory was replaced is not saved over the new one.
TEST(TopologyScreen, ADiagramOfAReplacedInventoryIsNotSaved) {
    UiHarness ui;
    const auto project = make_project(ui);
    auto* screen = open(ui, project);
    ASSERT_TRUE(screen);
    // The diagram must still have something to save; otherwise the click below would prove nothing
    // about the refusal.
    ASSERT_TRUE(screen->unsaved());
    // Replaces the data in the store while the open screen still holds the diagram built from the
    // old resources.
    ui.store().reset_project_data(project); // what an import does first, in another window
    ASSERT_TRUE(ui.click("Save changes"));
    ASSERT_TRUE(wait_until([&] { return !screen->busy(); }));
    ui.settle();
    // A refused save must not mark the draft as saved: the diagram stays unsaved on the screen and
    // the store stays without a draft.
    EXPECT_TRUE(screen->unsaved());
    EXPECT_TRUE(
        ui.toast_titles().contains("The inventory changed while the diagram ran. Run it again."));
    EXPECT_EQ(stored(ui, project), "");
}
