// The raster targets, pixel by pixel: the not-xor pen, point runs against
// their segments, text, pens in device pixels and raster regions.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "display/canvas/PainterCanvas.h"

namespace trevio {
namespace {

constexpr QSize kPlotSize(613, 444);  // the plot box at the window's smallest size
constexpr ColorValue kWhite = 0x00FFFFFF;
constexpr ColorValue kZoomBackground = 0x00604020;  // RGB 20 40 60
constexpr ColorValue kSignalBackground = 0x00000000;
constexpr ColorValue kGrid = 0x00808080;
constexpr ColorValue kTrace = 0x0000FFFF;           // yellow
constexpr ColorValue kMask = 0x00330FF0;            // RGB F0 0F 33

QRgb rgbOfValue(ColorValue c) {
    const Rgb v = rgbOf(c);
    return qRgb(v.r, v.g, v.b);
}

void screenScale(Canvas& c) { c.Scale(-50, 2533, 4950, -26); }

// Pixels where two images differ.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    }
    return n;
}

// A zoom strip and a signal area as a plot draws them: backgrounds, a grid,
// a trace, frames and a text.
void drawPlotLike(Canvas& c, int pen) {
    screenScale(c);
    c.setDrawWidth(1);
    c.FilledBox(0, 2047, 4000, 2444, kZoomBackground);
    c.FilledBox(0, 0, 4000, 2047, kSignalBackground);
    c.setDrawWidth(pen);
    for (int i = 1; i <= 9; ++i) c.Line(i * 400, 0, i * 400, 2444, kGrid);
    for (int i = 1; i <= 8; ++i) c.Line(0, i * 255.875, 4000, i * 255.875, kGrid);
    std::vector<float> x, y;
    for (int k = 0; k <= 2000; ++k) {
        x.push_back(float(2 * k));
        y.push_back(float(1023.5 + 900 * std::sin(k / 50.0)));
    }
    c.pointRun(x, y, kTrace);
    c.Box(0, 0, 4000, 2047, kGrid);
    c.setForeColor(kWhite);
    c.setFontSize(9);
    c.setCurrentX(4009);
    c.setCurrentY(2508);
    c.Print(QStringLiteral("TB A:1.0ms"));
}

TEST(CanvasImage, NotXorDrawnTwiceRestoresEveryPixel) {
    for (int pen : {1, 3, 8}) {
        SCOPED_TRACE(pen);
        ImageCanvas c(kPlotSize);
        drawPlotLike(c, pen);
        const QImage before = c.image().copy();
        const std::vector<float> x{100, 900, 1700, 2500, 3300, 4100};
        const std::vector<float> y{2100, 2400, 100, 1900, 2050, 300};
        const auto figures = [&] {
            c.FilledBox(1000, 2047, 3000, 2444, kMask);
            c.Box(500, 500, 3500, 1500, kMask);
            c.Box(2000, 1000, 2010, 1005, kMask);
            c.Line(0, 0, 4000, 2444, kMask);
            c.Line(2200, -26, 2200, 2444, kMask);
            c.pointRun(x, y, kMask);
        };
        c.setDrawMode(kDrawModeNotXorPen);
        figures();
        const QImage once = c.image().copy();
        EXPECT_GT(differingPixels(before, once), 1000);
        figures();
        c.setDrawMode(kDrawModeCopyPen);
        EXPECT_EQ(differingPixels(before, c.image()), 0);

        // Over the zoom background (RGB 20 40 60) the mask (RGB F0 0F 33) gives
        // the inverse of their XOR: RGB 2F B0 AC.
        c.Scale(-50, 2533, 4950, -26);
        const QPoint inside(int(std::floor((1500 + 50) * 613 / 5000.0)), int(std::floor((2533 - 2400) * 444 / 2559.0)));
        EXPECT_EQ(once.pixel(inside) & 0xFFFFFF, 0x2FB0ACu);
        EXPECT_EQ(before.pixel(inside) & 0xFFFFFF, 0x204060u);
    }
}

// The sample shapes of a long trace, mapped across the signal area; the
// noise reaches far past the picture on both sides.
std::vector<float> samples(const std::string& shape, std::size_t n) {
    std::vector<float> y(n);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-3000, 5000);
    for (std::size_t k = 0; k < n; ++k) {
        if (shape == "noise") y[k] = noise(random);
        else if (shape == "square") y[k] = (k / 5000) % 2 ? 1800.f : 200.f;
        else y[k] = float(1023.5 + 1000 * std::sin(double(k) * 2 * M_PI / 50000.0));
    }
    return y;
}

struct RunCase {
    const char* shape;
    std::size_t n;
    int pen;
};

class PointRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(PointRunTest, GivesTheSamePixelsAsItsSegments) {
    const RunCase& cs = GetParam();
    const std::vector<float> y = samples(cs.shape, cs.n);
    std::vector<float> x(cs.n);
    for (std::size_t k = 0; k < cs.n; ++k) x[k] = float(4000.0 * double(k) / double(cs.n - 1));
    ImageCanvas run(kPlotSize, kSignalBackground), segments(kPlotSize, kSignalBackground);
    for (ImageCanvas* c : {&run, &segments}) {
        screenScale(*c);
        c->setDrawWidth(cs.pen);
    }
    run.pointRun(x, y, kTrace);
    for (std::size_t k = 1; k < cs.n; ++k) segments.Line(x[k - 1], y[k - 1], x[k], y[k], kTrace);
    EXPECT_EQ(differingPixels(run.image(), segments.image()), 0);
    EXPECT_EQ(run.CurrentX(), x.back());
    EXPECT_EQ(run.CurrentY(), y.back());
}

INSTANTIATE_TEST_SUITE_P(CanvasImage, PointRunTest,
                         ::testing::Values(RunCase{"noise", 1000000, 1}, RunCase{"square", 1000000, 1},
                                           RunCase{"sine", 1000000, 1}, RunCase{"noise", 100000, 3},
                                           RunCase{"sine", 100000, 4}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                             return std::string(info.param.shape) + std::to_string(info.param.n) + "Pen" +
                                    std::to_string(info.param.pen);
                         });

TEST(CanvasImage, PointRunBreaksAtPointsThatAreNotNumbers) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const std::vector<float> x{0, 500, 1000, nan, 2000, 2500, 3000, 3500, 3600};
    const std::vector<float> y{100, 1500, 300, 800, 1700, 200, inf, 1000, 1900};
    ImageCanvas run(kPlotSize, kSignalBackground), segments(kPlotSize, kSignalBackground);
    for (ImageCanvas* c : {&run, &segments}) screenScale(*c);
    run.pointRun(x, y, kTrace);
    // Only the segments between two finite points.
    for (int k : {1, 2, 5, 8}) segments.Line(x[k - 1], y[k - 1], x[k], y[k], kTrace);
    EXPECT_EQ(differingPixels(run.image(), segments.image()), 0);
    ImageCanvas empty(kPlotSize, kSignalBackground);
    EXPECT_GT(differingPixels(run.image(), empty.image()), 100);
}

// The pixels of a colour in an image, and their bounding box.
struct Ink {
    QRect box;
    int count = 0;
    QSet<QRgb> colours;
};
Ink inkOf(const QImage& image, QRgb background) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            ink.colours.insert(p);
            if (p == (background & 0xFFFFFF)) continue;
            ink.box = ink.box.united(QRect(x, y, 1, 1));
            ++ink.count;
        }
    }
    return ink;
}

// On a scale with y growing upward the text stands upright, below and right
// of the current position, in one colour without antialiasing.
TEST(CanvasImage, TextIsUprightAndNotAntialiased) {
    for (bool yUp : {true, false}) {
        SCOPED_TRACE(yUp);
        ImageCanvas c(QSize(200, 120));
        if (yUp) c.Scale(0, 120, 200, 0);
        else c.Scale(0, 0, 200, 120);
        c.setFontName(QStringLiteral("Courier New"));
        c.setFontSize(48);
        c.setForeColor(0x000000FF);
        const double top = yUp ? 110 : 10;
        c.setCurrentX(20);
        c.setCurrentY(top);
        c.Print(QStringLiteral("L"));
        const Ink ink = inkOf(c.image(), qRgb(255, 255, 255));
        ASSERT_GT(ink.count, 50);
        EXPECT_EQ(ink.colours, QSet<QRgb>({0xFFFFFFu, 0xFF0000u}));
        EXPECT_GE(ink.box.left(), 20);
        EXPECT_GE(ink.box.top(), 10);
        // The foot of the L is its widest row and lies in its lower half; its
        // stem is the fullest column and lies in its left half.
        int widestRow = -1, widest = 0, fullestColumn = -1, fullest = 0;
        const QImage& im = c.image();
        for (int y = ink.box.top(); y <= ink.box.bottom(); ++y) {
            int n = 0;
            for (int x = ink.box.left(); x <= ink.box.right(); ++x) n += (im.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            if (n > widest) widest = n, widestRow = y;
        }
        for (int x = ink.box.left(); x <= ink.box.right(); ++x) {
            int n = 0;
            for (int y = ink.box.top(); y <= ink.box.bottom(); ++y) n += (im.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            if (n > fullest) fullest = n, fullestColumn = x;
        }
        EXPECT_GT(widestRow, ink.box.center().y());
        EXPECT_LT(fullestColumn, ink.box.center().x());
        // The next line starts one text line lower.
        EXPECT_NEAR(c.CurrentY(), yUp ? top - c.TextHeight(QStringLiteral("L")) : top + c.TextHeight(QStringLiteral("L")),
                    1e-9);
    }
}

TEST(CanvasImage, OpaqueTextFillsItsBoxWithTheBackground) {
    ImageCanvas c(QSize(200, 60), 0x0000FF00);
    c.FilledBox(0, 0, 199, 59, 0x00000000);
    c.setFontTransparent(false);
    c.setForeColor(0x00FFFFFF);
    c.setFontSize(20);
    c.setCurrentX(10);
    c.setCurrentY(10);
    c.Print(QStringLiteral("ab"));
    const QImage& im = c.image();
    const QSet<QRgb> colours = inkOf(im, 0).colours;
    EXPECT_TRUE(colours.contains(0x00FF00u));  // the box behind the text
    EXPECT_TRUE(colours.contains(0xFFFFFFu));  // the text
    EXPECT_EQ(im.pixel(10, 10) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(im.pixel(5, 10) & 0xFFFFFF, 0u);
}

// Pens are device pixels wide whatever the scale: a box outline of pen w
// covers w pixels across each edge, and a filled box grows as far as the
// outline reaches.
TEST(CanvasImage, PensAreDevicePixelsWide) {
    struct Case {
        int pen;
        int before;  // pixels left of (above) an edge's own pixel
        int after;   // pixels right of (below) it
    };
    for (const Case cs : {Case{1, 0, 0}, Case{3, 1, 1}, Case{8, 3, 4}}) {
        SCOPED_TRACE(cs.pen);
        ImageCanvas c(QSize(100, 100));
        // 10 units a pixel, y up: (0, 1000) is the top-left corner.
        c.Scale(0, 1000, 1000, 0);
        c.setDrawWidth(cs.pen);
        c.Box(300, 700, 700, 300, 0);
        const QImage& im = c.image();
        // The left edge lies in pixel column 30, rows 30..70.
        int left = 30, right = 30;
        while ((im.pixel(left - 1, 50) & 0xFFFFFF) == 0) --left;
        while ((im.pixel(right + 1, 50) & 0xFFFFFF) == 0) ++right;
        EXPECT_EQ(30 - left, cs.before);
        EXPECT_EQ(right - 30, cs.after);
        EXPECT_EQ(im.pixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);

        ImageCanvas f(QSize(100, 100));
        f.Scale(0, 1000, 1000, 0);
        f.setDrawWidth(cs.pen);
        f.FilledBox(300, 700, 700, 300, 0);
        EXPECT_EQ(inkOf(f.image(), qRgb(255, 255, 255)).box,
                  QRect(QPoint(30 - cs.before, 30 - cs.before), QPoint(70 + cs.after, 70 + cs.after)));
    }
}

// A region drawn as an image and placed on the target gives the pixels of
// the same drawing made on the target directly, once the region's ground is
// painted, and leaves every pixel it did not draw as it was.
TEST(CanvasImage, RasterRegionPlacesWhatWasDrawnInIt) {
    const auto strip = [](Canvas& c, bool region) {
        screenScale(c);
        c.setDrawWidth(1);
        c.FilledBox(-50, -26, 4950, 2533, 0x00336699);
        c.setDrawWidth(3);
        c.Line(-50, 2533, 4950, -26, 0x00FF0000);
        if (region) c.beginRasterRegion(0, 2047, 4000, 2444);
        c.setDrawWidth(1);
        c.FilledBox(0, 2047, 4000, 2444, kZoomBackground);
        c.setDrawWidth(3);
        for (int i = 1; i <= 9; ++i) c.Line(i * 400, 2047, i * 400, 2444, kGrid);
        std::vector<float> x, y;
        for (int k = 0; k < 1000; ++k) {
            x.push_back(float(4 * k));
            y.push_back(float(2245.5 + 150 * std::sin(k / 30.0)));
        }
        c.pointRun(x, y, kTrace);
        c.setDrawWidth(8);
        c.Box(0, 2047, 4000, 2444, kGrid);
        c.setForeColor(kWhite);
        c.setCurrentX(100);
        c.setCurrentY(2400);
        c.Print(QStringLiteral("x"));
        c.setDrawMode(kDrawModeNotXorPen);
        c.FilledBox(1000, 2047, 3000, 2444, kMask);
        c.setDrawMode(kDrawModeCopyPen);
        if (region) c.endRasterRegion();
    };
    ImageCanvas direct(kPlotSize), placed(kPlotSize);
    strip(direct, false);
    strip(placed, true);
    EXPECT_EQ(differingPixels(direct.image(), placed.image()), 0);
    // Under the mask the trace stays visible, in the inverse of its XOR with the mask.
    const QRgb traceUnderMask = (~(rgbOfValue(kTrace) ^ rgbOfValue(kMask))) & 0xFFFFFF;
    EXPECT_TRUE(inkOf(placed.image(), 0).colours.contains(traceUnderMask));
}

}  // namespace
}  // namespace trevio
