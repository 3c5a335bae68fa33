/*
 * Turns a topology document into the bytes of a PNG, PDF, SVG, JSON or draw.io file.
 * export_bytes() picks the renderer, and DiagramFiles::render() wraps it for callers that work
 * with standard strings. PNG and PDF share one path: capture_geometry() chooses the frame and
 * zoom, and paint_document() draws into it. SVG is written element by element in diagram units
 * with a frame of its own, so a change to the painter's look has to be repeated there by hand. No
 * state is kept between calls, but the drawn formats use Qt fonts and therefore need a running
 * QGuiApplication.
 */
#include "render/diagram_export.h"

#include "core/topology/collapsed.h"
#include "core/topology/layout.h"
#include "core/topology/style.h"
#include "render/diagram_painter.h"
#include "render/drawio.h"
#include "render/icons.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace vantrel::render {

namespace {

// Sides are in logical pixels, before the pixel ratio: the largest PNG is 2048 * 2 = 4096 pixels
// on a side. The padding is a share of the diagram's size, applied on each side.
constexpr double kMaxSide = 2048, kMinSide = 256, kCapturePadding = 0.02;
constexpr double kMinZoom = 0.05, kMaxZoom = 2, kPixelRatio = 2;

} // namespace

// Gives, in this order, the suggested file name, the file dialog's filter and the message for a
// finished export.
ExportTarget export_target(ExportFormat format) {
    switch (format) {
    case ExportFormat::Png:
        return {"topology-draft.png", "PNG Image (*.png)", "PNG exported"};
    case ExportFormat::Pdf:
        return {"topology-draft.pdf", "PDF Document (*.pdf)", "PDF exported"};
    case ExportFormat::Svg:
        return {"topology-draft.svg", "SVG Image (*.svg)", "SVG exported"};
    case ExportFormat::Json:
        return {"topology-architecture.json", "JSON (*.json)", "JSON exported"};
    case ExportFormat::Drawio:
        return {"topology-draft.drawio", "draw.io Diagram (*.drawio)", "draw.io file exported"};
    }
    // Reached only for a value outside the enumeration; the same holds for the end of
    // export_bytes().
    return {};
}

// Finds the image size and the transform that centres the whole diagram in it. A 4096 by 1024
// diagram is scaled by 0.5 to a 2048 by 512 image, and the padding then lowers the zoom to 2048 /
// (4096 * 1.04), about 0.48. A 100 by 50 diagram gets the minimum 256 by 256 image; 256 / 104
// would give a zoom of 2.46, which is held at 2.
Capture capture_geometry(const topology::Document& doc) {
    const topology::Rect b = topology::bounds(topology::canvas_rects(doc.nodes));
    Capture c;
    // Without anything to show there is no width or height to divide by, so the smallest square is
    // returned with the zoom and transform a new Capture has.
    if (b.empty()) {
        c.size = QSize(static_cast<int>(kMinSide), static_cast<int>(kMinSide));
        return c;
    }
    // Capped at 1, so a small diagram does not enlarge the image beyond the minimum side. The two
    // sides are raised to that minimum separately, so a long, thin diagram may get an image of
    // other proportions than its own.
    const double scale = std::min(1.0, kMaxSide / std::max(b.width, b.height));
    c.size = QSize(static_cast<int>(std::max(kMinSide, std::round(b.width * scale))),
                   static_cast<int>(std::max(kMinSide, std::round(b.height * scale))));
    const double pad = 1 + 2 * kCapturePadding;
    // The smaller ratio wins, so that both directions fit.
    c.zoom =
        std::clamp(std::min(c.size.width() / (b.width * pad), c.size.height() / (b.height * pad)),
                   kMinZoom, kMaxZoom);
    const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    // QTransform applies the last call first: a point is moved so that the diagram's centre is the
    // origin, then scaled, then moved to the middle of the image. Another order would scale the
    // offsets too.
    c.transform.translate(c.size.width() / 2.0, c.size.height() / 2.0);
    c.transform.scale(c.zoom, c.zoom);
    c.transform.translate(-cx, -cy);
    return c;
}

// The image has twice the logical size in each direction, and the painter is scaled to match, so
// the geometry can stay in logical pixels.
QImage render_image(const topology::Document& doc, bool dark) {
    const Capture c = capture_geometry(doc);
    const DiagramPalette colours = diagram_palette(dark);
    QImage image(c.size * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.fill(colours.background);
    QPainter p(&image);
    p.scale(kPixelRatio, kPixelRatio);
    // The true argument combines the capture transform with the scale already set; without it the
    // pixel ratio would be lost and the diagram would fill only a quarter of the image.
    p.setTransform(c.transform, true);
    paint_document(p, doc, colours, c.zoom * kPixelRatio, false);
    return image;
}

// The buffer writes directly into the byte array, so the array is complete once save() returns.
QByteArray render_png(const topology::Document& doc, bool dark) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    render_image(doc, dark).save(&buffer, "PNG");
    return bytes;
}

// Lays out one A3 landscape page: a title, two small lines, and the diagram below them. Positions
// are written in millimetres and multiplied by dpmm; at 1200 dots per inch that is about 47.2, so
// 20 mm becomes some 945 units.
QByteArray render_pdf(const topology::Document& doc, const QString& project_name,
                      const QString& generated, bool dark) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setTitle(project_name + QStringLiteral(" - Azure Topology Draft"));
    pdf.setCreator(QStringLiteral("Vantrel"));
    // The layout has to be set before the painter starts, as a later change would apply only to
    // the next page. Zero margins put the origin at the paper's corner, so positions are measured
    // from the paper's edge.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    const double dpmm = pdf.resolution() / 25.4; // device units per millimetre
    // A3 landscape in millimetres; these must change together with the page layout above.
    const double page_w = 420, page_h = 297;

    QPainter p(&pdf);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont title;
    title.setPointSizeF(16);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QPointF(20 * dpmm, 20 * dpmm),
               project_name + QStringLiteral(" - Azure Topology Draft"));
    QFont small;
    small.setPointSizeF(10);
    p.setFont(small);
    p.setPen(QColor(128, 128, 128));
    p.drawText(QPointF(20 * dpmm, 28 * dpmm), QStringLiteral("Generated: ") + generated);
    p.drawText(QPointF(20 * dpmm, 34 * dpmm),
               QStringLiteral("DRAFT - For orientation purposes only"));

    // The captured image's frame, scaled to fit below the title, drawn as vectors.
    const Capture c = capture_geometry(doc);
    // Millimetres per logical pixel. The diagram may take 380 by 237 mm: 20 mm is left free at
    // each side, and the frame starts at 45 mm and ends at 282 mm at the latest. A 2048 by 512
    // capture gives min(0.186, 0.463), so its frame is 380 by 95 mm.
    const double fit = std::min((page_w - 40) / c.size.width(), (page_h - 60) / c.size.height());
    const QRectF frame(20 * dpmm, 45 * dpmm, c.size.width() * fit * dpmm,
                       c.size.height() * fit * dpmm);
    const DiagramPalette colours = diagram_palette(dark);
    p.fillRect(frame, colours.background);
    // Set while the painter still works in page units; after the transforms below the same
    // rectangle would mean a different area.
    p.setClipRect(frame);
    p.translate(frame.topLeft());
    p.scale(fit * dpmm, fit * dpmm);
    // Combined with the frame's offset and scale, as in render_image(). The product passed on the
    // next line is the resulting number of device units per diagram unit.
    p.setTransform(c.transform, true);
    paint_document(p, doc, colours, c.zoom * fit * dpmm, true);
    // Ending the painter writes the rest of the PDF into the buffer, so it must happen before the
    // bytes are returned.
    p.end();
    return bytes;
}

namespace {

// Up to ten significant digits without trailing zeros, so 0.1 + 0.2 is written as 0.3.
// QString::number() uses a point as decimal sign in every locale, which SVG requires.
QString number(double v) {
    return QString::number(v, 'g', 10);
}

// Translates a painter path into the commands of an SVG "d" attribute, with absolute coordinates
// throughout.
QString path_data(const QPainterPath& path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += QStringLiteral("M%1 %2").arg(number(e.x), number(e.y));
        } else if (e.isLineTo()) {
            d += QStringLiteral(" L%1 %2").arg(number(e.x), number(e.y));
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            // Qt stores a cubic curve as three elements in a row: the first control point, the
            // second one and the end point. All three go into one C command, and the index skips
            // the two just used.
            const auto c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            d += QStringLiteral(" C%1 %2 %3 %4 %5 %6")
                     .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(end.x),
                          number(end.y));
            i += 2;
        }
    }
    return d;
}

// Copies an icon's SVG content (not its root element) into a <symbol>.
void write_symbol(QXmlStreamWriter& w, const QString& id, const QByteArray& svg) {
    w.writeStartElement(QStringLiteral("symbol"));
    w.writeAttribute(QStringLiteral("id"), id);
    QXmlStreamReader r(svg);
    // Counts open elements, with the icon's root at 1. For a root holding one group, the root is
    // seen at 1 and left out, the group is written at 2, its end brings the count back to 1 and is
    // written, and the root's end is left out.
    int depth = 0;
    bool view_box_written = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (++depth == 1) {
                const auto vb = r.attributes().value(QStringLiteral("viewBox"));
                // Must come before any content, because the writer accepts attributes only while
                // the start tag is open. The viewBox is the only attribute taken from the root; an
                // icon without one gets an 18 by 18 box.
                w.writeAttribute(QStringLiteral("viewBox"),
                                 vb.isEmpty() ? QStringLiteral("0 0 18 18") : vb.toString());
                view_box_written = true;
                continue;
            }
        } else if (r.isEndElement()) {
            // Tests the count before lowering it, so just the root's own end is skipped; the
            // symbol is closed by the call at the end.
            if (depth-- == 1) continue;
        } else if (r.isStartDocument() || r.isEndDocument() || r.isDTD()) {
            continue;
        }
        // At depth 0 this drops comments and white space outside the root.
        if (depth >= 1) w.writeCurrentToken(r);
    }
    // No root was found, for example because the icon was empty. Nothing has been written inside
    // the symbol then, so its start tag can still take the attribute.
    if (!view_box_written) w.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 18 18"));
    w.writeEndElement();
}

// The y value is the text's baseline, not its top. The font family is inherited from the root
// element, and writeCharacters() escapes markup characters in labels.
void write_text(QXmlStreamWriter& w, double x, double y, int size, const QString& fill,
                const QString& text, bool bold = false) {
    w.writeStartElement(QStringLiteral("text"));
    w.writeAttribute(QStringLiteral("x"), number(x));
    w.writeAttribute(QStringLiteral("y"), number(y));
    w.writeAttribute(QStringLiteral("font-size"), QString::number(size));
    if (bold) w.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
    w.writeAttribute(QStringLiteral("fill"), fill);
    w.writeCharacters(text);
    w.writeEndElement();
}

} // namespace

// Writes the diagram in its own coordinates, without the size limits of capture_geometry(): one
// 4000 units wide becomes an SVG 4040 wide. SVG paints in document order, so the background,
// containers, edges and resource nodes must be written in that sequence. The entry rects[i]
// belongs to doc.nodes[i] throughout.
QByteArray render_svg(const topology::Document& doc, bool dark) {
    const auto rects = topology::canvas_rects(doc.nodes);
    const topology::Rect b = topology::bounds(rects);
    const DiagramPalette colours = diagram_palette(dark);
    QFont label_font;
    // Size and weight must match those passed to write_text() for resource labels, since
    // fit_label() breaks the lines by these metrics.
    label_font.setPixelSize(11);
    label_font.setBold(true);
    const QFontMetricsF label_metrics(label_font);
    const double pad = 20;
    const QRectF view = b.empty()
                            ? QRectF(0, 0, 256, 256)
                            : QRectF(b.x - pad, b.y - pad, b.width + 2 * pad, b.height + 2 * pad);
    // The keys are views into the document's own id strings, so no copies are made and the map is
    // valid only while the document is unchanged. With duplicate ids the first node is kept.
    std::unordered_map<std::string_view, std::size_t> index;
    for (std::size_t i = 0; i < doc.nodes.size(); ++i)
        index.emplace(doc.nodes[i].id, i);

    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(false);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("svg"));
    w.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    // Declared on the root because the icon references below write their attribute as xlink:href.
    w.writeNamespace(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("xlink"));
    w.writeAttribute(QStringLiteral("width"), number(view.width()));
    w.writeAttribute(QStringLiteral("height"), number(view.height()));
    w.writeAttribute(
        QStringLiteral("viewBox"),
        QStringLiteral("%1 %2 %3 %4")
            .arg(number(view.x()), number(view.y()), number(view.width()), number(view.height())));
    w.writeAttribute(QStringLiteral("font-family"),
                     QStringLiteral("Inter, Segoe UI, Helvetica, Arial, sans-serif"));

    // One symbol per distinct icon, used by every node that shows it.
    std::map<std::string, QString> symbols;
    // First collects the distinct icons, with ids still blank; repeated ones change nothing. The
    // ids are given out afterwards in the map's sorted order, so they do not depend on the order
    // of the nodes.
    for (const auto& n : doc.nodes) {
        if (n.is_container()) continue;
        const QString resource = icon_resource(n.data.icon_path.value_or(""));
        symbols.emplace(resource.toStdString(), QString());
    }
    w.writeStartElement(QStringLiteral("defs"));
    int counter = 0;
    for (auto& [resource, id] : symbols) {
        id = QStringLiteral("icon-%1").arg(counter++);
        QFile file(QString::fromStdString(resource));
        // A file that does not open yields no bytes, and write_symbol() then writes an empty
        // symbol, so references to its id still resolve.
        file.open(QIODevice::ReadOnly);
        write_symbol(w, id, file.readAll());
    }
    w.writeEndElement();

    // SVG has no background colour of its own, so a rectangle covers the view. It needs the view's
    // x and y, which are seldom 0.
    w.writeEmptyElement(QStringLiteral("rect"));
    w.writeAttribute(QStringLiteral("x"), number(view.x()));
    w.writeAttribute(QStringLiteral("y"), number(view.y()));
    w.writeAttribute(QStringLiteral("width"), number(view.width()));
    w.writeAttribute(QStringLiteral("height"), number(view.height()));
    w.writeAttribute(QStringLiteral("fill"), colours.background.name());

    // Containers are drawn in document order, so where two overlap, the later one lies on top.
    for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
        const auto& n = doc.nodes[i];
        if (!n.is_container()) continue;
        const auto& r = rects[i];
        w.writeStartElement(QStringLiteral("g"));
        w.writeAttribute(QStringLiteral("class"), QStringLiteral("node container"));
        w.writeAttribute(QStringLiteral("data-id"), QString::fromStdString(n.id));
        w.writeEmptyElement(QStringLiteral("rect"));
        w.writeAttribute(QStringLiteral("x"), number(r.x));
        w.writeAttribute(QStringLiteral("y"), number(r.y));
        w.writeAttribute(QStringLiteral("width"), number(r.width));
        w.writeAttribute(QStringLiteral("height"), number(r.height));
        w.writeAttribute(QStringLiteral("rx"), QStringLiteral("12"));
        w.writeAttribute(QStringLiteral("fill"), colours.container_fill.name());
        // QColor::name() leaves out the alpha value, so the opacity is written separately.
        w.writeAttribute(QStringLiteral("fill-opacity"), number(colours.container_fill.alphaF()));
        w.writeAttribute(QStringLiteral("stroke"), colours.container_border.name());
        w.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("1.5"));
        w.writeAttribute(QStringLiteral("stroke-dasharray"), QStringLiteral("6 4"));
        write_text(w, r.x + 16, r.y + 24, 12, colours.chip_text.name(),
                   QString::fromStdString(n.data.label), true);
        write_text(w, r.x + 16, r.y + 38, 8, colours.caption.name(),
                   QString::fromStdString(topology::container_caption(
                                              n.data.container_type.value_or("resource-group")))
                       .toUpper());
        // Relies on the aggregate being set whenever is_collapsed() is true, as it is dereferenced
        // without a test.
        if (n.is_collapsed()) {
            const auto lines = topology::aggregate_lines(*n.data.aggregate);
            // Stops at the first line whose baseline would fall below the box. With a height of
            // 100 the baselines 56, 72 and 88 fit and 104 does not, so three lines appear. The
            // first is larger and bold, as a heading.
            for (std::size_t l = 0; l < lines.size() && 56 + 16 * l <= r.height; ++l)
                write_text(w, r.x + 16, r.y + 56 + 16 * static_cast<double>(l), l == 0 ? 11 : 10,
                           l == 0 ? colours.node_text.name() : colours.caption.name(),
                           QString::fromStdString(lines[l]), l == 0);
        }
        w.writeEndElement();
    }

    for (const auto& e : doc.edges) {
        auto s = index.find(e.source), t = index.find(e.target);
        // An edge whose source or target is not among the nodes has no rectangle to start or end
        // at, so it is left out.
        if (s == index.end() || t == index.end()) continue;
        const QPainterPath path =
            edge_path(e, to_qrect(rects[s->second]), to_qrect(rects[t->second]));
        w.writeEmptyElement(QStringLiteral("path"));
        w.writeAttribute(QStringLiteral("class"), QStringLiteral("edge"));
        w.writeAttribute(QStringLiteral("data-id"), QString::fromStdString(e.id));
        w.writeAttribute(QStringLiteral("d"), path_data(path));
        w.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
        w.writeAttribute(
            QStringLiteral("stroke"),
            QString::fromStdString(e.style.stroke.empty() ? "#94a3b8" : e.style.stroke));
        w.writeAttribute(QStringLiteral("stroke-width"), number(e.style.stroke_width));
        if (e.style.dasharray)
            w.writeAttribute(QStringLiteral("stroke-dasharray"),
                             QString::fromStdString(*e.style.dasharray));
        // Only an edge that carries a count gets a label. It is centred on the path's middle
        // point, and the 4 units added to y lower the baseline so that the text sits across the
        // line.
        if (e.count) {
            const QPointF mid = path.pointAtPercent(0.5);
            w.writeStartElement(QStringLiteral("text"));
            w.writeAttribute(QStringLiteral("class"), QStringLiteral("edge-count"));
            w.writeAttribute(QStringLiteral("x"), number(mid.x()));
            w.writeAttribute(QStringLiteral("y"), number(mid.y() + 4));
            w.writeAttribute(QStringLiteral("font-size"), QStringLiteral("10"));
            w.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
            w.writeAttribute(QStringLiteral("text-anchor"), QStringLiteral("middle"));
            w.writeAttribute(QStringLiteral("fill"), colours.node_text.name());
            w.writeAttribute(QStringLiteral("stroke"), colours.background.name());
            w.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("3"));
            // Paints the background-coloured outline before the fill, so it forms a halo that
            // separates the text from the line without thinning the letters.
            w.writeAttribute(QStringLiteral("paint-order"), QStringLiteral("stroke"));
            w.writeCharacters(merged_edge_label(e));
            w.writeEndElement();
        }
    }

    // Written after the edges, so the filled boxes cover lines that run behind them.
    for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
        const auto& n = doc.nodes[i];
        if (n.is_container()) continue;
        const auto& r = rects[i];
        // A node without a confidence value is treated as ambiguous, and so is flagged below.
        const std::string confidence = n.data.confidence.value_or("ambiguous");
        w.writeStartElement(QStringLiteral("g"));
        w.writeAttribute(QStringLiteral("class"), QStringLiteral("node resource"));
        w.writeAttribute(QStringLiteral("data-id"), QString::fromStdString(n.id));
        w.writeEmptyElement(QStringLiteral("rect"));
        // A stroke is centred on its outline, so the box is inset by half of 1.5. For a width of
        // 100 the rectangle is 98.5 wide, and with its border it fills exactly 100.
        w.writeAttribute(QStringLiteral("x"), number(r.x + 0.75));
        w.writeAttribute(QStringLiteral("y"), number(r.y + 0.75));
        w.writeAttribute(QStringLiteral("width"), number(r.width - 1.5));
        w.writeAttribute(QStringLiteral("height"), number(r.height - 1.5));
        w.writeAttribute(QStringLiteral("rx"), QStringLiteral("8"));
        w.writeAttribute(QStringLiteral("fill"), colours.node_fill.name());
        w.writeAttribute(QStringLiteral("stroke"),
                         QString::fromStdString(topology::confidence_colour(confidence)));
        w.writeAttribute(QStringLiteral("stroke-width"), QStringLiteral("1.5"));
        w.writeEmptyElement(QStringLiteral("use"));
        // The key must be formed just as in the collecting loop above; operator[] would add a
        // blank id for an unknown key, and the reference would lead nowhere.
        w.writeAttribute(QStringLiteral("xlink:href"),
                         QLatin1Char('#') +
                             symbols[icon_resource(n.data.icon_path.value_or("")).toStdString()]);
        w.writeAttribute(QStringLiteral("x"), number(r.x + 12));
        w.writeAttribute(QStringLiteral("y"), number(r.y + r.height / 2 - 16));
        w.writeAttribute(QStringLiteral("width"), QStringLiteral("32"));
        w.writeAttribute(QStringLiteral("height"), QStringLiteral("32"));
        const bool flagged = confidence != "confirmed";
        // Broken and shortened as the PNG and PDF do, so a NIC and a public IP named after
        // the same VM do not both read "vm-web-prod-01-…".
        const QStringList lines =
            fit_label(QString::fromStdString(n.data.label), label_metrics, r.width - 64);
        // Centres the label lines and the optional confidence line as one block. Two lines with a
        // flag take 32 + 14 = 46; in a node 80 high the block starts at 17, with label baselines
        // at 29 and 45 and the flag at 61. Text starts 54 from the left, clear of the icon that
        // ends at 44, and the 64 taken off the width leaves 10 free on the right.
        const double block = 16.0 * static_cast<double>(lines.size()) + (flagged ? 14 : 0);
        const double top = r.y + r.height / 2 - block / 2;
        for (qsizetype l = 0; l < lines.size(); ++l)
            write_text(w, r.x + 54, top + 12 + 16 * static_cast<double>(l), 11,
                       colours.node_text.name(), lines[l], true);
        // Any value other than "confirmed" or "inferred" is shown as ambiguous, in red.
        if (flagged)
            write_text(w, r.x + 54, top + 16 * static_cast<double>(lines.size()) + 12, 9,
                       confidence == "inferred" ? QStringLiteral("#d97706")
                                                : QStringLiteral("#dc2626"),
                       confidence == "inferred" ? QStringLiteral("inferred")
                                                : QStringLiteral("ambiguous"));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

QByteArray render_json(const topology::Document& doc) {
    return QByteArray::fromStdString(topology::to_json(doc).dump(2));
}

// Only the PDF uses the project name, and JSON and draw.io ignore the dark setting as well.
QByteArray export_bytes(ExportFormat format, const topology::Document& doc,
                        const ExportInput& input) {
    switch (format) {
    case ExportFormat::Png:
        return render_png(doc, input.dark);
    case ExportFormat::Pdf:
        // The date is taken here, at the moment of export and in the system's short form, so
        // render_pdf() prints whatever text it is given.
        return render_pdf(doc, input.project_name,
                          QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat),
                          input.dark);
    case ExportFormat::Svg:
        return render_svg(doc, input.dark);
    case ExportFormat::Json:
        return render_json(doc);
    case ExportFormat::Drawio:
        return render_drawio(doc);
    }
    return {};
}

// The standard string serves as a byte container. The conversion goes by length, so zero bytes
// inside a PNG or PDF are kept; callers must use its size and not treat it as a C string.
std::string DiagramFiles::render(topology::DiagramFormat format, const topology::Document& document,
                                 const std::string& project_name, bool dark) {
    return export_bytes(format, document, {QString::fromStdString(project_name), dark})
        .toStdString();
}

} // namespace vantrel::render
