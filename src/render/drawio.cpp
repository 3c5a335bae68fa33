/*
 * Streams a topology document into draw.io XML in one pass: node ids are gathered first, then
 * every node becomes a vertex cell, and every edge with both ends present becomes an edge cell.
 * node_cell() builds the id for vertices, parents, sources and targets alike, which is what makes
 * the references resolve. Icons are encoded through a cache that lives for one render. The XML
 * writer works strictly forward, so a cell's attributes must all be written before its geometry
 * child.
 */
#include "render/drawio.h"

#include "core/topology/collapsed.h"
#include "core/topology/layout.h"
#include "core/topology/style.h"
#include "render/diagram_painter.h"
#include "render/icons.h"

#include <QXmlStreamWriter>

#include <map>
#include <unordered_set>

namespace vantrel::render {

namespace {

// Ten significant digits in 'g' form leave no trailing zeros: 240.0 becomes "240" and 1.5 stays
// "1.5". QString::number ignores the user's locale, so the decimal separator is a point on every
// machine.
QString number(double v) {
    return QString::number(v, 'g', 10);
}

// Cell ids carry a prefix so that no node or edge id can take the two root cells' "0"/"1".
QString node_cell(const std::string& id) {
    // The edge ids below start with "e" and a counter, so a node and an edge that share an id in
    // the document still get different cells.
    return QStringLiteral("n:") + QString::fromStdString(id);
}

// draw.io style values end at ';' and embed images as "data:image/svg+xml,<base64>".
QString icon_style_value(std::map<std::string, QString>& cache, const std::string& icon_path) {
    // Keyed by icon path, so a hundred nodes with one icon read and encode its SVG once.
    auto it = cache.find(icon_path);
    if (it != cache.end()) return it->second;
    // Base64 has no ';' in its alphabet, so the image data cannot end the style value early.
    const QString value =
        QStringLiteral("data:image/svg+xml,") + QString::fromLatin1(icon_svg(icon_path).toBase64());
    return cache.emplace(icon_path, value).first->second;
}

// Writes the geometry child of the vertex cell that is currently open. writeEmptyElement() leaves
// the tag open for the attributes that follow, and the cell itself can take no more attributes
// after this call.
void geometry(QXmlStreamWriter& w, double x, double y, double width, double height) {
    w.writeEmptyElement(QStringLiteral("mxGeometry"));
    w.writeAttribute(QStringLiteral("x"), number(x));
    w.writeAttribute(QStringLiteral("y"), number(y));
    w.writeAttribute(QStringLiteral("width"), number(width));
    w.writeAttribute(QStringLiteral("height"), number(height));
    w.writeAttribute(QStringLiteral("as"), QStringLiteral("geometry"));
}

} // namespace

QByteArray render_drawio(const topology::Document& doc) {
    std::map<std::string, QString> icons;
    // Complete before any cell is written, because both the parent check and the edge check ask
    // whether an id exists anywhere in the document.
    std::unordered_set<std::string> ids;
    for (const auto& n : doc.nodes)
        ids.insert(n.id);

    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("mxfile"));
    w.writeAttribute(QStringLiteral("host"), QStringLiteral("Vantrel"));
    w.writeStartElement(QStringLiteral("diagram"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("topology"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("Topology"));
    w.writeStartElement(QStringLiteral("mxGraphModel"));
    // The first entry names std::pair to give the brace list its element type; the plain pairs
    // after it convert to that type.
    for (const auto& [k, v] : {std::pair{"grid", "1"},
                               {"gridSize", "10"},
                               {"guides", "1"},
                               {"tooltips", "1"},
                               {"connect", "1"},
                               {"arrows", "1"},
                               {"fold", "1"},
                               {"page", "0"},
                               {"pageScale", "1"},
                               {"math", "0"},
                               {"shadow", "0"}})
        w.writeAttribute(QString::fromLatin1(k), QString::fromLatin1(v));
    // Cell "0" is the root of the mxGraph model and cell "1" its default layer; top-level nodes
    // and all edges hang from "1".
    w.writeStartElement(QStringLiteral("root"));
    w.writeEmptyElement(QStringLiteral("mxCell"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
    w.writeEmptyElement(QStringLiteral("mxCell"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("parent"), QStringLiteral("0"));

    // Containers come before their children in the document, as draw.io needs parents
    // before the cells inside them.
    for (const auto& n : doc.nodes) {
        // A parent id that no node carries counts as no parent, so the cell goes on the default
        // layer instead of naming a cell the file does not have.
        const bool parented = n.parent_id && ids.count(*n.parent_id);
        w.writeStartElement(QStringLiteral("mxCell"));
        w.writeAttribute(QStringLiteral("id"), node_cell(n.id));
        // Tested before is_container(), so a collapsed group that also counts as a container gets
        // the plain box and not the swimlane. The aggregate is read directly here, which relies on
        // is_collapsed() being true only when one is set.
        if (n.is_collapsed()) {
            // A collapsed group is a plain box: its title and type lines, nothing inside.
            std::string value = n.data.label;
            for (const auto& line : topology::aggregate_lines(*n.data.aggregate))
                value += "\n" + line;
            w.writeAttribute(QStringLiteral("value"), QString::fromStdString(value));
            w.writeAttribute(
                QStringLiteral("style"),
                QStringLiteral("rounded=1;dashed=1;dashPattern=6 4;fillColor=#F8FAFC;"
                               "strokeColor=#9CA3AF;align=left;verticalAlign=top;spacingLeft=10;"
                               "spacingTop=6;whiteSpace=wrap;html=0;"));
        } else if (n.is_container()) {
            w.writeAttribute(QStringLiteral("value"), QString::fromStdString(n.data.label));
            w.writeAttribute(
                QStringLiteral("style"),
                QStringLiteral("swimlane;rounded=1;dashed=1;dashPattern=6 4;startSize=30;"
                               "fillColor=none;swimlaneFillColor=#F8FAFC;strokeColor=#9CA3AF;"
                               "fontStyle=1;align=left;spacingLeft=10;container=1;collapsible=0;"
                               "whiteSpace=wrap;html=0;"));
        } else {
            w.writeAttribute(QStringLiteral("value"), QString::fromStdString(n.data.label));
            // A node without a confidence is coloured as "ambiguous".
            const std::string confidence = n.data.confidence.value_or("ambiguous");
            // The icon is the node's own path if it has one, else the one for its resource type,
            // with an empty type when that is missing too. The left spacing of 44 keeps the label
            // clear of the 32 wide icon. Both placeholders are filled by one arg() call, so
            // nothing inside the first value is taken for the second placeholder.
            w.writeAttribute(
                QStringLiteral("style"),
                QStringLiteral(
                    "label;rounded=1;whiteSpace=wrap;html=0;align=left;spacingLeft=44;"
                    "fillColor=#FFFFFF;strokeWidth=1.5;strokeColor=%1;image=%2;"
                    "imageWidth=32;imageHeight=32;imageAlign=left;imageVerticalAlign=middle;")
                    .arg(QString::fromStdString(topology::confidence_colour(confidence)),
                         icon_style_value(icons, n.data.icon_path.value_or(topology::icon_path(
                                                     n.data.resource_type.value_or(""))))));
        }
        w.writeAttribute(QStringLiteral("vertex"), QStringLiteral("1"));
        // mxGraph measures a child's position from its parent's corner. The x and y below go out
        // unconverted, so a parented node's coordinates have to be relative to that parent
        // already.
        w.writeAttribute(QStringLiteral("parent"),
                         parented ? node_cell(*n.parent_id) : QStringLiteral("1"));
        // Containers keep their own size, each missing dimension falling back to its default
        // separately; resource nodes all have one fixed size.
        if (n.is_container())
            geometry(w, n.x, n.y, n.width.value_or(topology::kDefaultContainerWidth),
                     n.height.value_or(topology::kDefaultContainerHeight));
        else
            geometry(w, n.x, n.y, topology::kNodeWidth, topology::kNodeHeight);
        w.writeEndElement();
    }

    // Keeps edge cells distinct even when edges share an id: two edges "a" become "e0:a" and
    // "e1:a". Skipped edges use up no number.
    int counter = 0;
    for (const auto& e : doc.edges) {
        // An edge to a node outside the document is dropped, as its source or target would refer
        // to no cell.
        if (!ids.count(e.source) || !ids.count(e.target)) continue;
        QString style = e.type == "smoothstep"
                            ? QStringLiteral("edgeStyle=orthogonalEdgeStyle;rounded=0;")
                            : QStringLiteral("curved=1;");
        // Exit (0.5, 1) is the middle of the source's bottom side and entry (0.5, 0) the middle of
        // the target's top, the same handles edge_path() joins on the canvas.
        style +=
            QStringLiteral("endArrow=none;html=0;exitX=0.5;exitY=1;entryX=0.5;entryY=0;"
                           "strokeColor=%1;strokeWidth=%2;")
                .arg(QString::fromStdString(e.style.stroke.empty() ? "#94a3b8" : e.style.stroke),
                     number(e.style.stroke_width));
        if (e.style.dasharray)
            style += QStringLiteral("dashed=1;dashPattern=%1;")
                         .arg(QString::fromStdString(*e.style.dasharray));
        w.writeStartElement(QStringLiteral("mxCell"));
        w.writeAttribute(QStringLiteral("id"),
                         QStringLiteral("e%1:").arg(counter++) + QString::fromStdString(e.id));
        // The canvas labels merged edges only.
        w.writeAttribute(QStringLiteral("value"), e.count ? merged_edge_label(e) : QString());
        w.writeAttribute(QStringLiteral("style"), style);
        w.writeAttribute(QStringLiteral("edge"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("parent"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("source"), node_cell(e.source));
        w.writeAttribute(QStringLiteral("target"), node_cell(e.target));
        // An edge has no box of its own: relative geometry lets draw.io route it from its two end
        // cells.
        w.writeEmptyElement(QStringLiteral("mxGeometry"));
        w.writeAttribute(QStringLiteral("relative"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("as"), QStringLiteral("geometry"));
        w.writeEndElement();
    }
    w.writeEndElement(); // root
    w.writeEndElement(); // mxGraphModel
    w.writeEndElement(); // diagram
    w.writeEndElement(); // mxfile
    w.writeEndDocument();
    return bytes;
}

} // namespace vantrel::render
