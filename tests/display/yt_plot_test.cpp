// The Y/T plot of the QVDarvo window on a recording: the page scale and the
// printed layouts, the grids and the zoom-window mask, the trigger cross, the
// vertical and horizontal placing of the samples, the clip rules of lines
// and boxes, the joined logic boxes, the memory colours and labels, pens and
// fonts on screen and paper, the info column, the title-only repaint, a
// profile of its own, and traces whose data cannot be drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointF>
#include <QPrinter>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Global.h"
#include "display/canvas/PainterCanvas.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/plot/YtPlot.h"
#include "support/ErrorLogFile.h"
#include "support/PlotCalls.h"
#include "support/PdfPages.h"
#include "support/PlotTraces.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

using namespace test::scheme;

// The four flags stand, in order, for the zoom strip, the signal area, the info column and the
// title strip. A test that checks a complete list of lines or runs picks one phase, so that calls
// from the other regions cannot mix into its result. A default PlotPhases, as paint() passes it,
// draws all four.
constexpr PlotPhases kZoomOnly{true, false, false, false};
constexpr PlotPhases kSignalOnly{false, true, false, false};
constexpr PlotPhases kTitleOnly{false, false, false, true};
constexpr PlotPhases kInfoAndTitle{false, false, true, true};

using test::analogTrace;
using test::constant;
using test::logicTrace;

// Where a call stood and what pen it was drawn with.
struct Drawn {
    QString text;
    // The pen width in force at the call. For a DrawWidth call itself this is already the new
    // width.
    int width;
};

// Replays the recording in call order and carries the current pen width along, since the width is
// set by a DrawWidth call of its own and holds for all later calls until the next one. The result
// has one entry for each recorded call, so indexes match those of calls().
std::vector<Drawn> withWidths(const RecordingCanvas& c) {
    std::vector<Drawn> out;
    // Calls made before the first DrawWidth are reported with width 1.
    int width = 1;
    for (const RecordedCall& call : c.calls()) {
        // The width is taken over before the entry is stored, so the order of these two steps
        // decides what a DrawWidth entry itself reports.
        if (call.op == CanvasOp::DrawWidth) width = int(call.value);
        out.push_back({RecordingCanvas::describe(call), width});
    }
    return out;
}

// The pen of the first call whose description starts with the prefix.
int widthAt(const RecordingCanvas& c, const QString& prefix) {
    // Only the first match counts. A prefix such as "PointRun" therefore gives the pen of the zoom
    // strip's trace in a full paint, because that region is drawn before the signal area.
    for (const Drawn& d : withWidths(c))
        if (d.text.startsWith(prefix)) return d.width;
    // The function returns a value, so a fatal assertion, which needs a void function, cannot be
    // used here. The failure is recorded and -1 is returned, a width that equals none of the
    // expected pens.
    ADD_FAILURE() << "no call " << prefix.toStdString();
    return -1;
}

// The match is anchored at the start of the description, so the prefix "Box 0 0" does not accept a
// "FilledBox 0 0". A prefix that stops in the middle of a number would also match longer numbers,
// so prefixes should end at a space or a full value.
bool hasCallStarting(const RecordingCanvas& c, const QString& prefix) {
    for (const QString& s : c.describeAll())
        if (s.startsWith(prefix)) return true;
    return false;
}

// Picks the descriptions of one kind of call by colour. This works because the colour is the last
// word in the description of lines, boxes and point runs; the order of drawing is kept.
QStringList describedIn(const RecordingCanvas& c, CanvasOp op, const QString& colour) {
    QStringList out;
    for (const QString& s : c.describe({op}))
        if (s.endsWith(colour)) out << s;
    return out;
}

using Points = std::vector<QPointF>;

// Collects the point runs of one colour as copies, so the result outlives the recording it came
// from. In a full paint the zoom strip's runs come before those of the signal area, which is why
// tests read runs[0] as the strip and runs[1] as the area.
std::vector<Points> runsIn(const RecordingCanvas& c, const QString& colour) {
    std::vector<Points> out;
    for (const RecordedCall& call : c.calls())
        if (call.op == CanvasOp::PointRun && RecordingCanvas::describe(call).endsWith(colour)) out.push_back(call.points);
    return out;
}

// Two opposite corners of a box exactly as they were passed to the canvas. They are not sorted, so
// a test that needs the left or right side must take the minimum or maximum itself.
struct Corners {
    double x1, y1, x2, y2;
};

// The box counterpart of runsIn: it copies the corners in drawing order. Min/max traces and logic
// traces are drawn as filled boxes, so their shape shows up here and not among the point runs.
std::vector<Corners> boxesIn(const RecordingCanvas& c, const QString& colour) {
    std::vector<Corners> out;
    for (const RecordedCall& call : c.calls())
        if (call.op == CanvasOp::FilledBox && RecordingCanvas::describe(call).endsWith(colour))
            out.push_back({call.x1, call.y1, call.x2, call.y2});
    return out;
}

// Compares point by point within 0.01, since the expected values in the tables are rounded to two
// or three decimals. The size check comes first because the loop indexes both lists with the same
// k; when it fails it ends only this helper, and the calling test goes on.
void expectPoints(const Points& actual, const Points& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(actual[k].x(), expected[k].x(), 0.01);
        EXPECT_NEAR(actual[k].y(), expected[k].y(), 0.01);
    }
}

// Corners are compared in the order they were drawn, so a box given with swapped corners does not
// match even if it covers the same area. The size check guards the shared index, as in
// expectPoints.
void expectBoxes(const std::vector<Corners>& actual, const std::vector<Corners>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(actual[k].x1, expected[k].x1, 0.01);
        EXPECT_NEAR(actual[k].y1, expected[k].y1, 0.01);
        EXPECT_NEAR(actual[k].x2, expected[k].x2, 0.01);
        EXPECT_NEAR(actual[k].y2, expected[k].y2, 0.01);
    }
}

using test::infoLines;
using test::labels;
using test::textsOf;

// Gives each test a shown instrument window with known settings and a canvas that records what is
// painted. The usual course is to change rec(), load samples with put() or channel1(), call
// paint() and read the recording with the helpers above. The window lives through the whole test,
// so a table-driven test must reset whatever an earlier case has changed.
class YtPlotTest : public test::TrevioTest {
protected:
    void SetUp() override {
        // The base set-up runs first and the colour scheme is chosen before the window is built,
        // so that the window's first paint already finds both.
        test::TrevioTest::SetUp();
        test::useRecordingScheme();
        window_ = std::make_unique<InstrumentWindow>(model(ModelId::QVDarvo));
        // A plot box no larger than 8000 x 7000 twips: text scale 1 or less.
        window_->resize(640, 480);
        window_->show();
        // Lets Qt deliver the pending show and resize events now, so the window has its final size
        // before the settings are changed and the first recorded paint is made.
        QApplication::processEvents();
        // A time base of 1 ms over ten divisions makes one division 400 units of the 4000 wide
        // area. Together with the full zoom window 0 to 4000 this is the basis of the x values
        // expected in the tests.
        SettingsRecord& r = rec();
        r.dTimebase_A = 1e-3;
        r.sHorizontal_Zoom_State = QStringLiteral("OFF");
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
        // The plot without the cursors (their own tests draw them).
        r.boCursorOn = false;
        // Comes last so that anything logged while the window was built and shown is gone, and the
        // entries a test counts stem from its own paints.
        test::clearErrorLog();
    }
    void TearDown() override {
        // The window must be destroyed before the base class tears down the environment in which
        // it was built.
        window_.reset();
        test::TrevioTest::TearDown();
    }

    // Returns a reference to the window's own settings record. Tests edit it in place and the next
    // paint sees the change; assigning a whole new record leaves the reference valid.
    SettingsRecord& rec() { return window_->settings(); }
    TraceData& data() { return window_->parts().traces(); }
    TracePlotHost& plot() { return window_->parts().plot(); }

    // One paint onto a fresh recording.
    const RecordingCanvas& paint(const PlotPhases& phases = {}, bool boprint = false) {
        // Replaces the previous recording, so a reference returned by an earlier paint() is
        // dangling after the next call. Results needed across two paints have to be copied first,
        // as runsIn and boxesIn do.
        canvas_ = std::make_unique<RecordingCanvas>();
        plot().subPaintGrafik(*canvas_, boprint, phases);
        return *canvas_;
    }

    // Shows a trace with its record and samples (the display buffer the same
    // as the raw samples unless given).
    void put(TraceSource source, int number, const TraceRecord& t, const std::vector<int>& raw,
             std::optional<std::vector<int>> zoom = std::nullopt) {
        test::putTrace(rec(), data(), source, number, t, raw, std::move(zoom));
    }
    // Channel 1 with these samples, 0 V at code 128.
    void channel1(const std::vector<int>& samples, bool minMax = false) {
        // The record's sample count is taken from the vector. Eight samples therefore lie 4000 / 8
        // = 500 units apart, and 2000 samples lie 2 units apart.
        TraceRecord t = analogTrace(int(samples.size()));
        t.boSignal_DatenMinMax = minMax;
        put(TraceSource::A, 0, t, samples);
    }

    std::unique_ptr<InstrumentWindow> window_;
    std::unique_ptr<RecordingCanvas> canvas_;
};

// ------------------------------------------------------------ page and print

TEST_F(YtPlotTest, ScreenPageScaleAndClear) {
    const RecordingCanvas& c = paint();
    // Scale lists left, top, right and bottom, with y growing upwards. Width and height follow
    // from it: 4950 + 50 = 5000 and 2533 + 26 = 2559. The list is in call order, so it also proves
    // that clearing comes before scaling.
    EXPECT_EQ(c.describe({CanvasOp::Scale, CanvasOp::Cls, CanvasOp::Orientation, CanvasOp::EndDoc}),
              QStringList({"Cls", "Scale -50 2533 4950 -26"}));
    const PlotLayout& l = plot().layout();
    EXPECT_EQ(l.lPageTop, 2533);
    EXPECT_EQ(l.lPageHeight, 2559);
    EXPECT_EQ(l.lPageWidth, 5000);
    EXPECT_EQ(l.lMarginX, 50);
    EXPECT_EQ(l.sngPageLeft, -50.f);
    EXPECT_EQ(l.sngPageBottom, -26.f);
    // The regions are stacked without gaps: the signal area ends at 2047, the zoom strip adds 397
    // up to 2444 and the title strip adds 64 up to 2508. That sum is also the height of the info
    // column, which stands beside all three.
    EXPECT_EQ(l.ZoomStrip.lTop, 2047);
    EXPECT_EQ(l.ZoomStrip.lHeight, 397);
    EXPECT_EQ(l.InfoColumn.lWidth, 900);
    EXPECT_EQ(l.InfoColumn.lHeight, 2508);
    EXPECT_EQ(l.TitleStrip.lTop, 2444);
    EXPECT_EQ(l.TitleStrip.lHeight, 64);
    // The four regions' fills and frames.
    EXPECT_TRUE(hasCallStarting(c, "FilledBox 0 2047 4000 2444 #1b0000"));
    EXPECT_TRUE(hasCallStarting(c, "FilledBox 0 0 4000 2047 #1a0000"));
    EXPECT_TRUE(hasCallStarting(c, "FilledBox 0 2444 4000 2508 #1c0000"));
    EXPECT_TRUE(hasCallStarting(c, "FilledBox 4000 0 4900 2508 #1c0000"));
    for (const char* frame : {"Box 0 2047 4000 2444 #110000", "Box 0 0 4000 2047 #110000",
                              "Box 0 2444 4000 2508 #110000", "Box 4000 0 4900 2508 #110000"})
        EXPECT_TRUE(hasCallStarting(c, frame)) << frame;
}

// Checks how the paper is scaled around the unchanged plot. Portrait adds a twentieth of the width
// on the left, 250 units, so the left edge goes from -50 to -300. Landscape adds a twentieth of
// the height on top: 2533 + 127.95 = 2660.95. A settings block on the same page stretches the
// other direction to 1.6 times, down to 2533 - 4094.4 = -1561.4 in portrait and to a width of 8000
// in landscape.
TEST_F(YtPlotTest, PrintedPageScaleBlockCornerAndDocumentEnds) {
    struct Case {
        const char* name;
        uint8_t orientation;
        bool twoPages, settings;
        QStringList page;  // orientation, scale, block heading, document ends
    };
    // With the block on the plot's page, its heading starts below the plot in portrait (0, -26)
    // and to the right of it in landscape (4950, 2533). On a second page it starts at the page's
    // own corner, after the first EndDoc. Without a block there is a single EndDoc and the page is
    // not stretched.
    const Case cases[] = {
        {"portrait, block on the page", 1, false, true,
         {"Orientation 1", "Scale -300 2533 4950 -1561.4", "Print 0 -26 'Settings overview:' end", "EndDoc"}},
        {"landscape, block on the page", 2, false, true,
         {"Orientation 2", "Scale -50 2660.95 7950 -26", "Print 4950 2533 'Settings overview:' end", "EndDoc"}},
        {"portrait, two pages", 1, true, true,
         {"Orientation 1", "Scale -300 2533 4950 -26", "EndDoc", "Print -50 2533 'Settings overview:' end",
          "EndDoc"}},
        {"landscape (any value but 1), two pages", 0, true, true,
         {"Orientation 2", "Scale -50 2660.95 4950 -26", "EndDoc", "Print -50 2533 'Settings overview:' end",
          "EndDoc"}},
        {"portrait, plot only", 1, false, false, {"Orientation 1", "Scale -300 2533 4950 -26", "EndDoc"}},
        {"landscape, plot only", 2, false, false, {"Orientation 2", "Scale -50 2660.95 4950 -26", "EndDoc"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // These print options are global and not part of the window's settings record, so each
        // case sets all four of them instead of relying on what the previous case left.
        g().bPrnOrientation = cs.orientation;
        g().boPrnTwoPages = cs.twoPages;
        g().boPrnSettings = cs.settings;
        g().boPrnNotes = false;
        const RecordingCanvas& c = paint({}, true);
        QStringList page;
        // The Print calls are filtered down to the block heading, because the plot's labels, info
        // rows and title are also printed and would hide the page order checked here.
        for (const QString& s : c.describe({CanvasOp::Orientation, CanvasOp::Scale, CanvasOp::EndDoc, CanvasOp::Print}))
            if (!s.startsWith(QLatin1String("Print")) || s.contains(QLatin1String("'Settings overview:'"))) page << s;
        EXPECT_EQ(page, cs.page);
        EXPECT_FALSE(hasCallStarting(c, "Cls"));
        // The zoom strip goes to paper as an image of its own.
        EXPECT_EQ(c.describe({CanvasOp::BeginRasterRegion}), QStringList({"BeginRasterRegion 0 2444 4000 2047"}));
        // The printout leaves the screen's pens and fonts.
        const PaintStyle& st = plot().style();
        // Printing works with wider pens and larger fonts, as PensAndFontsOnScreenAndPaper shows.
        // If the screen values were not put back, the next repaint of the window would use the
        // paper's.
        EXPECT_EQ(std::vector<int>({st.bWidthCentreLine, st.bWidthGrid, st.bWidthTrace, st.bWidthFrame,
                                    st.bWidthGroundMarker, st.bWidthTriggerMarker}),
                  std::vector<int>({1, 1, 1, 1, 3, 3}));
        EXPECT_EQ(st.iFontSizeLabel, 7);
        EXPECT_EQ(st.iFontSizeInfo, 7);
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// Runs the two-page option through a real PDF printer and counts the pages, which a recording
// cannot show. With no settings block the option must still give one page; with the block it gives
// two, although the recording of that case holds two EndDoc calls and could suggest a trailing
// empty page.
TEST_F(YtPlotTest, TwoPagesOnPaperMakeNoEmptyPage) {
    struct Case {
        bool settings;
        std::size_t pages;
    };
    for (const Case cs : {Case{false, 1}, Case{true, 2}}) {
        SCOPED_TRACE(cs.settings);
        g().boPrnTwoPages = true;
        g().boPrnSettings = cs.settings;
        g().boPrnNotes = false;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("plot.pdf"));
        {
            auto printer = makePdfPrinter(pdf);
            PrinterCanvas c(*printer);
            plot().subPaintGrafik(c, true);
            // The canvas is finished and leaves the inner scope before pdfPages opens the file, so
            // that the document is complete when it is read.
            c.finish();
        }
        EXPECT_EQ(pdfPages(pdf).size(), cs.pages);
    }
}

// ------------------------------------------------------------ grids and mask

TEST_F(YtPlotTest, ZoomStripGridAndFrame) {
    const RecordingCanvas& c = paint(kZoomOnly);
    // The exact list fixes count, colour and order of the lines. Vertical divisions are 4000 / 10
    // = 400 units apart, horizontal ones 397 / 8 = 49.625, so the first lies at 2047 + 49.625 =
    // 2096.625. The middle lines, x 2000 and y 2245.5, take the second grid colour.
    QStringList expected;
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("Line %1 2047 %1 2444 %2").arg(i * 400).arg(i == 5 ? kGrid2 : kGrid);
    for (const char* y : {"2096.625", "2146.25", "2195.875"}) expected << QStringLiteral("Line 0 %1 4000 %1 #100000").arg(y);
    expected << QStringLiteral("Line 0 2245.5 4000 2245.5 #110000");
    for (const char* y : {"2295.125", "2344.75", "2394.375", "2444"})
        expected << QStringLiteral("Line 0 %1 4000 %1 #100000").arg(y);
    QStringList lines = c.describe({CanvasOp::Line});
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(c.describe({CanvasOp::Box}), QStringList({"Box 0 2047 4000 2444 #110000"}));
}

TEST_F(YtPlotTest, SignalAreaGridFollowsTheZoomWindow) {
    struct Division {
        double x;
        QString colour;
    };
    struct Case {
        int start, stop;
        std::vector<Division> vertical;  // the division lines, left to right
        const char* mask;                // the zoom strip's mask, or nullptr
    };
    const Case cases[] = {
        {0, 4000,
         {{400, kGrid}, {800, kGrid}, {1200, kGrid}, {1600, kGrid}, {2000, kGrid2}, {2400, kGrid}, {2800, kGrid},
          {3200, kGrid}, {3600, kGrid}},
         nullptr},
        {1000, 2000, {{800, kGrid}, {2400, kGrid}, {4000, kGrid2}}, "FilledBox 1000 2047 2000 2444 #1d0000"},
        // Line 6 would fall at 4666.7, line 8 of 1000..3000 at 4400: right of
        // the area, not drawn.
        {1000, 2200, {{666.667, kGrid}, {2000, kGrid}, {3333.333, kGrid2}}, "FilledBox 1000 2047 2200 2444 #1d0000"},
        {1000, 3000, {{400, kGrid}, {1200, kGrid}, {2000, kGrid2}, {2800, kGrid}, {3600, kGrid}},
         "FilledBox 1000 2047 3000 2444 #1d0000"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.start);
        SCOPED_TRACE(cs.stop);
        rec().lZoom_Start = cs.start;
        rec().lZoom_Stop = cs.stop;
        const RecordingCanvas& c = paint();
        std::vector<Division> vertical;
        QStringList horizontal;
        // The lines of both regions come in one list and are told apart by their coordinates.
        // After the split, f[1] to f[4] are x1, y1, x2, y2 and f[5] is the colour. A vertical line
        // of the signal area runs from y 0 to y 2047.
        for (const QString& s : c.describe({CanvasOp::Line})) {
            const QStringList f = s.split(QLatin1Char(' '));
            if (f[2] == QLatin1String("0") && f[4] == QLatin1String("2047") && f[1] == f[3])
                vertical.push_back({f[1].toDouble(), f[5]});
            else if (f[1] == QLatin1String("0") && f[3] == QLatin1String("4000") && f[2] == f[4] &&
                     f[2].toDouble() < 2047.5)
                horizontal << s;
        }
        ASSERT_EQ(vertical.size(), cs.vertical.size());
        for (std::size_t k = 0; k < vertical.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(vertical[k].x, cs.vertical[k].x, 0.01);
            EXPECT_EQ(vertical[k].colour, cs.vertical[k].colour);
        }
        // The area's divisions are 2047 / 8 = 255.875 apart. The centre line is drawn after the
        // others here, unlike in the zoom strip, so it stands last in the list.
        EXPECT_EQ(horizontal, QStringList({"Line 0 255.875 4000 255.875 #100000", "Line 0 511.75 4000 511.75 #100000",
                                           "Line 0 767.625 4000 767.625 #100000",
                                           "Line 0 1279.375 4000 1279.375 #100000",
                                           "Line 0 1535.25 4000 1535.25 #100000",
                                           "Line 0 1791.125 4000 1791.125 #100000", "Line 0 2047 4000 2047 #100000",
                                           "Line 0 1023.5 4000 1023.5 #110000"}));
        EXPECT_EQ(describedIn(c, CanvasOp::FilledBox, kMask).size(), cs.mask ? 1 : 0);
        if (cs.mask) {
            const QStringList all = c.describeAll();
            const qsizetype at = all.indexOf(QString::fromLatin1(cs.mask));
            // The index must be above 0, not just found, because the entry before it is read next.
            // The mask alone is drawn in mode 10; mode 13 has to be set again right after it, or
            // what follows would be drawn in the mask's mode too.
            ASSERT_GT(at, 0);
            EXPECT_EQ(all[at - 1], "DrawMode 10");
            EXPECT_EQ(all[at + 1], "DrawMode 13");
        }
    }
}

// A window is kept only if it starts at 0 or later, starts before it stops and stops below 4000;
// otherwise it becomes 0 to 4000. The correction is written into the settings record, so other
// readers of the record see the same window as the plot. The cases at 3999 mark the last stop
// value that is kept.
TEST_F(YtPlotTest, ZoomWindowOutOfRangeIsDrawnWhole) {
    struct Case {
        int start, stop;
        int keptStart, keptStop;
        const char* mask;
    };
    const Case cases[] = {
        {0, 0, 0, 4000, nullptr},        {1000, 4000, 0, 4000, nullptr}, {2000, 4000, 0, 4000, nullptr},
        {2000, 1000, 0, 4000, nullptr},  {1500, 1500, 0, 4000, nullptr}, {-100, 2000, 0, 4000, nullptr},
        {4000, 4500, 0, 4000, nullptr},  {0, 3999, 0, 3999, nullptr},
        {1000, 3999, 1000, 3999, "FilledBox 1000 2047 3999 2444 #1d0000"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.start);
        SCOPED_TRACE(cs.stop);
        rec().lZoom_Start = cs.start;
        rec().lZoom_Stop = cs.stop;
        const RecordingCanvas& c = paint();
        EXPECT_EQ(rec().lZoom_Start, cs.keptStart);
        EXPECT_EQ(rec().lZoom_Stop, cs.keptStop);
        EXPECT_EQ(describedIn(c, CanvasOp::FilledBox, kMask), cs.mask ? QStringList({cs.mask}) : QStringList());
        // Only for the full window does division 1 lie exactly at x 400. With a stop of 3999 the
        // area is scaled slightly and the line moves off that value.
        if (cs.keptStop == 4000) {
            EXPECT_TRUE(hasCallStarting(c, "Line 400 0 400 2047 #100000"));
        }
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// ------------------------------------------------------------ trigger cross

TEST_F(YtPlotTest, TriggerCross) {
    struct Case {
        const char* name;
        const char* state;
        bool edgeOn;
        const char* source;
        double delay, level;
        QStringList lines;  // zoom strip's arms, then the signal area's
    };
    // The cross has arms of 2 percent of the area: 80 units sideways and 40.94 up and down. They
    // are cut at the region's edges. With an external source or a hidden channel the level lies on
    // the region's lower edge. A delay of 5 ms at 1 ms per division moves the trigger five
    // divisions, from x 2000 to 0; 6 ms would give -400 and is held at 0.
    const Case cases[] = {
        {"external source", "OFF", true, "EXT", 0, 0,
         {"Line 2000 2087.94 2000 2047", "Line 2080 2047 1920 2047", "Line 2000 40.94 2000 0", "Line 2080 0 1920 0"}},
        {"source channel hidden", "OFF", true, "CH2", 0, 0.25,
         {"Line 2000 2087.94 2000 2047", "Line 2080 2047 1920 2047", "Line 2000 40.94 2000 0", "Line 2080 0 1920 0"}},
        {"delay of five divisions", "OFF", true, "EXT", 5e-3, 0,
         {"Line 0 2087.94 0 2047", "Line 80 2047 0 2047", "Line 0 120.94 0 39.06", "Line 80 80 0 80"}},
        {"trigger left of the record", "OFF", true, "EXT", 6e-3, 0,
         {"Line 0 2087.94 0 2047", "Line 80 2047 0 2047", "Line 0 120.94 0 39.06", "Line 80 80 0 80"}},
        {"trigger right of the record", "OFF", true, "EXT", -6e-3, 0,
         {"Line 4000 2087.94 4000 2047", "Line 4000 2047 3920 2047", "Line 4000 120.94 4000 39.06",
          "Line 4000 80 3920 80"}},
        {"level of channel 1, one division up", "OFF", true, "CH1", 0, 0.25,
         {"Line 2000 2336.065 2000 2254.185", "Line 2080 2295.125 1920 2295.125", "Line 2000 1320.315 2000 1238.435",
          "Line 2080 1279.375 1920 1279.375"}},
        {"zoom only", "ONLY", true, "EXT", 0, 0, {}},
        {"search", "SEAR", true, "EXT", 0, 0, {}},
        {"edge trigger off", "OFF", false, "EXT", 0, 0, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        TraceRecord t = analogTrace(8);
        t.dSignal_YPos = 2;  // the level does not follow the trace's position
        put(TraceSource::A, 0, t, constant(8, 128));
        SettingsRecord& r = rec();
        r.sHorizontal_Zoom_State = QString::fromLatin1(cs.state);
        r.boTrigger_A_Edge_On = cs.edgeOn;
        // Pads the name with blanks to six characters, so the test also proves that the source is
        // recognised despite trailing blanks.
        r.sTrigger_A_Edge_Source = QString::fromLatin1(cs.source).leftJustified(6);
        r.dTrigger_A_Delay_Time = cs.delay;
        // At 0.01 V per count and 25 counts per division, 0.25 V is one division. It raises the
        // cross to 2245.5 + 49.625 = 2295.125 in the strip and to 1023.5 + 255.875 = 1279.375 in
        // the area, although the trace itself is placed two divisions up.
        r.dTrigger_A_Edge_Level = cs.level;
        const RecordingCanvas& c = paint();
        QStringList expected;
        for (const QString& l : cs.lines) expected << l + QLatin1Char(' ') + kCursorA;
        EXPECT_EQ(describedIn(c, CanvasOp::Line, kCursorA), expected);
        if (!cs.lines.isEmpty()) {
            // Looking up the first arm's pen also guards against an arm drawn with the trace or
            // grid pen.
            EXPECT_EQ(widthAt(c, cs.lines[0]), 3);
        }
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

TEST_F(YtPlotTest, TriggerCrossInAZoomedSignalArea) {
    // The trigger at the record's middle is the right edge of the window
    // 1000..2000: the arm is shifted left and, at level 0, lifted to 80.
    SettingsRecord& r = rec();
    r.boTrigger_A_Edge_On = true;
    r.sTrigger_A_Edge_Source = QStringLiteral("EXT");
    r.lZoom_Start = 1000;
    r.lZoom_Stop = 2000;
    const RecordingCanvas& c = paint(kSignalOnly);
    // The middle of the record, 2000, maps to (2000 - 1000) * 4 = 4000 in the signal area. Only
    // the left arm remains there, and the vertical one runs 40.94 either way from y 80.
    EXPECT_EQ(describedIn(c, CanvasOp::Line, kCursorA),
              QStringList({"Line 4000 120.94 4000 39.06 #180000", "Line 4000 80 3920 80 #180000"}));
}

// ------------------------------------------------------------ placing the samples

TEST_F(YtPlotTest, VerticalPlacingAndZeroVoltMarker) {
    struct Case {
        double yPos;
        int code;
        double zoomY, signalY, marker;
    };
    // One count is 255.875 / 25 = 10.235 units high in the signal area and 49.625 / 25 = 1.985 in
    // the zoom strip. Code 200 lies 72 counts above the centre code 128, which gives 1023.5 +
    // 736.92 = 1760.42 and 2245.5 + 142.92 = 2388.42. The marker shows the 0 V level, so it stays
    // at 1023.5 for that code.
    const Case cases[] = {
        {0, 128, 2245.5, 1023.5, 1023.5},
        {1, 128, 2295.125, 1048.5, 1279.375},
        {-1, 128, 2195.875, 998.5, 767.625},
        {0, 200, 2388.42, 1760.42, 1023.5},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.yPos);
        SCOPED_TRACE(cs.code);
        TraceRecord t = analogTrace(8);
        t.dSignal_YPos = cs.yPos;
        put(TraceSource::A, 0, t, constant(8, cs.code));
        const RecordingCanvas& c = paint();
        const auto runs = runsIn(c, kSignal1);
        ASSERT_EQ(runs.size(), 2u);
        Points zoom, signal;
        for (int k = 0; k < 8; ++k) {
            zoom.emplace_back(500 * k, cs.zoomY);
            signal.emplace_back(500 * k, cs.signalY);
        }
        expectPoints(runs[0], zoom);
        expectPoints(runs[1], signal);
        const QStringList marker = describedIn(c, CanvasOp::Line, kSignal1);
        // One line is expected although the trace is drawn twice: the zero volt marker belongs to
        // the signal area only. It runs from the area's left edge into the page margin at x -50.
        ASSERT_EQ(marker.size(), 1);
        const QStringList f = marker[0].split(QLatin1Char(' '));
        EXPECT_EQ(f[1], "0");
        EXPECT_NEAR(f[2].toDouble(), cs.marker, 0.01);
        EXPECT_EQ(f[3], "-50");
        EXPECT_EQ(f[4], f[2]);
        EXPECT_EQ(labels(c), QStringList({"1 #120000"}));
    }
}

// The marker and its label are drawn or left out together. For an origin of 0.99 V the zero level
// is code 29, and 1023.5 - 99 * 10.235 = 10.235 is still just inside the area.
TEST_F(YtPlotTest, MarkerOnlyForAZeroVoltLevelInsideTheArea) {
    struct Case {
        double yOrigin;
        bool drawn;
    };
    // 0 V at code 128 − YOrigin / 0.01: 27 puts it below the area, 228 on
    // its upper edge y 2047, 229 above it.
    const Case cases[] = {{1.01, false}, {-1.0, true}, {-1.01, false}, {0.99, true}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.yOrigin);
        TraceRecord t = analogTrace(8);
        t.dSignal_YOrigin = cs.yOrigin;
        put(TraceSource::A, 0, t, constant(8, 128));
        const RecordingCanvas& c = paint(kSignalOnly);
        EXPECT_EQ(describedIn(c, CanvasOp::Line, kSignal1).size(), cs.drawn ? 1 : 0);
        EXPECT_EQ(labels(c).size(), cs.drawn ? 1 : 0);
    }
}

// A sample's x follows from its time relative to the trigger. A delay of 1 ms is one division, so
// the trace moves 400 units left and its first 200 samples fall off the left edge: 1800 points
// remain and the last is at 3998 - 400 = 3598. A delay of -1 ms moves it right, and the last 200
// samples are lost instead.
TEST_F(YtPlotTest, HorizontalPlacingByTimeBaseAndDelay) {
    struct Case {
        double delay;
        std::size_t points;
        double firstX, lastX;
        std::optional<double> xOfSample0;
        double xOfSample200;
    };
    const Case cases[] = {
        {0, 2000, 0, 3998, 0, 400},
        {1e-3, 1800, 0, 3598, std::nullopt, 0},
        {-1e-3, 1800, 400, 3998, 400, 800},
    };
    // Sample 0 at code 118 (y 921.15), sample 200 at 138 (y 1125.85), the
    // others at 128 (y 1023.5).
    std::vector<int> samples = constant(2000, 128);
    samples[0] = 118;
    samples[200] = 138;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.delay);
        channel1(samples);
        rec().dTrigger_A_Delay_Time = cs.delay;
        const RecordingCanvas& c = paint(kSignalOnly);
        const auto runs = runsIn(c, kSignal1);
        ASSERT_EQ(runs.size(), 1u);
        const Points& p = runs[0];
        ASSERT_EQ(p.size(), cs.points);
        EXPECT_NEAR(p.front().x(), cs.firstX, 1e-3);
        EXPECT_NEAR(p.back().x(), cs.lastX, 1e-3);
        // A fatal assertion is used inside the loop, so one wrong spacing ends the test instead of
        // filling the output with up to 1999 failures.
        for (std::size_t k = 1; k < p.size(); ++k) ASSERT_NEAR(p[k].x() - p[k - 1].x(), 2, 1e-3) << k;
        // The two marked samples are found again by their height, since the points carry no sample
        // index. An empty result for sample 0 means that it was cut off on the left.
        std::optional<double> at0;
        std::optional<double> at200;
        for (const QPointF& q : p) {
            if (std::abs(q.y() - 921.15) < 0.01) at0 = q.x();
            if (std::abs(q.y() - 1125.85) < 0.01) at200 = q.x();
        }
        EXPECT_EQ(at0.has_value(), cs.xOfSample0.has_value());
        if (at0 && cs.xOfSample0) {
            EXPECT_NEAR(*at0, *cs.xOfSample0, 1e-3);
        }
        ASSERT_TRUE(at200.has_value());
        EXPECT_NEAR(*at200, cs.xOfSample200, 1e-3);
    }
}

TEST_F(YtPlotTest, ZoomStripTracesAreCutAtTheStripsRightEdge) {
    // A record starting one division right of the strip's left edge: the
    // line goes on past x 4000 and is cut there; boxes that begin at or past
    // the edge are not drawn.
    rec().dTrigger_A_Delay_Time = -1e-3;
    channel1(constant(2000, 128));
    auto runs = runsIn(paint(kZoomOnly), kSignal1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].front().x(), 400, 1e-3);
    double right = 0;
    for (const QPointF& q : runs[0]) right = std::max(right, q.x());
    EXPECT_NEAR(right, 4000, 1e-3);

    // With a delay of -3 ms the record starts at x 1200. Eight values form four pairs, each 1000
    // units wide: the third box, 3200 to 4200, is shortened to 4000 and the fourth would start at
    // 4200.
    rec().dTrigger_A_Delay_Time = -3e-3;
    channel1(constant(8, 128), true);
    expectBoxes(boxesIn(paint(kZoomOnly), kSignal1),
                {{1200, 2245.5, 2200, 2245.5}, {2200, 2245.5, 3200, 2245.5}, {3200, 2245.5, 4000, 2245.5}});
}

// ------------------------------------------------------------ clip rules

TEST_F(YtPlotTest, LineLeavesAndReentersAtTheClipLevels) {
    struct Case {
        const char* name;
        std::vector<int> samples;  // eight, 500 units apart
        std::vector<Points> runs;
    };
    // The line is clipped at y 1 and y 2046, just inside the area. Code 250 would lie at 1023.5 +
    // 122 * 10.235 = 2272.17 and is drawn at 2046. On leaving, the run ends with the first outside
    // sample set to the clip level; the next run starts with the last outside sample before the
    // return. Outside samples between them are dropped.
    const Case cases[] = {
        {"leaves above and comes back",
         {128, 128, 250, 250, 128, 128, 128, 128},
         {{{0, 1023.5}, {500, 1023.5}, {1000, 2046}},
          {{1500, 2046}, {2000, 1023.5}, {2500, 1023.5}, {3000, 1023.5}, {3500, 1023.5}}}},
        {"leaves below and comes back",
         {128, 128, 128, 0, 0, 0, 128, 128},
         {{{0, 1023.5}, {500, 1023.5}, {1000, 1023.5}, {1500, 1}}, {{2500, 1}, {3000, 1023.5}, {3500, 1023.5}}}},
        {"four leading points above",
         {250, 250, 250, 250, 128, 128, 128, 128},
         {{{2000, 2046}, {2500, 1023.5}, {3000, 1023.5}, {3500, 1023.5}}}},
        {"every point above", constant(8, 250), {{{2500, 2046}, {3000, 2046}, {3500, 2046}}}},
        // Back in from the point where it left: one line, no break.
        {"up to the top and straight down",
         {128, 250, 0, 128, 128, 128, 128, 128},
         {{{0, 1023.5}, {500, 2046}, {1000, 1}, {1500, 1023.5}, {2000, 1023.5}, {2500, 1023.5}, {3000, 1023.5},
           {3500, 1023.5}}}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        channel1(cs.samples);
        const auto runs = runsIn(paint(kSignalOnly), kSignal1);
        ASSERT_EQ(runs.size(), cs.runs.size());
        // This is reached only when the number of runs agrees, so both lists can be indexed with
        // k.
        for (std::size_t k = 0; k < runs.size(); ++k) expectPoints(runs[k], cs.runs[k]);
    }
}

// Each pair of values gives one box from its minimum to its maximum, and four values make two
// boxes of 2000 units. An end outside the area is set to the clip level, 1 or 2046, as long as the
// other end is inside. When both ends lie beyond the same edge there is no box.
TEST_F(YtPlotTest, MinMaxBoxesAreClampedOrLeftOut) {
    struct Case {
        const char* name;
        int min, max;
        std::optional<Corners> box;  // the second pair's box
    };
    // Codes 100 and 150 lie at y 736.92 and 1248.67.
    const Case cases[] = {
        {"both inside", 100, 150, Corners{2000, 736.92, 4000, 1248.67}},
        {"maximum above", 100, 250, Corners{2000, 736.92, 4000, 2046}},
        {"minimum below", 0, 150, Corners{2000, 1, 4000, 1248.67}},
        {"both above", 240, 250, std::nullopt},
        {"both below", 0, 10, std::nullopt},
        {"below and above", 0, 250, std::nullopt},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // The first pair is the same in all cases and must always give its box, so a missing
        // second box is seen to be left out on its own.
        channel1({100, 150, cs.min, cs.max}, true);
        std::vector<Corners> expected = {{0, 736.92, 2000, 1248.67}};
        if (cs.box) expected.push_back(*cs.box);
        expectBoxes(boxesIn(paint(kSignalOnly), kSignal1), expected);
    }
}

// The eight values are four pairs, 1000 units each. A high level is a quarter division above the
// low one: 63.97 units in the signal area and 12.41 in the strip. The second pair is high
// throughout, yet its box starts at the low level because the pair before it was low; this draws
// the edge. The fourth box does the same for the falling edge, so the trace has no gaps.
TEST_F(YtPlotTest, LogicBoxesJoinTheirNeighbours) {
    put(TraceSource::C, 0, logicTrace(8, 0), {0, 0, 1, 1, 1, 1, 0, 0});
    const RecordingCanvas& c = paint();
    // Low level 1023.5 and high 1087.46875 in the signal area, 2245.5 and
    // 2257.90625 in the zoom strip.
    expectBoxes(boxesIn(c, kSignal3), {{0, 2245.5, 1000, 2245.5},
                                       {1000, 2245.5, 2000, 2257.90625},
                                       {2000, 2257.90625, 3000, 2257.90625},
                                       {3000, 2245.5, 4000, 2257.90625},
                                       {0, 1023.5, 1000, 1023.5},
                                       {1000, 1023.5, 2000, 1087.46875},
                                       {2000, 1087.46875, 3000, 1087.46875},
                                       {3000, 1023.5, 4000, 1087.46875}});
    EXPECT_EQ(describedIn(c, CanvasOp::Line, kSignal3), QStringList({"Line 0 1023.5 -50 1023.5 #140000"}));
    EXPECT_EQ(labels(c), QStringList({"3 #140000"}));
}

// ------------------------------------------------------------ memory traces

TEST_F(YtPlotTest, MemoryColoursAndLabels) {
    struct Case {
        std::vector<int> refs, maths;
        QStringList labels;  // with the colour of each, in drawing order
    };
    // The colour depends on the order among the shown traces of one kind, not on the trace number.
    // The first shown reference gets the first memory colour and the later ones the second; the
    // math traces are counted anew. So R2 and M1 share a colour, while R7 and R9 both take the
    // other.
    const Case cases[] = {
        {{2, 7, 9}, {1}, {"R2 #160000", "R7 #170000", "R9 #170000", "M1 #160000"}},
        {{3}, {2, 5}, {"R3 #160000", "M2 #160000", "M5 #170000"}},
        {{5}, {}, {"R5 #160000"}},
        {{}, {2}, {"M2 #160000"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.labels.join(QLatin1Char(',')).toStdString());
        // The window is shared by all cases, so traces shown by the previous one have to be
        // switched off first. Numbering starts at 1 in both arrays.
        for (int n = 1; n <= 9; ++n) rec().Ref[std::size_t(n)].boViewSignal = false;
        for (int n = 1; n <= 5; ++n) rec().Math[std::size_t(n)].boViewSignal = false;
        TraceRecord t = analogTrace(8);
        t.dSignal_XIncrement = 1e-6;
        t.dSignal_XOrigin = 0;
        for (int n : cs.refs) put(TraceSource::Ref, n, t, constant(8, 128));
        for (int n : cs.maths) put(TraceSource::Math, n, analogTrace(8), constant(8, 128));
        const RecordingCanvas& c = paint();
        EXPECT_EQ(labels(c), cs.labels);
        // Each trace has the same colour in both regions.
        QStringList colours;
        // The third word onwards in the description of a point run is its colour; the word before
        // it is skipped.
        for (const RecordedCall& call : c.calls())
            if (call.op == CanvasOp::PointRun) colours << RecordingCanvas::describe(call).section(QLatin1Char(' '), 2);
        QStringList expected;
        for (const QString& l : cs.labels) expected << l.section(QLatin1Char(' '), 1);
        // The sequence appears twice because all traces are drawn in the zoom strip first and then
        // all of them again in the signal area.
        EXPECT_EQ(colours, expected + expected);
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// A reference is placed by sample index over the record and not by the time base. For the window
// 1000 to 2000 of 2000 samples, the line starts at index 1000 / 4000 * 2000 = 500 and shows 500
// samples, 8 units apart, so the last lies at 499 * 8 = 3992.
TEST_F(YtPlotTest, ReferenceLineWindowOnTheRecord) {
    struct Case {
        int start, stop, count;
        std::size_t points;  // 0: no line at all
        double lastX;
        std::optional<double> xOfMarkedSample;
    };
    // The marked sample (index count / 4, code 138) shows where the window
    // begins on the record.
    const Case cases[] = {
        {1000, 2000, 2000, 500, 3992, 0},
        {0, 4000, 2000, 2000, 3998, 1000},
        {3996, 3999, 1000, 0, 0, std::nullopt},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.start);
        rec().lZoom_Start = cs.start;
        rec().lZoom_Stop = cs.stop;
        TraceRecord t = analogTrace(cs.count);
        // Any first time: the remainder of -3.25 s over 0.5 s is 0.25, whose
        // whole part puts the record's first sample at x 0.
        t.dSignal_XIncrement = 0.5;
        t.dSignal_XOrigin = -3.25;
        std::vector<int> samples = constant(cs.count, 128);
        samples[std::size_t(cs.count / 4)] = 138;
        put(TraceSource::Ref, 1, t, samples);
        const RecordingCanvas& c = paint(kSignalOnly);
        const auto runs = runsIn(c, kMemoryA);
        if (cs.points == 0) {
            EXPECT_TRUE(runs.empty());
        } else {
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].size(), cs.points);
            EXPECT_NEAR(runs[0].front().x(), 0, 1e-3);
            EXPECT_NEAR(runs[0].back().x(), cs.lastX, 1e-3);
            for (const QPointF& q : runs[0]) {
                if (std::abs(q.y() - 1125.85) < 0.01) {
                    // The optional value is read only in this branch, and the case without a value
                    // expects no points and never gets here.
                    EXPECT_NEAR(q.x(), *cs.xOfMarkedSample, 1e-3);
                }
            }
        }
        // The marker and label come all the same.
        EXPECT_EQ(describedIn(c, CanvasOp::Line, kMemoryA), QStringList({"Line 0 1023.5 -50 1023.5 #160000"}));
        EXPECT_EQ(labels(c), QStringList({"R1 #160000"}));
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

TEST_F(YtPlotTest, MathTraceOfFiveHundredPoints) {
    struct Case {
        double timeBase;
        double step;  // in both regions
    };
    // 500 points 20 µs apart span ten divisions of 1 ms, or five of 2 ms;
    // the longer run is cut off at the right edge of each region.
    for (const Case cs : {Case{1e-3, 8}, Case{2e-3, 16}}) {
        SCOPED_TRACE(cs.timeBase);
        rec().dTimebase_A = cs.timeBase;
        TraceRecord t = analogTrace(500);
        t.dSignal_XIncrement = 2e-5;
        // The trigger stands in the middle of the ten divisions, so a first time of minus five
        // divisions puts the first point at x 0 for either time base.
        t.dSignal_XOrigin = -5 * cs.timeBase;
        put(TraceSource::Math, 1, t, constant(500, 128));
        const auto runs = runsIn(paint(), kMemoryA);
        ASSERT_EQ(runs.size(), 2u);
        for (const Points& run : runs) {
            ASSERT_GE(run.size(), 2u);
            EXPECT_NEAR(run.front().x(), 0, 1e-3);
            EXPECT_NEAR(run[1].x(), cs.step, 1e-3);
            EXPECT_NEAR(run.back().x(), std::min(499 * cs.step, 4000.0), 1e-2);
            for (const QPointF& q : run) EXPECT_LE(q.x(), 4000);
        }
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// A math trace of more samples than display points (2000 samples over ten
// divisions, reduced to 1000 display points in 500 min/max pairs) spans the
// record as a channel does: the signal area from its raw samples at 2 units
// a sample, the zoom strip from its pairs at 8 units a pair, both from x 0
// to x 4000 and not beyond.
TEST_F(YtPlotTest, MathTraceOfMoreSamplesThanDisplayPoints) {
    TraceRecord t = analogTrace(2000);
    // The display buffer holds 1000 values against 2000 raw samples. This makes the zoom strip
    // draw min/max boxes from the pairs, while the signal area draws a line from the raw samples;
    // hence a single point run below.
    t.lSignal_ZoomDatencount = 1000;
    std::vector<int> pairs;
    for (int p = 0; p < 500; ++p) {
        pairs.push_back(120);
        pairs.push_back(136);
    }
    put(TraceSource::Math, 1, t, constant(2000, 128), pairs);
    const RecordingCanvas& c = paint();
    const auto runs = runsIn(c, kMemoryA);
    ASSERT_EQ(runs.size(), 1u);
    const Points& signal = runs[0];
    EXPECT_NEAR(signal.front().x(), 0, 1e-3);
    EXPECT_NEAR(signal.back().x(), 3998, 1e-2);
    for (const QPointF& q : signal) EXPECT_LE(q.x(), 4000);
    const std::vector<Corners> boxes = boxesIn(c, kMemoryA);
    ASSERT_FALSE(boxes.empty());
    double right = 0;
    for (const Corners& b : boxes) {
        EXPECT_GE(std::min(b.x1, b.x2), 0);
        EXPECT_LE(std::max(b.x1, b.x2), 4000);
        right = std::max({right, b.x1, b.x2});
    }
    EXPECT_NEAR(boxes[1].x1, 8, 1e-3);
    // The tolerance is the width of one pair, 4000 / 500 = 8 units, so the last box may end up to
    // one pair away from the edge.
    EXPECT_NEAR(right, 4000, 8);
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// Code 200 is chosen because it does not fit a signed byte. Read unsigned it lies at 2245.5 + 72 *
// 1.985 = 2388.42; read as -56 it would land at 1880.26, below the zoom strip.
TEST_F(YtPlotTest, SumTraceReadsItsDisplayPointsUnsigned) {
    put(TraceSource::ADD1, 0, analogTrace(8), constant(8, 200));
    const RecordingCanvas& c = paint();
    const auto runs = runsIn(c, kSignal1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0].front().y(), 2388.42, 0.01);
    EXPECT_EQ(labels(c), QStringList({"A #120000"}));
}

// ------------------------------------------------------------ pens and fonts

TEST_F(YtPlotTest, PensAndFontsOnScreenAndPaper) {
    struct Case {
        bool boprint;
        QString centreLine;  // with its colour
        int centre, grid, zoomGrid, trace, frame, marker, trigger;
        double label, info, title;
    };
    // Paper needs wider pens and larger fonts than the screen, and its centre line has a colour of
    // its own. The other prefixes used below end before the colour, so that one text serves for
    // both outputs.
    const Case cases[] = {
        {false, "Line 0 1023.5 4000 1023.5 #110000", 1, 1, 1, 1, 1, 3, 3, 7, 7, 7},
        {true, "Line 0 1023.5 4000 1023.5 #210000", 6, 4, 4, 4, 8, 16, 16, 9, 10, 9},
    };
    channel1(constant(8, 128));
    rec().boTrigger_A_Edge_On = true;
    rec().sTrigger_A_Edge_Source = QStringLiteral("EXT");
    rec().boTimebaseAOn = true;
    plot().sTitle() = QStringLiteral("Bench");
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.boprint);
        const RecordingCanvas& c = paint({}, cs.boprint);
        EXPECT_EQ(widthAt(c, cs.centreLine), cs.centre);
        EXPECT_EQ(widthAt(c, "Line 400 0 400 2047 "), cs.grid);
        EXPECT_EQ(widthAt(c, "Line 0 2245.5 4000 2245.5 "), cs.zoomGrid);
        EXPECT_EQ(widthAt(c, "PointRun"), cs.trace);
        EXPECT_EQ(widthAt(c, "Box 0 0 4000 2047 "), cs.frame);
        EXPECT_EQ(widthAt(c, "Line 0 1023.5 -50 1023.5 "), cs.marker);
        EXPECT_EQ(widthAt(c, "Line 2000 40.94 2000 0 "), cs.trigger);
        // For a Print call, value holds the font size, as it holds the width for a DrawWidth call.
        // The label, title and info row are recognised by their text because each has a font size
        // of its own.
        for (const RecordedCall& call : c.calls()) {
            if (call.op != CanvasOp::Print) continue;
            if (call.text == QLatin1String("1")) {
                EXPECT_EQ(call.value, cs.label);
            } else if (call.text == QLatin1String("Bench")) {
                EXPECT_EQ(call.value, cs.title);
            } else if (call.text == QLatin1String("TB A:1.0ms")) {
                EXPECT_EQ(call.value, cs.info);
            }
        }
        // Makes sure that the info row was printed at all; the loop above would also pass if the
        // text never came up.
        EXPECT_EQ(textsOf(infoLines(c)).first(), "TB A:1.0ms");
    }
}

// ------------------------------------------------------------ title and info

// The coupling, volts per division and stored probe value of channel 1 or 2.
void channelSettings(SettingsRecord& r, bool channel1, const char* coupling, double volts, double probe) {
    (channel1 ? r.sSignal_A_Coupling : r.sSignal_B_Coupling) = QString::fromLatin1(coupling);
    (channel1 ? r.dSignal_A_VoltMult : r.dSignal_B_VoltMult) = volts;
    (channel1 ? r.dSignal_A_Probe : r.dSignal_B_Probe) = probe;
}

// The rows depend only on the settings, so the traces are left out. The cases fix the rules of the
// column: the probe is shown as the reciprocal of the stored value, 0.1 as 10, and stays blank for
// 0. The sum trace brings in the rows of both channels. Edge goes before video and video before
// logic. Coupling and mode are trimmed, whereas the threshold keeps its padding.
TEST_F(YtPlotTest, InfoColumnLines) {
    struct Case {
        const char* name;
        std::function<void(SettingsRecord&)> set;
        QStringList lines;
    };
    const Case cases[] = {
        {"time base A only",
         [](SettingsRecord& r) {
             r.boTimebaseAOn = true;
             r.dTimebase_B = 1e-4;
         },
         {"TB A:1.0ms"}},
        {"both time bases", [](SettingsRecord& r) {
             r.boTimebaseAOn = true;
             r.boTimebaseBOn = true;
             r.dTimebase_B = 1e-4;
         },
         {"TB A:1.0ms", "TB B:100.0µs"}},
        {"zoom only", [](SettingsRecord& r) {
             r.sHorizontal_Zoom_State = QStringLiteral("ONLY");
             r.boTimebaseAOn = true;
             r.boTimebaseBOn = true;
             r.dTimebase_B = 1e-4;
         },
         {"Zoom:100.0µs"}},
        {"channel 1 inverted with a 10:1 probe", [](SettingsRecord& r) {
             r.boViewSignal_A = true;
             r.boSignal_A_Inverted = true;
             channelSettings(r, true, "DC  ", 0.2, 0.1);
         },
         {"CH1:200.0mV -DC", "Probe:10"}},
        {"only the sum trace", [](SettingsRecord& r) {
             r.boViewSignal_ADD1 = true;
             channelSettings(r, true, "DC", 0.2, 1);
             channelSettings(r, false, "AC", 1, 0.01);
         },
         {"CH1:200.0mV +DC", "Probe:1", "CH2:1.0V +AC", "Probe:100"}},
        {"probe 0", [](SettingsRecord& r) {
             r.boViewSignal_B = true;
             channelSettings(r, false, "GND", 0.005, 0);
         },
         {"CH2:5.0mV +GND", "Probe:"}},
        {"logic channel 1", [](SettingsRecord& r) {
             r.boViewSignal_C = true;
             r.sSignal_C_Threshold = QStringLiteral("TTL       ");
             r.dSignal_C_Probe = 1;
         },
         {"CH3: On Th: TTL       ", "Probe:1"}},
        {"logic channel 2 only", [](SettingsRecord& r) {
             r.boViewSignal_D = true;
             r.sSignal_D_Threshold = QStringLiteral("CMOS      ");
             r.dSignal_D_Probe = 0.1;
         },
         {"CH4: On Th: CMOS      ", "Probe:10"}},
        {"edge trigger before video and logic", [](SettingsRecord& r) {
             r.boTrigger_A_Edge_On = true;
             r.boTrigger_A_Video_On = true;
             r.boTrigger_A_Logic_On = true;
             r.sTrigger_A_Edge_Source = QStringLiteral("CH1 ");
             r.sTrigger_A_Edge_Coupling = QStringLiteral(" DC ");
             r.sTrigger_A_Edge_Slope = QStringLiteral("POS ");
             r.sTrigger_A_Mode = QStringLiteral("AUTO ");
         },
         {"EdgeA:CH1 DC", "POS AUTO"}},
        {"video trigger", [](SettingsRecord& r) {
             r.boTrigger_A_Video_On = true;
             r.boTrigger_A_Logic_On = true;
             r.sTrigger_A_Video_Source = QStringLiteral("CH2 ");
             r.sTrigger_A_Video_Standard = QStringLiteral("PAL ");
             r.sTrigger_A_Video_Field = QStringLiteral("ODD ");
             r.sTrigger_A_Video_Polarity = QStringLiteral("POS ");
             r.iTrigger_A_Video_Line = 5;
             r.sTrigger_A_Mode = QStringLiteral("NORM ");
         },
         {"VideoA:CH2 PAL ODD", "POS L:5 NORM"}},
        {"logic trigger", [](SettingsRecord& r) {
             r.boTrigger_A_Logic_On = true;
             r.sTrigger_A_Mode = QStringLiteral(" SGL ");
         },
         {"LogicA: SGL"}},
        {"everything in order", [](SettingsRecord& r) {
             r.boTimebaseAOn = true;
             r.boTimebaseBOn = true;
             r.dTimebase_B = 1e-4;
             r.boViewSignal_A = r.boViewSignal_B = r.boViewSignal_C = r.boViewSignal_D = true;
             channelSettings(r, true, "DC", 0.2, 1);
             channelSettings(r, false, "DC", 0.2, 1);
             r.dSignal_C_Probe = r.dSignal_D_Probe = 1;
             r.sSignal_C_Threshold = r.sSignal_D_Threshold = QStringLiteral("TTL       ");
             r.boTrigger_A_Edge_On = true;
             r.sTrigger_A_Edge_Source = QStringLiteral("CH2");
             r.sTrigger_A_Edge_Coupling = QStringLiteral("AC");
             r.sTrigger_A_Edge_Slope = QStringLiteral("NEG");
             r.sTrigger_A_Mode = QStringLiteral("NORM");
         },
         {"TB A:1.0ms", "TB B:100.0µs", "CH1:200.0mV +DC", "Probe:1", "CH2:200.0mV +DC", "Probe:1",
          "CH3: On Th: TTL       ", "Probe:1", "CH4: On Th: TTL       ", "Probe:1", "EdgeA:CH2 AC", "NEG NORM"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        SettingsRecord& r = rec();
        // Starts each case from a default record, since a flag left on by an earlier case would
        // add rows. The time base and the zoom state have to be set again because the new record
        // replaces those from SetUp.
        r = SettingsRecord{};
        r.dTimebase_A = 1e-3;
        r.sHorizontal_Zoom_State = QStringLiteral("OFF");
        cs.set(r);
        // The text of the column only: the traces are not painted.
        const RecordingCanvas& c = paint(kInfoAndTitle);
        const auto lines = infoLines(c);
        EXPECT_EQ(textsOf(lines), cs.lines);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            SCOPED_TRACE(k);
            // The rows start 18 units inside the column, whose left edge is at 4000. The first
            // sits at the column's top, 2508, and because y grows upwards each further row must
            // have a smaller y.
            EXPECT_EQ(lines[k].x, 4018);
            if (k == 0) {
                EXPECT_EQ(lines[k].y, 2508);
            } else {
                EXPECT_LT(lines[k].y, lines[k - 1].y);
            }
        }
        EXPECT_TRUE(ui().messages().isEmpty());
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// Compares the complete list of calls, so any extra drawing fails the test. In particular there
// must be no Cls, which would wipe the other regions that this repaint does not draw again. The
// scale is still set, as the strip's coordinates depend on it. The frame comes last, over the fill
// and the text.
TEST_F(YtPlotTest, TitleOnlyRepaintClearsNothingAndDrawsOnlyTheTitleStrip) {
    channel1(constant(8, 128));
    plot().sTitle() = QStringLiteral("  Bench run 7  ");
    const RecordingCanvas& c = paint(kTitleOnly);
    QStringList calls = c.describeAll();
    // The title was set with blanks around it and must be printed without them. Its exact y is
    // checked with a tolerance and then replaced by a fixed text, so that the rest of the list can
    // be compared literally.
    const qsizetype title = calls.indexOf(QRegularExpression(QStringLiteral("^Print 40 .* 'Bench run 7' end$")));
    ASSERT_GE(title, 0);
    EXPECT_NEAR(c.calls()[title].y1, 2508, 0.5);
    calls[title] = QStringLiteral("Print (title)");
    // The test scheme's strip is near black: the title is white on it.
    EXPECT_EQ(calls, QStringList({"DrawMode 13", "DrawStyle 0", "FontName Courier New", "Scale -50 2533 4950 -26",
                                  "DrawMode 13", "DrawWidth 1", "FilledBox 0 2444 4000 2508 #1c0000",
                                  "ForeColor #ffffff", "FontSize 7", "Print (title)", "DrawWidth 1",
                                  "Box 0 2444 4000 2508 #110000"}));
}

// ------------------------------------------------------------ a profile of its own

TEST_F(YtPlotTest, BuiltProfileWithFourLogicChannels) {
    // A profile decides which traces are drawn, in what order, with which label and colour, and
    // which rows the info column has. Colour slots may be used twice: channels 5 and 6 reuse those
    // of channels 3 and 4.
    PlotProfile p;
    p.traces = {
        {TraceSource::A, 0, kColorSignal1, TraceColorRule::Slot, QStringLiteral("1"), QStringLiteral("CH1")},
        {TraceSource::C, 0, kColorSignal3, TraceColorRule::Slot, QStringLiteral("3"), QStringLiteral("CH3")},
        {TraceSource::D, 0, kColorSignal4, TraceColorRule::Slot, QStringLiteral("4"), QStringLiteral("CH4")},
        {TraceSource::E, 0, kColorSignal3, TraceColorRule::Slot, QStringLiteral("5"), QStringLiteral("CH5")},
        {TraceSource::F, 0, kColorSignal4, TraceColorRule::Slot, QStringLiteral("6"), QStringLiteral("CH6")},
    };
    // Only these two rows are expected in the info column, although five traces are shown, so the
    // rows come from this list and not from the traces.
    p.info = {{InfoRowKind::LogicChannel, TraceSource::E, QStringLiteral("CH5:")},
              {InfoRowKind::LogicChannel, TraceSource::F, QStringLiteral("CH6:")}};
    // The profile is set before the samples are loaded and painted, so the recording below is made
    // entirely under the new profile.
    plot().setProfile(p);
    channel1(constant(8, 128));
    // Low levels 2, 1, −1 and −2 divisions from the middle.
    put(TraceSource::C, 0, logicTrace(8, 2), constant(8, 0));
    put(TraceSource::D, 0, logicTrace(8, 1), constant(8, 0));
    put(TraceSource::E, 0, logicTrace(8, -1), constant(8, 0));
    put(TraceSource::F, 0, logicTrace(8, -2), constant(8, 0));
    SettingsRecord& r = rec();
    r.sSignal_E_Threshold = QStringLiteral("ECL       ");
    r.dSignal_E_Probe = 1;
    r.sSignal_F_Threshold = QStringLiteral("TTL       ");
    r.dSignal_F_Probe = 0.1;
    const RecordingCanvas& c = paint();
    EXPECT_EQ(labels(c), QStringList({"1 #120000", "3 #140000", "4 #150000", "5 #140000", "6 #150000"}));
    QStringList markers;
    // A zero level marker is the only kind of line here that ends at x -50, which makes that
    // coordinate enough to pick them out. The heights follow from the positions: two divisions up
    // is 1023.5 + 2 * 255.875 = 1535.25, and two down is 511.75.
    for (const QString& s : c.describe({CanvasOp::Line}))
        if (s.contains(QLatin1String(" -50 "))) markers << s;
    EXPECT_EQ(markers, QStringList({"Line 0 1023.5 -50 1023.5 #120000", "Line 0 1535.25 -50 1535.25 #140000",
                                    "Line 0 1279.375 -50 1279.375 #150000", "Line 0 767.625 -50 767.625 #140000",
                                    "Line 0 511.75 -50 511.75 #150000"}));
    EXPECT_EQ(textsOf(infoLines(c)), QStringList({"CH5: On Th: ECL       ", "Probe:1", "CH6: On Th: TTL       ",
                                                  "Probe:10"}));
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// ------------------------------------------------------------ data that cannot be drawn

TEST_F(YtPlotTest, ChannelWithoutVoltsPerCountHasNoMarker) {
    TraceRecord t = analogTrace(8);
    // The 0 V level is found by dividing by the volts per count, which is impossible with 0. The
    // marker and label are left out, but the samples are placed by their codes and still give a
    // run in each region. This is not an error, so nothing is logged.
    t.dSignal_YIncrement = 0;
    put(TraceSource::A, 0, t, constant(8, 128));
    put(TraceSource::B, 0, analogTrace(8), constant(8, 128));
    const RecordingCanvas& c = paint();
    EXPECT_EQ(runsIn(c, kSignal1).size(), 2u);
    EXPECT_TRUE(describedIn(c, CanvasOp::Line, kSignal1).isEmpty());
    EXPECT_EQ(runsIn(c, kSignal2).size(), 2u);
    EXPECT_EQ(labels(c), QStringList({"2 #130000"}));
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
    EXPECT_TRUE(ui().messages().isEmpty());
}

// A failing trace must not stop the paint: channel 2 and the info column's frame still appear. The
// failure is logged once and then held back, because a window repaints often and would otherwise
// flood the log. Drawing the trace successfully ends the silence, so the second failure adds a
// second entry.
TEST_F(YtPlotTest, ShownTraceWithoutSamplesIsLoggedOnceAndSkipped) {
    TraceRecord empty = analogTrace(0);
    put(TraceSource::A, 0, empty, {});
    put(TraceSource::B, 0, analogTrace(8), constant(8, 128));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const RecordingCanvas& c = paint();
        EXPECT_TRUE(runsIn(c, kSignal1).empty());
        EXPECT_EQ(runsIn(c, kSignal2).size(), 2u);
        EXPECT_EQ(labels(c), QStringList({"2 #130000"}));
        EXPECT_TRUE(hasCallStarting(c, "Box 4000 0 4900 2508"));
    }
    // One entry for the trace, from the first region that cannot draw it,
    // not repeated by later paints.
    const QStringList entries = test::errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << entries.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(entries[0].contains(QLatin1String("CH1: the display count is 0")));
    for (const QString& e : entries)
        EXPECT_TRUE(e.startsWith(QLatin1String("Error in procedure subPaintGrafik of Formular frmQVDarvo")) ||
                    e.contains(QLatin1String("\tError in procedure subPaintGrafik of Formular frmQVDarvo")))
            << e.toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());

    // Once drawn again, a new failure is logged again.
    channel1(constant(8, 128));
    EXPECT_EQ(runsIn(paint(), kSignal1).size(), 2u);
    EXPECT_EQ(test::errorLogEntries().size(), 1);
    put(TraceSource::A, 0, empty, {});
    paint();
    EXPECT_EQ(test::errorLogEntries().size(), 2);
    EXPECT_TRUE(ui().messages().isEmpty());
}

// Each case spoils one setting and lists both the traces named in the log and the labels that
// remain. A label belongs to the signal area, so a trace that fails only in the zoom strip keeps
// it: display points past the buffer still leave R1, while samples past the buffer remove it.
TEST_F(YtPlotTest, TracesThatCannotBeDrawnLeaveTheOthers) {
    struct Case {
        const char* name;
        std::function<void(SettingsRecord&)> spoil;
        QStringList failing;  // what the log entries name
        QStringList labels;   // of the traces still drawn
    };
    const Case cases[] = {
        {"reference of resolution 0", [](SettingsRecord& r) { r.Ref[1].iSignal_YResolution = 0; },
         {"Ref1"}, {"1 #120000", "M1 #160000", "M2 #170000"}},
        {"eight divisions past 16 bits", [](SettingsRecord& r) { r.Ref[1].iSignal_YResolution = 5000; },
         {"Ref1"}, {"1 #120000", "M1 #160000", "M2 #170000"}},
        {"display points past the buffer", [](SettingsRecord& r) { r.Ref[1].lSignal_ZoomDatencount = 4000; },
         {"Ref1"}, {"1 #120000", "R1 #160000", "M1 #160000", "M2 #170000"}},
        {"samples past the buffer", [](SettingsRecord& r) { r.Ref[1].lSignal_Datencount = 4000; }, {"Ref1"},
         {"1 #120000", "M1 #160000", "M2 #170000"}},
        {"math spacing 0", [](SettingsRecord& r) { r.Math[1].dSignal_XIncrement = 0; },
         {"Math1"}, {"1 #120000", "R1 #160000", "M2 #170000"}},
        // The zoom strip cannot draw it; the signal area draws it from its samples.
        {"math display count 0", [](SettingsRecord& r) { r.Math[1].lSignal_ZoomDatencount = 0; },
         {"Math1"}, {"1 #120000", "R1 #160000", "M1 #160000", "M2 #170000"}},
        {"time base 0",
         [](SettingsRecord& r) {
             // Channels, math traces and the trigger cross are placed by time and fail without a
             // time base. The reference is placed by its sample index and is the only trace left.
             r.dTimebase_A = 0;
             r.boTrigger_A_Edge_On = true;
             r.sTrigger_A_Edge_Source = QStringLiteral("EXT");
         },
         {"CH1", "Math1", "Math2", "trigger cross"},
         {"R1 #160000"}},
        {"trigger source of resolution 0",
         [](SettingsRecord& r) {
             r.iSignal_A_YResolution = 0;
             r.boTrigger_A_Edge_On = true;
             r.sTrigger_A_Edge_Source = QStringLiteral("CH1");
         },
         {"CH1", "trigger cross"},
         {"R1 #160000", "M1 #160000", "M2 #170000"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // The log is emptied for each case, so the number of entries can be compared with this
        // case's failures alone.
        test::clearErrorLog();
        rec() = SettingsRecord{};
        rec().dTimebase_A = 1e-3;
        rec().sHorizontal_Zoom_State = QStringLiteral("OFF");
        channel1(constant(8, 128));
        for (TraceSource source : {TraceSource::Ref, TraceSource::Math})
            for (int n : {1, 2}) {
                // Together with channel 1 this leaves four traces: Ref 1, Math 1 and Math 2
                // besides the channel.
                if (source == TraceSource::Ref && n == 2) continue;
                put(source, n, analogTrace(8), constant(8, 128));
            }
        rec().Ref[1].dSignal_XOrigin = 0;
        // The spoiling comes after the traces are loaded, because loading writes their records and
        // would overwrite the bad value.
        cs.spoil(rec());
        // A first paint is made and its recording dropped. The second one must draw the same
        // labels without adding entries, so the count below also checks that failures are not
        // repeated.
        paint();
        const RecordingCanvas& c = paint();
        EXPECT_EQ(labels(c), cs.labels);
        EXPECT_TRUE(hasCallStarting(c, "Box 0 0 4000 2047 #110000"));
        EXPECT_TRUE(hasCallStarting(c, "Box 4000 0 4900 2508 #110000"));
        // One entry for each trace that cannot be drawn, in drawing order.
        const QStringList entries = test::errorLogEntries();
        ASSERT_EQ(entries.size(), cs.failing.size()) << entries.join(QLatin1Char('|')).toStdString();
        for (qsizetype k = 0; k < entries.size(); ++k)
            EXPECT_TRUE(entries[k].contains(QLatin1String("\t") + QString() + QStringLiteral("-> ") + cs.failing[k] +
                                            QStringLiteral(": ")) ||
                        entries[k].contains(QStringLiteral("-> ") + cs.failing[k] + QStringLiteral(": ")))
                << entries[k].toStdString();
        EXPECT_TRUE(ui().messages().isEmpty());
    }
}

// Display values come in pairs of minimum and maximum, so drawing has to begin at an even index.
// Starting at index 3 would join the maximum 120 with the next pair's minimum 100, and all later
// boxes would be mismatched too.
TEST_F(YtPlotTest, ZoomStripMinMaxStartsOnAPair) {
    // A record starting 12 units left of the strip: the first index 3 is
    // lowered to 2, the first element of the pair (110, 120).
    rec().dTrigger_A_Delay_Time = 0.03e-3;
    std::vector<int> zoom;
    for (int k = 0; k < 500; ++k) zoom.insert(zoom.end(), {100, 150});
    // The pair at indexes 2 and 3 gets values of its own, so the first box shows which pair the
    // drawing started with.
    zoom[2] = 110;
    zoom[3] = 120;
    TraceRecord t = analogTrace(2000);
    // 1000 display values over the record are 4 units each, so a pair is 8 units wide. The shift
    // of 0.03 divisions is 12 units, which puts index 3 at x 0 and index 2 at -4.
    t.lSignal_ZoomDatencount = 1000;
    put(TraceSource::A, 0, t, constant(2000, 128), zoom);
    const auto boxes = boxesIn(paint(kZoomOnly), kSignal1);
    ASSERT_GE(boxes.size(), 2u);
    // y of codes 110 and 120 in the strip: 2209.77 and 2229.62; x from −4
    // cut at the strip's left edge.
    expectBoxes({boxes[0], boxes[1]}, {{0, 2209.77, 4, 2229.62}, {4, 2189.92, 12, 2289.17}});
}

}  // namespace
}  // namespace trevio
