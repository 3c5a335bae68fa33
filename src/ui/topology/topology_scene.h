// The diagram on a QGraphicsScene: container boxes holding their resource nodes (which
// cannot leave them), edges following the nodes, grid snap, and the document read back
// from the items in its order. The scene says when the user changed something.
#pragma once

#include "core/topology/document.h"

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

class EdgeItem : public QGraphicsItem {
public:
    EdgeItem(topology::Edge edge, NodeItem* source, NodeItem* target);
    enum { Type = UserType + 2 };
    int type() const override { return Type; }

    const topology::Edge& edge() const { return edge_; }
    NodeItem* source() const { return source_; }
    NodeItem* target() const { return target_; }
    void update_path();
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override;

private:
    topology::Edge edge_;
    NodeItem* source_;
    NodeItem* target_;
    QPainterPath path_;
    QRectF bounds_;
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

private:
    bool dark_ = false;
    bool loading_ = false;
    void drop_edge(EdgeItem* edge);

    std::vector<NodeItem*> order_;
    std::vector<EdgeItem*> edge_order_;
    std::unordered_map<std::string, NodeItem*> by_id_;
};

} // namespace vantrel::ui
