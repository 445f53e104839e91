// The cursors of the Y/T plot on a recording, in the two-channel window, the
// window with four logic channels and the window without logic: the lines
// and marks of both cursors, the readout in the info column (values at each
// cursor, differences, dt and 1/dt), the sample each reads, and traces whose
// sample cannot be found.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Global.h"
#include "display/canvas/PainterCanvas.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/plot/YtPlot.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/PlotTraces.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

// The test scheme gives slot k the screen colour #1k0000.
const QString kSignal1 = QStringLiteral("#120000");
const QString kSignal2 = QStringLiteral("#130000");
const QString kCursorA = QStringLiteral("#180000");
const QString kCursorB = QStringLiteral("#190000");
const QString kBlack = QStringLiteral("#000000");
// The plain texts' colour: the test scheme's backgrounds are near black, so
// the readout's own texts are white.
const QString kPlain = QStringLiteral("#ffffff");

// Channel traces as a readout leaves them: 0 V at code 128, 10 mV a count,
// 25 counts a division, the record starting at the screen's left edge with a
// time base of 1 ms and no delay.
TraceRecord analog(int count) { return test::analogTrace(count); }

// The first sample `units` record units right of the screen's left edge.
TraceRecord shifted(TraceRecord t, double units) {
    t.dSignal_XOrigin = -5e-3 + units / 4000.0 * 1e-2;
    return t;
}

// count samples at 0 V, one of them (at index) at 1 V.
std::vector<int> oneVoltAt(int count, int index) {
    std::vector<int> s(std::size_t(count), 128);
    if (index >= 0 && index < count) s[std::size_t(index)] = 228;
    return s;
}

struct Line {
    QString text, colour;
    bool operator==(const Line&) const = default;
};
void PrintTo(const Line& l, std::ostream* os) { *os << "'" << l.text.toStdString() << "' " << l.colour.toStdString(); }

class CursorPlot : public test::TrevioTest {
protected:
    void SetUp() override { open(ModelId::QVDarvo); }
    void TearDown() override {
        window_.reset();
        test::TrevioTest::TearDown();
    }
    void open(ModelId id) {
        if (window_) window_.reset();
        else test::TrevioTest::SetUp();
        ColorScheme& s = g().ColorSchemeTable[6];
        for (int k = 0; k < kColorSlotsUsed; ++k) {
            s.lScreenColor[std::size_t(k)] = ColorValue(0x10 + k);
            s.lPrinterColor[std::size_t(k)] = ColorValue(0x20 + k);
        }
        g().iColorScheme = 6;
        window_ = std::make_unique<InstrumentWindow>(model(id));
        window_->resize(640, 480);
        window_->show();
        QApplication::processEvents();
        SettingsRecord& r = rec();
        r.dTimebase_A = 1e-3;
        r.boTimebaseAOn = true;
        r.sHorizontal_Zoom_State = QStringLiteral("OFF");
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
        test::clearErrorLog();
    }

    SettingsRecord& rec() { return window_->settings(); }
    TracePlotHost& plot() { return window_->parts().plot(); }
    void put(TraceSource s, const TraceRecord& t, const std::vector<int>& samples) {
        test::putTrace(rec(), window_->parts().traces(), s, 0, t, samples);
    }
    void cursors(int a, int b) {
        rec().lCursorA_XPos = a;
        rec().lCursorB_XPos = b;
    }
    const RecordingCanvas& paint(bool boprint = false) {
        canvas_ = std::make_unique<RecordingCanvas>();
        plot().subPaintGrafik(*canvas_, boprint);
        return *canvas_;
    }
    // The readout as printed: every text at the readout's column after its
    // box, with the colour it was printed in.
    std::vector<Line> readout(const RecordingCanvas& c) {
        std::vector<Line> out;
        bool inBox = false;
        QString colour = kBlack;
        for (const RecordedCall& call : c.calls()) {
            const QString d = RecordingCanvas::describe(call);
            if (call.op == CanvasOp::ForeColor) colour = d.mid(10);
            if (d.startsWith(QLatin1String("FilledBox 4009 1505 4891 1 "))) {
                inBox = true;
                out.clear();
            }
            if (inBox && call.op == CanvasOp::Print && call.x1 == 4009) out.push_back({call.text, colour});
        }
        return out;
    }
    std::vector<Line> readout() { return readout(paint()); }
    // The texts of the readout under "Cursor 1:" (up to the empty line).
    QStringList atCursor1() {
        QStringList out;
        const auto lines = readout();
        for (std::size_t k = 1; k < lines.size() && !lines[k].text.isEmpty(); ++k) out << lines[k].text;
        return out;
    }
    QStringList texts(const std::vector<Line>& lines) {
        QStringList out;
        for (const Line& l : lines) out << l.text;
        return out;
    }
    // The cursor lines and marks: Line calls in either cursor colour.
    QStringList cursorLines(const RecordingCanvas& c) {
        QStringList out;
        for (const QString& s : c.describe({CanvasOp::Line}))
            if (s.endsWith(kCursorA) || s.endsWith(kCursorB)) out << s;
        return out;
    }

    std::unique_ptr<InstrumentWindow> window_;
    std::unique_ptr<RecordingCanvas> canvas_;
};

// ------------------------------------------------------------ the readout

TEST_F(CursorPlot, ReadoutOfChannelOneAtBothCursors) {
    put(TraceSource::A, analog(1000), oneVoltAt(1000, 500));
    cursors(2000, 0);
    const std::vector<Line> expected = {
        {"Cursor 1:", kCursorA}, {"CH1:1.0V", kCursorA}, {"", kCursorB}, {"Cursor 2:", kCursorB},
        {"CH1:0V", kCursorB},    {"", kPlain},           {"Cursor 1-2", kPlain}, {"CH1:1.0V", kSignal1},
        {"", kPlain},            {"dt:5.0ms", kPlain},   {"1/dt:200.0Hz", kPlain}};
    EXPECT_EQ(readout(), expected);
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// Which sample a cursor reads: the one line under "Cursor 1:" is 1 V only
// when the 1 V sample is the one under cursor A.
TEST_F(CursorPlot, SampleUnderTheCursor) {
    struct Case {
        const char* name;
        int count, oneVolt, zoomStart, zoomStop, cursorA;
        double firstSampleAt;  // record units right of the screen's left edge
        bool minMax;
    };
    for (const Case& k : {
             Case{"whole record, 1000 samples, x 2000", 1000, 500, 0, 4000, 2000, 0, false},
             Case{"record starting at 100, x 2000", 1000, 475, 0, 4000, 2000, 100, false},
             Case{"zoom 1000..2000 of 2000 samples, x 2000", 2000, 750, 1000, 2000, 1500, 0, false},
             Case{"record starting at 400, 4000 samples, x 1000", 4000, 600, 0, 4000, 1000, 400, false},
             Case{"zoom 1000..2000 of 4000 samples, x 2000", 4000, 1500, 1000, 2000, 1500, 0, false},
             Case{"min/max pairs, first index -401 made -402", 4000, 598, 0, 4000, 1000, 401, true},
             Case{"min/max pairs, first index 5 made 4", 10000, 4, 2, 3999, 2, 0, true},
         }) {
        // The same rule in every window.
        for (ModelId id : {ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla}) {
            SCOPED_TRACE(testing::Message() << k.name << ", " << model(id).tag.toStdString());
            open(id);
            TraceRecord t = shifted(analog(k.count), k.firstSampleAt);
            t.boSignal_DatenMinMax = k.minMax;
            put(TraceSource::A, t, oneVoltAt(k.count, k.oneVolt));
            rec().lZoom_Start = k.zoomStart;
            rec().lZoom_Stop = k.zoomStop;
            cursors(k.cursorA, k.zoomStart);
            EXPECT_EQ(atCursor1(), QStringList{"CH1:1.0V"});
        }
    }
}

TEST_F(CursorPlot, TracesWithoutAValueAtTheCursor) {
    struct Case {
        const char* name;
        int cursorA;
        double firstSampleAt;
        double increment;
        QStringList lines;
    };
    for (const Case& k : {
             Case{"left of the record's first sample", 50, 100, 0.01, {"CH1: ---"}},
             Case{"at the record's end: index N", 4000, 0, 0.01, {"CH1: ---"}},
             Case{"no valid values (YIncrement 1e37)", 2000, 0, 1e37, {"CH1: ---"}},
         }) {
        SCOPED_TRACE(k.name);
        TraceRecord t = shifted(analog(1000), k.firstSampleAt);
        t.dSignal_YIncrement = k.increment;
        put(TraceSource::A, t, oneVoltAt(1000, -1));
        cursors(k.cursorA, 2000);
        EXPECT_EQ(atCursor1(), k.lines);
    }
    // Without a value at a cursor, channel 1 has no difference line; the
    // heading stays.
    TraceRecord t = analog(1000);
    t.dSignal_YIncrement = 1e37;
    put(TraceSource::A, t, oneVoltAt(1000, -1));
    cursors(2000, 300);
    EXPECT_EQ(texts(readout()), QStringList({"Cursor 1:", "CH1: ---", "", "Cursor 2:", "CH1: ---", "", "Cursor 1-2",
                                             "", "dt:4.25ms", "1/dt:235.294Hz"}));
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

TEST_F(CursorPlot, SumTraceTakesThePlaceOfBothChannels) {
    put(TraceSource::A, analog(1000), oneVoltAt(1000, 500));
    put(TraceSource::B, analog(1000), oneVoltAt(1000, 500));
    TraceRecord sum = analog(1000);
    put(TraceSource::ADD1, sum, oneVoltAt(1000, 75));
    cursors(300, 2000);
    std::vector<Line> expected = {{"Cursor 1:", kCursorA}, {"ADD:1.0V", kCursorA}, {"", kCursorB},
                                  {"Cursor 2:", kCursorB}, {"ADD:0V", kCursorB},   {"", kPlain},
                                  {"Cursor 1-2", kPlain},  {"ADD:1.0V", kSignal2}, {"", kPlain},
                                  {"dt:-4.25ms", kPlain},  {"1/dt:235.294Hz", kPlain}};
    EXPECT_EQ(readout(), expected);
    // Channels 1 and 2 get no marks either: cursor A marks the sum alone.
    EXPECT_EQ(cursorLines(*canvas_).filter(QRegularExpression(QStringLiteral("^Line 220 "))),
              QStringList{"Line 220 2046 380 2046 #180000"});

    // A sum whose increment holds no values, and one missing at one cursor.
    sum.dSignal_YIncrement = 9.91e36;
    put(TraceSource::ADD1, sum, oneVoltAt(1000, 75));
    EXPECT_EQ(texts(readout()), QStringList({"Cursor 1:", "ADD: NAN", "", "Cursor 2:", "ADD: NAN", "", "Cursor 1-2",
                                             "ADD: NAN", "", "dt:-4.25ms", "1/dt:235.294Hz"}));
    sum.dSignal_YIncrement = 0.01;
    put(TraceSource::ADD1, sum, oneVoltAt(1000, 75));
    cursors(300, 4000);
    expected = {{"Cursor 1:", kCursorA}, {"ADD:1.0V", kCursorA}, {"", kCursorB},     {"Cursor 2:", kCursorB},
                {"ADD: NAN", kCursorB},  {"", kPlain},           {"Cursor 1-2", kPlain}, {"ADD: NAN", kPlain},
                {"", kPlain},            {"dt:-9.25ms", kPlain}, {"1/dt:108.108Hz", kPlain}};
    EXPECT_EQ(readout(), expected);
}

TEST_F(CursorPlot, TimeDistanceLines) {
    cursors(1000, 1000);
    EXPECT_EQ(texts(readout()), QStringList({"Cursor 1:", "", "Cursor 2:", "", "dt:0s", "1/dt:-"}));
    // Both time bases, A first; dt does not depend on the zoom window.
    rec().boTimebaseBOn = true;
    rec().dTimebase_B = 1e-6;
    rec().lZoom_Start = 1000;
    rec().lZoom_Stop = 2000;
    cursors(1200, 1000);
    EXPECT_EQ(texts(readout()), QStringList({"Cursor 1:", "", "Cursor 2:", "", "dt:500.0µs", "1/dt:2.0kHz",
                                             "dt:500.0ns", "1/dt:2.0MHz"}));
    rec().boTimebaseAOn = false;
    EXPECT_EQ(texts(readout()), QStringList({"Cursor 1:", "", "Cursor 2:", "", "dt:500.0ns", "1/dt:2.0MHz"}));
}

TEST_F(CursorPlot, TraceWhoseIndexCannotBeFormedReadsDashesAndTheRestFollows) {
    struct Case {
        const char* name;
        int count;
        double timebase;
        QStringList lines;
    };
    for (const Case& k : {Case{"channel 1 without samples", 0, 1e-3, {"CH1: ---", "CH2:1.0V"}},
                          Case{"time base 0", 1000, 0, {"CH1: ---", "CH2: ---"}},
                          Case{"channel 1's buffer short of its count", 3000, 1e-3, {"CH1: ---", "CH2:1.0V"}}}) {
        SCOPED_TRACE(k.name);
        test::clearErrorLog();
        TraceRecord t = analog(std::min(k.count, 1000));
        put(TraceSource::A, t, oneVoltAt(t.lSignal_Datencount, -1));
        rec().lSignal_A_Datencount = k.count;
        put(TraceSource::B, analog(1000), oneVoltAt(1000, 500));
        rec().dTimebase_A = k.timebase;
        cursors(2000, 2000);
        EXPECT_EQ(atCursor1(), k.lines);
        // Logged once, without a message box, however often it is drawn.
        const QStringList entries = test::errorLogEntries();
        EXPECT_FALSE(entries.isEmpty());
        paint();
        paint();
        EXPECT_EQ(test::errorLogEntries().size(), entries.size());
        for (const QString& e : entries) EXPECT_TRUE(e.contains(QLatin1String("of Formular frmQVDarvo"))) << e.toStdString();
        EXPECT_TRUE(ui().messages().isEmpty());
    }
}

TEST_F(CursorPlot, SumAndLogicWithoutSamples) {
    open(ModelId::QVFosca);
    TraceRecord logic = analog(1000);
    logic.iSignal_YResolution = 32;
    put(TraceSource::C, logic, std::vector<int>(1000, 1));
    TraceRecord none = analog(0);
    none.iSignal_YResolution = 32;
    put(TraceSource::D, none, {});
    put(TraceSource::ADD1, analog(0), {});
    cursors(2000, 2000);
    // The sum reads NAN, logic channel 2 has no line; the rest follows.
    EXPECT_EQ(texts(readout()), QStringList({"Cursor 1:", "LP1: High", "ADD: NAN", "", "Cursor 2:", "LP1: High",
                                             "ADD: NAN", "", "Cursor 1-2", "ADD: NAN", "", "dt:0s", "1/dt:-"}));
    EXPECT_FALSE(test::errorLogEntries().isEmpty());
    EXPECT_TRUE(ui().messages().isEmpty());
}

// ------------------------------------------------------------ lines and marks

TEST_F(CursorPlot, LinesAndMarksOfBothCursors) {
    // Channel 1 at 1.5 divisions above 0 V everywhere: 2047 / 200 x 150.
    put(TraceSource::A, analog(1000), std::vector<int>(1000, 178));
    cursors(2000, 50);
    const RecordingCanvas& c = paint();
    EXPECT_EQ(cursorLines(c), QStringList({
                                  "Line 2000 2047 2000 2444 #180000",   // A in the zoom strip
                                  "Line 2000 -26 2000 2047 #180000",    // through the bottom margin
                                  "Line 1920 1535.25 2080 1535.25 #180000",
                                  "Line 50 2047 50 2444 #190000",
                                  "Line 50 0 50 2047 #190000",
                                  "Line 40 0 40 -26 #190000",          // the pair in the bottom margin
                                  "Line 60 0 60 -26 #190000",
                                  "Line 0 1535.25 130 1535.25 #190000",  // cut at the area's left edge
                              }));
    // The not-xor pen with the ground-marker pen, the copy pen again after.
    const QStringList all = c.describeAll();
    const qsizetype first = all.indexOf(QStringLiteral("Line 2000 2047 2000 2444 #180000"));
    ASSERT_GT(first, 1);
    EXPECT_EQ(all.mid(first - 2, 2), QStringList({"DrawMode 10", "DrawWidth 3"}));
    EXPECT_EQ(all.at(all.indexOf(QStringLiteral("Line 0 1535.25 130 1535.25 #190000")) + 1), QStringLiteral("DrawMode 13"));
}

TEST_F(CursorPlot, CursorOutsideTheZoomWindowHasOnlyItsZoomStripLine) {
    put(TraceSource::A, analog(1000), std::vector<int>(1000, 128));
    rec().lZoom_Start = 1000;
    rec().lZoom_Stop = 3000;
    cursors(3000, 999);
    const QStringList lines = cursorLines(paint());
    // A at the window's end counts as inside: screen x (3000 - 1000) x 2.
    EXPECT_TRUE(lines.contains(QStringLiteral("Line 4000 -26 4000 2047 #180000"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Line 999 2047 999 2444 #190000")));
    EXPECT_EQ(lines.filter(kCursorB).size(), 1);
}

TEST_F(CursorPlot, MarksAreClampedToTheSignalArea) {
    put(TraceSource::A, analog(1000), std::vector<int>(1000, 255));
    put(TraceSource::B, analog(1000), std::vector<int>(1000, 0));
    cursors(2000, 4001);
    const QStringList lines = cursorLines(paint());
    EXPECT_TRUE(lines.contains(QStringLiteral("Line 1920 2046 2080 2046 #180000"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Line 1920 1 2080 1 #180000")));
}

TEST_F(CursorPlot, PrinterGetsTheCursorsOnceWithTheCopyPen) {
    put(TraceSource::A, analog(1000), std::vector<int>(1000, 178));
    cursors(2000, 300);
    const RecordingCanvas& c = paint(true);
    QStringList seen;
    QString mode;
    for (const QString& s : c.describeAll()) {
        if (s.startsWith(QLatin1String("DrawMode "))) mode = s;
        if (s.startsWith(QLatin1String("Line ")) && (s.endsWith(QStringLiteral("#280000")) || s.endsWith(QStringLiteral("#290000"))))
            seen << mode;
    }
    ASSERT_EQ(seen.size(), 8);
    for (const QString& m : seen) EXPECT_EQ(m, QStringLiteral("DrawMode 13"));
    EXPECT_EQ(plot().style().bWidthGroundMarker, 3);  // the screen's pens are back
}

TEST_F(CursorPlot, EmptyZoomWindowDrawsNoCursorAndIsLoggedOnce) {
    put(TraceSource::A, analog(1000), std::vector<int>(1000, 178));
    paint();
    rec().lZoom_Start = 1000;
    rec().lZoom_Stop = 1000;
    RecordingCanvas c;
    plot().subPaintCursor(c, false, true, true);
    plot().subPaintCursor(c, false, true, true);
    EXPECT_TRUE(c.describe({CanvasOp::Line, CanvasOp::Print}).isEmpty());
    const QStringList entries = test::errorLogEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains(QLatin1String("Error in procedure subPaintCursor of Formular frmQVDarvo")));
    EXPECT_TRUE(ui().messages().isEmpty());
}

// ------------------------------------------------------------ pixels and paper

TEST_F(CursorPlot, TwoIdenticalCallsRestoreEveryPixel) {
    std::vector<int> wave(1000), bits(1000);
    for (int k = 0; k < 1000; ++k) {
        wave[std::size_t(k)] = 128 + int(90 * std::sin(k / 40.0));
        bits[std::size_t(k)] = (k / 37) % 2;
    }
    put(TraceSource::A, analog(1000), wave);
    put(TraceSource::B, analog(1000), std::vector<int>(1000, 178));
    TraceRecord logic = analog(1000);
    logic.iSignal_YResolution = 32;
    put(TraceSource::C, logic, bits);
    cursors(2010, 45);
    plot().paintScreen();
    PlotPicture& box = *window_->plot();
    const QImage before = box.picture().copy();
    struct Case {
        bool a, b;
    };
    for (const Case& k : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << k.a << k.b);
        plot().subPaintCursor(box.canvas(), false, k.a, k.b);
        if (k.a || k.b) {
            EXPECT_NE(box.picture(), before);
        }
        plot().subPaintCursor(box.canvas(), false, k.a, k.b);
        const QImage& now = box.picture();
        QRect diff;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                if (now.pixel(x, y) != before.pixel(x, y)) diff |= QRect(x, y, 1, 1);
        EXPECT_TRUE(diff.isNull()) << diff.x() << "," << diff.y() << " " << diff.width() << "x" << diff.height()
                                   << " of " << now.width() << "x" << now.height();
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// A whole repaint in the middle of a band takes the band away with the old
// picture: the band is then drawn afresh instead of taken back.
TEST_F(CursorPlot, BandAfterAWholeRepaintIsDrawnAfresh) {
    put(TraceSource::A, analog(1000), std::vector<int>(1000, 178));
    plot().paintScreen();
    PlotPicture& box = *window_->plot();
    plot().Picture2_MouseMove(1, 0, 1000, 2200);
    plot().Picture2_MouseMove(1, 0, 1500, 2200);
    const QImage band1500 = box.picture().copy();
    plot().paintScreen();
    EXPECT_NE(box.picture(), band1500);
    plot().Picture2_MouseMove(1, 0, 2000, 2200);
    plot().Picture2_MouseMove(1, 0, 1500, 2200);
    EXPECT_EQ(box.picture(), band1500);
}

// The page streams of a PDF file, inflated.
QByteArray pdfContent(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray pdf = f.readAll();
    QByteArray out;
    qsizetype at = 0;
    while ((at = pdf.indexOf("stream", at)) >= 0) {
        qsizetype start = at + 6;
        if (pdf.mid(start, 2) == "\r\n") start += 2;
        else if (pdf.at(start) == '\n') start += 1;
        else {
            at = start;
            continue;
        }
        const qsizetype end = pdf.indexOf("endstream", start);
        if (end < 0) break;
        const QByteArray raw = pdf.mid(start, end - start);
        QByteArray sized(4, 0);
        const quint32 guess = quint32(raw.size()) * 64 + 1024;
        sized[0] = char(guess >> 24);
        sized[1] = char(guess >> 16);
        sized[2] = char(guess >> 8);
        sized[3] = char(guess);
        const QByteArray inflated = qUncompress(sized + raw);
        out += inflated.isEmpty() ? raw : inflated;
        out += '\n';
        at = end + 9;
    }
    return out;
}

TEST_F(CursorPlot, PrintedPlotCarriesTheCursorLines) {
    // Pure green and blue on paper for the two cursors.
    ColorScheme& s = g().ColorSchemeTable[6];
    s.lPrinterColor[kColorCursorA] = 0x00FF00;
    s.lPrinterColor[kColorCursorB] = 0xFF0000;
    g().boPrnSettings = false;
    g().boPrnNotes = false;
    put(TraceSource::A, analog(1000), std::vector<int>(1000, 178));
    cursors(2000, 300);
    QTemporaryDir dir;
    auto print = [&](const QString& name) {
        const QString path = dir.filePath(name);
        auto printer = makePdfPrinter(path);
        {
            PrinterCanvas c(*printer);
            plot().subPaintGrafik(c, true);
        }
        return pdfContent(path);
    };
    const QByteArray with = print(QStringLiteral("cursors.pdf"));
    // Lines are stroked in the colour set before them ("r g b SCN").
    static const QRegularExpression green(QStringLiteral("(^|\\s)0 1 0 SCN"));
    static const QRegularExpression blue(QStringLiteral("(^|\\s)0 0 1 SCN"));
    EXPECT_TRUE(green.match(QString::fromLatin1(with)).hasMatch());
    EXPECT_TRUE(blue.match(QString::fromLatin1(with)).hasMatch());
    rec().boCursorOn = false;
    const QByteArray without = print(QStringLiteral("plain.pdf"));
    EXPECT_FALSE(green.match(QString::fromLatin1(without)).hasMatch());
    EXPECT_FALSE(blue.match(QString::fromLatin1(without)).hasMatch());
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

// ------------------------------------------------------------ the three sets of rows

TEST_F(CursorPlot, LogicLinesOfEachWindow) {
    struct Case {
        ModelId model;
        QStringList atCursor1;
        int marks;  // on logic channels, cursor A
    };
    for (const Case& k : {
             Case{ModelId::QVDarvo, {"CH1:1.0V", "CH2:1.0V", "CH3: High", "CH4: Low", "ADD:0V"}, 2},
             Case{ModelId::QVFosca, {"CH1:1.0V", "CH2:1.0V", "LP1: High", "LP2: Low", "LP3: High", "LP4: Low", "ADD:0V"}, 4},
             Case{ModelId::QVBorla, {"CH1:1.0V", "CH2:1.0V", "ADD:0V"}, 0},
         }) {
        SCOPED_TRACE(model(k.model).tag.toStdString());
        open(k.model);
        put(TraceSource::A, analog(1000), oneVoltAt(1000, 500));
        put(TraceSource::B, analog(1000), oneVoltAt(1000, 500));
        std::vector<int> high(1000, 1), low(1000, 0);
        TraceRecord logic = analog(1000);
        logic.iSignal_YResolution = 32;
        put(TraceSource::C, logic, high);
        put(TraceSource::D, logic, low);
        put(TraceSource::E, logic, high);
        put(TraceSource::F, logic, low);
        cursors(2000, 300);
        // The channels' lines while the sum is hidden, then the sum's.
        EXPECT_EQ(atCursor1(), k.atCursor1.mid(0, k.atCursor1.size() - 1));
        TraceRecord sum = analog(1000);
        put(TraceSource::ADD1, sum, oneVoltAt(1000, -1));
        QStringList withSum = k.atCursor1.mid(2);
        EXPECT_EQ(atCursor1(), withSum);
        // Marks of cursor A: one on the sum, one on each logic channel.
        int marksA = 0;
        for (const QString& s : cursorLines(*canvas_))
            if (s.startsWith(QLatin1String("Line 1920 "))) ++marksA;
        EXPECT_EQ(marksA, 1 + k.marks);
    }
}

TEST_F(CursorPlot, LogicChannelThreeInAZoomWindow) {
    open(ModelId::QVFosca);
    std::vector<int> s(2000, 0);
    s[750] = 1;
    TraceRecord logic = analog(2000);
    logic.iSignal_YResolution = 32;
    put(TraceSource::E, logic, s);
    rec().lZoom_Start = 1000;
    rec().lZoom_Stop = 2000;
    cursors(1500, 1000);
    EXPECT_EQ(texts(readout()), QStringList({"Cursor 1:", "LP3: High", "", "Cursor 2:", "LP3: Low", "", "dt:1.25ms",
                                             "1/dt:800.0Hz"}));
    // Its mark stands on the high level: 2047 / 256 x (1 x 8 + 4 x 32).
    EXPECT_TRUE(cursorLines(*canvas_).contains(QStringLiteral("Line 1920 1087.469 2080 1087.469 #180000")))
        << cursorLines(*canvas_).join('\n').toStdString();
}

TEST_F(CursorPlot, ErrorTextsNameTheWindow) {
    struct Case {
        ModelId model;
        const char* cursor;  // the window name of the cursor drawing's entries
        const char* mouse;   // and of the mouse's
    };
    for (const Case& k : {Case{ModelId::QVDarvo, "frmQVDarvo", "frmQVDarvo"},
                          Case{ModelId::QVBorla, "frmQVBorla", "frmQVGaldo"},
                          Case{ModelId::QVFosca, "frmQVFosca", "frmQVFosca"}}) {
        open(k.model);
        paint();
        rec().lZoom_Stop = rec().lZoom_Start;
        RecordingCanvas c;
        plot().subPaintCursor(c, false);
        // The mouse over the plot with its empty zoom window, twice.
        plot().Picture2_MouseMove(1, 0, 100, 1000);
        plot().Picture2_MouseMove(1, 0, 200, 1000);
        const QStringList entries = test::errorLogEntries();
        ASSERT_EQ(entries.size(), 2) << entries.join('\n').toStdString();
        EXPECT_TRUE(entries[0].contains(QStringLiteral("Error in procedure subPaintCursor of Formular ") + k.cursor))
            << entries[0].toStdString();
        EXPECT_TRUE(entries[1].contains(QStringLiteral("Error in procedure Picture2_MouseMove of Formular ") + k.mouse))
            << entries[1].toStdString();
        EXPECT_TRUE(ui().messages().isEmpty());
    }
}

}  // namespace
}  // namespace trevio
