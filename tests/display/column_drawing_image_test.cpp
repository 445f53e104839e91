// Long traces and figures drawn per device column give, pixel for pixel,
// what their recorded calls give with every segment and every box drawn on
// its own: min/max channel traces, the logic pod, the X/Y min/max figure,
// and a printed page at the printer's resolution.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "core/Global.h"
#include "display/canvas/PainterCanvas.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/columns/Reduction.h"
#include "display/plot/YtPlot.h"
#include "support/PlotCalls.h"
#include "support/PlotTraces.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kLong = 1000000;

// Paper as an image: the printer's drawing (no raster operations of its
// own, opaque text) on an image of a page at a printer's resolution.
class PaperImage : public PainterCanvas {
public:
    PaperImage(QSize size, int dpi)
        : PainterCanvas(kOrientationPortrait, false, 0x00FFFFFF), image_(size, QImage::Format_RGB32), dpi_(dpi) {
        const int dpm = qRound(dpi / 0.0254);
        image_.setDotsPerMeterX(dpm);
        image_.setDotsPerMeterY(dpm);
        image_.fill(Qt::white);
    }
    ~PaperImage() override { finish(); }
    QSizeF deviceSize() const override { return QSizeF(image_.size()); }
    const QImage& image() {
        finish();
        return image_;
    }

protected:
    QPainter& targetPainter() override {
        if (!painter_.isActive()) painter_.begin(&image_);
        return painter_;
    }
    bool targetHasRasterOps() const override { return false; }
    int targetDpi() const override { return dpi_; }
    QPaintDevice* metricsDevice() const override { return &image_; }
    void clearTarget() override {}

private:
    void finish() {
        drawPendingLines();
        if (painter_.isActive()) painter_.end();
    }
    mutable QImage image_;
    QPainter painter_;
    int dpi_;
};

// Device columns and rows of the logical page the recording scaled to.
struct Page {
    double left, top, width, height;
    QSize size;
    static Page of(const RecordingCanvas& c, QSize size) {
        for (const RecordedCall& k : c.calls())
            if (k.op == CanvasOp::Scale) return {k.x1, k.y1, k.x2 - k.x1, k.y2 - k.y1, size};
        return {0, 0, double(size.width()), double(size.height()), size};
    }
    int col(double x) const { return int(std::floor((x - left) * size.width() / width)); }
    int row(double y) const { return int(std::floor((y - top) * size.height() / height)); }
};

// The pixels of a and b that differ inside the box of logical x0..x1 and
// y0..y1 (taken whole, its edges included).
int differing(const QImage& a, const QImage& b, const Page& page, double x0, double y0, double x1, double y1) {
    const int c0 = std::max(0, std::min(page.col(x0), page.col(x1))), c1 = std::min(a.width() - 1, std::max(page.col(x0), page.col(x1)));
    const int r0 = std::max(0, std::min(page.row(y0), page.row(y1))), r1 = std::min(a.height() - 1, std::max(page.row(y0), page.row(y1)));
    int n = 0;
    for (int y = r0; y <= r1; ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = c0; x <= c1; ++x) n += (pa[x] & 0xFFFFFF) != (pb[x] & 0xFFFFFF);
    }
    return n;
}

int pixelsOf(const QImage& image, ColorValue colour) {
    const Rgb v = rgbOf(colour);
    const QRgb want = qRgb(v.r, v.g, v.b) & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) n += (p[x] & 0xFFFFFF) == want;
    }
    return n;
}

// n samples as (minimum, maximum) pairs around a sine of the amplitude (or,
// for an amplitude below 0, anywhere in the code range), each pair spread by
// up to `spread` codes, in 0..255.
std::vector<int> minMaxPairs(int n, int amplitude, int spread, unsigned seed) {
    std::vector<int> s(static_cast<std::size_t>(n));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> wide(0, spread), anywhere(0, 255);
    for (int k = 0; k + 1 < n; k += 2) {
        const int centre = amplitude < 0 ? anywhere(random)
                                         : int(std::lround(128 + amplitude * std::sin(double(k) * 2 * M_PI / n * 3)));
        const int lo = std::clamp(centre - wide(random), 0, 255), hi = std::clamp(centre + wide(random), 0, 255);
        s[std::size_t(k)] = lo;
        s[std::size_t(k + 1)] = hi;
    }
    return s;
}

// n samples as (minimum, maximum) pairs of 16-bit codes around a sine of the
// amplitude over `periods` periods about code 0, each pair spread by up to
// `spread` codes, and every 997th pair moved `jump` codes up: steep
// stretches where each pair lies apart from the one before it, a few codes
// (less than a device row) or a jump (many rows) away.
std::vector<int> wideMinMaxPairs(int n, int amplitude, int periods, int spread, int jump, unsigned seed) {
    std::vector<int> s(static_cast<std::size_t>(n));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> wide(0, spread);
    for (int k = 0; k + 1 < n; k += 2) {
        int centre = int(std::lround(amplitude * std::sin(double(k) * 2 * M_PI / n * periods)));
        if ((k / 2) % 997 == 0) centre += jump;
        s[std::size_t(k)] = std::clamp(centre - wide(random), -32768, 32767);
        s[std::size_t(k + 1)] = std::clamp(centre + wide(random), -32768, 32767);
    }
    return s;
}

// n logic samples in (low, high) pairs: runs of random length up to
// `longest` samples at one level.
std::vector<int> logicPairs(int n, int longest, unsigned seed) {
    std::vector<int> bits(static_cast<std::size_t>(n));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> run(1, longest);
    int level = 0;
    for (int k = 0; k < n;) {
        for (int m = run(random); m > 0 && k < n; --m, ++k) bits[std::size_t(k)] = level;
        level ^= 1;
    }
    for (int k = 0; k + 1 < n; k += 2) {
        const int lo = std::min(bits[std::size_t(k)], bits[std::size_t(k + 1)]);
        bits[std::size_t(k + 1)] = std::max(bits[std::size_t(k)], bits[std::size_t(k + 1)]);
        bits[std::size_t(k)] = lo;
    }
    return bits;
}

class ColumnDrawingTest : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        test::useRecordingScheme();
    }
    std::unique_ptr<InstrumentWindow> window(ModelId id) {
        auto w = std::make_unique<InstrumentWindow>(model(id));
        w->resize(800, 600);
        w->show();
        w->settings().boCursorOn = false;
        return w;
    }
    static ColorValue screen(ColorSlot slot) { return g().ColorSchemeTable[6].lScreenColor[std::size_t(slot)]; }

    // The plot painted on an image and its recording replayed with every
    // segment and box on its own; the pixels that differ left of the info
    // column (whose text the recording places at its own pitch).
    struct Compared {
        QImage drawn;
        int differing;
    };
    static Compared compare(InstrumentWindow& w, bool xy) {
        const QSize size = w.plot()->picture().size();
        RecordingCanvas recording{QSizeF(size)};
        ImageCanvas drawn(size, 0x00FFFFFF), replayed(size, 0x00FFFFFF);
        TracePlotHost& plot = w.parts().plot();
        if (xy) {
            plot.subPaintXYGrafik(recording, false);
            plot.subPaintXYGrafik(drawn, false);
        } else {
            plot.subPaintGrafik(recording, false);
            plot.subPaintGrafik(drawn, false);
        }
        replayWithSegments(replayed, recording.calls());
        const Page page = Page::of(recording, size);
        const QImage a = drawn.image(), b = replayed.image();
        return {a, differing(a, b, page, page.left, page.top, 3999, page.top + page.height)};
    }
};

// ---------------------------------------------------------------- min/max traces

struct MinMaxCase {
    const char* name;
    int amplitude, spread;
    int32_t zoomStart, zoomStop;
    int samples = kLong;
    // 16-bit codes: codes a division, sine periods, the jump of every
    // 997th pair (see wideMinMaxPairs); 0: bytes around 128.
    int resolution = 0, periods = 0, jump = 0;
};

class MinMaxTraceTest : public ColumnDrawingTest, public ::testing::WithParamInterface<MinMaxCase> {};

// Channel 1 of 1 M samples (or 16 M, 2^24, zoomed) in (minimum, maximum)
// pairs, its display buffer the same pairs: boxes in the zoom strip (under
// the mask when zoomed) and in the signal area, inside it or cut off at its
// levels, the pairs of a device column joined or scattered over it with gaps
// between them.
TEST_P(MinMaxTraceTest, BoxesGiveThePixelsOfEveryBox) {
    const MinMaxCase& cs = GetParam();
    auto w = window(ModelId::QVDarvo);
    SettingsRecord& r = w->settings();
    TraceRecord t = test::analogTrace(cs.samples);
    t.boSignal_DatenMinMax = true;
    if (cs.resolution > 0) {
        t.iSignal_YResolution = cs.resolution;
        t.iSignal_YReference = 0;
    }
    test::putTrace(r, w->parts().traces(), TraceSource::A, 0, t,
                   cs.resolution > 0 ? wideMinMaxPairs(cs.samples, cs.amplitude, cs.periods, cs.spread, cs.jump, 3)
                                     : minMaxPairs(cs.samples, cs.amplitude, cs.spread, 3));
    r.dTimebase_A = 1e-3;
    r.lZoom_Start = cs.zoomStart;
    r.lZoom_Stop = cs.zoomStop;
    const Compared result = compare(*w, false);
    EXPECT_EQ(result.differing, 0);
    EXPECT_GT(pixelsOf(result.drawn, screen(kColorSignal1)), 2000);
}

INSTANTIATE_TEST_SUITE_P(ColumnDrawing, MinMaxTraceTest,
                         ::testing::Values(MinMaxCase{"Inside", 80, 6, 0, 4000}, MinMaxCase{"Clipped", 120, 30, 0, 4000},
                                           MinMaxCase{"WideZoomed", 60, 120, 1000, 3000},
                                           MinMaxCase{"NarrowZoomed", 90, 2, 2500, 2560},
                                           MinMaxCase{"ScatteredZoomed", -1, 1, 2500, 2560},
                                           MinMaxCase{"Clipped16M", 120, 30, 1000, 1200, 1 << 24},
                                           MinMaxCase{"Steep16Bit", 12000, 1, 0, 4000, kLong, 3200, 20, 0},
                                           MinMaxCase{"SteepJumps16Bit", 12000, 0, 0, 4000, kLong, 3200, 40, 3000},
                                           MinMaxCase{"SteepClipped16Bit", 16000, 2, 0, 4000, kLong, 3200, 30, -400},
                                           MinMaxCase{"SteepZoomed16Bit", 12000, 0, 1800, 2200, kLong, 3200, 300, 900}),
                         [](const ::testing::TestParamInfo<MinMaxCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the logic pod

// Four logic channels of 1 M samples each, from slow to fast changes of
// level: their joined boxes on the plot are those of every box drawn on its
// own, in the zoom strip and in the signal area.
TEST_F(ColumnDrawingTest, LogicPodGivesThePixelsOfEveryBox) {
    auto w = window(ModelId::QVFosca);
    SettingsRecord& r = w->settings();
    TraceData& d = w->parts().traces();
    const TraceSource pod[] = {TraceSource::C, TraceSource::D, TraceSource::E, TraceSource::F};
    const int longest[] = {20000, 900, 7, 2};
    for (int k = 0; k < 4; ++k)
        test::putTrace(r, d, pod[k], 0, test::logicTrace(kLong, -0.5 - k), logicPairs(kLong, longest[k], 5 + k));
    r.dTimebase_A = 1e-3;
    for (const auto& [start, stop] : {std::pair{0, 4000}}) {
        SCOPED_TRACE(testing::Message() << start << ".." << stop);
        r.lZoom_Start = start;
        r.lZoom_Stop = stop;
        const Compared result = compare(*w, false);
        EXPECT_EQ(result.differing, 0);
        // Every channel leaves pixels of its own colour (far more than its
        // line of text in the info column).
        for (ColorSlot slot : {kColorSignal1, kColorSignal2, kColorSignal3, kColorSignal4})
            EXPECT_GT(pixelsOf(result.drawn, screen(slot)), 1000) << slot;
    }
}

// Two logic channels of 16 M samples (2^24), one changing level slowly and
// one fast, in a zoom window of a twentieth of the record: the same pixels
// as every box drawn on its own.
TEST_F(ColumnDrawingTest, LogicPodOf16MGivesThePixelsOfEveryBox) {
    constexpr int kHuge = 1 << 24;
    auto w = window(ModelId::QVFosca);
    SettingsRecord& r = w->settings();
    TraceData& d = w->parts().traces();
    test::putTrace(r, d, TraceSource::C, 0, test::logicTrace(kHuge, -0.5), logicPairs(kHuge, 20000, 15));
    test::putTrace(r, d, TraceSource::D, 0, test::logicTrace(kHuge, -1.5), logicPairs(kHuge, 7, 16));
    // The display buffers as a read leaves them.
    dataZoomReduce(r, d, 1000, w->profile().caps.podChannels);
    r.dTimebase_A = 1e-3;
    r.lZoom_Start = 1000;
    r.lZoom_Stop = 1200;
    const Compared result = compare(*w, false);
    EXPECT_EQ(result.differing, 0);
    for (ColorSlot slot : {kColorSignal1, kColorSignal2}) EXPECT_GT(pixelsOf(result.drawn, screen(slot)), 1000) << slot;
}

// ---------------------------------------------------------------- X/Y min/max

// A Lissajous figure of 1 M sample pairs as (minimum, maximum) pairs, with
// pairs of some spread and of none: the merged boxes give the pixels of
// every box.
TEST_F(ColumnDrawingTest, XyMinMaxFigureGivesThePixelsOfEveryBox) {
    for (const int spread : {0, 3}) {
        SCOPED_TRACE(spread);
        auto w = window(ModelId::QVDarvo);
        SettingsRecord& r = w->settings();
        TraceData& d = w->parts().traces();
        r.boViewSignal_XY = true;
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
        r.dSignal_A_Probe = r.dSignal_B_Probe = 1;
        std::vector<int> a(kLong), b(kLong);
        std::mt19937 random(9);
        std::uniform_int_distribution<int> jitter(0, spread);
        for (int k = 0; k < kLong; ++k) {
            const double t = double(k) / kLong * 2 * std::numbers::pi * 7;
            a[std::size_t(k)] = std::clamp(int(std::lround(128 + 110 * std::sin(t))) + jitter(random), 0, 255);
            b[std::size_t(k)] = std::clamp(int(std::lround(128 + 100 * std::sin(1.5 * t + 0.4))) + jitter(random), 0, 255);
        }
        TraceRecord t = test::analogTrace(kLong);
        t.boSignal_DatenMinMax = true;
        test::putTrace(r, d, TraceSource::A, 0, t, a);
        t.boSignal_DatenMinMax = false;
        test::putTrace(r, d, TraceSource::B, 0, t, b);
        for (auto* v : {&d.iInstData_Signal_A, &d.iInstData_Signal_B}) orderPairs(*v, kLong);
        const Compared result = compare(*w, true);
        EXPECT_EQ(result.differing, 0);
        EXPECT_GT(pixelsOf(result.drawn, screen(kColorSignal1)), 2000);
    }
}

// ---------------------------------------------------------------- paper

// A printed page with a 1 M-sample line trace, a 1 M-sample min/max trace
// and the logic pod, at 600 dots per inch with the printer's pens: the zoom
// strip (an image on paper) and the signal area drawn on the paper itself
// hold the pixels of every segment and box drawn on its own.
TEST_F(ColumnDrawingTest, PrintedPageGivesThePixelsOfEverySegmentAndBox) {
    auto w = window(ModelId::QVFosca);
    SettingsRecord& r = w->settings();
    TraceData& d = w->parts().traces();
    std::vector<int> line(kLong);
    std::mt19937 random(13);
    std::normal_distribution<double> noise(0, 9);
    for (int k = 0; k < kLong; ++k)
        line[std::size_t(k)] = std::clamp(int(std::lround(128 + 95 * std::sin(double(k) * 6 * M_PI / kLong) + noise(random))), 0, 255);
    test::putTrace(r, d, TraceSource::A, 0, test::analogTrace(kLong), line);
    TraceRecord mm = test::analogTrace(kLong);
    mm.boSignal_DatenMinMax = true;
    mm.dSignal_YPos = 1;
    test::putTrace(r, d, TraceSource::B, 0, mm, minMaxPairs(kLong, 70, 10, 17));
    const TraceSource pod[] = {TraceSource::C, TraceSource::D, TraceSource::E, TraceSource::F};
    const int longest[] = {30000, 400, 5, 2};
    for (int k = 0; k < 4; ++k)
        test::putTrace(r, d, pod[k], 0, test::logicTrace(kLong, -0.5 - k), logicPairs(kLong, longest[k], 21 + k));
    r.dTimebase_A = 1e-3;
    r.lZoom_Start = 1200;
    r.lZoom_Stop = 2900;

    // The page of the PDF printer at 600 dots per inch.
    auto printer = makePdfPrinter(QStringLiteral("unused.pdf"));
    printer->setResolution(600);
    const QSize size(printer->width(), printer->height());
    ASSERT_GT(size.width(), 4000);

    RecordingCanvas recording{QSizeF(size), 600};
    w->parts().plot().subPaintGrafik(recording, true);
    PaperImage drawn(size, 600), replayed(size, 600);
    w->parts().plot().subPaintGrafik(drawn, true);
    replayWithSegments(replayed, recording.calls());
    const QImage a = drawn.image(), b = replayed.image();
    const Page page = Page::of(recording, size);
    // The zoom strip and the signal area with their frames.
    EXPECT_EQ(differing(a, b, page, 0, 0, 4000, 2444), 0);
    EXPECT_GT(pixelsOf(a, g().ColorSchemeTable[6].lPrinterColor[kColorSignal1]), 20000);
    EXPECT_GT(pixelsOf(a, g().ColorSchemeTable[6].lPrinterColor[kColorSignal2]), 20000);
}

}  // namespace
}  // namespace trevio
