// The diagram on a QGraphicsScene: container boxes holding their resource nodes (which
// cannot leave them), edges following the nodes, grid snap, and the document read back
// from the items in its order. The scene says when the user changed something.
#pragma once

#include "core/topology/document.h"
#include "render/diagram_painter.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

#include <string>
#include <unordered_map>
#include <vector>

namespace vantrel::ui {

class TopologyScene;
class EdgeItem;

// A container or resource node; keeps its document node (position excepted, which is the
// item's own).
class NodeItem : public QGraphicsItem {
public:
    NodeItem(TopologyScene& scene, topology::Node node);
    enum { Type = UserType + 1 };
    int type() const override { return Type; }

    const topology::Node& node() const { return node_; }
    topology::Node& node() { return node_; }
    bool is_container() const { return node_.is_container(); }
    QSizeF size() const;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override;

    std::vector<EdgeItem*> edges; // edges that touch this node

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    TopologyScene& scene_;
    topology::Node node_;
    bool dragging_ = false; // the grid snaps what the user drags, not laid-out positions
};

// An edge the user can select and delete; the scene's EdgeLayer draws it.
class EdgeItem : public QGraphicsItem {
public:
    EdgeItem(topology::Edge edge, NodeItem* source, NodeItem* target);
    enum { Type = UserType + 2 };
    int type() const override { return Type; }

    const topology::Edge& edge() const { return edge_; }
    NodeItem* source() const { return source_; }
    NodeItem* target() const { return target_; }
    const QPainterPath& path() const { return path_; }
    void update_path();
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    topology::Edge edge_;
    NodeItem* source_;
    NodeItem* target_;
    QPainterPath path_;
    QRectF bounds_;
};

// Draws all edges of the scene in their order, between the containers and the free nodes.
// One item instead of thousands keeps a frame's item walk short, and at coarse zoom the
// edges of one colour go out as one batch of lines.
class EdgeLayer : public QGraphicsItem {
public:
    explicit EdgeLayer(const TopologyScene& scene);
    enum { Type = UserType + 3 };
    int type() const override { return Type; }
    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override;

    // An edge covering `area` changed its path or selection, or went away.
    void edge_changed(const QRectF& area);
    // The edge set was replaced.
    void reset();

private:
    struct Batch {
        QColor colour;
        bool selected = false;
        QVector<QLineF> lines;
    };
    void build_batches();
    bool paint_coarse_image(QPainter& painter, const QRectF& exposed) const;

    const TopologyScene& scene_;
    QRectF bounds_;
    std::vector<Batch> batches_;
    bool batches_valid_ = false;
};

class TopologyScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit TopologyScene(QObject* parent = nullptr);

    void set_dark(bool dark);
    bool dark() const { return dark_; }

    // Replaces everything with the document's nodes and edges.
    void load(const topology::Document& doc);
    // The current nodes (in document order, positions from the items) and edges.
    topology::Document document() const;

    const render::DiagramPalette& palette() const { return palette_; }
    EdgeLayer* edge_layer() const { return edge_layer_; }

    NodeItem* node(const std::string& id) const;
    const std::vector<NodeItem*>& nodes() const { return order_; }
    const std::vector<EdgeItem*>& edges() const { return edge_order_; }

    // Adds a free resource node; returns it.
    NodeItem* add_node(topology::Node node);
    // Deletes the selected items: a container takes its children along, and every edge
    // that touches a deleted node goes too. Returns whether anything was deleted.
    bool delete_selection();
    void remove_node(NodeItem* item);

    // Changes the stored node data of a node (confidence) and repaints it.
    void set_confidence(const std::string& id, const std::string& confidence);

    // Called by the items.
    void node_moved(NodeItem* item);

signals:
    // Position, add, remove or replace: the draft is now unsaved.
    void document_changed();
    // A new document or theme: views that picture the scene from a cache draw it again.
    void appearance_changed();

private:
    bool dark_ = false;
    render::DiagramPalette palette_;
    EdgeLayer* edge_layer_ = nullptr;
    bool loading_ = false;
    void drop_edge(EdgeItem* edge);

    std::vector<NodeItem*> order_;
    std::vector<EdgeItem*> edge_order_;
    std::unordered_map<std::string, NodeItem*> by_id_;
};

} // namespace vantrel::ui
