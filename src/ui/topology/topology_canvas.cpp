#include "ui/topology/topology_canvas.h"

#include "render/diagram_painter.h"
#include "ui/topology/topology_scene.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vantrel::ui {

namespace {

constexpr double kDotGap = 20;

// Qt selects additively with Ctrl; the canvas's users expect Shift.
QMouseEvent shift_as_control(const QMouseEvent* event) {
    Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier) mods = (mods & ~Qt::ShiftModifier) | Qt::ControlModifier;
    return QMouseEvent(event->type(), event->position(), event->scenePosition(),
                       event->globalPosition(), event->button(), event->buttons(), mods);
}

} // namespace

TopologyCanvas::TopologyCanvas(TopologyScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent), topology_(scene) {
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // A very large scene rectangle lets the user pan past the content in every direction.
    setSceneRect(-50000, -50000, 100000, 100000);
}

double TopologyCanvas::zoom() const {
    return transform().m11();
}

void TopologyCanvas::set_zoom(double z, const QPointF& anchor_scene) {
    z = std::clamp(z, kMinZoom, kMaxZoom);
    const QPointF anchor_view = mapFromScene(anchor_scene);
    setTransform(QTransform::fromScale(z, z));
    // Keep the anchor under the same view point.
    const QPointF now = mapFromScene(anchor_scene);
    const QPointF delta = now - anchor_view;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::lround(delta.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(delta.y())));
    emit viewport_changed();
}

void TopologyCanvas::zoom_by(double factor) {
    set_zoom(zoom() * factor, mapToScene(viewport()->rect().center()));
}

void TopologyCanvas::fit(double padding) {
    QRectF content;
    for (auto* item : topology_->nodes())
        if (!item->parentItem()) content |= item->sceneBoundingRect();
    if (content.isEmpty()) content = QRectF(0, 0, 400, 300);
    content.adjust(-content.width() * padding, -content.height() * padding,
                   content.width() * padding, content.height() * padding);
    const QSizeF view = viewport()->size();
    const double z =
        std::clamp(std::min(view.width() / content.width(), view.height() / content.height()),
                   kMinZoom, kMaxZoom);
    setTransform(QTransform::fromScale(z, z));
    centerOn(content.center());
    emit viewport_changed();
}

void TopologyCanvas::drawBackground(QPainter* painter, const QRectF& rect) {
    const auto colours = render::diagram_palette(topology_->dark());
    painter->fillRect(rect, colours.background);
    const double z = zoom();
    if (kDotGap * z < 6) return; // dots closer than a few pixels read as a grey wash
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colours.dot, 1.0 / z * 1.5));
    QVector<QPointF> dots;
    const double x0 = std::floor(rect.left() / kDotGap) * kDotGap;
    const double y0 = std::floor(rect.top() / kDotGap) * kDotGap;
    for (double y = y0; y < rect.bottom(); y += kDotGap)
        for (double x = x0; x < rect.right(); x += kDotGap)
            dots.push_back(QPointF(x, y));
    painter->drawPoints(dots.data(), int(dots.size()));
    painter->restore();
}

void TopologyCanvas::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    set_zoom(zoom() * std::pow(1.2, steps), mapToScene(event->position().toPoint()));
    event->accept();
}

void TopologyCanvas::mousePressEvent(QMouseEvent* event) {
    // Shift-drag on the background draws a selection rectangle; a plain drag pans.
    setDragMode((event->modifiers() & Qt::ShiftModifier) ? QGraphicsView::RubberBandDrag
                                                         : QGraphicsView::ScrollHandDrag);
    QMouseEvent mapped = shift_as_control(event);
    QGraphicsView::mousePressEvent(&mapped);
}

void TopologyCanvas::mouseMoveEvent(QMouseEvent* event) {
    QMouseEvent mapped = shift_as_control(event);
    QGraphicsView::mouseMoveEvent(&mapped);
}

void TopologyCanvas::mouseReleaseEvent(QMouseEvent* event) {
    QMouseEvent mapped = shift_as_control(event);
    QGraphicsView::mouseReleaseEvent(&mapped);
}

void TopologyCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        emit delete_requested();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void TopologyCanvas::scrollContentsBy(int dx, int dy) {
    QGraphicsView::scrollContentsBy(dx, dy);
    emit viewport_changed();
}

void TopologyCanvas::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    emit viewport_changed();
}

TopologyMinimap::TopologyMinimap(TopologyCanvas* canvas, QWidget* parent)
    : QGraphicsView(canvas->scene(), parent), canvas_(canvas) {
    setInteractive(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedSize(200, 140);
    setFrameShape(QFrame::Box);
    setRenderHints(QPainter::Antialiasing);
    setToolTip(QStringLiteral("Minimap"));
    connect(canvas_, &TopologyCanvas::viewport_changed, viewport(), qOverload<>(&QWidget::update));
}

void TopologyMinimap::refit() {
    QRectF content;
    auto* s = static_cast<TopologyScene*>(scene());
    for (auto* item : s->nodes())
        if (!item->parentItem()) content |= item->sceneBoundingRect();
    if (content.isEmpty()) content = QRectF(0, 0, 400, 300);
    setSceneRect(content.adjusted(-40, -40, 40, 40));
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}

void TopologyMinimap::drawBackground(QPainter* painter, const QRectF& rect) {
    painter->fillRect(
        rect, render::diagram_palette(static_cast<TopologyScene*>(scene())->dark()).background);
}

void TopologyMinimap::drawForeground(QPainter* painter, const QRectF&) {
    const QRectF visible = canvas_->mapToScene(canvas_->viewport()->rect()).boundingRect();
    painter->save();
    painter->setPen(QPen(QColor("#2563eb"), 0));
    painter->setBrush(QColor(37, 99, 235, 28));
    painter->drawRect(visible);
    painter->restore();
}

void TopologyMinimap::mousePressEvent(QMouseEvent* event) {
    canvas_->centerOn(mapToScene(event->position().toPoint()));
    event->accept();
}

void TopologyMinimap::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        canvas_->centerOn(mapToScene(event->position().toPoint()));
    event->accept();
}

void TopologyMinimap::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) canvas_->zoom_by(std::pow(1.2, steps));
    event->accept();
}

} // namespace vantrel::ui
