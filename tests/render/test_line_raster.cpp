// The coarse-edge rasteriser: which pixels a line sets, clipping at the image's edges (never
// a write outside it, which the sanitizers would catch), two-pixel lines, the transform.
#include "render/line_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace render = vantrel::render;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Collects the pixels that are exactly opaque 0xef4444, the colour the tests draw with. A blended
// or half transparent pixel would not count, so this also demands lines without antialiasing.
Pixels set_pixels(const QImage& image) {
    Pixels out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == 0xffef4444u) out.insert({x, y});
    return out;
}

// Both ends are included: row(5, 0, 9) is the full width of a ten pixel image.
Pixels row(int y, int from, int to) {
    Pixels out;
    for (int x = from; x <= to; ++x)
        out.insert({x, y});
    return out;
}

Pixels column(int x, int from, int to) {
    Pixels out;
    for (int y = from; y <= to; ++y)
        out.insert({x, y});
    return out;
}

} // namespace

TEST(LineRaster, SetsThePixelsOfEachLineWithinTheImage) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Pixels diagonal;
    for (int i = 0; i < 10; ++i)
        diagonal.insert({i, i});
    // A line of width two at y 5.5 covers rows 5 and 6. At y 9.5 the second row would be 10,
    // outside the image, so that case expects row 9 alone.
    Pixels wide = row(5, 0, 9);
    wide.merge(row(6, 0, 9));
    struct Case {
        const char* name;
        QLineF line;
        // Applied to the line before drawing: halving (0, 11) to (19.8, 11) gives (0, 5.5) to
        // (9.9, 5.5), which is row 5 from 0 to 9.
        QTransform transform;
        int width;
        Pixels expected;
    } cases[] = {
        {"horizontal", {0.2, 5.2, 9.2, 5.2}, {}, 1, row(5, 0, 9)},
        {"vertical, drawn upwards", {3.5, 9.5, 3.5, 0.5}, {}, 1, column(3, 0, 9)},
        {"diagonal", {0, 0, 9.9, 9.9}, {}, 1, diagonal},
        {"clipped at both ends", {-1000, 5.5, 1000, 5.5}, {}, 1, row(5, 0, 9)},
        {"far outside", {-50, -50, -10, 100}, {}, 1, {}},
        {"far beyond the image", {-1e9, 4.5, 1e9, 4.5}, {}, 1, row(4, 0, 9)},
        {"infinite end", {0, 5, inf, 5}, {}, 1, {}},
        {"not a number", {nan, 5, 9, 5}, {}, 1, {}},
        {"two pixels wide", {0, 5.5, 9.9, 5.5}, {}, 2, wide},
        {"two pixels wide at the last row", {0, 9.5, 9.9, 9.5}, {}, 2, row(9, 0, 9)},
        {"mapped by the view's scale",
         {0, 11, 19.8, 11},
         QTransform::fromScale(0.5, 0.5),
         1,
         row(5, 0, 9)},
        {"a point", {4.5, 4.5, 4.5, 4.5}, {}, 1, {{4, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent means that whatever is found afterwards was set by the one
        // line drawn.
        image.fill(Qt::transparent);
        render::rasterise_lines(image, c.transform, 0xef4444, c.width, {c.line});
        EXPECT_EQ(set_pixels(image), c.expected);
    }
}

TEST(LineRaster, LeavesOtherPixelsAndFormatsAlone) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    render::rasterise_lines(image, {}, 0xef4444, 1, {QLineF(0, 2.5, 9.9, 2.5)});
    // A line of width one at y 2.5 belongs to row 2, so the row below must keep its white.
    EXPECT_EQ(image.pixel(0, 3), 0xffffffffu);
    EXPECT_EQ(image.pixel(5, 2), 0xffef4444u);

    // Beyond what a double resolves, the clipped line may shrink, but stays on its row.
    image.fill(Qt::white);
    render::rasterise_lines(image, {}, 0xef4444, 2, {QLineF(-1e300, 4.5, 1e300, 4.5)});
    // Only the rows are checked: width two allows 4 and 5, and an empty result passes as well.
    for (const auto& [x, y] : set_pixels(image))
        EXPECT_TRUE(y == 4 || y == 5) << x << "," << y;

    QImage indexed(10, 10, QImage::Format_Grayscale8); // not 32 bits a pixel: untouched
    indexed.fill(0);
    render::rasterise_lines(indexed, {}, 0xef4444, 1, {QLineF(0, 2.5, 9.9, 2.5)});
    // Read in the middle of where the line would have run, so a single written byte there would
    // show.
    EXPECT_EQ(indexed.pixelColor(5, 2), QColor(Qt::black));
}
