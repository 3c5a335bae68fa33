// The diagram canvas: pan by dragging the background, zoom 0.1 to 2 with the wheel or the
// buttons, Shift to add to the selection or drag a selection rectangle, Delete to delete,
// fit to content, a dotted background, and a minimap that pans and zooms the canvas.
#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QTimer>
#include <QVariantAnimation>

#include <optional>
#include <string>

namespace vantrel::ui {

class TopologyScene;

class TopologyCanvas : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.1, kMaxZoom = 2;

    explicit TopologyCanvas(TopologyScene* scene, QWidget* parent = nullptr);

    double zoom() const;
    void set_zoom(double zoom, const QPointF& anchor_scene);
    void zoom_by(double factor);
    // The same around the view's centre, gliding there in a short animation (the zoom
    // buttons); a press during the glide continues from where it was going.
    void animate_zoom_by(double factor);
    // Fits the content with this share of its size as padding on each side.
    void fit(double padding = 0.2);

    // The resource-group container of a collapsed diagram at this viewport point, if any.
    std::optional<std::string> group_at(const QPoint& point) const;

signals:
    void delete_requested();
    // A double-click or the context menu on a group of a collapsed diagram: show its
    // resources (`expand`) or fold them away again.
    void group_toggle_requested(const QString& container_id, bool expand);
    void viewport_changed();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TopologyScene* topology_;
    QVariantAnimation* zoom_animation_;
    QPointF zoom_anchor_;
};

// The whole diagram in small, with the canvas's visible area marked; a click or drag moves
// the canvas there, the wheel zooms it. The diagram is pictured once into an image and drawn
// again only after it changed, so panning the canvas repaints a frame, not the scene.
class TopologyMinimap : public QFrame {
    Q_OBJECT
public:
    TopologyMinimap(TopologyCanvas* canvas, QWidget* parent = nullptr);
    // Frames the content again and pictures it.
    void refit();
    // The scene point under a point of this widget, and back.
    QPointF to_scene(const QPointF& point) const;
    QPointF to_widget(const QPointF& scene_point) const { return to_widget_.map(scene_point); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void picture();

    TopologyCanvas* canvas_;
    TopologyScene* scene_;
    QRectF content_;
    QTransform to_widget_; // scene to widget
    QImage image_;
    QTimer* repicture_;
};

} // namespace vantrel::ui
