/*
 * Holds the diagram as graphics items and keeps them in step with the topology document: load()
 * builds nodes and edges from it and document() writes them back with the current positions. A
 * moved node calls node_moved(), which lets its edges recompute their paths and report the changed
 * area to the one edge layer. That layer paints the edges, as coarse straight lines when zoomed
 * far out and in full detail otherwise. order_, edge_order_, by_id_ and the nodes' edge lists hold
 * plain pointers to the items, so removal has to update them before it deletes.
 */
#include "ui/topology/topology_scene.h"

#include "core/topology/layout.h"
#include "render/diagram_painter.h"
#include "render/line_raster.h"

#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace vantrel::ui {

namespace {

constexpr double kSnap = 10;

double snap(double v) {
    return std::round(v / kSnap) * kSnap;
}

} // namespace

NodeItem::NodeItem(TopologyScene& scene, topology::Node node)
    : scene_(scene), node_(std::move(node)) {
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    // Among top-level items, containers lie under the edges at 0 and other nodes above them; a
    // child is stacked along with its container.
    setZValue(is_container() ? -1 : 1);
    setPos(node_.x, node_.y);
}

QSizeF NodeItem::size() const {
    if (is_container())
        return {node_.width.value_or(topology::kDefaultContainerWidth),
                node_.height.value_or(topology::kDefaultContainerHeight)};
    return {topology::kNodeWidth, topology::kNodeHeight};
}

QRectF NodeItem::boundingRect() const {
    return QRectF(QPointF(0, 0), size()).adjusted(-5, -5, 5, 5);
}

void NodeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    const double scale = option->levelOfDetailFromTransform(painter->worldTransform());
    const auto& colours = scene_.palette();
    const QRectF box(QPointF(0, 0), size());
    if (is_container())
        render::paint_container(*painter, node_, box, colours, scale, isSelected());
    else
        render::paint_resource_node(*painter, node_, box, colours, scale, isSelected());
}

QVariant NodeItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    // The returned point is the one Qt applies, so a proposed move is corrected here before it
    // happens. Snapping is limited to drags, so a loaded position off the grid is not rounded.
    if (change == ItemPositionChange) {
        QPointF p = value.toPointF();
        if (dragging_) p = QPointF(snap(p.x()), snap(p.y()));
        // A node held by its container stays inside it.
        if (node_.extent_parent && parentItem()) {
            const auto* box = static_cast<const NodeItem*>(parentItem());
            // Positions are relative to the container. In one 205 wide, a node 100 wide can reach
            // x 105, so a drag snapped to 110 ends at 105, off the grid; a node larger than its
            // container is held at 0.
            const QSizeF outer = box->size(), inner = size();
            p.setX(std::clamp(p.x(), 0.0, std::max(0.0, outer.width() - inner.width())));
            p.setY(std::clamp(p.y(), 0.0, std::max(0.0, outer.height() - inner.height())));
        }
        return p;
    }
    if (change == ItemPositionHasChanged) scene_.node_moved(this);
    return QGraphicsItem::itemChange(change, value);
}

void NodeItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    dragging_ = true;
    QGraphicsItem::mousePressEvent(event);
}

void NodeItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsItem::mouseReleaseEvent(event);
    dragging_ = false;
}

// Nothing to paint of its own: the layer draws every edge, so a frame does not visit
// thousands of edge items. Hit testing and selection still use the item's shape.
EdgeItem::EdgeItem(topology::Edge edge, NodeItem* source, NodeItem* target)
    : edge_(std::move(edge)), source_(source), target_(target) {
    setFlags(ItemIsSelectable | ItemHasNoContents);
    setZValue(0);
    update_path();
}

void EdgeItem::update_path() {
    // Must come before bounds_ changes, as Qt needs the old rectangle to keep its records right.
    prepareGeometryChange();
    const QRectF before = bounds_;
    // Scene positions, because an end may sit inside a container. The edge itself stays at the
    // origin, so its path and bounds are scene coordinates too.
    const QRectF s(source_->scenePos(), source_->size());
    const QRectF t(target_->scenePos(), target_->size());
    path_ = render::edge_path(edge_, s, t);
    bounds_ = path_.boundingRect().adjusted(-4, -4, 4, 4);
    // While the constructor runs the edge is in no scene yet, so there is no layer to tell. Later
    // the old and new bounds are joined, so the former line is erased as well.
    if (auto* topology = static_cast<TopologyScene*>(scene()))
        topology->edge_layer()->edge_changed(before | bounds_);
}

QVariant EdgeItem::itemChange(GraphicsItemChange change, const QVariant& value) {
    if (change == ItemSelectedHasChanged && scene())
        static_cast<TopologyScene*>(scene())->edge_layer()->edge_changed(bounds_);
    return QGraphicsItem::itemChange(change, value);
}

QRectF EdgeItem::boundingRect() const {
    return bounds_;
}

QPainterPath EdgeItem::shape() const {
    QPainterPathStroker stroker;
    stroker.setWidth(8);
    return stroker.createStroke(path_);
}

EdgeLayer::EdgeLayer(const TopologyScene& scene) : scene_(scene) {
    // Without this flag Qt passes the whole bounding rectangle as exposedRect, and paint() could
    // not leave out what lies outside the exposed part.
    setFlags(ItemUsesExtendedStyleOption);
    // The layer spans the edges' whole area and must not take presses meant for the nodes and
    // edges.
    setAcceptedMouseButtons(Qt::NoButton);
    // Thousands of long lines are the bulk of a frame at fit zoom. Cached in device pixels,
    // a pan scrolls the picture and draws only the strip that came into view; an edit
    // redraws only the area of the edges it touched.
    setCacheMode(DeviceCoordinateCache);
    setZValue(0);
}

void EdgeLayer::reset() {
    prepareGeometryChange();
    bounds_ = QRectF();
    for (const auto* e : scene_.edges())
        bounds_ |= e->boundingRect();
    batches_valid_ = false;
    update();
}

void EdgeLayer::edge_changed(const QRectF& area) {
    if (!bounds_.contains(area)) {
        prepareGeometryChange();
        bounds_ |= area;
    }
    batches_valid_ = false;
    update(area);
}

// Runs of edges of one colour in edge order, so crossings show the colour they showed when
// each edge was drawn alone; the selected edges last, above the others.
void EdgeLayer::build_batches() {
    batches_.clear();
    std::vector<Batch> selected;
    for (const auto* e : scene_.edges()) {
        auto& into = e->isSelected() ? selected : batches_;
        const QColor colour = render::edge_colour(e->edge());
        if (into.empty() || into.back().colour != colour)
            into.push_back({colour, e->isSelected(), {}});
        // A coarse edge is one straight line from the start of its path to its end; bends are
        // dropped at this scale.
        into.back().lines.push_back(QLineF(e->path().elementAt(0), e->path().currentPosition()));
    }
    batches_.insert(batches_.end(), selected.begin(), selected.end());
    batches_valid_ = true;
}

// The coarse lines rasterised into an image of the exposed device area, then drawn in one
// go; false where that does not apply (a rotated view, a translucent edge colour).
bool EdgeLayer::paint_coarse_image(QPainter& painter, const QRectF& exposed) const {
    const QTransform to_device = painter.worldTransform();
    const QPaintDevice* device = painter.device();
    if (!device || to_device.type() > QTransform::TxScale) return false;
    for (const auto& batch : batches_)
        if (batch.colour.alpha() != 255) return false;
    const QRect area = to_device.mapRect(exposed).toAlignedRect().intersected(
        QRect(0, 0, device->width(), device->height()));
    // An empty area counts as done; false would make paint() draw the lines the other way.
    if (area.isEmpty()) return true;
    const double ratio = device->devicePixelRatioF();
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return false;
    image.fill(Qt::transparent);
    // Maps a device point to an image pixel: with the area starting at x 100 and a ratio of 2,
    // device x 130 becomes (130 - 100) * 2 = 60.
    const QTransform to_image = to_device * QTransform::fromTranslate(-area.x(), -area.y()) *
                                QTransform::fromScale(ratio, ratio);
    for (const auto& batch : batches_)
        render::rasterise_lines(image, to_image, batch.colour.rgb(), batch.selected ? 2 : 1,
                                batch.lines);
    image.setDevicePixelRatio(ratio);
    painter.save();
    painter.resetTransform();
    painter.drawImage(area.topLeft(), image);
    painter.restore();
    return true;
}

void EdgeLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    const double scale = option->levelOfDetailFromTransform(painter->worldTransform());
    if (scale < render::kCoarseScale) {
        // Built only when a coarse paint needs them, so many edge changes between two paints cost
        // one rebuild.
        if (!batches_valid_) build_batches();
        if (!paint_coarse_image(*painter, option->exposedRect))
            for (const auto& batch : batches_)
                render::paint_coarse_edges(*painter, batch.colour, batch.selected, batch.lines);
        return;
    }
    const QRectF exposed = option->exposedRect;
    painter->setRenderHint(QPainter::Antialiasing);
    for (const auto* e : scene_.edges()) {
        if (!e->boundingRect().intersects(exposed)) continue;
        render::paint_edge(*painter, e->edge(), e->path(), scene_.palette(), scale,
                           e->isSelected());
    }
}

// Relationship edges often span the whole diagram; in a BSP index every such edge sits in
// many leaves and each paint gathers and de-duplicates thousands of entries. A linear
// scan of the items' bounding rectangles is much cheaper at these counts.

TopologyScene::TopologyScene(QObject* parent)
    : QGraphicsScene(parent), palette_(render::diagram_palette(false)) {
    setItemIndexMethod(QGraphicsScene::NoIndex);
    edge_layer_ = new EdgeLayer(*this);
    addItem(edge_layer_);
}

void TopologyScene::set_dark(bool dark) {
    dark_ = dark;
    palette_ = render::diagram_palette(dark);
    for (auto* view : views())
        view->resetCachedContent();
    update();
    emit appearance_changed();
}

void TopologyScene::load(const topology::Document& doc) {
    loading_ = true;
    // Deletes the items, the edge layer among them, so the lists that point to them are emptied
    // and a new layer is made.
    clear();
    order_.clear();
    edge_order_.clear();
    by_id_.clear();
    edge_layer_ = new EdgeLayer(*this);
    addItem(edge_layer_);
    order_.reserve(doc.nodes.size());
    for (const auto& n : doc.nodes) {
        auto* item = new NodeItem(*this, n);
        order_.push_back(item);
        by_id_[n.id] = item;
    }
    // A second pass, because a node may come before its container in the document. An unknown
    // parent, or a node naming itself, leaves it at top level.
    for (auto* item : order_) {
        const auto& parent = item->node().parent_id;
        auto it = parent ? by_id_.find(*parent) : by_id_.end();
        if (it != by_id_.end() && it->second != item)
            item->setParentItem(it->second);
        else
            addItem(item);
        item->setPos(item->node().x, item->node().y);
    }
    for (const auto& e : doc.edges) {
        auto s = by_id_.find(e.source), t = by_id_.find(e.target);
        // An edge with a missing end is skipped, and so is absent from document() too.
        if (s == by_id_.end() || t == by_id_.end()) continue;
        auto* edge = new EdgeItem(e, s->second, t->second);
        s->second->edges.push_back(edge);
        if (t->second != s->second) t->second->edges.push_back(edge);
        edge_order_.push_back(edge);
        addItem(edge);
    }
    edge_layer_->reset();
    loading_ = false;
    // Loading is not an edit, so document_changed is not emitted, but the minimap still needs a
    // new picture.
    emit appearance_changed();
}

topology::Document TopologyScene::document() const {
    topology::Document doc;
    doc.nodes.reserve(order_.size());
    for (auto* item : order_) {
        topology::Node n = item->node();
        // Moves are kept in the item alone, so node_ may still hold the loaded position. Both are
        // relative to the container.
        n.x = item->pos().x();
        n.y = item->pos().y();
        doc.nodes.push_back(std::move(n));
    }
    doc.edges.reserve(edge_order_.size());
    for (auto* e : edge_order_)
        doc.edges.push_back(e->edge());
    return doc;
}

void TopologyScene::drop_edge(EdgeItem* e) {
    for (auto* end : {e->source(), e->target()}) {
        auto& list = end->edges;
        list.erase(std::remove(list.begin(), list.end(), e), list.end());
    }
    edge_order_.erase(std::remove(edge_order_.begin(), edge_order_.end(), e), edge_order_.end());
    edge_layer_->edge_changed(e->boundingRect());
    removeItem(e);
    delete e;
}

NodeItem* TopologyScene::node(const std::string& id) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
}

NodeItem* TopologyScene::add_node(topology::Node n) {
    n.parent_id.reset();
    n.extent_parent = false;
    auto* item = new NodeItem(*this, std::move(n));
    order_.push_back(item);
    by_id_[item->node().id] = item;
    addItem(item);
    emit document_changed();
    return item;
}

void TopologyScene::remove_node(NodeItem* item) {
    // Children go first: deleting a container would delete its child items too and leave their
    // pointers in order_ and by_id_.
    for (auto* child : item->childItems())
        if (child->type() == NodeItem::Type) remove_node(static_cast<NodeItem*>(child));
    // Works on a copy, as drop_edge() erases from the node's own list.
    for (auto* e : std::vector<EdgeItem*>(item->edges))
        drop_edge(e);
    order_.erase(std::remove(order_.begin(), order_.end(), item), order_.end());
    by_id_.erase(item->node().id);
    item->setParentItem(nullptr);
    removeItem(item);
    delete item;
}

bool TopologyScene::delete_selection() {
    const auto selected = selectedItems();
    if (selected.isEmpty()) return false;
    std::vector<std::string> node_ids;
    std::vector<EdgeItem*> edge_items;
    for (auto* item : selected) {
        if (item->type() == NodeItem::Type)
            node_ids.push_back(static_cast<NodeItem*>(item)->node().id);
        else if (item->type() == EdgeItem::Type)
            edge_items.push_back(static_cast<EdgeItem*>(item));
    }
    // Edges go before nodes: removing a node deletes its edges, which would leave dangling
    // pointers in edge_items.
    for (auto* e : edge_items)
        drop_edge(e);
    // By id: deleting a container may already have taken a selected child with it.
    for (const auto& id : node_ids)
        if (auto* item = node(id)) remove_node(item);
    emit document_changed();
    return true;
}

void TopologyScene::set_confidence(const std::string& id, const std::string& confidence) {
    if (auto* item = node(id)) {
        item->node().data.confidence = confidence;
        item->update();
        emit document_changed();
    }
}

void TopologyScene::node_moved(NodeItem* item) {
    if (loading_) return;
    for (auto* e : item->edges)
        e->update_path();
    // A child keeps its position relative to the container, so Qt reports no move for it although
    // it has shifted in the scene; its edges are updated from here.
    for (auto* child : item->childItems())
        if (child->type() == NodeItem::Type)
            for (auto* e : static_cast<NodeItem*>(child)->edges)
                e->update_path();
    emit document_changed();
}

} // namespace vantrel::ui
