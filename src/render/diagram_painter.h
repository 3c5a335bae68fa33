// Paints the topology diagram with QPainter in canvas units: container boxes, resource
// nodes and edges, in the look the canvas, the PNG and the PDF share. Labels and icons drop
// out when they would be only a few device pixels tall.
#pragma once

#include "core/topology/document.h"
#include "core/topology/layout.h"

#include <QColor>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace vantrel::render {

struct DiagramPalette {
    QColor background, container_border, container_fill, chip_fill, chip_text, caption, node_fill,
        node_text, selection, dot;
};

// The canvas colours of the light or dark theme; the dark background is the theme's canvas
// colour oklch(0.18 0.012 264) in sRGB.
DiagramPalette diagram_palette(bool dark);

QRectF to_qrect(const topology::Rect& r);

// Below this scale a node is a few pixels across: plain boxes and solid lines without
// antialiasing look the same there and cost a fraction of curves, dashes and handles.
// Names are drawn down to this scale: the demo estate fitted into a 1024 by 680 window
// stays above it.
inline constexpr double kCoarseScale = 0.28;

// Whether names are drawn at `scale` device pixels per canvas unit, and their size in
// canvas units there.
bool labels_drawn(double scale);
double label_point(double scale);

// A name in at most two lines of `width`: whole when it fits, else broken at a "-", "_",
// "." or space so both lines fit, else shortened in the middle. Names that differ only at
// their end ("app-contoso-api", "app-contoso-portal") stay different.
QStringList fit_label(const QString& text, const QFontMetricsF& metrics, double width);

// `scale` is device pixels per canvas unit, for the level of detail.
void paint_container(QPainter& p, const topology::Node& node, const QRectF& box,
                     const DiagramPalette& colours, double scale, bool selected = false);

// `vector_icons`: draw the SVG itself (PDF, print) instead of a cached raster.
void paint_resource_node(QPainter& p, const topology::Node& node, const QRectF& box,
                         const DiagramPalette& colours, double scale, bool selected = false,
                         bool vector_icons = false);

// From the bottom handle of `source` to the top handle of `target`: a bezier for "default"
// edges, right-angled steps for "smoothstep" ones.
QPainterPath edge_path(const topology::Edge& edge, const QRectF& source, const QRectF& target);

// A merged edge's count pill takes the theme's node colours.
void paint_edge(QPainter& p, const topology::Edge& edge, const QPainterPath& path,
                const DiagramPalette& colours, double scale, bool selected = false);

// "100 depends on": what a merged edge between collapsed containers stands for.
QString merged_edge_label(const topology::Edge& edge);

// The stroke colour of an edge (its style's, or the default grey).
QColor edge_colour(const topology::Edge& edge);

// Edges of one colour at coarse scale, each the straight line paint_edge draws there, in
// one call: thousands of edges cost one pen change instead of thousands.
void paint_coarse_edges(QPainter& p, const QColor& colour, bool selected,
                        const QVector<QLineF>& lines);

// The whole document, containers first, then edges, then resource nodes, in canvas units.
void paint_document(QPainter& p, const topology::Document& doc, const DiagramPalette& colours,
                    double scale, bool vector_icons);

} // namespace vantrel::render
