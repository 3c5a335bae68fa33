/*
 * Maps a sidebar label to a drawing routine and rasterises it into a fresh pixmap on request.
 * nav_icon prepares the painter (clear ground, round-capped 1.5 pen in the caller's colour, no
 * fill) and then hands it to the routine, so the table holds geometry only and a routine must
 * leave colour and pen alone. The label text itself is the key, compared exactly and with case, so
 * renaming a sidebar item means renaming its key here too. Nothing is cached: an icon keeps the
 * colour it was drawn with, and a new colour needs a new call.
 */
#include "ui/shell/nav_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace vantrel::ui {

namespace {

// Drawn on a 16 x 16 grid with a 1.5 stroke, like the rest of the interface's line icons.
using Drawing = std::function<void(QPainter&)>;

// The brush is off, so this draws an outline. The bars of "AI Usage" pass a radius of 0.5 because
// the default 1.5 is more than half of their 2.5 width and would round their ends completely.
void rect(QPainter& p, qreal x, qreal y, qreal w, qreal h, qreal r = 1.5) {
    p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2) {
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// The line stays open: the last point is not joined to the first. A closed shape has to repeat its
// first point or use drawPolygon.
void poly(QPainter& p, std::initializer_list<QPointF> points) {
    p.drawPolyline(QPolygonF(points));
}

// Built on the first call and kept until the program ends, so the returned reference and iterators
// into it stay valid.
const std::map<QString, Drawing>& drawings() {
    static const std::map<QString, Drawing> kDrawings = {
        {"Getting Started",
         [](QPainter& p) {
             p.drawEllipse(QRectF(2, 2, 12, 12));
             p.drawPolygon(QPolygonF({QPointF(6.5, 5), QPointF(11, 8), QPointF(6.5, 11)}));
         }},
        {"Dashboard",
         [](QPainter& p) {
             rect(p, 2, 2, 5, 5);
             rect(p, 9, 2, 5, 5);
             rect(p, 2, 9, 5, 5);
             rect(p, 9, 9, 5, 5);
         }},
        {"Projects",
         [](QPainter& p) {
             QPainterPath path;
             path.moveTo(2, 4);
             path.lineTo(6, 4);
             path.lineTo(7.5, 5.5);
             path.lineTo(14, 5.5);
             path.lineTo(14, 13);
             path.lineTo(2, 13);
             // Draws the left edge, from (2, 13) back up to (2, 4).
             path.closeSubpath();
             p.drawPath(path);
         }},
        {"Reports",
         [](QPainter& p) {
             rect(p, 3, 2, 10, 12);
             line(p, 5.5, 6, 10.5, 6);
             line(p, 5.5, 8.5, 10.5, 8.5);
             line(p, 5.5, 11, 8.5, 11);
         }},
        {"AI Usage",
         [](QPainter& p) {
             line(p, 2, 14, 14, 14);
             rect(p, 3, 8, 2.5, 5, 0.5);
             rect(p, 7, 4, 2.5, 9, 0.5);
             rect(p, 11, 6, 2.5, 7, 0.5);
         }},
        {"Move Rules",
         [](QPainter& p) {
             line(p, 2, 5, 13, 5);
             poly(p, {QPointF(10, 2), QPointF(13, 5), QPointF(10, 8)});
             line(p, 14, 11, 3, 11);
             poly(p, {QPointF(6, 8), QPointF(3, 11), QPointF(6, 14)});
         }},
        {"Overview",
         [](QPainter& p) {
             poly(p, {QPointF(2, 8), QPointF(8, 2.5), QPointF(14, 8)});
             poly(p, {QPointF(4, 6.5), QPointF(4, 13.5), QPointF(12, 13.5), QPointF(12, 6.5)});
         }},
        {"Upload Data",
         [](QPainter& p) {
             line(p, 8, 2.5, 8, 10);
             poly(p, {QPointF(4.5, 6), QPointF(8, 2.5), QPointF(11.5, 6)});
             poly(p,
                  {QPointF(2.5, 10), QPointF(2.5, 13.5), QPointF(13.5, 13.5), QPointF(13.5, 10)});
         }},
        {"Resources",
         [](QPainter& p) {
             p.drawPolygon(
                 QPolygonF({QPointF(8, 2), QPointF(14, 5), QPointF(8, 8), QPointF(2, 5)}));
             poly(p, {QPointF(2, 8), QPointF(8, 11), QPointF(14, 8)});
             poly(p, {QPointF(2, 11), QPointF(8, 14), QPointF(14, 11)});
         }},
        {"Summary",
         [](QPainter& p) {
             line(p, 2, 3.5, 14, 3.5);
             line(p, 2, 6.5, 11, 6.5);
             line(p, 2, 9.5, 14, 9.5);
             line(p, 2, 12.5, 9, 12.5);
         }},
        {"Documentation",
         [](QPainter& p) {
             // One stroke goes round the page and comes back to (9.5, 2), then continues down and
             // right to trace the folded corner.
             poly(p, {QPointF(9.5, 2), QPointF(3, 2), QPointF(3, 14), QPointF(13, 14),
                      QPointF(13, 5.5), QPointF(9.5, 2), QPointF(9.5, 5.5), QPointF(13, 5.5)});
             line(p, 5.5, 9, 10.5, 9);
             line(p, 5.5, 11.5, 10.5, 11.5);
         }},
        {"Export",
         [](QPainter& p) {
             poly(p,
                  {QPointF(7, 3), QPointF(3, 3), QPointF(3, 13), QPointF(13, 13), QPointF(13, 9)});
             line(p, 8, 8, 13.5, 2.5);
             poly(p, {QPointF(9.5, 2.5), QPointF(13.5, 2.5), QPointF(13.5, 6.5)});
         }},
        {"AI Analyst",
         [](QPainter& p) {
             QPainterPath path;
             path.addRoundedRect(QRectF(2, 2.5, 12, 9), 2.5, 2.5);
             p.drawPath(path);
             // The tail starts and ends at y = 11.5, the bubble's bottom edge (2.5 + 9), so it
             // joins the outline without a gap.
             poly(p, {QPointF(5, 11.5), QPointF(5, 14), QPointF(8, 11.5)});
             // A segment 0.1 long with round caps shows as a dot about as wide as the pen.
             line(p, 5.5, 7, 5.6, 7);
             line(p, 8, 7, 8.1, 7);
             line(p, 10.5, 7, 10.6, 7);
         }},
        {"Topology Draft",
         [](QPainter& p) {
             p.drawEllipse(QRectF(6, 1.5, 4, 4));
             p.drawEllipse(QRectF(1.5, 10.5, 4, 4));
             p.drawEllipse(QRectF(10.5, 10.5, 4, 4));
             line(p, 7, 5.3, 4.2, 10.7);
             line(p, 9, 5.3, 11.8, 10.7);
             // Runs from the right edge of the left circle (1.5 + 4 = 5.5) to the left edge of the
             // right one at 10.5, so the link touches both without entering them.
             line(p, 5.5, 12.5, 10.5, 12.5);
         }},
        {"Migration Assessment",
         [](QPainter& p) {
             rect(p, 1.5, 4.5, 5, 7);
             line(p, 8, 8, 14, 8);
             poly(p, {QPointF(11, 5), QPointF(14, 8), QPointF(11, 11)});
         }},
        {"Settings",
         [](QPainter& p) {
             p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
             // Eight teeth, one every 45 degrees. Each turn starts from the saved transform;
             // without save and restore the shifts to the centre and the angles would add up.
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(8, 8);
                 p.rotate(45.0 * i);
                 line(p, 0, -4.8, 0, -6.8);
                 p.restore();
             }
             // Radius 4.8 about (8, 8), which is where the teeth begin; they reach out to 6.8.
             p.drawEllipse(QRectF(3.2, 3.2, 9.6, 9.6));
         }},
    };
    return kDrawings;
}

} // namespace

bool has_nav_icon(const QString& label) {
    return drawings().count(label) > 0;
}

QIcon nav_icon(const QString& label, const QColor& colour) {
    constexpr int kScale = 2;
    QPixmap pm(16 * kScale, 16 * kScale);
    // The pixmap has 32 x 32 pixels, but at ratio 2 the painter sees 16 x 16 units, the grid of
    // the drawings. The ratio has to be set before the painter opens on the pixmap.
    pm.setDevicePixelRatio(kScale);
    // A new pixmap has undefined content, so it is cleared first.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    auto it = drawings().find(label);
    if (it != drawings().end()) {
        it->second(p);
    } else {
        // An unknown label still gives a usable icon: a filled dot centred on (8, 8).
        p.setBrush(colour);
        p.drawEllipse(QRectF(6, 6, 4, 4));
    }
    // The painter must let go of the pixmap before it is copied into the icon; otherwise it would
    // stay active until the function returns.
    p.end();
    return QIcon(pm);
}

} // namespace vantrel::ui
