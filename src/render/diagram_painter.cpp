/*
 * Draws a topology document with a QPainter: containers first, then edges, then resource nodes, so
 * the nodes and their connection handles cover the ends of the edges. The scale argument leaves
 * the painter's transform alone and only picks the level of detail, so the caller sets the
 * transform and passes the matching scale. Below kCoarseScale, boxes become plain rectangles and
 * edges straight lines, without text or icons. From that scale up, label_point sizes the names,
 * and that size also decides whether a node still has room for its icon.
 */
#include "render/diagram_painter.h"

#include "core/topology/collapsed.h"
#include "core/topology/style.h"
#include "render/icons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace vantrel::render {

namespace {

constexpr double kLabelPoint = 11, kCaptionPoint = 8, kIconSize = 32;
// Compared with a canvas size times the scale: the 32-unit icon passes from a scale of 0.125, and
// the 8-unit caption size, which gates the counts on edges, from 0.5.
constexpr double kMinDevicePixels = 4; // below this, icons are not drawn
// Names are drawn at least this many device pixels tall, up to kMaxLabelPoint canvas units;
// above kCompactPoint the name takes the whole node.
constexpr double kLabelDevicePixels = 6.5, kMaxLabelPoint = 20, kCompactPoint = 15;

QColor colour(const std::string& text) {
    return QColor(QString::fromStdString(text));
}

// Parsed once: a frame paints thousands of nodes in one of three border colours.
const QColor& confidence_border(const std::string& confidence) {
    // Function statics are built on the first call and live until the program ends, so the
    // returned reference stays valid for callers that hold on to it.
    static const QColor confirmed = colour(topology::confidence_colour("confirmed"));
    static const QColor inferred = colour(topology::confidence_colour("inferred"));
    static const QColor other = colour(topology::confidence_colour(""));
    if (confidence == "confirmed") return confirmed;
    if (confidence == "inferred") return inferred;
    return other;
}

QFont font_of(double pixel_size, bool bold = false) {
    QFont f;
    // Pixel sizes are in the painter's units, i.e. canvas units under its transform.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
    f.setBold(bold);
    return f;
}

// Converts an SVG dash list to Qt's, which counts in pen widths instead of canvas units: "6 4" at
// width 2 becomes 3, 2. Parts that are not positive numbers are dropped, and an empty result means
// a solid line.
QVector<qreal> dashes(const std::optional<std::string>& text, double width) {
    QVector<qreal> out;
    if (!text) return out;
    for (const auto& part :
         QString::fromStdString(*text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = part.toDouble(&ok);
        if (ok && v > 0) out.push_back(v / std::max(width, 0.1));
    }
    // Qt expects an even number of entries, dash and gap in turn, so "5" at width 1 becomes 5, 5.
    if (out.size() % 2) out += out; // an odd list repeats, as in SVG
    return out;
}

// The count and type lines of a collapsed container, from `top` down, as many as fit.
void paint_aggregate(QPainter& p, const topology::Aggregate& aggregate, const QRectF& box,
                     double top, double point, const DiagramPalette& colours) {
    const auto lines = topology::aggregate_lines(aggregate);
    const QFont count_font = font_of(point, true), type_font = font_of(point - 1);
    const QFontMetricsF fm(type_font);
    // The step grows with the font: a point of 11 gives 16 units a line, 14 gives 21. The loop
    // stops at the first line that would end less than 4 units above the box's bottom, so lines
    // are lost from the end of the list.
    const double width = box.width() - 32, step = std::ceil(point * 1.45);
    double y = top;
    for (std::size_t i = 0; i < lines.size() && y + step <= box.bottom() - 4; ++i, y += step) {
        p.setFont(i == 0 ? count_font : type_font);
        p.setPen(i == 0 ? colours.node_text : colours.caption);
        p.drawText(QRectF(box.x() + 16, y, width, step), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(QString::fromStdString(lines[i]), Qt::ElideRight, width));
    }
}

} // namespace

// The colours are matched to DiagramPalette's fields by position. As every entry is a QColor, two
// swapped ones would still compile, so both lists must follow any change to the order of the
// fields. The third colour has an alpha of only 10 or 8 out of 255, so what lies beneath shows
// through.
DiagramPalette diagram_palette(bool dark) {
    if (dark)
        return {QColor("#0f1217"), QColor("#4b5563"), QColor(255, 255, 255, 10), QColor("#1f2937"),
                QColor("#e5e7eb"), QColor("#9ca3af"), QColor("#161b22"),         QColor("#f3f4f6"),
                QColor("#60a5fa"), QColor("#374151")};
    return {QColor("#ffffff"), QColor("#9ca3af"), QColor(15, 23, 42, 8), QColor("#f3f4f6"),
            QColor("#111827"), QColor("#6b7280"), QColor("#ffffff"),     QColor("#111827"),
            QColor("#2563eb"), QColor("#d1d5db")};
}

QRectF to_qrect(const topology::Rect& r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

void paint_container(QPainter& p, const topology::Node& node, const QRectF& box,
                     const DiagramPalette& colours, double scale, bool selected) {
    p.save();
    QPen border(selected ? colours.selection : colours.container_border, selected ? 2.5 : 1.5);
    if (scale < kCoarseScale) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // A cosmetic pen stays one device pixel wide under any transform, so outlines do not
        // vanish when zoomed far out. Selection shows by colour alone here, as the wider pen is
        // overridden.
        border.setCosmetic(true);
        border.setWidthF(1);
        p.setPen(border);
        p.setBrush(colours.container_fill);
        p.drawRect(box);
        p.restore();
        return;
    }
    border.setStyle(Qt::DashLine);
    border.setCosmetic(false);
    p.setPen(border);
    p.setBrush(colours.container_fill);
    p.drawRoundedRect(box, 12, 12);
    if (labels_drawn(scale)) {
        // Titles stay at 12 down to a scale of about 0.54, then grow with label_point up to 20.
        // The chip's height follows, from 22 to 36.
        const double title_point = std::max(12.0, label_point(scale));
        const QFont label_font = font_of(title_point, true);
        QFontMetricsF fm(label_font);
        const double chip_height = std::ceil(title_point * 1.8);
        QFont caption = font_of(kCaptionPoint);
        caption.setCapitalization(QFont::SmallCaps);
        caption.setLetterSpacing(QFont::PercentageSpacing, 108);
        const QString caption_text = QString::fromStdString(
            topology::container_caption(node.data.container_type.value_or("resource-group")));
        // The caption keeps its own width beside the title; a long title is shortened in
        // its middle so that titles which differ at their end stay apart.
        const double caption_width = QFontMetricsF(caption).horizontalAdvance(caption_text) + 8;
        // Takes off 12 units of margin on either side and the chip's 16 units of inner padding. In
        // a box 300 wide the title gets 260, so the chip is at most 276 wide and ends 12 short of
        // the right border.
        const double room = box.width() - 24 - 16 - (box.width() > 320 ? caption_width : 0);
        const QString label = fm.elidedText(QString::fromStdString(node.data.label),
                                            Qt::ElideMiddle, std::max(40.0, room));
        const QRectF chip(box.x() + 12, box.y() + 8, fm.horizontalAdvance(label) + 16, chip_height);
        p.setPen(Qt::NoPen);
        p.setBrush(colours.chip_fill);
        p.drawRoundedRect(chip, 6, 6);
        p.setPen(colours.chip_text);
        p.setFont(label_font);
        p.drawText(chip, Qt::AlignCenter, label);
        p.setFont(caption);
        p.setPen(colours.caption);
        // The 20 units are the gap of 8 after the chip and the right margin of 12.
        const double caption_room = box.right() - chip.right() - 20;
        // The caption is read beside a title of the usual size only.
        if (caption_room >= caption_width && title_point <= 12)
            p.drawText(QRectF(chip.right() + 8, chip.y(), caption_room, chip.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, caption_text);
        // The aggregate is dereferenced unchecked, so a node that reports itself collapsed must
        // carry one. Its text stops growing at 14 while the title goes on to 20.
        if (node.is_collapsed())
            paint_aggregate(p, *node.data.aggregate, box, chip.bottom() + 4,
                            std::min(14.0, label_point(scale)), colours);
    }
    p.restore();
}

void paint_resource_node(QPainter& p, const topology::Node& node, const QRectF& box,
                         const DiagramPalette& colours, double scale, bool selected,
                         bool vector_icons) {
    p.save();
    // A node without a confidence counts as ambiguous, for the border as well as for the tag under
    // its name.
    const std::string confidence = node.data.confidence.value_or("ambiguous");
    const QColor& border = confidence_border(confidence);
    if (scale < kCoarseScale) {
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(selected ? colours.selection : border, 1);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(colours.node_fill);
        p.drawRect(box);
        p.restore();
        return;
    }
    p.setPen(QPen(border, selected ? 3 : 1.5));
    p.setBrush(colours.node_fill);
    // The inset is half the normal pen width of 1.5, which keeps the stroke inside the node's box.
    p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    if (selected) {
        p.setPen(QPen(colours.selection, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), 10, 10);
    }
    const QRectF icon(box.x() + 12, box.center().y() - kIconSize / 2, kIconSize, kIconSize);
    const std::string icon_path =
        node.data.icon_path.value_or(topology::icon_path(node.data.resource_type.value_or("")));
    // At a scale of 0.5 names are 13 units and the icon stays; at 0.4 they are 16.25, above
    // kCompactPoint, and it goes. This must agree with the compact test below, or name and icon
    // would overlap.
    const bool icon_room = !labels_drawn(scale) || label_point(scale) <= kCompactPoint;
    if (icon_room && kIconSize * scale >= kMinDevicePixels) {
        if (vector_icons) {
            paint_icon(p, icon_path, icon);
        } else {
            // The image is requested at its size on the device, 16 pixels at a scale of 0.5 and 64
            // at 2. Beyond a scale of 8 the cap of 256 holds and the image is stretched.
            const int px = std::clamp(static_cast<int>(std::ceil(kIconSize * scale)), 4, 256);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(icon, icon_image(icon_path, px));
        }
    }
    if (labels_drawn(scale)) {
        // Zoomed out, names grow in canvas units so they stay a readable size on screen;
        // past a point they take the whole node and leave the icon's room to the name.
        const double point = label_point(scale);
        const bool compact = point > kCompactPoint;
        const QFont label_font = font_of(point, true);
        QFontMetricsF fm(label_font);
        const double left = compact ? box.x() + 8 : icon.right() + 10;
        // In a node 200 wide the name gets 136 units beside the icon and 184 in compact form. The
        // floor of 10 keeps the width positive in very narrow nodes.
        const double width = std::max(10.0, box.right() - (compact ? 8 : 10) - left);
        const QStringList lines = fit_label(QString::fromStdString(node.data.label), fm, width);
        const bool flagged = confidence != "confirmed" && !compact;
        const double line = std::ceil(point * 1.45);
        // The 14 units for the tag are its 13-unit line and the gap of 1 above it. Names and tag
        // are centred as one block: two lines of 16 with a tag make 46, starting 23 above the
        // centre.
        const double height = line * static_cast<double>(lines.size()) + (flagged ? 14 : 0);
        const double text_top = box.center().y() - height / 2;
        p.setFont(label_font);
        p.setPen(colours.node_text);
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRectF(left, text_top + line * i, width, line),
                       Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
        if (flagged) {
            p.setFont(font_of(9));
            p.setPen(confidence == "inferred" ? QColor("#d97706") : QColor("#dc2626"));
            p.drawText(QRectF(left, text_top + line * lines.size() + 1, width, 13),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       confidence == "inferred" ? QStringLiteral("inferred")
                                                : QStringLiteral("ambiguous"));
        }
    }
    // Connection handles: target on top, source at the bottom.
    p.setPen(QPen(colours.node_fill, 1));
    p.setBrush(colours.container_border);
    // These two points must match the ends edge_path uses, or edges would miss their handles.
    p.drawEllipse(QPointF(box.center().x(), box.top()), 3.5, 3.5);
    p.drawEllipse(QPointF(box.center().x(), box.bottom()), 3.5, 3.5);
    p.restore();
}

bool labels_drawn(double scale) {
    return scale >= kCoarseScale;
}

// At a scale of 1 the quotient 6.5 is raised to 11, at 0.5 it is 13, and from 0.325 down it stays
// at 20. The floor of 0.01 avoids dividing by zero.
double label_point(double scale) {
    return std::clamp(kLabelDevicePixels / std::max(scale, 0.01), kLabelPoint, kMaxLabelPoint);
}

// Returns one or two lines. Breaks come after a separator, which stays at the end of the first
// line: "vm-prod-west-01" can break at 3, 8 or 13, and 8 is nearest the middle, giving "vm-prod-"
// and "west-01" if both fit.
QStringList fit_label(const QString& text, const QFontMetricsF& metrics, double width) {
    auto fits = [&](const QString& s) { return metrics.horizontalAdvance(s) <= width; };
    if (fits(text)) return {text};
    // The break nearest the middle whose two parts both fit; else the last one whose first
    // part fits, with the rest shortened in its middle.
    int best = -1, first_fit = -1;
    for (int i = 1; i < text.size(); ++i) {
        if (!QStringLiteral("-_. ").contains(text[i - 1])) continue;
        const QString head = text.left(i), tail = text.mid(i);
        if (!fits(head)) continue;
        // Later breaks overwrite this, so it ends as the last one whose head fits.
        first_fit = i;
        if (fits(tail) &&
            (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
            best = i;
    }
    if (best > 0) return {text.left(best), text.mid(best)};
    if (first_fit > 0)
        return {text.left(first_fit),
                metrics.elidedText(text.mid(first_fit), Qt::ElideMiddle, width)};
    return {metrics.elidedText(text, Qt::ElideMiddle, width)};
}

// Runs from the bottom centre of the source to the top centre of the target. "smoothstep" gives
// three straight segments with the crossing halfway down; any other type gives a curve.
QPainterPath edge_path(const topology::Edge& edge, const QRectF& source, const QRectF& target) {
    const QPointF from(source.center().x(), source.bottom());
    const QPointF to(target.center().x(), target.top());
    QPainterPath path(from);
    if (edge.type == "smoothstep") {
        const double mid = (from.y() + to.y()) / 2;
        path.lineTo(from.x(), mid);
        path.lineTo(to.x(), mid);
        path.lineTo(to);
        return path;
    }
    const double dy = to.y() - from.y();
    // Downwards the handles pull half the distance; upwards they loop out proportionally
    // to the square root of the distance, so a back edge stays readable.
    const double pull = dy >= 0 ? dy / 2 : 0.25 * 25 * std::sqrt(-dy);
    path.cubicTo(QPointF(from.x(), from.y() + pull), QPointF(to.x(), to.y() - pull), to);
    return path;
}

QColor edge_colour(const topology::Edge& edge) {
    return edge.style.stroke.empty() ? QColor("#94a3b8") : colour(edge.style.stroke);
}

// The lines share one pen and go out in a single call, so a caller can batch edges of the same
// colour and selection state.
void paint_coarse_edges(QPainter& p, const QColor& colour, bool selected,
                        const QVector<QLineF>& lines) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour, selected ? 2 : 1);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.drawLines(lines);
    p.restore();
}

void paint_edge(QPainter& p, const topology::Edge& edge, const QPainterPath& path,
                const DiagramPalette& colours, double scale, bool selected) {
    if (scale < kCoarseScale) {
        // The curve is replaced by the straight line between the path's first and last points.
        paint_coarse_edges(p, edge_colour(edge), selected,
                           {QLineF(path.elementAt(0), path.currentPosition())});
        return;
    }
    p.save();
    const double width = edge.style.stroke_width > 0 ? edge.style.stroke_width : 1;
    QPen pen(edge_colour(edge), selected ? width + 1.5 : width);
    // Uses the final pen width, so selecting an edge keeps its dashes the same length: "6 4" at
    // width 2.5 becomes 2.4, 1.6, which Qt multiplies back to 6, 4.
    const auto pattern = dashes(edge.style.dasharray, pen.widthF());
    if (!pattern.isEmpty()) pen.setDashPattern(pattern);
    // Qt's default square cap would lengthen the dashes and eat into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    if (edge.count && kCaptionPoint * scale >= kMinDevicePixels) {
        // A merged edge says how many relationships it stands for, on a pill at its middle.
        const QString text = merged_edge_label(edge);
        const QFont font = font_of(10, true);
        const QFontMetricsF fm(font);
        const QPointF mid = path.pointAtPercent(0.5);
        const QRectF pill(mid.x() - fm.horizontalAdvance(text) / 2 - 6, mid.y() - 9,
                          fm.horizontalAdvance(text) + 12, 18);
        p.setPen(QPen(edge_colour(edge), 1));
        p.setBrush(colours.node_fill);
        p.drawRoundedRect(pill, 9, 9);
        p.setFont(font);
        p.setPen(colours.node_text);
        p.drawText(pill, Qt::AlignCenter, text);
    }
    p.restore();
}

// A missing count reads as 1. The number is filled in first, and its digits cannot form a marker
// that the second arg would replace.
QString merged_edge_label(const topology::Edge& edge) {
    return QStringLiteral("%1 %2")
        .arg(edge.count.value_or(1))
        .arg(QString::fromStdString(topology::relationship_caption(edge.relationship_type)));
}

// Rectangles are looked up by node position, so canvas_rects must keep the order of doc.nodes. The
// index holds views into the nodes' ids, which must not change during the call. For a repeated id
// the first node keeps the entry and receives the edges, though all are drawn.
void paint_document(QPainter& p, const topology::Document& doc, const DiagramPalette& colours,
                    double scale, bool vector_icons) {
    const auto rects = topology::canvas_rects(doc.nodes);
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(doc.nodes.size());
    for (std::size_t i = 0; i < doc.nodes.size(); ++i)
        index.emplace(doc.nodes[i].id, i);
    // These hints are set without a save, so they remain on the caller's painter afterwards.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (std::size_t i = 0; i < doc.nodes.size(); ++i)
        if (doc.nodes[i].is_container())
            paint_container(p, doc.nodes[i], to_qrect(rects[i]), colours, scale);
    for (const auto& e : doc.edges) {
        auto s = index.find(e.source), t = index.find(e.target);
        // An edge whose source or target is not among the nodes is skipped, as it has no rectangle
        // to attach to.
        if (s == index.end() || t == index.end()) continue;
        paint_edge(p, e, edge_path(e, to_qrect(rects[s->second]), to_qrect(rects[t->second])),
                   colours, scale);
    }
    for (std::size_t i = 0; i < doc.nodes.size(); ++i)
        if (!doc.nodes[i].is_container())
            paint_resource_node(p, doc.nodes[i], to_qrect(rects[i]), colours, scale, false,
                                vector_icons);
}

} // namespace vantrel::render
