// One-pixel straight lines written straight into an image, for the thousands of edges of a
// diagram at coarse zoom: a plain loop over the pixels instead of a painter's per-pixel
// spans, several times faster at these counts.
#pragma once

#include <QImage>
#include <QLineF>
#include <QTransform>
#include <QVector>

namespace vantrel::render {

// Draws each line, mapped by `to_image`, in an opaque `colour` (overwriting what is there),
// `width` pixels wide (1 or 2), clipped to the image. The image must be 32 bits a pixel
// (RGB32 or premultiplied ARGB32). Lines with endpoints that are not finite are skipped.
void rasterise_lines(QImage& image, const QTransform& to_image, QRgb colour, int width,
                     const QVector<QLineF>& lines);

} // namespace vantrel::render
