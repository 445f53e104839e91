// The X/Y view of an instrument window on a recording: the page and the
// printed layouts, the zoom window's reset, the grids of the zoom strip and
// of the signal area, the overview of both channels in the strip, the figure
// of channel 1 against channel 2 in its line and min/max forms, the info
// column's lines, parts painted alone, the page left for the cursors, and a
// paint that fails.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPointF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "core/Global.h"
#include "display/canvas/PainterCanvas.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/plot/YtPlot.h"
#include "support/ErrorLogFile.h"
#include "support/PdfPages.h"
#include "support/PlotCalls.h"
#include "support/PlotTraces.h"
#include "support/ScriptedUi.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

// The channels of a case name only the fields that differ from a readout's.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace trevio {
namespace {

using namespace test::scheme;

// The four flags stand in the order zoom strip, signal area, info column, title. A default
// PlotPhases{} paints the full page with its Cls and Scale, while a part painted alone leaves the
// Cls out.
constexpr PlotPhases kZoomOnly{true, false, false, false};
constexpr PlotPhases kSignalOnly{false, true, false, false};
constexpr PlotPhases kInfoOnly{false, false, true, false};
constexpr PlotPhases kTitleOnly{false, false, false, true};

// A channel as a readout leaves it: byte codes around the reference 128,
// count samples and as many display points.
struct Channel {
    // A default Channel is shown and holds no samples, so a case that leaves raw out gets a
    // channel with a count of 0.
    bool shown = true;
    bool minMax = false;
    // Sets the code range that the figure is scaled by: 2 × reference − 1, so 128 gives 255 and
    // code 255 reaches the far edge of the area.
    int16_t yReference = 128;
    // Together with yPos this lifts the overview in the zoom strip: 25 × a yPos of 1 moves the
    // trace up by 25 codes.
    int16_t yResolution = 25;
    double yPos = 0;
    std::vector<int16_t> raw;
    std::vector<int16_t> display;  // empty: the raw samples
    // A count given here may disagree with the vector on purpose: a count of 10 over three samples
    // makes the paint run out of samples.
    int32_t count = -1;            // −1: the raw samples' number
    int32_t displayCount = -1;     // −1: the display points' number
};

// Holds one shown window per test and the recording of the latest paint. The usual order is rec()
// and put() to set up the window, then paint(), then checks on the recorded calls.
class XyPlotTest : public test::TrevioTest {
protected:
    void SetUp() override {
        test::TrevioTest::SetUp();
        // The colour scheme has to stand before the window is made and painted, because the tests
        // tell the parts of the picture apart by its colours alone.
        test::useRecordingScheme();
        window_ = makeWindow(ModelId::QVDarvo);
        // Comes last, so that entries written while the window was being made do not count against
        // the tests that expect an empty log or exactly one entry.
        test::clearErrorLog();
    }
    void TearDown() override {
        // The window goes first, while the test environment it was made in still stands.
        window_.reset();
        test::TrevioTest::TearDown();
    }
    static std::unique_ptr<InstrumentWindow> makeWindow(ModelId id) {
        auto w = std::make_unique<InstrumentWindow>(model(id));
        w->resize(640, 480);
        w->show();
        // Pending show and resize events are handled before the settings are written, so they
        // cannot act on the window after the values below are in place.
        QApplication::processEvents();
        SettingsRecord& r = w->settings();
        r.boViewSignal_XY = true;
        // The figure alone: the cursors over it are tested on their own.
        r.boCursorOn = false;
        r.dTimebase_A = 1e-3;
        // The record is 4000 units wide, so 0 to 4000 is the unzoomed view.
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
        r.dSignal_A_Probe = r.dSignal_B_Probe = 1;
        // Half a volt shows as "500.0mV" in the info column and a probe factor of 1 as "Probe:1".
        r.dSignal_A_VoltMult = r.dSignal_B_VoltMult = 0.5;
        return w;
    }

    SettingsRecord& rec() { return window_->settings(); }
    TracePlotHost& plot() { return window_->parts().plot(); }

    // Runs the X/Y paint on a fresh recording canvas, so calls of an earlier paint do not mix in.
    // The returned reference points into canvas_ and dangles after the next paint(); take what is
    // needed from one recording before making another.
    const RecordingCanvas& paint(const PlotPhases& phases = {}, bool boprint = false) {
        canvas_ = std::make_unique<RecordingCanvas>();
        plot().subPaintXYGrafik(*canvas_, boprint, phases);
        return *canvas_;
    }

    // Fills one channel, a for channel 1 and otherwise channel 2, in the settings and in the trace
    // data. The other channel keeps what it had, so a test that loops over cases has to put both
    // when both matter.
    void put(bool a, const Channel& ch) {
        SettingsRecord& r = rec();
        TraceData& d = window_->parts().traces();
        // An empty display vector stands for the raw samples. A case without display points
        // therefore needs displayCount = 0 as well, since the vector alone would fall back to raw.
        const std::vector<int16_t>& z = ch.display.empty() ? ch.raw : ch.display;
        // Negative means "take the vector's size"; an explicit 0 is kept as 0.
        const int32_t count = ch.count < 0 ? int32_t(ch.raw.size()) : ch.count;
        const int32_t displayCount = ch.displayCount < 0 ? int32_t(z.size()) : ch.displayCount;
        (a ? r.boViewSignal_A : r.boViewSignal_B) = ch.shown;
        (a ? r.boSignal_A_DatenMinMax : r.boSignal_B_DatenMinMax) = ch.minMax;
        (a ? r.iSignal_A_YReference : r.iSignal_B_YReference) = ch.yReference;
        (a ? r.iSignal_A_YResolution : r.iSignal_B_YResolution) = ch.yResolution;
        (a ? r.dSignal_A_YPos : r.dSignal_B_YPos) = ch.yPos;
        (a ? r.lSignal_A_Datencount : r.lSignal_B_Datencount) = count;
        (a ? r.lSignal_A_ZoomDatencount : r.lSignal_B_ZoomDatencount) = displayCount;
        (a ? d.iInstData_Signal_A : d.iInstData_Signal_B) = ch.raw;
        (a ? d.iZoomData_Signal_A : d.iZoomData_Signal_B) = z;
    }

    std::unique_ptr<InstrumentWindow> window_;
    // Owns the recording that paint() returns by reference, which also lets a test go back to the
    // latest calls without keeping that reference.
    std::unique_ptr<RecordingCanvas> canvas_;
};

using Points = std::vector<QPointF>;

// Collects the points of the runs drawn in one colour, in drawing order. The colour is matched as
// the end of the described call, where describe() writes it.
std::vector<Points> runsIn(const RecordingCanvas& c, const QString& colour) {
    std::vector<Points> out;
    for (const RecordedCall& call : c.calls())
        if (call.op == CanvasOp::PointRun && RecordingCanvas::describe(call).endsWith(colour)) out.push_back(call.points);
    return out;
}

// The filled boxes in a colour inside a band of y (the zoom strip or the
// signal area).
QStringList boxesIn(const RecordingCanvas& c, const QString& colour, double yLow, double yHigh) {
    QStringList out;
    // The two y values of a box may come in either order, hence min and max. A box has to lie
    // wholly inside the band, edges included; one that crosses a limit is left out. Passing −1e9
    // and 1e9 switches the band off.
    for (const RecordedCall& call : c.calls())
        if (call.op == CanvasOp::FilledBox && RecordingCanvas::describe(call).endsWith(colour) &&
            std::min(call.y1, call.y2) >= yLow && std::max(call.y1, call.y2) <= yHigh)
            out << RecordingCanvas::describe(call);
    return out;
}

// Compares whole descriptions, not parts of them: "Cls" matches the plain Cls call, and a Box must
// agree in all its numbers and its colour.
bool hasCall(const RecordingCanvas& c, const QString& text) { return c.describeAll().contains(text); }

// ------------------------------------------------------------ page and print

TEST_F(XyPlotTest, ScreenPageRegionsAndTheClipsLeftForTheCursors) {
    const RecordingCanvas& c = paint();
    // The filter keeps the drawing order, so this also shows that the page is cleared before it is
    // scaled, and that a screen paint sets no orientation and ends no document.
    EXPECT_EQ(c.describe({CanvasOp::Scale, CanvasOp::Cls, CanvasOp::Orientation, CanvasOp::EndDoc}),
              QStringList({"Cls", "Scale -50 2533 4950 -26"}));
    // The page runs from 2533 down to −26, which makes 2559 high, and from −50 to 4950, which
    // makes 5000 wide.
    const PlotLayout& l = plot().layout();
    EXPECT_EQ(std::vector<int>({l.lPageHeight, l.lPageWidth, l.lPageTop, l.lMarginX}),
              std::vector<int>({2559, 5000, 2533, 50}));
    EXPECT_EQ(l.sngPageLeft, -50.f);
    EXPECT_EQ(l.sngPageBottom, -26.f);
    // The parts stack without gaps: the signal area takes 0 to 2047, the strip 2047 + 397 = 2444,
    // the title 2444 + 64 = 2508. The info column starts at 4000, where the others end, and is as
    // high as all three together.
    EXPECT_EQ(std::vector<int>({l.ZoomStrip.lTop, l.ZoomStrip.lHeight, l.InfoColumn.lLeft, l.InfoColumn.lWidth,
                                l.InfoColumn.lHeight, l.TitleStrip.lTop, l.TitleStrip.lHeight}),
              std::vector<int>({2047, 397, 4000, 900, 2508, 2444, 64}));
    for (const char* call : {"FilledBox 0 2047 4000 2444 #1b0000", "FilledBox 0 0 4000 2047 #1a0000",
                             "FilledBox 0 2444 4000 2508 #1c0000", "FilledBox 4000 0 4900 2508 #1c0000",
                             "Box 0 2047 4000 2444 #110000", "Box 0 0 4000 2047 #110000",
                             "Box 0 2444 4000 2508 #110000", "Box 4000 0 4900 2508 #110000"})
        EXPECT_TRUE(hasCall(c, QString::fromLatin1(call))) << call;
    EXPECT_TRUE(window_->boSignalPainted);
    EXPECT_TRUE(window_->boGraphPainted);
    EXPECT_EQ(plot().style().bPageHeightPercent, 100);
    EXPECT_EQ(plot().style().bPageWidthPercent, 100);

    // The cursor marks' clip levels belong to the Y/T plot: its paint sets
    // them, this view leaves them at 0.
    plot().paintScreen();
    // One unit inside the area's edges at 2047 and 0.
    EXPECT_EQ(plot().layout().sngSignalClipTop, 2046.f);
    EXPECT_EQ(plot().layout().sngSignalClipBottom, 1.f);
    // Painted again after the Y/T plot has set the levels, so the zeros below show that this view
    // puts them back and does not merely start with them.
    paint();
    EXPECT_EQ(plot().layout().sngSignalClipTop, 0.f);
    EXPECT_EQ(plot().layout().sngSignalClipBottom, 0.f);
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// Checks where the settings or notes block goes for both orientations, how the page scale makes
// room for it, and how many documents are ended.
TEST_F(XyPlotTest, PrintedPageScaleBlockCornerAndDocumentEnds) {
    struct Case {
        const char* name;
        uint8_t orientation;
        bool twoPages, settings, notes;
        QStringList page;  // orientation, scale, block heading, document ends
    };
    // Portrait moves the left edge from −50 to −300, landscape the top from 2533 to 2533 + 0.05 ×
    // 2559 = 2660.95. A block on the same page adds 60 percent: below in portrait, −26 − 0.6 ×
    // 2559 = −1561.4, and to the right in landscape, 4950 + 0.6 × 5000 = 7950. With two pages the
    // first is ended at its plain size, then the block is printed and a second EndDoc follows.
    const Case cases[] = {
        {"portrait, block on the page", 1, false, true, false,
         {"Orientation 1", "Scale -300 2533 4950 -1561.4", "Print 0 -26 'Settings overview:' end", "EndDoc"}},
        {"landscape, notes on the page", 2, false, false, true,
         {"Orientation 2", "Scale -50 2660.95 7950 -26", "Print 4950 2533 'Notes:' end", "EndDoc"}},
        {"portrait, two pages", 1, true, true, false,
         {"Orientation 1", "Scale -300 2533 4950 -26", "EndDoc", "Print -50 2533 'Settings overview:' end",
          "EndDoc"}},
        {"landscape, two pages", 2, true, true, false,
         {"Orientation 2", "Scale -50 2660.95 4950 -26", "EndDoc", "Print -50 2533 'Settings overview:' end",
          "EndDoc"}},
        {"portrait, neither overview nor notes", 1, false, false, false,
         {"Orientation 1", "Scale -300 2533 4950 -26", "EndDoc"}},
    };
    // Stays in the window for all the cases, so whether the notes appear depends on boPrnNotes and
    // not on the text.
    window_->findChild<QPlainTextEdit*>(QStringLiteral("TxtBoxNotes"))->setPlainText(QStringLiteral("Bench 4"));
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // These print options are global and outlive a paint, so all four are set anew in each
        // pass.
        g().bPrnOrientation = cs.orientation;
        g().boPrnTwoPages = cs.twoPages;
        g().boPrnSettings = cs.settings;
        g().boPrnNotes = cs.notes;
        const RecordingCanvas& c = paint({}, true);
        QStringList page;
        // Keeps the calls that shape the page and, of the many Print calls, just the two block
        // headings. A heading printed where the case expects none therefore shows up as a
        // difference.
        for (const QString& s : c.describe({CanvasOp::Orientation, CanvasOp::Scale, CanvasOp::EndDoc, CanvasOp::Print}))
            if (!s.startsWith(QLatin1String("Print")) || s.contains(QLatin1String("'Settings overview:'")) ||
                s.contains(QLatin1String("'Notes:'")))
                page << s;
        EXPECT_EQ(page, cs.page);
        EXPECT_FALSE(hasCall(c, QStringLiteral("Cls")));
        // Printer pens and colours for the page, the screen's afterwards.
        EXPECT_TRUE(hasCall(c, QStringLiteral("Box 0 0 4000 2047 #210000")));
        // Read after the paint has returned: pens and colours must be the screen's again. Grid 2
        // is 0x11 here, drawn as #110000, while the page just printed used #210000.
        const PaintStyle& st = plot().style();
        EXPECT_EQ(std::vector<int>({st.bWidthCentreLine, st.bWidthGrid, st.bWidthTrace, st.bWidthFrame}),
                  std::vector<int>({1, 1, 1, 1}));
        EXPECT_EQ(st.lColor[kColorGrid2], ColorValue(0x11));
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// The figure goes to paper in the printer's Signal 1 colour (channel 1's
// overview is left out here, its display count being 0).
TEST_F(XyPlotTest, PrintedWithItsOwnPrintPathIntoAPdfFile) {
    put(true, {.raw = {0, 255, 128, 40}, .displayCount = 0});
    struct Case {
        bool twoPages, settings, channel2;
        std::size_t pages;
    };
    // A second page needs both boPrnTwoPages and something to put on it: with two pages asked for
    // but neither settings nor notes, the file still has one page.
    for (const Case cs : {Case{false, true, true, 1}, Case{true, true, true, 2}, Case{true, false, true, 1},
                          Case{false, false, false, 1}}) {
        SCOPED_TRACE(QStringLiteral("two pages %1, settings %2, channel 2 %3")
                         .arg(cs.twoPages).arg(cs.settings).arg(cs.channel2).toStdString());
        put(false, {.shown = cs.channel2, .raw = {0, 255, 128, 200}});
        g().bPrnOrientation = 1;
        g().boPrnTwoPages = cs.twoPages;
        g().boPrnSettings = cs.settings;
        g().boPrnNotes = false;
        // Made anew in each pass, so a file left by the case before cannot be read by mistake; the
        // directory is removed at the end of the pass.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("xy.pdf"));
        {
            // The inner block ends the canvas and the printer before the file is read, so that the
            // PDF is complete on disk by then.
            auto printer = makePdfPrinter(pdf);
            PrinterCanvas c(*printer);
            plot().subPaintXYGrafik(c, true);
            c.finish();
        }
        const auto pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), cs.pages);
        // Orientation 1 is portrait, so both the plot page and the settings page are higher than
        // wide.
        for (const PdfPage& p : pages) EXPECT_LT(p.width, p.height);
        const QSet<QRgb> colours = pdfColours(pdf);
        EXPECT_TRUE(colours.contains(qRgb(0x21, 0, 0)));  // the frames in Grid 2
        // 0x22 is the printer's Signal 1 colour. With the overview of channel 1 left out, the
        // figure is its one source, and the figure needs both channels, so the colour is there
        // exactly when channel 2 is on.
        EXPECT_EQ(colours.contains(qRgb(0x22, 0, 0)), cs.channel2);
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// ------------------------------------------------------------ zoom window and grids

TEST_F(XyPlotTest, ZoomWindowIsResetOnlyWhenEmptyOrBeyondTheRecord) {
    struct Case {
        int start, stop, wantStart, wantStop;
    };
    // The window goes back to 0 to 4000 when both bounds are 0 or when the start has reached 4000.
    // A start below 0 or beyond the stop is kept as it is, and so is an empty window elsewhere,
    // such as the 1500 to 1500 of a later test.
    for (const Case cs : {Case{0, 0, 0, 4000}, Case{0, 4000, 0, 4000}, Case{4000, 500, 0, 4000},
                          Case{100, 3999, 100, 3999}, Case{-100, 3000, -100, 3000}, Case{3000, 1000, 3000, 1000}}) {
        SCOPED_TRACE(QStringLiteral("%1..%2").arg(cs.start).arg(cs.stop).toStdString());
        rec().lZoom_Start = cs.start;
        rec().lZoom_Stop = cs.stop;
        // The zoom strip alone is enough: the reset belongs to that phase and is written back to
        // the settings.
        paint(kZoomOnly);
        EXPECT_EQ(rec().lZoom_Start, cs.wantStart);
        EXPECT_EQ(rec().lZoom_Stop, cs.wantStop);
    }
}

TEST_F(XyPlotTest, ZoomStripGridOfTenthsAndNoZoomMask) {
    // A narrower zoom window is set on purpose: the strip shows the whole record, so its grid must
    // not follow it.
    rec().lZoom_Start = 1000;
    rec().lZoom_Stop = 2000;
    const RecordingCanvas& c = paint(kZoomOnly);
    QStringList expected;
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("Line %1 2047 %1 2444 %2").arg(i * 400).arg(i == 5 ? kGrid2 : kGrid);
    // The horizontal lines are 397 / 10 = 39.7 apart and do include both edges. The centre line,
    // 2047 + 198.5 = 2245.5, comes in its place between them, and the comparison below is by
    // order.
    for (const char* y : {"2047", "2086.7", "2126.4", "2166.1", "2205.8"})
        expected << QStringLiteral("Line 0 %1 4000 %1 %2").arg(QLatin1String(y), kGrid);
    expected << QStringLiteral("Line 0 2245.5 4000 2245.5 %1").arg(kGrid2);
    for (const char* y : {"2285.2", "2324.9", "2364.6", "2404.3", "2444"})
        expected << QStringLiteral("Line 0 %1 4000 %1 %2").arg(QLatin1String(y), kGrid);
    EXPECT_EQ(c.describe({CanvasOp::Line}), expected);
    EXPECT_EQ(c.describe({CanvasOp::Box}), QStringList({"Box 0 2047 4000 2444 #110000"}));
    // The zoom window is not marked in this view.
    EXPECT_TRUE(c.describe({CanvasOp::DrawMode}).filter(QStringLiteral("DrawMode 10")).isEmpty());
    // The strip's own background is the one filled box, so nothing is laid over the part outside
    // the zoom window either.
    EXPECT_EQ(c.describe({CanvasOp::FilledBox}), QStringList({"FilledBox 0 2047 4000 2444 #1b0000"}));
}

TEST_F(XyPlotTest, SignalAreaGridFollowsTheZoomWindow) {
    struct Case {
        int start, stop;
        QStringList vertical;  // "x colour", left to right
    };
    // The lines sit at multiples of 400 in the record and move with the window: x = (g − start) ×
    // 4000 / (stop − start). For 1000 to 2000 the factor is 4, so 1200 lands at 800, 1600 at 2400
    // and the centre 2000 at 4000. The centre keeps the Grid 2 colour wherever it lands.
    const Case cases[] = {
        {0, 4000, {"400 G", "800 G", "1200 G", "1600 G", "2000 G2", "2400 G", "2800 G", "3200 G", "3600 G"}},
        {1000, 3000, {"400 G", "1200 G", "2000 G2", "2800 G", "3600 G", "4400 G"}},
        {1000, 2000, {"800 G", "2400 G", "4000 G2"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.start);
        rec().lZoom_Start = cs.start;
        rec().lZoom_Stop = cs.stop;
        const RecordingCanvas& c = paint(kSignalOnly);
        QStringList vertical, horizontal;
        for (const RecordedCall& call : c.calls()) {
            if (call.op != CanvasOp::Line) continue;
            // The last word of a described line is its colour.
            const QString colour = RecordingCanvas::describe(call).section(QLatin1Char(' '), -1);
            if (call.x1 == call.x2)
                vertical << QStringLiteral("%1 %2").arg(call.x1).arg(colour == kGrid2 ? "G2" : "G");
            else
                horizontal << RecordingCanvas::describe(call);
        }
        EXPECT_EQ(vertical, cs.vertical);
        // Heights do not depend on the zoom: steps of 2047 / 10 = 204.7 with both edges. Unlike in
        // the strip, the centre line at 1023.5 is drawn after the others.
        QStringList expected;
        for (const char* y : {"0", "204.7", "409.4", "614.1", "818.8", "1228.2", "1432.9", "1637.6", "1842.3", "2047"})
            expected << QStringLiteral("Line 0 %1 4000 %1 %2").arg(QLatin1String(y), kGrid);
        expected << QStringLiteral("Line 0 1023.5 4000 1023.5 %1").arg(kGrid2);
        EXPECT_EQ(horizontal, expected);
    }
}

// A zoom window of no width cannot scale the grid: the paint ends there,
// logged and shown, with the strip and the area's background drawn.
TEST_F(XyPlotTest, ZoomWindowOfNoWidthEndsThePaintWithAShownError) {
    put(true, {.raw = {10, 20}});
    put(false, {.raw = {10, 20}});
    // Start and stop are equal but not 0, so the reset to the full record does not step in and the
    // grid's scale divides by 0.
    rec().lZoom_Start = 1500;
    rec().lZoom_Stop = 1500;
    // A full paint, to show where it breaks off: after the strip and the area's background, before
    // the area's frame and the info column.
    const RecordingCanvas& c = paint();
    EXPECT_TRUE(hasCall(c, QStringLiteral("Box 0 2047 4000 2444 #110000")));
    EXPECT_TRUE(hasCall(c, QStringLiteral("FilledBox 0 0 4000 2047 #1a0000")));
    EXPECT_FALSE(hasCall(c, QStringLiteral("Box 0 0 4000 2047 #110000")));
    EXPECT_FALSE(hasCall(c, QStringLiteral("FilledBox 4000 0 4900 2508 #1c0000")));
    const QStringList log = test::errorLogEntries();
    // Exactly one entry is asserted before log[0] is read. The same failure is reported twice
    // over, once in the log and once as a message to the user.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("Error in procedure subPaintXYGrafik of Formular frmQVDarvo")))
        << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QLatin1String("11 -> Division by zero"))) << log[0].toStdString();
    ASSERT_EQ(ui().messages().size(), 1);
    // The pointer is given back.
    EXPECT_FALSE(ui().busy());
}

// ------------------------------------------------------------ zoom strip

TEST_F(XyPlotTest, OverviewOfBothChannelsInTheStrip) {
    // Channel 1: four samples shown as they are, one polyline; channel 2:
    // eight samples reduced to four display points (min/max pairs), boxes.
    put(true, {.yPos = 1, .raw = {0, 255, 128, 64}});
    // The display count of 4 differs from the sample count of 8, and that is what makes these
    // points min/max pairs; the minMax flag is left false.
    put(false, {.raw = {0, 1, 2, 3, 4, 5, 6, 7}, .display = {0, 255, 64, 128}});
    const RecordingCanvas& c = paint(kZoomOnly);
    // Height 397 over 255 codes; YResolution 25 × YPos 1 = 25 codes up.
    const double ys = 397.0 / 255;
    // Four samples over a width of 4000 are 1000 apart, and the 25 codes of offset are added to
    // each: 0, 255, 128, 64 become 25, 280, 153, 89. Code 280 lies above the strip's top at 2444,
    // as the recorded points are not cut off there.
    const std::vector<Points> runs = runsIn(c, kSignal1);
    ASSERT_EQ(runs.size(), 1u);
    const Points want = {{0, 2047 + 25 * ys}, {1000, 2047 + 280 * ys}, {2000, 2047 + 153 * ys}, {3000, 2047 + 89 * ys}};
    ASSERT_EQ(runs[0].size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(runs[0][k].x(), want[k].x(), 0.01) << k;
        EXPECT_NEAR(runs[0][k].y(), want[k].y(), 0.01) << k;
    }
    // Boxes are compared as text, so the expected heights are rounded to float and written with
    // seven digits: code 64 gives 2047 + 64 × 397 / 255 = 2146.639, code 128 gives 2246.278.
    const auto yz = [&](int code) { return QString::number(float(2047 + code * ys), 'g', 7); };
    EXPECT_EQ(boxesIn(c, kSignal2, 2047, 2444),
              QStringList({"FilledBox 0 2047 1000 2444 #130000",
                           QStringLiteral("FilledBox 2000 %1 4000 %2 #130000").arg(yz(64), yz(128))}));
    // Channel 1 is drawn before channel 2.
    const QStringList all = c.describeAll();
    // A missing run would give the index −1 and pass as "earlier", but the run was already
    // asserted above; a missing box fails here.
    EXPECT_LT(all.indexOf(QRegularExpression(QStringLiteral("^PointRun .*#120000$"))),
              all.indexOf(QRegularExpression(QStringLiteral("^FilledBox 0 2047 1000 .*#130000$"))));
}

TEST_F(XyPlotTest, OverviewFormsAndCounts) {
    struct Case {
        const char* name;
        Channel ch;
        std::size_t runs, runPoints, boxes;
    };
    // The codes stay between 0 and 255 and yPos is 0, so all boxes lie within the strip and
    // boxesIn() counts them in full.
    std::vector<int16_t> samples(2000), display(1000), six(600);
    for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = int16_t(k % 256);
    for (std::size_t k = 0; k < display.size(); ++k) display[k] = int16_t(k % 256);
    for (std::size_t k = 0; k < six.size(); ++k) six[k] = int16_t(k % 200);
    // Points are drawn as boxes, two points to a box, when they are fewer than the samples (1000
    // points, 500 boxes) or when the channel holds min/max pairs (600 samples, 300 boxes).
    // Otherwise they form one polyline with as many points as samples.
    const Case cases[] = {
        {"2000 samples in 1000 display points", {.raw = samples, .display = display}, 0, 0, 500},
        {"600 samples shown as they are", {.raw = six}, 1, 600, 0},
        {"min/max pairs shown as they are", {.minMax = true, .raw = six}, 0, 0, 300},
        {"no display points", {.raw = six, .display = {}, .displayCount = 0}, 0, 0, 0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        put(true, cs.ch);
        put(false, {.shown = false});
        const RecordingCanvas& c = paint(kZoomOnly);
        const std::vector<Points> runs = runsIn(c, kSignal1);
        EXPECT_EQ(runs.size(), cs.runs);
        // The count was checked with EXPECT, which does not stop the test, so runs[0] needs its
        // own guard.
        if (!runs.empty()) {
            EXPECT_EQ(runs[0].size(), cs.runPoints);
        }
        EXPECT_EQ(std::size_t(boxesIn(c, kSignal1, 2047, 2444).size()), cs.boxes);
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// ------------------------------------------------------------ the figure

TEST_F(XyPlotTest, RawCodesFillTheSignalArea) {
    // With both references 128: codes 0 at the lower left corner, 255 at the
    // upper right one, 128 at about (2007.8, 1027.5).
    put(true, {.raw = {0, 255, 128}, .display = {1, 1, 1}});
    // The display points differ from the raw samples, so a figure drawn from them would land at
    // code 1 and fail: the figure takes the raw samples, the strip the display points.
    put(false, {.raw = {0, 255, 128}, .display = {1, 1, 1}});
    rec().lZoom_Start = 1000;  // the zoom window plays no part
    rec().lZoom_Stop = 2000;
    const RecordingCanvas& c = paint(kSignalOnly);
    const std::vector<Points> runs = runsIn(c, kSignal1);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 3u);
    // Points follow in sample order, not sorted by x: the third goes back to the middle, at 128 ×
    // 4000 / 255 = 2007.84 and 128 × 2047 / 255 = 1027.51.
    const Points want = {{0, 0}, {4000, 2047}, {2007.84, 1027.51}};
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(runs[0][k].x(), want[k].x(), 0.01) << k;
        EXPECT_NEAR(runs[0][k].y(), want[k].y(), 0.01) << k;
    }
    // The figure lies between the grid and the area's frame, with the trace
    // pen.
    const QStringList all = c.describeAll();
    const qsizetype run = all.indexOf(QRegularExpression(QStringLiteral("PointRun .*")));
    // The centre line is the last of the grid to be drawn, so a run after it is after the whole
    // grid.
    EXPECT_GT(run, all.indexOf(QStringLiteral("Line 0 1023.5 4000 1023.5 #110000")));
    EXPECT_LT(run, all.indexOf(QStringLiteral("Box 0 0 4000 2047 #110000")));
}

TEST_F(XyPlotTest, FigureScalesCountsAndForms) {
    struct Case {
        const char* name;
        // The channel for the x axis (a, channel 1) and the one for the y axis (b, channel 2).
        Channel a, b;
        Points run;        // the one point run, or none
        QStringList boxes;  // the figure's boxes
    };
    // Units per code for the default reference, 2 × 128 − 1 = 255 codes over the area's width and
    // height.
    const double kx = 4000.0 / 255, ky = 2047.0 / 255;
    // The shorter channel sets the number of points, and channel 1's flag alone picks boxes or
    // lines. A box takes two successive samples of both channels: x codes 140, 120 with y codes
    // 90, 95 give 120 to 140 by 90 to 95. With references of 20000 the range, 39999, no longer
    // fits 16 bits; code 32767 then lies at x = 32767 × 4000 / 39999, about 3276.78. Reference 0
    // gives −1, so code 1 lands at (−4000, −2047).
    const Case cases[] = {
        {"channel 2 shorter: as many points as it has",
         {.raw = {0, 10, 20, 30}},
         {.raw = {5, 6}},
         {{0, 5 * ky}, {10 * kx, 6 * ky}},
         {}},
        {"channel 1 shorter",
         {.raw = {0, 10}},
         {.raw = {5, 6, 7, 8}},
         {{0, 5 * ky}, {10 * kx, 6 * ky}},
         {}},
        {"min/max pairs: one box per two pairs, corners ordered",
         {.minMax = true, .raw = {140, 120, 0, 255, 7, 7}},
         {.raw = {90, 95, 255, 0, 9, 9}},
         {},
         {QStringLiteral("FilledBox %1 %2 %3 %4 #120000").arg(120 * kx, 0, 'g', 7).arg(90 * ky, 0, 'g', 7)
              .arg(140 * kx, 0, 'g', 7).arg(95 * ky, 0, 'g', 7),
          "FilledBox 0 0 4000 2047 #120000",
          QStringLiteral("FilledBox %1 %2 %1 %2 #120000").arg(7 * kx, 0, 'g', 7).arg(9 * ky, 0, 'g', 7)}},
        {"an odd count leaves its last sample out of the boxes",
         {.minMax = true, .raw = {1, 2, 3}},
         {.raw = {1, 2, 3}},
         {},
         {QStringLiteral("FilledBox %1 %2 %3 %4 #120000").arg(kx, 0, 'g', 7).arg(ky, 0, 'g', 7)
              .arg(2 * kx, 0, 'g', 7).arg(2 * ky, 0, 'g', 7)}},
        {"channel 2's min/max flag is not consulted",
         {.raw = {0, 255}},
         {.minMax = true, .raw = {0, 255}},
         {{0, 0}, {4000, 2047}},
         {}},
        {"references of 16 bits: a code range of 2 x 20000 - 1 = 39999",
         {.yReference = 20000, .raw = {0, 32767}},
         {.yReference = 20000, .raw = {32767, 0}},
         {{0, 32767 * 2047.0 / 39999}, {32767 * 4000.0 / 39999, 0}},
         {}},
        {"reference 0: the code range is -1, the figure leaves the page",
         {.yReference = 0, .raw = {1, 2}},
         {.yReference = 0, .raw = {1, 2}},
         {{-4000, -2047}, {-8000, -4094}},
         {}},
        {"channel 2 off: no figure", {.raw = {1, 2}}, {.shown = false, .raw = {1, 2}}, {}, {}},
        {"channel 1 off: no figure", {.shown = false, .raw = {1, 2}}, {.raw = {1, 2}}, {}, {}},
        {"no samples: no figure", {.raw = {}}, {.raw = {}}, {}, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        put(true, cs.a);
        put(false, cs.b);
        const RecordingCanvas& c = paint(kSignalOnly);
        const std::vector<Points> runs = runsIn(c, kSignal1);
        if (cs.run.empty()) {
            // A run of fewer than two points has no segment to draw, so it still counts as no
            // figure.
            EXPECT_TRUE(runs.empty() || runs[0].size() < 2);
        } else {
            ASSERT_EQ(runs.size(), 1u);
            ASSERT_EQ(runs[0].size(), cs.run.size());
            for (std::size_t k = 0; k < cs.run.size(); ++k) {
                EXPECT_NEAR(runs[0][k].x(), cs.run[k].x(), 0.01) << k;
                EXPECT_NEAR(runs[0][k].y(), cs.run[k].y(), 0.01) << k;
            }
        }
        // The band is wide open, so a box off the page would be found too, and the line cases are
        // checked to have no boxes.
        EXPECT_EQ(boxesIn(c, kSignal1, -1e9, 1e9), cs.boxes);
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

TEST_F(XyPlotTest, LongFigureReachesTheTargetInJoinedRuns) {
    // Long enough to be handed over in several runs. The factor 7 makes the two channels differ,
    // so swapped axes or a shifted channel would show.
    std::vector<int16_t> a(10000), b(10000);
    for (std::size_t k = 0; k < a.size(); ++k) {
        a[k] = int16_t(k % 256);
        b[k] = int16_t((k * 7) % 256);
    }
    put(true, {.raw = a});
    put(false, {.raw = b});
    const RecordingCanvas& c = paint(kSignalOnly);
    // Every run starts where the one before ended; together they pass every
    // sample pair in order.
    Points joined;
    for (const Points& run : runsIn(c, kSignal1)) {
        if (!joined.empty()) {
            ASSERT_EQ(run.front(), joined.back());
            // The shared point is in both runs; one copy goes, so that the joined length can equal
            // the sample count. Two runs of three points give five, not six.
            joined.pop_back();
        }
        joined.insert(joined.end(), run.begin(), run.end());
    }
    ASSERT_EQ(joined.size(), a.size());
    // Checks 104 points spread over the figure; 97 shares no factor with 256, so they fall on
    // different codes.
    for (std::size_t k = 0; k < a.size(); k += 97) {
        EXPECT_NEAR(joined[k].x(), a[k] * 4000.0 / 255, 0.01) << k;
        EXPECT_NEAR(joined[k].y(), b[k] * 2047.0 / 255, 0.01) << k;
    }
}

TEST_F(XyPlotTest, SamplesShortOfTheirCountEndThePaintWithAShownError) {
    // Both counts say 10 where three samples exist. The shorter count is 10 as well, so it does
    // not shield the read past the third sample.
    put(true, {.raw = {1, 2, 3}, .count = 10});
    put(false, {.raw = {1, 2, 3}, .count = 10});
    const RecordingCanvas& c = paint();
    // No part of the figure reaches the canvas, not even the three points that do exist.
    EXPECT_TRUE(runsIn(c, kSignal1).empty());
    const QStringList log = test::errorLogEntries();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("9 -> Subscript out of range"))) << log[0].toStdString();
    EXPECT_EQ(ui().messages().size(), 1);
}

// ------------------------------------------------------------ title and info column

void channelSettings(SettingsRecord& r, bool a, const char* coupling, double volts, double probe, bool inverted) {
    (a ? r.sSignal_A_Coupling : r.sSignal_B_Coupling) = QString::fromLatin1(coupling);
    (a ? r.dSignal_A_VoltMult : r.dSignal_B_VoltMult) = volts;
    (a ? r.dSignal_A_Probe : r.dSignal_B_Probe) = probe;
    (a ? r.boSignal_A_Inverted : r.boSignal_B_Inverted) = inverted;
}

// While the cursors are on, the X/Y view draws them from its info column as
// the Y/T plot does: after the info text, with their readout; a paint
// without the info column draws none.
TEST_F(XyPlotTest, CursorsAreDrawnFromTheInfoColumn) {
    rec().boCursorOn = true;
    // The cursor readout needs axis scales: 1000 samples 10 µs apart starting at −5 ms cover about
    // −5 ms to 5 ms, and one code is 0.01 V.
    rec().dSignal_A_XIncrement = 1e-5;
    rec().dSignal_A_XOrigin = -5e-3;
    rec().dSignal_A_YIncrement = 0.01;
    put(true, Channel{.raw = std::vector<int16_t>(1000, 128)});
    put(false, Channel{.raw = std::vector<int16_t>(1000, 128)});
    const QStringList lines = test::textsOf(test::infoLines(paint()));
    const qsizetype bytes = lines.indexOf(QStringLiteral("Bytes:1000"));
    // Stops here if the line is missing; with an index of −1 the next check would look for the
    // cursor at the very top.
    ASSERT_GE(bytes, 0) << lines.join('|').toStdString();
    EXPECT_EQ(lines.indexOf(QStringLiteral("Cursor 1:")), bytes + 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Cursor 2:")));
    bool notXor = false;
    // canvas_ still holds the paint that the lines above were read from; the next paint() replaces
    // it.
    for (const RecordedCall& call : canvas_->calls())
        if (call.op == CanvasOp::DrawMode && int(call.value) == kDrawModeNotXorPen) notXor = true;
    EXPECT_TRUE(notXor) << "the cursors are drawn with the not-xor pen on screen";

    // The third flag, the info column, is off and the other three are on, so the missing cursors
    // come down to that phase.
    const RecordingCanvas& noInfo = paint(PlotPhases{true, true, false, true});
    for (const RecordedCall& call : noInfo.calls())
        EXPECT_FALSE(call.op == CanvasOp::DrawMode && int(call.value) == kDrawModeNotXorPen);
}

TEST_F(XyPlotTest, InfoColumnLines) {
    struct Case {
        const char* name;
        std::function<void(SettingsRecord&)> set;
        QStringList lines;
    };
    // A volts value prints in a fitting unit, 0.5 as 500.0mV and 0.005 as 5.0mV, and the probe
    // prints as its inverse, 0.1 as 10 and 0.01 as 100, without changing the volts. The sign
    // before the coupling is minus for an inverted channel. "Bytes" takes the larger count, 1200
    // of 1000 and 1200.
    const Case cases[] = {
        {"nothing shown", [](SettingsRecord&) {}, {"Bytes:0"}},
        {"both time bases",
         [](SettingsRecord& r) {
             r.boTimebaseAOn = true;
             r.boTimebaseBOn = true;
             r.dTimebase_B = 1e-4;
         },
         {"TbA:1.0ms", "TbB:100.0µs", "Bytes:0"}},
        {"channel 1 inverted with a 10:1 probe",
         [](SettingsRecord& r) {
             r.boViewSignal_A = true;
             r.lSignal_A_Datencount = 2000;
             // The blanks around the coupling are there to be trimmed: the line must read "-DC".
             channelSettings(r, true, " DC  ", 0.5, 0.1, true);
         },
         {"CHX:500.0mV -DC", "Probe:10", "Bytes:2000"}},
        {"both channels, the larger count, min/max",
         [](SettingsRecord& r) {
             r.boViewSignal_A = true;
             r.boViewSignal_B = true;
             r.boSignal_A_DatenMinMax = true;
             r.lSignal_A_Datencount = 1000;
             r.lSignal_B_Datencount = 1200;
             channelSettings(r, true, "DC", 0.5, 1, false);
             channelSettings(r, false, "AC", 2, 0.01, false);
         },
         {"CHX:500.0mV +DC", "Probe:1", "CHY:2.0V +AC", "Probe:100", "Bytes:1200Min/Max"}},
        {"channel 2 only",
         [](SettingsRecord& r) {
             r.boViewSignal_B = true;
             channelSettings(r, false, "GND", 0.005, 1, true);
         },
         {"CHY:5.0mV -GND", "Probe:1", "Bytes:0"}},
        {"edge trigger",
         [](SettingsRecord& r) {
             r.boTrigger_A_Edge_On = true;
             // Source and coupling are trimmed before they are joined with one blank, which gives
             // "TrgA:CH1 DC"; the slope goes on a line of its own.
             r.sTrigger_A_Edge_Source = QStringLiteral("CH1 ");
             r.sTrigger_A_Edge_Coupling = QStringLiteral(" DC ");
             r.sTrigger_A_Edge_Slope = QStringLiteral("POS ");
             r.sTrigger_A_Mode = QStringLiteral("AUTO");
         },
         {"TrgA:CH1 DC", "POS", "Bytes:0"}},
        {"video trigger has no line here", [](SettingsRecord& r) { r.boTrigger_A_Video_On = true; }, {"Bytes:0"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // A new window in each pass, since the cases set just a few fields and would otherwise
        // inherit those of the case before.
        window_ = makeWindow(ModelId::QVDarvo);
        cs.set(rec());
        const RecordingCanvas& c = paint(kInfoOnly);
        const std::vector<test::InfoLine> lines = test::infoLines(c);
        EXPECT_EQ(test::textsOf(lines), cs.lines);
        // The text starts 18 units right of the column's left edge at 4000, and the first line at
        // the column's top, 2508.
        for (const test::InfoLine& l : lines) EXPECT_EQ(l.x, 4018);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().y, 2508);
        EXPECT_EQ(lines.front().size, 7);
    }
}

TEST_F(XyPlotTest, PartsPaintedAlone) {
    plot().sTitle() = QStringLiteral("  Bench supply ripple  ");
    struct Case {
        const char* name;
        PlotPhases phases;
        QStringList fills;
    };
    const Case cases[] = {
        {"title", kTitleOnly, {"FilledBox 0 2444 4000 2508 #1c0000"}},
        {"info column", kInfoOnly, {"FilledBox 4000 0 4900 2508 #1c0000"}},
        {"zoom strip", kZoomOnly, {"FilledBox 0 2047 4000 2444 #1b0000"}},
        {"signal area", kSignalOnly, {"FilledBox 0 0 4000 2047 #1a0000"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        const RecordingCanvas& c = paint(cs.phases);
        // Clearing the page would wipe the parts that are not painted again.
        EXPECT_FALSE(hasCall(c, QStringLiteral("Cls")));
        // The full list is compared, so a part that also filled a neighbour's background would
        // fail.
        EXPECT_EQ(c.describe({CanvasOp::FilledBox}), cs.fills);
    }
    // The title: trimmed, at the strip's upper edge, white on the test
    // scheme's near-black strip.
    const RecordingCanvas& c = paint(kTitleOnly);
    // The text hangs a quarter of the text scale below the strip's top at 2508, and the
    // surrounding blanks of the title are gone.
    const QString title = QStringLiteral("Print 40 %1 'Bench supply ripple' end")
                              .arg(2508 - 0.25 * plot().style().dTextScale, 0, 'g', 7);
    EXPECT_EQ(c.describe({CanvasOp::Print}), QStringList({title}));
    EXPECT_TRUE(hasCall(c, QStringLiteral("ForeColor #ffffff")));
}

// The other windows name themselves in the error text.
TEST_F(XyPlotTest, ErrorTextNamesTheWindow) {
    struct Case {
        ModelId id;
        const char* name;
    };
    // The names are written out because they do not follow from the model's identifier: QVBorla's
    // window reports itself as frmQVGaldo.
    for (const Case cs : {Case{ModelId::QVBorla, "frmQVGaldo"}, Case{ModelId::QVFosca, "frmQVFosca"},
                          Case{ModelId::QVArlen_2, "frmQVArlen_2"}}) {
        SCOPED_TRACE(cs.name);
        // Cleared before the window is made, unlike in SetUp, so the single entry expected below
        // also means that making this window logged nothing.
        test::clearErrorLog();
        window_ = makeWindow(cs.id);
        // An empty zoom window away from 0 is not reset and makes the paint fail with a division
        // by zero, which is an easy way to get an error text from any window.
        rec().lZoom_Start = 700;
        rec().lZoom_Stop = 700;
        paint();
        const QStringList log = test::errorLogEntries();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].contains(QStringLiteral("Error in procedure subPaintXYGrafik of Formular ") +
                                    QLatin1String(cs.name)))
            << log[0].toStdString();
    }
}

}  // namespace
}  // namespace trevio
