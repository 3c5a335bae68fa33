/*
 * Maps each line into image coordinates, cuts it to the image rectangle and stores its pixels
 * straight into the 32-bit buffer. Clipping comes before the step loops because they index the
 * buffer from the clipped ends without a further check on the longer axis.
 */
#include "render/line_raster.h"

#include <algorithm>
#include <cmath>

namespace vantrel::render {

namespace {

// Liang-Barsky: cuts the segment to [0, w) x [0, h); false when nothing is left.
bool clip(double& x0, double& y0, double& x1, double& y1, double w, double h) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    // The upper limits sit just below w and h so that truncation gives a valid index: with w = 100
    // the largest x is 99.999999, which becomes column 99.
    const double q[4] = {x0, w - 1e-6 - x0, y0, h - 1e-6 - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it lies wholly inside or wholly outside it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Negative p enters the rectangle and raises t0, positive p leaves it and lowers t1. From
        // x0 = -10 to x1 = 30, the left edge gives t = -10 / -40 = 0.25, so the new start is x =
        // 0.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

} // namespace

void rasterise_lines(QImage& image, const QTransform& to_image, QRgb colour, int width,
                     const QVector<QLineF>& lines) {
    if (image.depth() != 32 || image.isNull()) return;
    const int w = image.width(), h = image.height();
    const auto stride = image.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const QRgb pixel = qPremultiply(colour | 0xff000000u);
    for (const auto& line : lines) {
        const QLineF m = to_image.map(line);
        double x0 = m.x1(), y0 = m.y1(), x1 = m.x2(), y1 = m.y2();
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            continue;
        if (!clip(x0, y0, x1, y1, w, h)) continue;
        const double dx = x1 - x0, dy = y1 - y0;
        // Step along the longer axis, one pixel at a time; a second pixel beside each for a
        // two-pixel line.
        if (std::abs(dx) >= std::abs(dy)) {
            if (x1 < x0) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            const double slope = dx == 0 ? 0 : (y1 - y0) / (x1 - x0);
            const int from = int(x0), to = int(x1);
            for (int x = from; x <= to; ++x) {
                // Sampled at the pixel centre, which may lie before the clipped start (x0 = 2.9
                // samples column 2 at 2.5), so the row can fall just outside and is clamped.
                const int y = std::clamp(int(y0 + (x + 0.5 - x0) * slope), 0, h - 1);
                bits[y * stride + x] = pixel;
                if (width > 1 && y + 1 < h) bits[(y + 1) * stride + x] = pixel;
            }
        } else {
            if (y1 < y0) {
                std::swap(x0, x1);
                std::swap(y0, y1);
            }
            const double slope = (x1 - x0) / (y1 - y0);
            const int from = int(y0), to = int(y1);
            for (int y = from; y <= to; ++y) {
                const int x = std::clamp(int(x0 + (y + 0.5 - y0) * slope), 0, w - 1);
                bits[y * stride + x] = pixel;
                if (width > 1 && x + 1 < w) bits[y * stride + x + 1] = pixel;
            }
        }
    }
}

} // namespace vantrel::render
