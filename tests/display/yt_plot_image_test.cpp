// The Y/T plot of a window, pixel by pixel: the zoom-window mask drawn with
// the not-xor pen, the long line traces of both regions against their
// segments drawn one by one, and the printed zoom strip with the traces
// under its mask.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/Global.h"
#include "display/canvas/PainterCanvas.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/plot/YtPlot.h"
#include "support/PdfPages.h"
#include "support/PlotCalls.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

// The colours of the scheme the tests paint with, on screen and on paper;
// every slot differs from the others, and the mask over each of them gives
// a colour of its own.
struct SchemeColours {
    ColorValue grid, grid2, signal1, cursorA, signalBackground, zoomBackground, infoBackground, zoomMask;
};
constexpr SchemeColours kScreen{0x00808080, 0x00C0C0C0, 0x0000FFFF, 0x000000FF,
                                0x00000000, 0x00604020, 0x00E0E0E0, 0x00330FF0};
constexpr SchemeColours kPaper{0x00808080, 0x00404040, 0x00FF0000, 0x000000FF,
                               0x00FFFFFF, 0x00E0F0FF, 0x00F8F8F8, 0x00330FF0};

void useScheme() {
    ColorScheme& s = g().ColorSchemeTable[6];
    s.sName = QStringLiteral("Image test");
    auto fill = [](std::array<ColorValue, 20>& table, const SchemeColours& c) {
        for (int k = 0; k < kColorSlotsUsed; ++k) table[std::size_t(k)] = ColorValue(0x00102030 + k * 0x00030201);
        table[kColorGrid] = c.grid;
        table[kColorGrid2] = c.grid2;
        table[kColorSignal1] = c.signal1;
        table[kColorCursorA] = c.cursorA;
        table[kColorSignalBackground] = c.signalBackground;
        table[kColorZoomBackground] = c.zoomBackground;
        table[kColorInfoBackground] = c.infoBackground;
        table[kColorZoomMask] = c.zoomMask;
    };
    fill(s.lScreenColor, kScreen);
    fill(s.lPrinterColor, kPaper);
    g().iColorScheme = 6;
}

// A colour value as the pixels of an image hold it, without alpha.
QRgb rgbOfValue(ColorValue c) {
    const Rgb v = rgbOf(c);
    return qRgb(v.r, v.g, v.b) & 0xFFFFFFu;
}

// The not-xor pen in colour over a pixel: the inverse of their XOR.
QRgb notXor(ColorValue pen, QRgb pixel) { return ~(rgbOfValue(pen) ^ pixel) & 0xFFFFFFu; }

// Channel 1 with N samples (bytes 0..255 around the reference 128, eight
// divisions of 25 counts), its display buffer a copy of them, the record
// from x 0 to 4000 with the trigger at the centre.
void loadChannel1(InstrumentWindow& w, const std::vector<int16_t>& samples, int32_t zoomStart, int32_t zoomStop) {
    SettingsRecord& r = w.settings();
    const int32_t n = int32_t(samples.size());
    r.boViewSignal_A = true;
    r.boSignal_A_DatenMinMax = false;
    r.iSignal_A_YResolution = 25;
    r.iSignal_A_YReference = 128;
    r.dSignal_A_YIncrement = 0.04;
    r.dSignal_A_YOrigin = 0;
    r.dSignal_A_YPos = 0;
    r.lSignal_A_Datencount = n;
    r.lSignal_A_ZoomDatencount = n;
    r.dTimebase_A = 1e-3;
    r.dTrigger_A_Delay_Time = 0;
    r.dSignal_A_XOrigin = -5e-3;
    r.sHorizontal_Zoom_State = QStringLiteral("OFF");
    r.lZoom_Start = zoomStart;
    r.lZoom_Stop = zoomStop;
    TraceData& d = w.parts().traces();
    d.iInstData_Signal_A = samples;
    d.iInstData_Signal_A.resize(samples.size() + 3, 128);
    d.iZoomData_Signal_A = d.iInstData_Signal_A;
}

// Sample shapes in bytes: noise over the whole byte range (far past both
// clip levels), a square wave that leaves the region at the top and a sine
// just inside it.
std::vector<int16_t> shape(const std::string& name, std::size_t n) {
    std::vector<int16_t> s(n);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(0, 255);
    for (std::size_t k = 0; k < n; ++k) {
        if (name == "noise") s[k] = int16_t(noise(random));
        else if (name == "square") s[k] = (k / 7000) % 2 ? int16_t(240) : int16_t(60);
        else s[k] = int16_t(std::lround(128 + 95 * std::sin(double(k) * 2 * M_PI / double(n) * 3)));
    }
    return s;
}

// Device pixels of the screen page (x −50 .. 4950, y 2533 .. −26) on an image.
struct ScreenPage {
    QSize size;
    int col(double x) const { return int(std::floor((x + 50) * size.width() / 5000.0)); }
    int row(double y) const { return int(std::floor((2533 - y) * size.height() / 2559.0)); }
};

class YtPlotImageTest : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        useScheme();
    }
    // A QVDarvo window at 800 x 600, shown; its plots without the cursors.
    struct Window {
        Window() : w(model(ModelId::QVDarvo)) {
            w.resize(800, 600);
            w.show();
            w.settings().boCursorOn = false;
        }
        TracePlotHost& plot() { return w.parts().plot(); }
        QImage picture() { return w.plot()->picture().copy(); }
        InstrumentWindow w;
    };
};

// ---------------------------------------------------------------- the mask

// Inside the mask the strip shows every pixel under the not-xor pen in the
// mask colour; drawing the same filled box once more gives back the strip
// as it was without a mask. A window over the whole record (0..3999, or
// 2000..4000, which is reset to 0..4000) has no mask.
TEST_F(YtPlotImageTest, ZoomMaskDrawnTwiceRestoresTheStrip) {
    struct Case {
        int32_t start, stop;
        bool masked;
    };
    const Case cases[] = {{1000, 3000, true}, {0, 1999, true},   {1, 3999, true},
                          {10, 12, true},     {0, 3999, false}, {2000, 4000, false}};
    Window win;
    SettingsRecord& r = win.w.settings();
    r.boTrigger_A_Edge_On = true;
    r.sTrigger_A_Edge_Source = QStringLiteral("CH1");
    r.dTrigger_A_Edge_Level = 1.0;
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << cs.start << ".." << cs.stop);
        loadChannel1(win.w, shape("sine", 4000), 0, 4000);
        win.plot().paintScreen();
        const QImage whole = win.picture();
        r.lZoom_Start = cs.start;
        r.lZoom_Stop = cs.stop;
        win.plot().paintScreen();
        const QImage masked = win.picture();
        ASSERT_EQ(masked.size(), whole.size());
        const ScreenPage page{masked.size()};

        // Everything above the signal area: the title strip, the zoom strip
        // and the top of the info column.
        const int stripBottom = page.row(2047);
        const QRect mask(QPoint(page.col(cs.start), page.row(2444)), QPoint(page.col(cs.stop), stripBottom));
        // The title strip's, the signal area's and the info column's fills
        // come later and cover the mask's top and bottom row and what reaches
        // into the info column.
        const int infoColumn = page.col(4000);
        const QRect visible = mask.adjusted(0, 1, 0, -1) & QRect(0, 0, infoColumn, masked.height());
        int changed = 0;
        for (int y = 0; y < stripBottom; ++y) {
            for (int x = 0; x < masked.width(); ++x) {
                const QRgb before = whole.pixel(x, y) & 0xFFFFFF;
                const QRgb expected = cs.masked && visible.contains(x, y) ? notXor(kScreen.zoomMask, before) : before;
                ASSERT_EQ(masked.pixel(x, y) & 0xFFFFFF, expected) << x << "," << y;
                changed += expected != before;
            }
        }
        if (!cs.masked) continue;
        EXPECT_EQ(changed, visible.width() * visible.height());

        // The mask once more, as the plot draws it, on the plot box's canvas.
        Canvas& c = win.w.plot()->canvas();
        c.setDrawWidth(1);
        c.setDrawMode(kDrawModeNotXorPen);
        c.FilledBox(cs.start, 2047, cs.stop, 2444, kScreen.zoomMask);
        c.setDrawMode(kDrawModeCopyPen);
        const QImage twice = win.picture();
        for (int y = 0; y < twice.height(); ++y) {
            for (int x = 0; x < twice.width(); ++x) {
                const QRgb once = masked.pixel(x, y) & 0xFFFFFF;
                const QRgb expected = mask.contains(x, y) ? notXor(kScreen.zoomMask, once) : once;
                ASSERT_EQ(twice.pixel(x, y) & 0xFFFFFF, expected) << x << "," << y;
                if (y > page.row(2444) && y < stripBottom && x < infoColumn) {
                    ASSERT_EQ(expected, whole.pixel(x, y) & 0xFFFFFF) << x << "," << y;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- long traces

struct LongTraceCase {
    const char* shape;
    int32_t zoomStart, zoomStop;
    bool everyColumn;  // the trace stays in the region long enough to show in every column
    int samples = 1000000;
};

class YtPlotLongTraceTest : public YtPlotImageTest, public ::testing::WithParamInterface<LongTraceCase> {};

// A trace of 1 M samples (or 16 M, 2^24) in the line variant, in the zoom strip (its display
// buffer a copy) and in the signal area: the plot on an image is, pixel for
// pixel, what its recorded calls give with every segment drawn on its own.
// Only the info column is left out: the recording's text has a notional
// pitch, so the lines after the first stand elsewhere.
TEST_P(YtPlotLongTraceTest, LineTracesGiveThePixelsOfTheirSegments) {
    const LongTraceCase& cs = GetParam();
    Window win;
    loadChannel1(win.w, shape(cs.shape, cs.samples), cs.zoomStart, cs.zoomStop);
    const QSize size = win.w.plot()->picture().size();
    ASSERT_FALSE(size.isEmpty());

    RecordingCanvas recording{QSizeF(size)};
    win.plot().subPaintGrafik(recording, false);

    ImageCanvas drawn(size, 0x00FFFFFF);
    win.plot().subPaintGrafik(drawn, false);
    ImageCanvas replayed(size, 0x00FFFFFF);
    replayWithSegments(replayed, recording.calls());

    const QImage a = drawn.image(), b = replayed.image();
    const ScreenPage page{size};
    const int infoColumn = page.col(4000);
    int differing = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < infoColumn; ++x) differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);

    // The trace reaches across both regions: every column inside the frames
    // holds trace pixels in the strip (under the mask in their not-xor
    // colour) and in the signal area.
    if (!cs.everyColumn) return;
    const QRgb trace = rgbOfValue(kScreen.signal1), maskedTrace = notXor(kScreen.zoomMask, trace);
    for (int x = page.col(0) + 1; x < infoColumn - 1; ++x) {
        bool strip = false, signal = false;
        for (int y = page.row(2444) + 1; y < page.row(2047); ++y) {
            const QRgb p = a.pixel(x, y) & 0xFFFFFF;
            strip |= p == trace || p == maskedTrace;
        }
        for (int y = page.row(2047) + 1; y < page.row(0); ++y) signal |= (a.pixel(x, y) & 0xFFFFFF) == trace;
        ASSERT_TRUE(strip && signal) << "column " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(YtPlotImage, YtPlotLongTraceTest,
                         ::testing::Values(LongTraceCase{"noise", 0, 4000, true}, LongTraceCase{"square", 1000, 3000, false},
                                           LongTraceCase{"sine", 0, 4000, true},
                                           LongTraceCase{"noise", 2500, 2600, true},
                                           LongTraceCase{"sine", 1500, 2500, true, 1 << 24}),
                         [](const ::testing::TestParamInfo<LongTraceCase>& info) {
                             return std::string(info.param.shape) + "Zoom" + std::to_string(info.param.zoomStart) +
                                    "To" + std::to_string(info.param.zoomStop) +
                                    (info.param.samples == 1 << 24 ? "Of16M" : "");
                         });

// ---------------------------------------------------------------- printed strip

// One image object of a PDF file: its size, and its pixels when they are
// stored uncompressed or with the Flate filter.
struct PdfImage {
    int width = 0, height = 0;
    QString filter;
    QImage pixels;
};

std::vector<PdfImage> pdfImages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray pdf = f.readAll();
    const QString text = QString::fromLatin1(pdf);
    std::vector<PdfImage> images;
    static const QRegularExpression object(QStringLiteral(R"(<<((?:(?!>>).)*?/Subtype\s*/Image(?:(?!>>).)*)>>\s*stream\r?\n)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression number(QStringLiteral(R"(/(Width|Height|BitsPerComponent)\s+(\d+))"));
    static const QRegularExpression length(QStringLiteral(R"(/Length\s+(\d+)(\s+0\s+R)?)"));
    static const QRegularExpression filter(QStringLiteral(R"(/Filter\s*/(\w+))"));
    for (auto it = object.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString dict = m.captured(1);
        // The stencil of the drawn pixels goes with its image.
        if (dict.contains(QLatin1String("/ImageMask true"))) continue;
        PdfImage image;
        int bits = 0;
        for (auto n = number.globalMatch(dict); n.hasNext();) {
            const auto v = n.next();
            (v.captured(1) == QLatin1String("Width") ? image.width
                                                     : v.captured(1) == QLatin1String("Height") ? image.height : bits) =
                v.captured(2).toInt();
        }
        image.filter = filter.match(dict).captured(1);
        const auto l = length.match(dict);
        qsizetype size = l.captured(1).toLongLong();
        if (l.hasCaptured(2) && !l.captured(2).isEmpty()) {
            const QRegularExpression target(l.captured(1) + QStringLiteral(R"(\s+0\s+obj\s*(\d+))"));
            size = target.match(text).captured(1).toLongLong();
        }
        const QByteArray data = pdf.mid(m.capturedEnd(), size);
        QByteArray raw;
        if (image.filter.isEmpty()) {
            raw = data;
        } else if (image.filter == QLatin1String("FlateDecode")) {
            // qUncompress takes the zlib stream after the expected length.
            const quint32 expected = quint32(image.width) * quint32(image.height) * 3;
            QByteArray framed(4, 0);
            framed[0] = char(expected >> 24);
            framed[1] = char(expected >> 16);
            framed[2] = char(expected >> 8);
            framed[3] = char(expected);
            raw = qUncompress(framed + data);
        }
        if (bits == 8 && raw.size() == qsizetype(image.width) * image.height * 3) {
            image.pixels = QImage(reinterpret_cast<const uchar*>(raw.constData()), image.width, image.height,
                                  image.width * 3, QImage::Format_RGB888)
                               .copy();
        }
        images.push_back(std::move(image));
    }
    return images;
}

// A print of the plot with the zoom window 1000..3000: the strip, drawn as an
// image at the printer's resolution, shows the trace across the whole
// record, under the mask in the not-xor colour of trace and mask, beside it
// in the trace colour; the mask covers the strip's background between its
// edges and nothing outside them.
TEST_F(YtPlotImageTest, PrintedZoomStripShowsTheTracesUnderTheMask) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plot.pdf"));
    Window win;
    loadChannel1(win.w, shape("sine", 1000), 1000, 3000);
    auto printer = makePdfPrinter(path);
    QSizeF device;
    {
        PrinterCanvas c(*printer);
        win.plot().subPaintGrafik(c, true);
        device = c.deviceSize();
    }
    ASSERT_EQ(pdfPages(path).size(), 1u);

    // The printed page, portrait without the settings block: x −300 .. 4950,
    // y 2533 .. −26. The strip's image starts 32 pixels before its left and
    // upper edge.
    const auto col = [&](double x) { return int(std::floor((x + 300) * device.width() / 5250.0)); };
    const auto row = [&](double y) { return int(std::floor((2533 - y) * device.height() / 2559.0)); };
    const std::vector<PdfImage> images = pdfImages(path);
    ASSERT_EQ(images.size(), 1u);
    const PdfImage& strip = images.front();
    ASSERT_FALSE(strip.pixels.isNull()) << "image filter " << strip.filter.toStdString();
    const int left = col(0) - 32, top = row(2444) - 32;
    EXPECT_NEAR(strip.width, col(4000) - col(0) + 65, 2);
    EXPECT_NEAR(strip.height, row(2047) - row(2444) + 65, 2);

    const QRgb trace = rgbOfValue(kPaper.signal1), background = rgbOfValue(kPaper.zoomBackground);
    const QRgb maskedTrace = notXor(kPaper.zoomMask, trace), maskedBackground = notXor(kPaper.zoomMask, background);
    // Columns and rows well inside the strip and on either side of the
    // mask's edges, beyond the frame's and the mask's pens (8 pixels).
    const int inset = 12;
    const int rowFirst = row(2444) + inset - top, rowLast = row(2047) - inset - top;
    struct Span {
        const char* name;
        int first, last;
        bool underMask;
    };
    const Span spans[] = {{"left of the mask", col(0) + inset, col(1000) - inset, false},
                          {"under the mask", col(1000) + inset, col(3000) - inset, true},
                          {"right of the mask", col(3000) + inset, col(4000) - inset, false}};
    for (const Span& span : spans) {
        SCOPED_TRACE(span.name);
        int traceColumns = 0, backgroundPixels = 0, wrong = 0;
        for (int x = span.first - left; x <= span.last - left; ++x) {
            bool hasTrace = false;
            for (int y = rowFirst; y <= rowLast; ++y) {
                const QRgb p = strip.pixels.pixel(x, y) & 0xFFFFFF;
                hasTrace |= p == (span.underMask ? maskedTrace : trace);
                backgroundPixels += p == (span.underMask ? maskedBackground : background);
                wrong += p == (span.underMask ? trace : maskedTrace) ||
                         p == (span.underMask ? background : maskedBackground);
            }
            traceColumns += hasTrace;
        }
        EXPECT_EQ(traceColumns, span.last - span.first + 1);
        EXPECT_GT(backgroundPixels, (span.last - span.first) * (rowLast - rowFirst) / 2);
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace trevio
