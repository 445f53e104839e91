// The Y/T plots of the QVFosca and QVBorla windows beside the QVDarvo
// window's, on a recording: one set of traces through the three windows,
// checked where they differ (the logic channels' colours, labels and order,
// the info column's impedance, offset and logic lines) and found equal in
// every other primitive; the sum trace bringing up both channel blocks; the
// placing and the 0 V test every window shares; the window named when a
// trace cannot be drawn.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/Global.h"
#include "display/canvas/RecordingCanvas.h"
#include "display/plot/YtPlot.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/PlotTraces.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

using test::analogTrace;
using test::constant;
using test::logicTrace;

const QString kSignal1 = test::schemeColour(kColorSignal1);
const QString kSignal2 = test::schemeColour(kColorSignal2);
const QString kSignal3 = test::schemeColour(kColorSignal3);
const QString kSignal4 = test::schemeColour(kColorSignal4);
const QString kMemoryA = test::schemeColour(kColorMemoryA);

constexpr PlotPhases kZoomOnly{true, false, false, false};
constexpr PlotPhases kInfoAndTitle{false, false, true, true};

// A range of y in one region that only one logic channel draws into.
struct Band {
    QString channel;  // "C" .. "F"
    double low, high;
};

// The logic channels of the fixture below lie 3.5, 2.5, 1.5 and 0.5
// divisions above a region's lower edge (their position plus four
// divisions), each a quarter division high (8 of 32 units a division). A
// division is 255.875 units in the signal area (from y 0) and 49.625 in the
// zoom strip (from y 2047).
std::vector<Band> bandsOf(double lower, double division) {
    std::vector<Band> out;
    const std::pair<const char*, double> channels[] = {{"C", 3.5}, {"D", 2.5}, {"E", 1.5}, {"F", 0.5}};
    for (const auto& [name, divisions] : channels)
        out.push_back({QString::fromLatin1(name), lower + divisions * division, lower + (divisions + 0.25) * division});
    return out;
}
const std::vector<Band>& signalBands() {
    static const std::vector<Band> b = bandsOf(0, 255.875);
    return b;
}
const std::vector<Band>& stripBands() {
    static const std::vector<Band> b = bandsOf(2047, 49.625);
    return b;
}

bool drawsSomething(CanvasOp op) {
    return op == CanvasOp::Line || op == CanvasOp::LineTo || op == CanvasOp::Box || op == CanvasOp::FilledBox ||
           op == CanvasOp::PointRun || op == CanvasOp::Print;
}

// Every y the call reaches, and whether all of it lies in the page left of
// the info column.
std::vector<double> ysOf(const RecordedCall& c) {
    if (c.op == CanvasOp::PointRun) {
        std::vector<double> ys;
        for (const QPointF& p : c.points) ys.push_back(p.y());
        return ys;
    }
    if (c.op == CanvasOp::Print) return {c.y1};
    return {c.y1, c.y2};
}

// The band a drawing call lies in wholly, if any.
const Band* bandOf(const RecordedCall& c, const std::vector<Band>& bands) {
    if (!drawsSomething(c.op)) return nullptr;
    const std::vector<double> ys = ysOf(c);
    for (const Band& b : bands) {
        bool inside = !ys.empty();
        for (double y : ys) inside = inside && y >= b.low - 0.01 && y <= b.high + 0.01;
        if (inside) return &b;
    }
    return nullptr;
}

// The logic channels drawn in one region, in drawing order, each with its
// colour ("C #140000"); consecutive calls of one channel count once.
QStringList logicDrawn(const RecordingCanvas& c, const std::vector<Band>& bands) {
    QStringList out;
    for (const RecordedCall& call : c.calls()) {
        const Band* b = bandOf(call, bands);
        if (!b) continue;
        const QString colour = call.op == CanvasOp::Print ? QString() : RecordingCanvas::describe(call).right(7);
        if (colour.isEmpty()) continue;
        const QString item = b->channel + QLatin1Char(' ') + colour;
        if (out.isEmpty() || out.back() != item) out << item;
    }
    return out;
}

// Every drawing call outside the logic bands and the info column's text,
// with its points and the pen it was drawn with.
QStringList otherPrimitives(const RecordingCanvas& c) {
    QStringList out;
    int width = 1;
    for (const RecordedCall& call : c.calls()) {
        if (call.op == CanvasOp::DrawWidth) width = int(call.value);
        if (!drawsSomething(call.op)) continue;
        if (bandOf(call, signalBands()) || bandOf(call, stripBands())) continue;
        if (call.op == CanvasOp::Print && call.x1 >= 4000) continue;
        QString s = RecordingCanvas::describe(call) + QStringLiteral(" w") + QString::number(width);
        for (const QPointF& p : call.points) s += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
        out << s;
    }
    return out;
}

std::vector<QPointF> firstRunIn(const RecordingCanvas& c, const QString& colour) {
    for (const RecordedCall& call : c.calls())
        if (call.op == CanvasOp::PointRun && RecordingCanvas::describe(call).endsWith(colour)) return call.points;
    return {};
}

class PlotVariants : public test::TrevioTest {
protected:
    void SetUp() override {
        test::TrevioTest::SetUp();
        test::useRecordingScheme();
        test::clearErrorLog();
    }
    void TearDown() override {
        windows_.clear();
        test::TrevioTest::TearDown();
    }

    // A window of the model, its plot box no larger than 8000 x 7000 twips,
    // the time base 1 ms and the whole record in the zoom window.
    InstrumentWindow& open(ModelId id) {
        windows_.push_back(std::make_unique<InstrumentWindow>(model(id)));
        InstrumentWindow& w = *windows_.back();
        w.resize(640, 480);
        w.show();
        QApplication::processEvents();
        // The same plot box in every window: a window whose box stands lower
        // on its tab is made as much taller.
        w.resize(w.width(), w.height() + kBoxHeight - w.plot()->height());
        QApplication::processEvents();
        EXPECT_EQ(w.plot()->height(), kBoxHeight);
        SettingsRecord& r = w.settings();
        r.dTimebase_A = 1e-3;
        r.sHorizontal_Zoom_State = QStringLiteral("OFF");
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
        // The plot alone: the cursors have tests of their own.
        r.boCursorOn = false;
        return w;
    }
    const RecordingCanvas& paint(InstrumentWindow& w, const PlotPhases& phases = {}) {
        canvases_.push_back(std::make_unique<RecordingCanvas>());
        w.parts().plot().subPaintGrafik(*canvases_.back(), false, phases);
        return *canvases_.back();
    }

    static constexpr int kBoxHeight = 480;
    std::vector<std::unique_ptr<InstrumentWindow>> windows_;
    std::vector<std::unique_ptr<RecordingCanvas>> canvases_;
};

// Both channels at 1.0 V (10:1 probe, 50 Ohm, no offset) and 500 mV (1:1,
// 1 MOhm, 500 mV offset), the sum, four logic channels, a reference and a
// math trace, the edge trigger on channel 1.
void everyKind(SettingsRecord& r, TraceData& d) {
    test::putTrace(r, d, TraceSource::A, 0, analogTrace(8), constant(8, 178));
    test::putTrace(r, d, TraceSource::B, 0, analogTrace(8), constant(8, 203));
    test::putTrace(r, d, TraceSource::ADD1, 0, analogTrace(8), constant(8, 190));
    const std::vector<int> levels = {0, 1, 0, 1, 0, 1, 0, 1};
    test::putTrace(r, d, TraceSource::C, 0, logicTrace(8, -0.5), levels);
    test::putTrace(r, d, TraceSource::D, 0, logicTrace(8, -1.5), levels);
    test::putTrace(r, d, TraceSource::E, 0, logicTrace(8, -2.5), levels);
    test::putTrace(r, d, TraceSource::F, 0, logicTrace(8, -3.5), levels);
    test::putTrace(r, d, TraceSource::Ref, 1, analogTrace(8), constant(8, 153));
    test::putTrace(r, d, TraceSource::Math, 1, analogTrace(8), constant(8, 165));
    test::channelAndTriggerSettings(r);
}

TEST_F(PlotVariants, OneSetOfTracesThroughTheThreeWindows) {
    struct Case {
        ModelId model;
        QStringList strip, signal;  // the logic channels drawn, in order, with their colours
        QStringList labels;
        QStringList info;
    };
    const Case cases[] = {
        {ModelId::QVDarvo,
         {"C " + kSignal3, "D " + kSignal4},
         {"C " + kSignal3, "D " + kSignal4},
         {"1 " + kSignal1, "2 " + kSignal2, "A " + kSignal1, "3 " + kSignal3, "4 " + kSignal4, "R1 " + kMemoryA,
          "M1 " + kMemoryA},
         {"TB A:1.0ms", "CH1:1.0V +DC", "Probe:10", "CH2:500.0mV +AC", "Probe:1", "CH3: On Th: TTL       ", "Probe:1",
          "CH4: On Th: CMOS      ", "Probe:1", "EdgeA:CH1 DC", "POS AUTO"}},
        {ModelId::QVFosca,
         {"C " + kSignal1, "D " + kSignal2, "E " + kSignal3, "F " + kSignal4},
         {"C " + kSignal1, "D " + kSignal2, "E " + kSignal3, "F " + kSignal4},
         {"1 " + kSignal1, "2 " + kSignal2, "A " + kSignal1, "3 " + kSignal1, "4 " + kSignal2, "5 " + kSignal3,
          "6 " + kSignal4, "R1 " + kMemoryA, "M1 " + kMemoryA},
         {"TB A:1.0ms", "CH1:1.0V +DC", "Probe:10 50 Ohm", "Offset:0V", "CH2:500.0mV +AC", "Probe:1 1MOhm",
          "Offset:500.0mV", "LP1: On Th: TTL       ", "Probe:1", "LP2: On Th: CMOS      ", "Probe:1",
          "LP3: On Th: TTL       ", "Probe:1", "LP4: On Th: ECL       ", "Probe:10", "EdgeA:CH1 DC", "POS AUTO"}},
        // Given logic data, the QVBorla window draws and lists none of it.
        {ModelId::QVBorla,
         {},
         {},
         {"1 " + kSignal1, "2 " + kSignal2, "A " + kSignal1, "R1 " + kMemoryA, "M1 " + kMemoryA},
         {"TB A:1.0ms", "CH1:1.0V +DC", "Probe:10", "CH2:500.0mV +AC", "Probe:1", "EdgeA:CH1 DC", "POS AUTO"}},
    };
    std::map<ModelId, QStringList> others;
    for (const Case& cs : cases) {
        SCOPED_TRACE(model(cs.model).tag.toStdString());
        InstrumentWindow& w = open(cs.model);
        everyKind(w.settings(), w.parts().traces());
        const RecordingCanvas& c = paint(w);
        EXPECT_EQ(logicDrawn(c, stripBands()), cs.strip);
        EXPECT_EQ(logicDrawn(c, signalBands()), cs.signal);
        EXPECT_EQ(test::labels(c), cs.labels);
        EXPECT_EQ(test::textsOf(test::infoLines(c)), cs.info);
        others[cs.model] = otherPrimitives(c);
        EXPECT_FALSE(others[cs.model].isEmpty());
    }
    // Everything else is drawn alike, call for call.
    EXPECT_EQ(others[ModelId::QVFosca], others[ModelId::QVDarvo]);
    EXPECT_EQ(others[ModelId::QVBorla], others[ModelId::QVDarvo]);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(PlotVariants, TheSumTraceBringsUpBothChannelBlocks) {
    struct Case {
        ModelId model;
        bool sum, ch1, ch2;
        QStringList info;
    };
    const Case cases[] = {
        {ModelId::QVFosca, true, false, false,
         {"CH1:1.0V +DC", "Probe:10 50 Ohm", "Offset:0V", "CH2:500.0mV +AC", "Probe:1 1MOhm", "Offset:500.0mV"}},
        {ModelId::QVBorla, true, false, false, {"CH1:1.0V +DC", "Probe:10", "CH2:500.0mV +AC", "Probe:1"}},
        {ModelId::QVFosca, false, false, true, {"CH2:500.0mV +AC", "Probe:1 1MOhm", "Offset:500.0mV"}},
        {ModelId::QVFosca, false, true, false, {"CH1:1.0V +DC", "Probe:10 50 Ohm", "Offset:0V"}},
        {ModelId::QVFosca, false, false, false, {}},
        {ModelId::QVBorla, false, false, false, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(model(cs.model).tag.toStdString() + (cs.sum ? " sum" : "") + (cs.ch1 ? " CH1" : "") +
                     (cs.ch2 ? " CH2" : ""));
        InstrumentWindow& w = open(cs.model);
        SettingsRecord& r = w.settings();
        everyKind(r, w.parts().traces());
        r.boTimebaseAOn = false;
        r.boTrigger_A_Edge_On = false;
        r.boViewSignal_C = r.boViewSignal_D = r.boViewSignal_E = r.boViewSignal_F = false;
        r.boViewSignal_ADD1 = cs.sum;
        r.boViewSignal_A = cs.ch1;
        r.boViewSignal_B = cs.ch2;
        const auto lines = test::infoLines(paint(w, kInfoAndTitle));
        EXPECT_EQ(test::textsOf(lines), cs.info);
        for (const test::InfoLine& l : lines) EXPECT_EQ(l.x, 4018);
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

TEST_F(PlotVariants, PlacingRulesEveryWindowShares) {
    for (ModelId id : {ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla}) {
        SCOPED_TRACE(model(id).tag.toStdString());
        {
            // Channel 1's record starts four divisions before the trigger:
            // r0 = 400. Its line of 2000 samples starts there, as the sum
            // trace's would, and ends at sample 1799, x 3998.
            InstrumentWindow& w = open(id);
            TraceRecord t = analogTrace(2000);
            t.dSignal_XOrigin = -4e-3;
            test::putTrace(w.settings(), w.parts().traces(), TraceSource::A, 0, t, constant(2000, 128));
            const auto run = firstRunIn(paint(w, PlotPhases{false, true, false, false}), kSignal1);
            ASSERT_GE(run.size(), 2u);
            EXPECT_NEAR(run.front().x(), 400, 0.01);
            EXPECT_NEAR(run.front().y(), 1023.5, 0.01);
            EXPECT_NEAR(run.back().x(), 3998, 0.01);
        }
        {
            // A reduced record whose first display point lies at x −1004:
            // its first index 251 is lowered to 2 × 125, the pair (110, 120).
            InstrumentWindow& w = open(id);
            std::vector<int> zoom;
            for (int k = 0; k < 500; ++k) zoom.insert(zoom.end(), {100, 150});
            zoom[250] = 110;
            zoom[251] = 120;
            TraceRecord t = analogTrace(2000);
            t.lSignal_ZoomDatencount = 1000;
            t.dSignal_XOrigin = -7.51e-3;
            test::putTrace(w.settings(), w.parts().traces(), TraceSource::A, 0, t, constant(2000, 128), zoom);
            QStringList boxes;
            for (const QString& s : paint(w, kZoomOnly).describe({CanvasOp::FilledBox}))
                if (s.endsWith(kSignal1)) boxes << s;
            ASSERT_GE(boxes.size(), 2);
            // y of codes 110 and 120 in the strip: 2209.77 and 2229.62;
            // the first box from x −4 cut at the strip's left edge.
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("FilledBox 0 2209.77"))) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains(QStringLiteral(" 4 2229.62"))) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("FilledBox 4 "))) << boxes[1].toStdString();
        }
        {
            // A channel without volts per count is drawn without its 0 V
            // marker and label, in every window and for every channel.
            InstrumentWindow& w = open(id);
            TraceRecord t = analogTrace(8);
            t.dSignal_YIncrement = 0;
            for (TraceSource s : {TraceSource::A, TraceSource::B})
                test::putTrace(w.settings(), w.parts().traces(), s, 0, t, constant(8, 128));
            const RecordingCanvas& c = paint(w, PlotPhases{false, true, false, false});
            EXPECT_FALSE(firstRunIn(c, kSignal1).empty());
            EXPECT_FALSE(firstRunIn(c, kSignal2).empty());
            EXPECT_TRUE(test::labels(c).isEmpty());
        }
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

TEST_F(PlotVariants, ATraceThatCannotBeDrawnIsLoggedUnderTheWindowsName) {
    struct Case {
        ModelId model;
        const char* form;
    };
    for (const Case& cs : {Case{ModelId::QVDarvo, "frmQVDarvo"}, Case{ModelId::QVFosca, "frmQVFosca"},
                           Case{ModelId::QVBorla, "frmQVGaldo"}}) {
        SCOPED_TRACE(cs.form);
        test::clearErrorLog();
        InstrumentWindow& w = open(cs.model);
        // Shown, but without a sample.
        TraceRecord t = analogTrace(8);
        t.lSignal_Datencount = 0;
        t.lSignal_ZoomDatencount = 0;
        test::putTrace(w.settings(), w.parts().traces(), TraceSource::A, 0, t, constant(8, 128));
        paint(w);
        const QStringList entries = test::errorLogEntries();
        ASSERT_EQ(entries.size(), 1) << entries.join('\n').toStdString();
        EXPECT_TRUE(entries[0].contains(QStringLiteral("Error in procedure subPaintGrafik of Formular ") +
                                          QLatin1String(cs.form) + QStringLiteral(" - Filename: ")))
            << entries[0].toStdString();
    }
}

}  // namespace
}  // namespace trevio
