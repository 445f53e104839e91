// The Y/T plot of the windows of the eight models against the
// simulator over a pseudo-terminal: "Read scope" draws every trace the
// instrument shows; the plot follows the window's size; "Print" puts the
// plot on paper (here a PDF file) with the settings block on its page or on
// a second one; "Copy" puts the plot box's picture on the clipboard. With a
// colour scheme whose slots are told apart, the QVFosca window shows its
// four logic channels in the colours Signal 1 to 4, each in its own band of
// the signal area and labelled "3" to "6"; the QVBorla window shows none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

#include "core/Global.h"
#include "display/plot/PlotPicture.h"
#include "display/canvas/RecordingCanvas.h"
#include "link/Connection.h"
#include "link/SerialPort.h"
#include "SimTraces.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/ModelParams.h"
#include "support/PdfPages.h"
#include "support/PlotTraces.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"
#include "window/WindowLink.h"

namespace trevio {
namespace {

using namespace std::chrono_literals;
constexpr int kSlot = 4;

class PlotWindow : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        w().resize(900, 650);
        QApplication::processEvents();
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }

    InstrumentWindow& w() { return sim_->window(); }
    sim::SimEngine& engine() { return sim_->engine(); }
    bool arlenDesign() const { return model(GetParam()).design == WindowDesign::Arlen; }
    // The logic pod: two logic channels in the QVDarvo design, four in the
    // QVFosca window.
    bool hasPod() const { return model(GetParam()).design == WindowDesign::Darvo || fourLogic(); }
    bool fourLogic() const { return model(GetParam()).design == WindowDesign::Fosca; }
    // Both channels, the sum and, where the instrument has them, the logic
    // pod, a reference and a math trace shown.
    void showEveryKind() {
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT"}) engine().setSetting(key, "ON");
        if (!arlenDesign()) {
            engine().setSetting(":REF3:STAT", "ON");
            engine().setSetting(":MATH2:STAT", "ON");
        }
        if (hasPod()) engine().setSetting(":POD1:STAT", "ON");
    }
    void readScope() { w().control<QPushButton>(QStringLiteral("Command6"))->click(); }
    bool pictureHasColour(ColorValue c) { return shownBetween(c, -26, 2533); }
    // Whether the plot box shows the colour between two heights of the
    // page (y growing upwards from the signal area's lower edge, the page
    // from y 2533 down to y −26 over the box's height).
    bool shownBetween(ColorValue c, double yLow, double yHigh) {
        const QImage& image = w().plot()->picture();
        const auto row = [&](double y) { return int((2533.0 - y) / 2559.0 * image.height()); };
        const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        for (int y = std::max(0, row(yHigh)); y <= std::min(image.height() - 1, row(yLow)); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == want) return true;
        return false;
    }

private:
    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(PlotWindow, ReadScopeDrawsEveryShownTrace) {
    showEveryKind();
    readScope();
    const QStringList entries = test::errorLogEntries();
    ASSERT_TRUE(entries.isEmpty()) << entries.join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_TRUE(w().boSignalPainted);
    EXPECT_TRUE(w().boGraphPainted);
    EXPECT_TRUE(w().control(QStringLiteral("Image1"))->isHidden());
    const auto& color = w().parts().plot().style().lColor;
    EXPECT_TRUE(pictureHasColour(color[kColorSignal1]));
    EXPECT_TRUE(pictureHasColour(color[kColorSignal2]));

    // The same plot once more onto a recording: a trace for every shown
    // kind, in both regions, each labelled beside its 0 V marker.
    RecordingCanvas rec;
    w().parts().plot().subPaintGrafik(rec, false);
    QStringList labels;
    QSet<ColorValue> traceColours;
    for (const RecordedCall& c : rec.calls()) {
        if (c.op == CanvasOp::Print && c.x1 == -50) labels << c.text;
        if (c.op == CanvasOp::PointRun || (c.op == CanvasOp::FilledBox && c.x2 - c.x1 < 100)) traceColours << c.color;
    }
    QStringList expected = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A")};
    if (hasPod()) expected << QStringLiteral("3") << QStringLiteral("4");
    if (fourLogic()) expected << QStringLiteral("5") << QStringLiteral("6");
    if (!arlenDesign()) expected << QStringLiteral("R3") << QStringLiteral("M2");
    EXPECT_EQ(labels, expected);
    for (ColorSlot slot : {kColorSignal1, kColorSignal2}) EXPECT_TRUE(traceColours.contains(color[slot])) << slot;
    if (hasPod()) {
        for (ColorSlot slot : {kColorSignal3, kColorSignal4}) EXPECT_TRUE(traceColours.contains(color[slot])) << slot;
    }
    if (!arlenDesign()) { EXPECT_TRUE(traceColours.contains(color[kColorMemoryA])); }
    // The title of the read.
    bool title = false;
    for (const RecordedCall& c : rec.calls())
        if (c.op == CanvasOp::Print && c.text.startsWith(QStringLiteral("Signal - "))) title = true;
    EXPECT_TRUE(title);
}

TEST_P(PlotWindow, TheShownPlotFollowsTheWindowSize) {
    readScope();
    ASSERT_TRUE(w().boSignalPainted);
    const QSize before = w().plot()->picture().size();
    w().resize(1100, 760);
    QApplication::processEvents();
    const QImage& image = w().plot()->picture();
    ASSERT_EQ(image.size(), w().plot()->size());
    ASSERT_GT(image.width(), before.width());
    // The info column's background reaches the new right edge: the page was
    // laid out again on the bigger box.
    const ColorValue info = w().parts().plot().style().lColor[kColorInfoBackground];
    const QRgb want = qRgb(info & 0xFF, (info >> 8) & 0xFF, (info >> 16) & 0xFF);
    int found = 0;
    for (int x = image.width() - 12; x < image.width(); ++x)
        if (image.pixel(x, image.height() / 2) == want) ++found;
    EXPECT_GT(found, 0);
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

// At every size the plot box lies wholly on its tab page, and the window
// shows the lowest edge of the signal area's frame (the lowest division).
TEST_P(PlotWindow, ThePlotsLowestDivisionAndFrameAreShownAtEverySize) {
    w().show();
    readScope();
    ASSERT_TRUE(w().boSignalPainted);
    const ColorValue grid = w().parts().plot().style().lColor[kColorGrid2];
    const QRgb frame = qRgb(grid & 0xFF, (grid >> 8) & 0xFF, (grid >> 16) & 0xFF);
    for (const QSize size : {w().minimumSize(), QSize(900, 650), QSize(1280, 960)}) {
        w().resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(std::to_string(w().width()) + " x " + std::to_string(w().height()));
        PlotPicture* box = w().plot();
        EXPECT_TRUE(box->parentWidget()->rect().contains(box->geometry()));
        // The frame's lowest row in the box's picture: the lowest row mostly
        // of the frame's colour.
        const QImage& picture = box->picture();
        ASSERT_EQ(picture.size(), box->size());
        int bottom = -1;
        for (int y = picture.height() - 1; y >= 0 && bottom < 0; --y) {
            int n = 0;
            for (int x = 0; x < picture.width(); ++x) n += picture.pixel(x, y) == frame;
            if (n > picture.width() / 2) bottom = y;
        }
        ASSERT_GE(bottom, 0);
        const QImage shown = w().grab().toImage();
        const QPoint at = box->mapTo(&w(), QPoint(box->width() / 3, bottom));
        ASSERT_TRUE(shown.rect().contains(at));
        EXPECT_EQ(shown.pixel(at), frame) << "row " << bottom << " of " << picture.height();
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

TEST_P(PlotWindow, PrintPutsThePlotWithItsSettingsBlockOnPaper) {
    readScope();
    const PaintStyle screen = w().parts().plot().style();
    w().findChild<QPlainTextEdit*>(QStringLiteral("TxtBoxNotes"))->setPlainText(QStringLiteral("Bench A"));
    struct Case {
        const char* name;
        uint8_t orientation;
        bool twoPages, settings, notes;
        std::size_t pages;
    };
    QTemporaryDir dir;
    for (const Case& k : {Case{"portrait, block on the page", 1, false, true, true, 1},
                          Case{"landscape, block on the page", 2, false, true, false, 1},
                          Case{"portrait, two pages", 1, true, true, true, 2},
                          Case{"landscape, two pages", 2, true, false, true, 2},
                          Case{"portrait, plot only", 1, false, false, false, 1},
                          Case{"two pages without settings or notes", 2, true, false, false, 1}}) {
        SCOPED_TRACE(k.name);
        g().bPrnOrientation = k.orientation;
        g().boPrnTwoPages = k.twoPages;
        g().boPrnSettings = k.settings;
        g().boPrnNotes = k.notes;
        const QString path = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".pdf"));
        ui().answerFile(path);
        w().control<QPushButton>(QStringLiteral("Command8"))->click();
        const auto pages = pdfPages(path);
        ASSERT_EQ(pages.size(), k.pages);
        for (const PdfPage& p : pages) EXPECT_EQ(p.width > p.height, k.orientation != 1);
    }
    // The screen's pens and colours are back after the printout.
    EXPECT_EQ(w().parts().plot().style().bWidthTrace, 1);
    EXPECT_EQ(w().parts().plot().style().bWidthFrame, 1);
    EXPECT_EQ(w().parts().plot().style().iFontSizeInfo, screen.iFontSizeInfo);
    EXPECT_EQ(w().parts().plot().style().lColor, screen.lColor);
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

// A user's dark scheme: black signal area and info column. The cursor
// readout's own texts ("Cursor 1-2", "dt:", "1/dt:"), the title and the
// info texts are not drawn in the background's colour, and the cursors show
// in their own colours over the signal area, as on a light scheme.
TEST_P(PlotWindow, OnADarkSchemeTheTextsAndTheCursorsKeepTheirColours) {
    subBuildColorSchemes();
    constexpr ColorValue kOrange = 0x40C0FF, kSky = 0xFFC040;  // cursors A and B, 0x00BBGGRR
    ColorScheme dark = g().ColorSchemeTable[1];
    dark.sName = QStringLiteral("dark");
    dark.lScreenColor[kColorSignalBackground] = 0x000000;
    dark.lScreenColor[kColorInfoBackground] = 0x000000;
    dark.lScreenColor[kColorZoomBackground] = 0x303030;
    dark.lScreenColor[kColorCursorA] = kOrange;
    dark.lScreenColor[kColorCursorB] = kSky;
    g().ColorSchemeTable[3] = dark;
    g().iColorScheme = 3;
    engine().setSetting(":CHAN1:STAT", "ON");
    readScope();
    ASSERT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    ASSERT_TRUE(w().settings().boCursorOn);

    RecordingCanvas rec;
    w().parts().plot().subPaintGrafik(rec, false);
    QStringList readout;
    for (const RecordedCall& c : rec.calls()) {
        if (c.op != CanvasOp::Print || c.text.trimmed().isEmpty()) continue;
        EXPECT_NE(c.color, ColorValue(0)) << c.text.toStdString();
        if (c.text == QLatin1String("Cursor 1-2") || c.text.startsWith(QLatin1String("dt:")) ||
            c.text.startsWith(QLatin1String("1/dt:")))
            readout << c.text;
    }
    EXPECT_EQ(readout.size(), 3) << readout.join('|').toStdString();

    // On the plot box, over the signal area and the zoom strip: both cursors
    // in their colours, never in the colours a not-xor pen turns them into
    // over black.
    const QImage& image = w().plot()->picture();
    const auto row = [&](double y) { return int((2533.0 - y) / 2559.0 * image.height()); };
    auto count = [&](ColorValue c) {
        const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        int n = 0;
        for (int y = row(2440); y <= row(2); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == want) ++n;
        return n;
    };
    for (ColorValue c : {kOrange, kSky}) {
        SCOPED_TRACE(c);
        EXPECT_GT(count(c), image.height() / 4);
        EXPECT_EQ(count(~c & 0xFFFFFF), 0);
    }
}

// The designs that show the Copy button.
class CopyPlot : public PlotWindow {};

TEST_P(CopyPlot, CopyPutsThePlotBoxPictureOnTheClipboard) {
    auto* copy = w().control<QPushButton>(QStringLiteral("Command11"));
    EXPECT_FALSE(copy->isEnabled());
    readScope();
    ASSERT_TRUE(copy->isEnabled());
    QGuiApplication::clipboard()->clear();
    copy->click();
    const QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(clip.isNull());
    EXPECT_EQ(clip.convertToFormat(QImage::Format_RGB32), w().plot()->picture().convertToFormat(QImage::Format_RGB32));
}

// The windows whose plots have rows of their own for the logic channels.
class LogicRows : public PlotWindow {};

struct LogicRowsSeen {
    bool logic;          // the window shows logic channels
    QStringList labels;  // the labels in the left margin after the read
    // The info column from its "CH1:" line on, with both channels and the
    // pod shown: the simulated channels at 1 V (DC, 10:1, 1 MOhm, no
    // offset) and 500 mV (AC inverted, 1:1, 50 Ohm, 100 mV offset), the
    // logic channels with the thresholds TTL, CMOS, USER1, USER2 and the
    // probes 10:1, 10:1, 1:1, 1:1.
    QStringList channels;
};

const LogicRowsSeen& logicRowsOf(ModelId id) {
    static const LogicRowsSeen fosca{true,
                                     {"3", "4", "5", "6"},
                                     {"CH1:1.0V +DC", "Probe:10 1MOhm", "Offset:0V", "CH2:500.0mV -AC",
                                      "Probe:1 50 Ohm", "Offset:100.0mV", "LP1: On Th: TTL       ", "Probe:10",
                                      "LP2: On Th: CMOS      ", "Probe:10", "LP3: On Th: USER1     ", "Probe:1",
                                      "LP4: On Th: USER2     ", "Probe:1"}};
    static const LogicRowsSeen borla{false, {"1"}, {"CH1:1.0V +DC", "Probe:10", "CH2:500.0mV -AC", "Probe:1"}};
    return id == ModelId::QVFosca ? fosca : borla;
}

TEST_P(LogicRows, ReadScopeListsTheChannelsOfTheWindowsModelInTheInfoColumn) {
    const LogicRowsSeen& v = logicRowsOf(GetParam());
    for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT"}) engine().setSetting(key, "ON");
    if (v.logic) engine().setSetting(":POD1:STAT", "ON");
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    ASSERT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    RecordingCanvas rec;
    w().parts().plot().subPaintGrafik(rec, false);
    const QStringList lines = test::textsOf(test::infoLines(rec));
    const qsizetype first = lines.indexOf(QStringLiteral("CH1:1.0V +DC"));
    ASSERT_GE(first, 0) << lines.join('|').toStdString();
    EXPECT_EQ(lines.mid(first, v.channels.size()), v.channels);
    // Nothing of a logic channel beyond them, up to the cursor readout.
    const qsizetype after = first + v.channels.size();
    const qsizetype readout = lines.indexOf(QStringLiteral("Cursor 1:"));
    for (const QString& line : lines.mid(after, readout < 0 ? -1 : readout - after))
        EXPECT_FALSE(line.startsWith(QLatin1String("LP")) || line.startsWith(QLatin1String("CH3")) ||
                     line.startsWith(QLatin1String("CH4")) || line.startsWith(QLatin1String("Probe")))
            << line.toStdString();
}

TEST_P(LogicRows, ReadScopeShowsTheLogicChannelsOfTheWindowsModel) {
    test::useRecordingScheme();
    const LogicRowsSeen& v = logicRowsOf(GetParam());
    // The QVFosca window with only its logic pod shown, the four channels
    // 3, 1.5 and 0 divisions below and 1.5 above the middle; the QVBorla
    // window with channel 1 alone; no memory trace.
    engine().setSetting(":CHAN1:STAT", v.logic ? "OFF" : "ON");
    engine().setSetting(":CHAN2:STAT", "OFF");
    engine().setSetting(":ADD:STAT", "OFF");
    engine().setSetting(":REF3:STAT", "OFF");
    engine().setSetting(":MATH2:STAT", "OFF");
    if (v.logic) {
        engine().setSetting(":POD1:STAT", "ON");
        const char* positions[] = {"-3.000E+00", "-1.500E+00", "0.000E+00", "1.500E+00"};
        for (int n = 1; n <= 4; ++n)
            engine().setSetting(QByteArray(":LOG") + QByteArray::number(n) + ":POS", positions[n - 1]);
    }
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    const QStringList entries = test::errorLogEntries();
    ASSERT_TRUE(entries.isEmpty()) << entries.join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
    ASSERT_TRUE(w().boGraphPainted);

    const auto& colour = w().parts().plot().style().lColor;
    const ColorSlot logicColours[] = {kColorSignal1, kColorSignal2, kColorSignal3, kColorSignal4};
    if (v.logic) {
        // Each channel's low level lies its position plus four divisions
        // (255.875 units each) above the area's lower edge; its high level
        // at most one division higher.
        const double lows[] = {1, 2.5, 4, 5.5};
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k + 1);
            const double low = lows[k] * 255.875;
            EXPECT_TRUE(shownBetween(colour[logicColours[k]], low - 2, low + 255.875 + 2));
        }
    } else {
        for (ColorSlot slot : {kColorSignal3, kColorSignal4}) EXPECT_FALSE(pictureHasColour(colour[slot])) << slot;
    }

    // The same plot once more onto a recording: its labels, in the logic
    // channels' colours.
    RecordingCanvas rec;
    w().parts().plot().subPaintGrafik(rec, false);
    QStringList labels;
    for (const RecordedCall& c : rec.calls())
        if (c.op == CanvasOp::Print && c.x1 == -50) labels << c.text + QLatin1Char(' ') + QString::number(c.color, 16);
    QStringList expected;
    for (const QString& label : v.labels) {
        const int digit = label.toInt();
        // "1" is channel 1 in Signal 1; "3".."6" the logic channels in Signal 1..4.
        const ColorSlot slot = digit == 1 ? kColorSignal1 : logicColours[digit - 3];
        expected << label + QLatin1Char(' ') + QString::number(colour[slot], 16);
    }
    EXPECT_EQ(labels, expected);
}

// The windows with math traces: the simulator's "-CH1" (math trace 3) is
// read with as many samples as channel 1, more than the 1000 display points.
class MathTraces : public PlotWindow {};

// The x extent of what a recording drew in a colour, in the signal area
// (y 0 .. 2047) or in the zoom strip above it; the 0 V marker and the
// label in the left margin are not counted.
struct XExtent {
    double least = 1e9, greatest = -1e9;
    int calls = 0;
};
XExtent extentOf(const RecordingCanvas& rec, ColorValue colour, bool zoomStrip) {
    XExtent e;
    auto take = [&](double x, double y) {
        if ((y > 2047.5) != zoomStrip) return;
        e.least = std::min(e.least, x);
        e.greatest = std::max(e.greatest, x);
    };
    for (const RecordedCall& c : rec.calls()) {
        if (c.color != colour) continue;
        if (c.op == CanvasOp::PointRun) {
            ++e.calls;
            for (const QPointF& p : c.points) take(p.x(), p.y());
        } else if (c.op == CanvasOp::FilledBox) {
            ++e.calls;
            take(c.x1, c.y1);
            take(c.x2, c.y2);
        }
    }
    return e;
}

TEST_P(MathTraces, AMathTraceSpansTheRecordOfTheChannelsOnScreenAndPaper) {
    test::useRecordingScheme();
    engine().setSetting(":CHAN1:STAT", "ON");
    for (const char* key : {":CHAN2:STAT", ":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"})
        engine().setSetting(key, "OFF");
    engine().setSetting(":MATH3:STAT", "ON");
    readScope();
    ASSERT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    ASSERT_TRUE(ui().messages().isEmpty());
    ASSERT_GT(w().settings().Math[3].lSignal_Datencount, 1000);
    const auto colour = w().parts().plot().style().lColor;
    for (bool boprint : {false, true}) {
        SCOPED_TRACE(boprint);
        RecordingCanvas rec;
        w().parts().plot().subPaintGrafik(rec, boprint);
        const ColorScheme& scheme = g().currentScheme();
        const auto& c = boprint ? scheme.lPrinterColor : scheme.lScreenColor;
        for (bool zoomStrip : {false, true}) {
            SCOPED_TRACE(zoomStrip);
            const XExtent math = extentOf(rec, c[kColorMemoryA], zoomStrip);
            const XExtent ch1 = extentOf(rec, c[kColorSignal1], zoomStrip);
            ASSERT_GT(math.calls, 0);
            ASSERT_GT(ch1.calls, 0);
            // Inside the region, from its left edge to its right one, as
            // channel 1.
            EXPECT_GE(math.least, 0);
            EXPECT_LE(math.greatest, 4000);
            EXPECT_NEAR(math.least, ch1.least, 4);
            EXPECT_NEAR(math.greatest, ch1.greatest, 4);
        }
    }
    // The screen's colours are back after the paper's.
    EXPECT_EQ(w().parts().plot().style().lColor, colour);
}

INSTANTIATE_TEST_SUITE_P(Models, MathTraces,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2, ModelId::QVBorla, ModelId::QVBorla_2,
                                           ModelId::QVFosca),
                         test::modelName);

INSTANTIATE_TEST_SUITE_P(Models, PlotWindow,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2, ModelId::QVBorla, ModelId::QVBorla_2,
                                           ModelId::QVFosca, ModelId::QVArlen_2, ModelId::QVCendo_2,
                                           ModelId::QVElsin_2),
                         test::modelName);
INSTANTIATE_TEST_SUITE_P(Models, LogicRows, ::testing::Values(ModelId::QVFosca, ModelId::QVBorla), test::modelName);
INSTANTIATE_TEST_SUITE_P(Models, CopyPlot,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2, ModelId::QVBorla, ModelId::QVBorla_2,
                                           ModelId::QVFosca),
                         test::modelName);

}  // namespace
}  // namespace trevio
