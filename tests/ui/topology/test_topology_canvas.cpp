// The canvas's drawing as a user sees it: edges drawn by one layer still follow their
// nodes, selection and deletion at close and coarse zoom and can be clicked; the minimap
// pictures the diagram from a cache that follows edits and the theme; the cached dotted
// background follows the theme.
#include "render/diagram_painter.h"
#include "ui/topology/topology_canvas.h"
#include "ui/topology/topology_scene.h"
#include "ui/ui_harness.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace vantrel;
using vantrel::testing::wait_until;

namespace {

topology::Node free_node(const char* id, double x, double y) {
    topology::Node n;
    n.id = id;
    n.x = x;
    n.y = y;
    n.data.label = id;
    n.data.resource_id = id;
    n.data.resource_type = "virtual-machine";
    n.data.confidence = "confirmed";
    return n;
}

// Two nodes far apart joined by one red edge; the edge's middle is at (480, 335).
topology::Document two_nodes() {
    topology::Document doc;
    doc.nodes = {free_node("a", 0, 0), free_node("b", 800, 600)};
    topology::Edge e;
    e.id = "e";
    e.source = "a";
    e.target = "b";
    e.style = {.stroke = "#ef4444", .stroke_width = 2};
    doc.edges = {e};
    return doc;
}
const QPointF kEdgeMiddle(480, 335);

bool reddish(QRgb p) {
    return qRed(p) > 150 && qGreen(p) < 130 && qBlue(p) < 130;
}

// Whether a red pixel lies within `radius` pixels of `at`.
bool red_near(const QImage& image, QPointF at, int radius = 2) {
    const QPoint c = at.toPoint();
    for (int y = c.y() - radius; y <= c.y() + radius; ++y)
        for (int x = c.x() - radius; x <= c.x() + radius; ++x)
            if (image.valid(x, y) && reddish(image.pixel(x, y))) return true;
    return false;
}

struct Canvas {
    ui::TopologyScene scene;
    ui::TopologyCanvas canvas{&scene};

    explicit Canvas(const topology::Document& doc, double zoom) {
        scene.load(doc);
        canvas.resize(900, 700);
        canvas.show();
        canvas.setTransform(QTransform::fromScale(zoom, zoom));
        canvas.centerOn(kEdgeMiddle);
        QApplication::processEvents();
    }
    QImage frame() { return canvas.viewport()->grab().toImage(); }
    bool edge_at(QPointF scene_point) {
        return red_near(frame(), canvas.mapFromScene(scene_point));
    }
};

} // namespace

// Close zoom draws each edge as its curve; coarse zoom draws batched lines from a cache
// that must be rebuilt whenever a path, the selection or the edge set changes.
TEST(TopologyCanvas, EdgesFollowMovesSelectionAndDeletionAtEveryZoom) {
    for (const double zoom : {1.0, 0.6, 0.2}) {
        SCOPED_TRACE(zoom);
        Canvas c(two_nodes(), zoom);
        auto* edge = c.scene.edges().at(0);
        EXPECT_TRUE(c.edge_at(kEdgeMiddle));

        // b moves down 200: the middle moves down 100.
        c.scene.node("b")->setPos(800, 800);
        QApplication::processEvents();
        EXPECT_FALSE(c.edge_at(kEdgeMiddle));
        EXPECT_TRUE(c.edge_at(kEdgeMiddle + QPointF(0, 100)));

        edge->setSelected(true);
        QApplication::processEvents();
        EXPECT_TRUE(c.edge_at(kEdgeMiddle + QPointF(0, 100)));

        EXPECT_TRUE(c.scene.delete_selection());
        QApplication::processEvents();
        EXPECT_TRUE(c.scene.edges().empty());
        EXPECT_FALSE(c.edge_at(kEdgeMiddle + QPointF(0, 100)));
    }
}

TEST(TopologyCanvas, AnEdgeDrawnByTheLayerIsStillClickedAndSelected) {
    Canvas c(two_nodes(), 1.0);
    auto* edge = c.scene.edges().at(0);
    const QPoint at = c.canvas.mapFromScene(kEdgeMiddle);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(
            type, QPointF(at), c.canvas.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(c.canvas.viewport(), &e);
    }
    EXPECT_TRUE(edge->isSelected());
    EXPECT_EQ(c.scene.selectedItems().size(), 1);
}

TEST(TopologyCanvas, MinimapPicturesEditsAndThemeAndMovesTheCanvas) {
    auto doc = two_nodes();
    doc.nodes[1] = free_node("b", 2000, 1500);
    doc.nodes[1].data.confidence = "ambiguous"; // a red border
    doc.edges.clear();
    Canvas c(doc, 0.25); // no dots: the background is one colour
    ui::TopologyMinimap minimap(&c.canvas);
    minimap.show();
    minimap.refit();
    auto minimap_red_at = [&](QPointF scene_point) {
        return red_near(minimap.grab().toImage(), minimap.to_widget(scene_point), 4);
    };
    const QPointF b_centre(2080, 1535);
    EXPECT_TRUE(minimap_red_at(b_centre));

    // An edit is pictured shortly after, without a refit.
    c.scene.node("b")->setPos(2000, 0);
    EXPECT_TRUE(wait_until([&] { return !minimap_red_at(b_centre); }, 2000));
    EXPECT_TRUE(minimap_red_at(QPointF(2080, 35)));

    // A click centres the canvas on the point under it.
    const QPointF target = minimap.to_widget(QPointF(1500, 700));
    QMouseEvent press(QEvent::MouseButtonPress, target, minimap.mapToGlobal(target), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&minimap, &press);
    const QPointF centre = c.canvas.mapToScene(c.canvas.viewport()->rect().center());
    EXPECT_NEAR(centre.x(), 1500, 8);
    EXPECT_NEAR(centre.y(), 700, 8);

    // The theme changes both the minimap's picture and the canvas's cached background.
    const QColor dark = render::diagram_palette(true).background;
    EXPECT_NE(c.frame().pixelColor(3, 3), dark);
    c.scene.set_dark(true);
    // (Under the tint that marks the canvas's visible area.)
    EXPECT_TRUE(wait_until(
        [&] {
            return minimap.grab().toImage().pixelColor(minimap.rect().center()).lightness() < 64;
        },
        2000));
    QApplication::processEvents();
    EXPECT_EQ(c.frame().pixelColor(3, 3), dark);
}

TEST(TopologyCanvas, ZoomButtonsGlideAroundTheCentreWithinTheLimits) {
    Canvas c(two_nodes(), 0.5);
    auto centre = [&] { return c.canvas.mapToScene(c.canvas.viewport()->rect().center()); };
    const QPointF before = centre();
    c.canvas.animate_zoom_by(1.2);
    c.canvas.animate_zoom_by(1.2); // a second press during the glide goes on from 0.6
    EXPECT_LT(c.canvas.zoom(), 0.72);
    EXPECT_TRUE(wait_until([&] { return std::abs(c.canvas.zoom() - 0.72) < 1e-9; }, 2000));
    EXPECT_NEAR(centre().x(), before.x(), 3);
    EXPECT_NEAR(centre().y(), before.y(), 3);

    for (int i = 0; i < 8; ++i)
        c.canvas.animate_zoom_by(1.2);
    EXPECT_TRUE(wait_until([&] { return c.canvas.zoom() == ui::TopologyCanvas::kMaxZoom; }, 2000));
}
