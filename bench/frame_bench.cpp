// One "Read scope" of a QVDarvo instrument window over loopback TCP (the
// simulator's TCP server on 127.0.0.1), the instrument showing channels 1
// and 2 with records of 1,000,000 samples: the click of the read button
// until the frame is drawn on the plot box (the settings readback, the two
// traces' preambles and blocks, the reduction and the repaint, and the
// link's opening and closing). The simulator makes both traces once and
// answers every ":TRAC:DATA?" with them, so that a request costs it only the
// write.
//
// Timed in the same iteration against the same instrument over loopback TCP:
// - link_ms: the two replies (header, samples, LF CR) read by a bare POSIX
//   socket client (bare/BareTcpClient.h) on a connection of its own to the
//   same server with a plain recv() loop, each from the moment its source and
//   data request go out; frame_over_link is the frame's wall time over it;
// - settings_ms: the same "Read scope" with no trace shown, which does
//   everything but the two trace readouts; traces_over_link is the rest of
//   the frame (the preambles, the block reads and their decoding, the
//   reduction and the drawing of the traces) over the link time.
// Each frame must show both traces on the plot box, and the read without
// traces neither (counted in the signal area and the zoom strip only).
// draw_ms: the reduction and the paint of the read's record on their own
// (the drawing's share of the trace part); receive_over_link: the trace
// part without them (the preambles and the block reads) over the link time. exchanges counts the lines the instrument received in one
// frame, and frame_cpu_ms is the frame's CPU time on the program's thread
// (the simulator answers on threads of its own in this process).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <memory>

#include "bare/BareTcpClient.h"
#include "BenchClock.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/PlotPicture.h"
#include "link/Connection.h"
#include "link/InstrumentIdentity.h"
#include "link/Transport.h"
#include "model/ModelDescription.h"
#include "QtBenchMain.h"
#include "SimEngine.h"
#include "SimInstrument.h"
#include "SimInstrumentWindow.h"
#include "support/WindowSetup.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"

namespace {

using namespace trevio;
using bench::Clock;
using bench::threadCpuUs;
using bench::usSince;
using bench::Wire;

constexpr ModelId kModel = ModelId::QVDarvo;
constexpr int kEntry = 1;
const int kSamples = bench::sized(1000000, 1000);
const std::array<QByteArray, 2> kChannels = {QByteArrayLiteral("CH1"), QByteArrayLiteral("CH2")};

// The window and its simulated instrument, which shows channels 1 and 2
// and nothing else.
struct Bench {
    Bench() : scope(kModel, Wire::Tcp, kEntry) {
        error = scope.error;
        if (!error.isEmpty()) return;
        sim::SimEngine& e = scope.engine();
        e.traces().setRecordLength(kSamples);
        showChannels(true);
        e.setSetting(":ADD:STAT", "OFF");
        e.setSetting(":POD1:STAT", "OFF");
        for (int n = 1; n <= 9; ++n) e.setSetting(":REF" + QByteArray::number(n) + ":STAT", "OFF");
        for (int n = 1; n <= 5; ++n) e.setSetting(":MATH" + QByteArray::number(n) + ":STAT", "OFF");
        prepared = bench::servePreparedTraces(e, {kChannels[0], kChannels[1]});
        for (const QByteArray& ch : kChannels)
            if (prepared[ch].samples.size() != kSamples) error = QStringLiteral("no %1 trace").arg(QString::fromLatin1(ch));
        scope.window->resize(900, 650);
        QApplication::processEvents();
    }

    sim::SimEngine& engine() { return scope.engine(); }
    void showChannels(bool on) {
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT"}) engine().setSetting(key, on ? "ON" : "OFF");
    }
    // Clicks "Read scope"; the wall and thread CPU time of the click.
    void readScope(double* wallUs, double* cpuUs) {
        const auto wall0 = Clock::now();
        const double cpu0 = threadCpuUs();
        scope.readScope();
        if (cpuUs) *cpuUs = threadCpuUs() - cpu0;
        *wallUs = usSince(wall0);
    }
    // The ":TRAC:DATA?" requests the instrument received since its log was
    // cleared.
    int dataRequests() {
        int n = 0;
        for (const QByteArray& line : engine().receivedLines())
            if (line.trimmed().toUpper() == ":TRAC:DATA?") ++n;
        return n;
    }
    bool dialogsShown() const { return !scope.ui->messages().isEmpty(); }
    // Whether the plot box's picture shows the traces of channels 1 and 2
    // (each one's paint colour in more than half of the signal area's
    // columns) or nothing of either (its colour in fewer than a tenth of
    // them). Only the signal area and the zoom strip above it count: the
    // cursor readout beside them writes in the channels' colours, and a
    // cursor's line may share a channel's colour (on the screen, cursor 2
    // is drawn in channel 1's green), but a trace runs across the whole
    // width.
    bool showsTraces(bool both) {
        const auto& colours = scope.window->parts().plot().style().lColor;
        const PlotPicture& box = *scope.window->plot();
        const QImage& image = scope.window->plot()->picture();
        const PlotLayout layout = computePlotLayout();
        const double left = layout.SignalArea.lLeft, right = left + layout.SignalArea.lWidth;
        const double bottom = layout.SignalArea.lTop, top = layout.ZoomStrip.lTop + layout.ZoomStrip.lHeight;
        for (ColorSlot slot : {kColorSignal1, kColorSignal2}) {
            const ColorValue c = colours[slot];
            const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            int areaColumns = 0;
            int columns = 0;
            for (int x = 0; x < image.width(); ++x) {
                const double u = box.toPlotUnits(QPointF(x + 0.5, 0)).x();
                if (u < left || u > right) continue;
                ++areaColumns;
                for (int y = 0; y < image.height(); ++y) {
                    const double v = box.toPlotUnits(QPointF(x + 0.5, y + 0.5)).y();
                    if (v >= bottom && v <= top && image.pixel(x, y) == want) {
                        ++columns;
                        break;
                    }
                }
            }
            if (areaColumns == 0 || (both ? columns <= areaColumns / 2 : columns >= areaColumns / 10)) return false;
        }
        return true;
    }

    bench::SimInstrumentWindow scope;  // the window and its instrument
    std::map<QByteArray, bench::PreparedTrace> prepared;
    QString error;
};

void runReadScope(benchmark::State& state) {
    Bench b;
    if (!b.error.isEmpty()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    InstrumentWindow& w = *b.scope.window;
    // A first read fills the window's lists and trace buffers; the measured
    // ones find them made.
    double firstUs = 0;
    b.readScope(&firstUs, nullptr);
    if (!b.showsTraces(true) || b.dialogsShown()) {
        state.SkipWithError("the first read showed no frame");
        return;
    }
    double frameUs = 0;
    double frameCpuUs = 0;
    double settingsUs = 0;
    double linkUs = 0;
    double exchanges = 0;
    double drawUs = 0;
    for (auto _ : state) {
        // The frame: both traces read, reduced and drawn.
        b.engine().clearLog();
        double us = 0;
        double cpuUs = 0;
        b.readScope(&us, &cpuUs);
        const SettingsRecord& r = w.settings();
        if (b.dataRequests() != 2 || r.lSignal_A_Datencount != kSamples || r.lSignal_B_Datencount != kSamples ||
            !b.showsTraces(true) || b.dialogsShown()) {
            state.SkipWithError("the read did not show both traces");
            break;
        }
        frameUs += us;
        frameCpuUs += cpuUs;
        // The reduction and the paint of the same record once more: the
        // drawing's share of the frame.
        {
            const auto draw0 = Clock::now();
            w.parts().actions()->reduceAndRefresh();
            drawUs += usSince(draw0);
        }
        exchanges += static_cast<double>(b.engine().receivedLineCount());
        state.SetIterationTime(us / 1e6);

        // The same read with no trace shown.
        b.showChannels(false);
        b.engine().clearLog();
        b.readScope(&us, nullptr);
        b.showChannels(true);
        if (b.dataRequests() != 0 || b.engine().receivedLineCount() == 0 || !b.showsTraces(false) ||
            b.dialogsShown()) {
            state.SkipWithError("the read without traces failed");
            break;
        }
        settingsUs += us;

        // The two replies read by a bare socket client of the same server.
        bench::BareTcpClient bare;
        bool ok = bare.connect("127.0.0.1", b.scope.instrument->tcp->port());
        for (const QByteArray& ch : kChannels) {
            if (!ok) break;
            const auto raw0 = Clock::now();
            ok = bare.send(":TRAC:SOUR " + ch.toStdString() + "\r:TRAC:DATA?\r") && bare.readBlock();
            linkUs += usSince(raw0);
            const QByteArray& want = b.prepared[ch].samples;
            ok = ok && bare.block().size() == std::size_t(want.size()) &&
                 std::equal(want.begin(), want.end(), bare.block().begin());
        }
        if (!ok) {
            state.SkipWithError("the bare read failed");
            break;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    if (frameUs > 0 && settingsUs > 0 && linkUs > 0) {
        state.counters["link_ms"] = linkUs / iterations / 1e3;
        state.counters["frame_over_link"] = frameUs / linkUs;
        state.counters["settings_ms"] = settingsUs / iterations / 1e3;
        state.counters["traces_over_link"] = (frameUs - settingsUs) / linkUs;
        state.counters["draw_ms"] = drawUs / iterations / 1e3;
        state.counters["receive_over_link"] = (frameUs - settingsUs - drawUs) / linkUs;
        state.counters["exchanges"] = exchanges / iterations;
        state.counters["frame_cpu_ms"] = frameCpuUs / iterations / 1e3;
    }
}

void registerBenchmarks() {
    // A few frames: each iteration moves four megabytes over the link.
    benchmark::RegisterBenchmark("ReadScopeTcp/QVDarvo", runReadScope)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(bench::repeats(10));
}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerBenchmarks); }
