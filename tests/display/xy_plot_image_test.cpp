// The X/Y view pixel by pixel on the plot box: raw codes land on the pixels
// of their place in the signal area (the corners and the middle), min/max
// boxes fill what they span, a channel that is off or shorter limits the
// figure, and a long figure drawn in point runs gives the pixels of its
// segments drawn one by one.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "core/Global.h"
#include "display/canvas/PainterCanvas.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/plot/YtPlot.h"
#include "support/PlotCalls.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr ColorValue kTrace = 0x0000FFFF;       // Signal 1
constexpr ColorValue kFrame = 0x00C0C0C0;       // Grid 2
constexpr ColorValue kBackground = 0x00000000;  // Signal background

QRgb pixelOf(ColorValue c) {
    const Rgb v = rgbOf(c);
    return qRgb(v.r, v.g, v.b) & 0xFFFFFFu;
}

// Device pixels of the screen page (x −50 .. 4950, y 2533 .. −26).
struct ScreenPage {
    QSize size;
    int col(double x) const { return int(std::floor((x + 50) * size.width() / 5000.0)); }
    int row(double y) const { return int(std::floor((2533 - y) * size.height() / 2559.0)); }
};

class XyPlotImageTest : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        ColorScheme& s = g().ColorSchemeTable[6];
        s.sName = QStringLiteral("Image test");
        for (int k = 0; k < kColorSlotsUsed; ++k) s.lScreenColor[std::size_t(k)] = ColorValue(0x00102030 + k * 0x00030201);
        s.lScreenColor[kColorGrid2] = kFrame;
        s.lScreenColor[kColorSignal1] = kTrace;
        s.lScreenColor[kColorSignalBackground] = kBackground;
        g().iColorScheme = 6;
        w_ = std::make_unique<InstrumentWindow>(model(ModelId::QVDarvo));
        w_->resize(800, 600);
        w_->show();
        SettingsRecord& r = w_->settings();
        r.boViewSignal_XY = true;
        // The figure alone: the cursors over it are tested on their own.
        r.boCursorOn = false;
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
        r.dSignal_A_Probe = r.dSignal_B_Probe = 1;
    }
    void TearDown() override {
        w_.reset();
        TrevioTest::TearDown();
    }

    void put(bool a, bool shown, bool minMax, const std::vector<int16_t>& codes) {
        SettingsRecord& r = w_->settings();
        TraceData& d = w_->parts().traces();
        (a ? r.boViewSignal_A : r.boViewSignal_B) = shown;
        (a ? r.boSignal_A_DatenMinMax : r.boSignal_B_DatenMinMax) = minMax;
        (a ? r.iSignal_A_YReference : r.iSignal_B_YReference) = 128;
        (a ? r.iSignal_A_YResolution : r.iSignal_B_YResolution) = 25;
        (a ? r.lSignal_A_Datencount : r.lSignal_B_Datencount) = int32_t(codes.size());
        (a ? r.lSignal_A_ZoomDatencount : r.lSignal_B_ZoomDatencount) = int32_t(codes.size());
        (a ? d.iInstData_Signal_A : d.iInstData_Signal_B) = codes;
        (a ? d.iZoomData_Signal_A : d.iZoomData_Signal_B) = codes;
    }
    QImage paint() {
        w_->parts().plot().paintShownView();
        return w_->plot()->picture().copy();
    }
    // The trace pixels strictly inside the signal area's frame.
    std::vector<QPoint> tracePixels(const QImage& image) const {
        const ScreenPage page{image.size()};
        std::vector<QPoint> out;
        for (int y = page.row(2047) + 1; y < page.row(0); ++y)
            for (int x = page.col(0) + 1; x < page.col(4000); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == pixelOf(kTrace)) out.emplace_back(x, y);
        return out;
    }

    std::unique_ptr<InstrumentWindow> w_;
};

// Codes as min/max pairs of equal values: each pair is one box of no size,
// one pixel at its place. 128 of both channels lies at (2007.8, 1027.5).
TEST_F(XyPlotImageTest, MiddleCodeLandsOnItsPixel) {
    put(true, true, true, {128, 128});
    put(false, true, false, {128, 128});
    const QImage image = paint();
    const ScreenPage page{image.size()};
    const std::vector<QPoint> drawn = tracePixels(image);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], QPoint(page.col(2007.84), page.row(1027.51)));
}

// A pair spanning codes 0 and 255 of both channels is a box from the area's
// lower left corner (0, 0) to its upper right one (4000, 2047): every pixel
// inside the frame is trace, the frame lies over its edges, and nothing
// reaches past them.
TEST_F(XyPlotImageTest, FullCodeRangeFillsTheAreaToItsCorners) {
    put(true, true, true, {0, 255});
    put(false, true, false, {255, 0});
    const QImage image = paint();
    const ScreenPage page{image.size()};
    const int inside = (page.row(0) - page.row(2047) - 1) * (page.col(4000) - page.col(0) - 1);
    EXPECT_EQ(int(tracePixels(image).size()), inside);
    for (const QPoint corner : {QPoint(page.col(0), page.row(0)), QPoint(page.col(4000), page.row(2047)),
                                QPoint(page.col(0), page.row(2047)), QPoint(page.col(4000), page.row(0))})
        EXPECT_EQ(image.pixel(corner) & 0xFFFFFF, pixelOf(kFrame)) << corner.x() << "," << corner.y();
    // Left of the area is the page margin, below it the page's bottom.
    for (int y = page.row(2047) + 1; y < page.row(0); ++y)
        EXPECT_NE(image.pixel(page.col(0) - 1, y) & 0xFFFFFF, pixelOf(kTrace)) << y;
    for (int x = page.col(0) + 1; x < page.col(4000); ++x)
        EXPECT_NE(image.pixel(x, page.row(0) + 1) & 0xFFFFFF, pixelOf(kTrace)) << x;
}

// The corners themselves in the line form: the diagonal from code (0, 0) to
// (255, 255) runs from the frame's lower left corner to its upper right one,
// through every column between them.
TEST_F(XyPlotImageTest, LineFromCornerToCornerCrossesTheArea) {
    put(true, true, false, {0, 255});
    put(false, true, false, {0, 255});
    const QImage image = paint();
    const ScreenPage page{image.size()};
    const std::vector<QPoint> drawn = tracePixels(image);
    ASSERT_FALSE(drawn.empty());
    // The line's pixels next to the frame lie beside the corner pixels.
    for (const QPoint corner : {QPoint(page.col(0), page.row(0)), QPoint(page.col(4000), page.row(2047))}) {
        int nearest = image.width();
        for (const QPoint& p : drawn) nearest = std::min(nearest, std::max(std::abs(p.x() - corner.x()), std::abs(p.y() - corner.y())));
        EXPECT_LE(nearest, 2) << corner.x() << "," << corner.y();
    }
    std::vector<bool> columns(std::size_t(image.width()), false);
    for (const QPoint& p : drawn) columns[std::size_t(p.x())] = true;
    for (int x = page.col(0) + 2; x < page.col(4000) - 1; ++x) EXPECT_TRUE(columns[std::size_t(x)]) << x;
}

// A channel that is off, or shorter, limits the figure.
TEST_F(XyPlotImageTest, ChannelOffOrShorter) {
    struct Case {
        const char* name;
        bool bShown;
        std::vector<int16_t> b;
        std::size_t pixels;
    };
    // Channel 1: the pair (128, 128), then a pair spanning the whole range.
    constexpr std::size_t kWholeArea = ~std::size_t(0);
    for (const Case& cs : {Case{"both whole", true, {128, 128, 0, 255}, kWholeArea},
                           Case{"channel 2 off", false, {128, 128, 0, 255}, 0},
                           Case{"channel 2 of two samples", true, {128, 128}, 1}}) {
        SCOPED_TRACE(cs.name);
        put(true, true, true, {128, 128, 0, 255});
        put(false, cs.bShown, false, cs.b);
        const QImage image = paint();
        const ScreenPage page{image.size()};
        const std::size_t inside =
            std::size_t(page.row(0) - page.row(2047) - 1) * std::size_t(page.col(4000) - page.col(0) - 1);
        const std::size_t drawn = tracePixels(image).size();
        EXPECT_EQ(drawn, cs.pixels == kWholeArea ? inside : cs.pixels);
    }
}

// A Lissajous figure of 1 M sample pairs, drawn in point runs, is pixel for
// pixel what its recorded calls give with every segment drawn on its own.
TEST_F(XyPlotImageTest, LongFigureGivesThePixelsOfItsSegments) {
    const std::size_t n = 1000000;
    std::vector<int16_t> a(n), b(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = double(k) / double(n) * 2 * std::numbers::pi * 7;
        a[k] = int16_t(std::lround(128 + 120 * std::sin(t)));
        b[k] = int16_t(std::lround(128 + 110 * std::sin(1.5 * t + 0.4)));
    }
    put(true, true, false, a);
    put(false, true, false, b);
    const QSize size = w_->plot()->picture().size();
    ASSERT_FALSE(size.isEmpty());
    RecordingCanvas recording{QSizeF(size)};
    w_->parts().plot().subPaintXYGrafik(recording, false);
    ImageCanvas drawn(size, 0x00FFFFFF);
    w_->parts().plot().subPaintXYGrafik(drawn, false);
    ImageCanvas replayed(size, 0x00FFFFFF);
    replayWithSegments(replayed, recording.calls());

    const QImage x = drawn.image(), y = replayed.image();
    const ScreenPage page{size};
    int differing = 0;
    for (int row = 0; row < size.height(); ++row)
        for (int col = 0; col < page.col(4000); ++col)
            differing += (x.pixel(col, row) & 0xFFFFFF) != (y.pixel(col, row) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(tracePixels(x).size(), 1000u);
}

}  // namespace
}  // namespace trevio
