// Merged boxes handed to a raster target in one call give, pixel for pixel,
// the filled boxes they stand for drawn one by one: written straight into
// the image, in a raster region, with wide pens, on a picture another image
// shares, and reaching past the image's edges.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <random>
#include <vector>

#include "display/columns/ColumnBoxes.h"
#include "display/canvas/PainterCanvas.h"

namespace trevio {
namespace {

constexpr ColorValue kBox = 0x00208040;
constexpr ColorValue kOther = 0x000000FF;

struct Box {
    double x1, y1, x2, y2;
};

// Boxes of a long figure: many in few columns, some far outside the image.
std::vector<Box> randomBoxes(unsigned seed, int n) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> x(-300, 4300), y(-300, 2300), w(0, 60), h(0, 400);
    std::vector<Box> boxes;
    for (int k = 0; k < n; ++k) {
        const double ax = x(rng), ay = y(rng);
        boxes.push_back({ax, ay, ax + ((k & 1) ? w(rng) : -w(rng)), ay + ((k & 2) ? h(rng) : -h(rng))});
    }
    return boxes;
}

enum class Setting { Plain, Region, WidePen, SharedImage };

// The boxes drawn on a fresh image canvas, each through FilledBox or all
// through ColumnBoxes; a line in another colour before and after them.
QImage drawn(const std::vector<Box>& boxes, Setting setting, bool merged) {
    ImageCanvas c(QSize(301, 203), 0x00FFFFFF);
    QImage shared;
    c.Scale(0, 2047, 4000, 0);
    if (setting == Setting::WidePen) c.setDrawWidth(3);
    if (setting == Setting::Region) c.beginRasterRegion(500, 1800, 3500, 200);
    c.pointRun(std::vector<float>{0, 4000}, std::vector<float>{1000, 1100}, kOther);
    if (setting == Setting::SharedImage) shared = c.image();
    if (merged) {
        ColumnBoxes held(c, kBox);
        for (const Box& b : boxes) held.add(b.x1, b.y1, b.x2, b.y2);
    } else {
        for (const Box& b : boxes) c.FilledBox(b.x1, b.y1, b.x2, b.y2, kBox);
    }
    c.Line(0, 0, 4000, 2047, kOther);
    if (setting == Setting::Region) c.endRasterRegion();
    QImage out = c.image().copy();
    if (setting == Setting::SharedImage) {
        EXPECT_NE(shared, out);  // the shared copy kept the pixels it had
    }
    return out;
}

class PixelBoxesImage : public ::testing::TestWithParam<Setting> {};

TEST_P(PixelBoxesImage, MergedBoxesGiveThePixelsOfEveryBoxDrawnOnItsOwn) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const std::vector<Box> boxes = randomBoxes(seed, seed == 3 ? 9000 : 400);
        const QImage each = drawn(boxes, GetParam(), false);
        const QImage merged = drawn(boxes, GetParam(), true);
        ASSERT_EQ(each.size(), merged.size());
        int differing = 0;
        for (int y = 0; y < each.height(); ++y)
            for (int x = 0; x < each.width(); ++x) differing += each.pixel(x, y) != merged.pixel(x, y);
        EXPECT_EQ(differing, 0) << "seed " << seed;
        // The boxes did reach the picture.
        int boxPixels = 0;
        for (int y = 0; y < each.height(); ++y)
            for (int x = 0; x < each.width(); ++x) boxPixels += each.pixel(x, y) == qRgb(0x40, 0x80, 0x20);
        EXPECT_GT(boxPixels, 1000) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, PixelBoxesImage,
                         ::testing::Values(Setting::Plain, Setting::Region, Setting::WidePen, Setting::SharedImage));

// Boxes one device column wide and stacked rows, as a long min/max trace
// gives them, with gaps of one row that must stay open.
TEST(PixelBoxesImage, NarrowColumnsKeepTheirGaps) {
    std::vector<Box> boxes;
    for (int col = 0; col < 290; ++col) {
        const double x = col * 4000.0 / 301 + 3;
        for (int k = 0; k < 6; ++k) {
            const double y0 = 100 + 300 * k + (col % 7) * 10;
            boxes.push_back({x, y0, x + 1, y0 + 150 + (col % 3) * 12});
        }
    }
    EXPECT_EQ(drawn(boxes, Setting::Plain, false), drawn(boxes, Setting::Plain, true));
    EXPECT_EQ(drawn(boxes, Setting::WidePen, false), drawn(boxes, Setting::WidePen, true));
}

}  // namespace
}  // namespace trevio
