/*
 * Shows the topology scene in a view that pans and zooms, and mirrors it in a small minimap.
 * Wheel, glide and minimap zooms end up in set_zoom(), which rescales and then scrolls so that a
 * chosen scene point stays put; fit() sets its own scale and centre. Zooming, scrolling and
 * resizing emit viewport_changed, on which the minimap merely redraws its frame over a stored
 * picture, while scene edits restart a timer that renews that picture. Deleting and folding groups
 * are requested by signal, not done here.
 */
#include "ui/topology/topology_canvas.h"

#include "render/diagram_painter.h"
#include "ui/topology/topology_scene.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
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
    // Shift is taken out and Control put in, so Shift+Alt becomes Control+Alt; without Shift the
    // rebuilt event carries the modifiers as they came.
    Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier) mods = (mods & ~Qt::ShiftModifier) | Qt::ControlModifier;
    return QMouseEvent(event->type(), event->position(), event->scenePosition(),
                       event->globalPosition(), event->button(), event->buttons(), mods);
}

} // namespace

TopologyCanvas::TopologyCanvas(TopologyScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent), topology_(scene), zoom_animation_(new QVariantAnimation(this)) {
    zoom_animation_->setDuration(160);
    zoom_animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(zoom_animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& z) { set_zoom(z.toDouble(), zoom_anchor_); });
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    // set_zoom() does its own anchoring by scrolling; an anchor applied by Qt as well would shift
    // the view a second time.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Panning scrolls the cached background and draws only the strip that came into view.
    setCacheMode(QGraphicsView::CacheBackground);
    // A very large scene rectangle lets the user pan past the content in every direction.
    setSceneRect(-50000, -50000, 100000, 100000);
}

double TopologyCanvas::zoom() const {
    // The view's transform is only set to uniform scales here, so its horizontal factor is the
    // zoom.
    return transform().m11();
}

void TopologyCanvas::set_zoom(double z, const QPointF& anchor_scene) {
    z = std::clamp(z, kMinZoom, kMaxZoom);
    const QPointF anchor_view = mapFromScene(anchor_scene);
    setTransform(QTransform::fromScale(z, z));
    // Keep the anchor under the same view point.
    const QPointF now = mapFromScene(anchor_scene);
    const QPointF delta = now - anchor_view;
    // If the anchor stood at view x 200 and lands at 260, delta is 60, and scrolling 60 further
    // brings it back to 200. Rounding to whole pixels can leave it up to half a pixel off.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::lround(delta.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(delta.y())));
    emit viewport_changed();
}

void TopologyCanvas::zoom_by(double factor) {
    // A running glide would overwrite this zoom on its next tick.
    zoom_animation_->stop();
    set_zoom(zoom() * factor, mapToScene(viewport()->rect().center()));
}

void TopologyCanvas::animate_zoom_by(double factor) {
    // Read before stop(), which ends the running state. With factor 1.2, a first press at zoom 1
    // aims at 1.2; a second one at 1.1 starts from 1.1 but aims at 1.2 * 1.2 = 1.44, so quick
    // presses add up. The anchor is kept during a glide, so the point being zoomed on does not
    // drift.
    const bool gliding = zoom_animation_->state() == QAbstractAnimation::Running;
    const double from = zoom();
    const double base = gliding ? zoom_animation_->endValue().toDouble() : from;
    zoom_animation_->stop();
    if (!gliding) zoom_anchor_ = mapToScene(viewport()->rect().center());
    zoom_animation_->setStartValue(from);
    zoom_animation_->setEndValue(std::clamp(base * factor, kMinZoom, kMaxZoom));
    zoom_animation_->start();
}

void TopologyCanvas::fit(double padding) {
    zoom_animation_->stop();
    QRectF content;
    // Nodes inside a container are left out, so the frame follows the top-level boxes alone.
    for (auto* item : topology_->nodes())
        if (!item->parentItem()) content |= item->sceneBoundingRect();
    if (content.isEmpty()) content = QRectF(0, 0, 400, 300);
    content.adjust(-content.width() * padding, -content.height() * padding,
                   content.width() * padding, content.height() * padding);
    const QSizeF view = viewport()->size();
    // Content of 400 by 300 with padding 0.2 grows to 560 by 420; a view of 1120 by 630 then gives
    // 2 and 1.5, and the smaller one lets both sides fit.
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
    // With a gap of 20 the dots vanish below zoom 0.3, where they would be under 6 pixels apart.
    if (kDotGap * z < 6) return; // dots closer than a few pixels read as a grey wash
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The width is in scene units, so dividing by the zoom keeps the dots 1.5 pixels wide: at zoom
    // 0.5 it is 3.
    painter->setPen(QPen(colours.dot, 1.0 / z * 1.5));
    QVector<QPointF> dots;
    // Starts on a multiple of the gap at or before the edge, such as -40 for a left edge of -33,
    // so strips drawn separately share one grid.
    const double x0 = std::floor(rect.left() / kDotGap) * kDotGap;
    const double y0 = std::floor(rect.top() / kDotGap) * kDotGap;
    for (double y = y0; y < rect.bottom(); y += kDotGap)
        for (double x = x0; x < rect.right(); x += kDotGap)
            dots.push_back(QPointF(x, y));
    painter->drawPoints(dots.data(), int(dots.size()));
    painter->restore();
}

void TopologyCanvas::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120, so it counts as 1 and finer devices give fractions; half a notch
    // zooms by 1.2 to the power 0.5, about 1.095. A purely sideways turn gives 0 and leaves the
    // zoom alone.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    zoom_animation_->stop();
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

std::optional<std::string> TopologyCanvas::group_at(const QPoint& point) const {
    // items() lists the topmost item first; edges and the edge layer are passed over until a node
    // is met.
    for (auto* item : items(point)) {
        if (item->type() != NodeItem::Type) continue;
        const auto& node = static_cast<NodeItem*>(item)->node();
        // The topmost node decides: a resource inside an open group is not the group.
        if (node.is_container() && node.data.aggregate) return node.id;
        return std::nullopt;
    }
    return std::nullopt;
}

void TopologyCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const auto id = group_at(event->pos())) {
        const auto* item = topology_->node(*id);
        emit group_toggle_requested(QString::fromStdString(*id), item->node().is_collapsed());
        event->accept();
        return;
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}

void TopologyCanvas::contextMenuEvent(QContextMenuEvent* event) {
    const auto id = group_at(event->pos());
    if (!id) {
        QGraphicsView::contextMenuEvent(event);
        return;
    }
    const bool collapsed = topology_->node(*id)->node().is_collapsed();
    QMenu menu(this);
    const QString container = QString::fromStdString(*id);
    // The menu runs its own event loop, so the action keeps copies of the id and state instead of
    // a node pointer that might be gone by then.
    menu.addAction(
        collapsed ? "Expand group" : "Collapse group", this,
        [this, container, collapsed] { emit group_toggle_requested(container, collapsed); });
    menu.exec(event->globalPos());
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
    // Dragging, centerOn() and the scroll bar changes in set_zoom() come through here, so the
    // minimap follows each of them.
    emit viewport_changed();
}

void TopologyCanvas::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    emit viewport_changed();
}

TopologyMinimap::TopologyMinimap(TopologyCanvas* canvas, QWidget* parent)
    : QFrame(parent), canvas_(canvas), scene_(static_cast<TopologyScene*>(canvas->scene())),
      repicture_(new QTimer(this)) {
    setFixedSize(150, 100); // small: the canvas is what the user works on
    setFrameShape(QFrame::Box);
    setToolTip(QStringLiteral("Minimap"));
    // Edits come in bursts (a drag moves a node many times a second): picture once after.
    repicture_->setSingleShot(true);
    repicture_->setInterval(150);
    connect(repicture_, &QTimer::timeout, this, &TopologyMinimap::picture);
    for (auto signal : {&TopologyScene::document_changed, &TopologyScene::appearance_changed})
        connect(scene_, signal, repicture_, qOverload<>(&QTimer::start));
    connect(scene_, &QGraphicsScene::selectionChanged, repicture_, qOverload<>(&QTimer::start));
    connect(canvas_, &TopologyCanvas::viewport_changed, this, qOverload<>(&QWidget::update));
}

void TopologyMinimap::refit() {
    QRectF content;
    for (auto* item : scene_->nodes())
        if (!item->parentItem()) content |= item->sceneBoundingRect();
    if (content.isEmpty()) content = QRectF(0, 0, 400, 300);
    content_ = content.adjusted(-40, -40, 40, 40);
    // Keeps the aspect ratio, centred in the frame.
    const QRectF area = contentsRect();
    // The smaller ratio fits both sides: content padded to 480 by 380 in an area of 144 by 95
    // gives 0.3 and 0.25, so 0.25. The offset then puts the content's centre on the area's centre.
    const double z = std::min(area.width() / content_.width(), area.height() / content_.height());
    const QPointF offset = area.center() - content_.center() * z;
    to_widget_ = QTransform(z, 0, 0, z, offset.x(), offset.y());
    picture();
}

QPointF TopologyMinimap::to_scene(const QPointF& point) const {
    return to_widget_.inverted().map(point);
}

void TopologyMinimap::picture() {
    // refit() calls this directly, so a pending timer would only draw the same picture again.
    repicture_->stop();
    const double ratio = devicePixelRatioF();
    const QRect area = contentsRect();
    image_ = QImage(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    image_.fill(scene_->palette().background);
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    // The image starts at the contents corner, not the widget's, so the frame's offset is taken
    // off after the scene-to-widget mapping.
    p.setWorldTransform(to_widget_ * QTransform::fromTranslate(-area.left(), -area.top()));
    const QRectF shown = to_widget_.inverted().mapRect(QRectF(area));
    // Source and target are the same rectangle, so render() adds no scaling and the painter's
    // transform alone places the scene.
    scene_->render(&p, shown, shown, Qt::IgnoreAspectRatio);
    p.end();
    update();
}

void TopologyMinimap::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect area = contentsRect();
    p.setClipRect(area);
    p.drawImage(area.topLeft(), image_);
    const QRectF visible = canvas_->mapToScene(canvas_->viewport()->rect()).boundingRect();
    p.setPen(QPen(QColor("#2563eb"), 0));
    p.setBrush(QColor(37, 99, 235, 28));
    p.drawRect(to_widget_.mapRect(visible));
}

void TopologyMinimap::mousePressEvent(QMouseEvent* event) {
    canvas_->centerOn(to_scene(event->position()));
    event->accept();
}

void TopologyMinimap::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) canvas_->centerOn(to_scene(event->position()));
    event->accept();
}

void TopologyMinimap::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    // Zooms around the canvas's centre, not around the point under the pointer.
    if (steps != 0) canvas_->zoom_by(std::pow(1.2, steps));
    event->accept();
}

} // namespace vantrel::ui
