// The Y/T plot with long traces. ScreenRepaint: the whole plot painted on a
// window's plot box (800 x 600 window) with channel 1 of 1 M or 16 M samples
// (2^20, 2^24) and with one of 1,000 samples, side by side in one run, the
// display buffers reduced to 1000 points as after a read; reports both
// times and their ratio (large_over_small). The arguments: the trace's
// amplitude (70 inside the area, 90 past its edges at the crests, where the
// trace is clipped point by point), 1 for a record of (minimum, maximum)
// pairs drawn as boxes (0: a line), and the long trace's size as a power of
// two.
// FreshRepaint: the same windows, each repaint of the long one the first
// after its samples changed (as after a read), so that nothing kept from the
// repaint before serves; reports its time (fresh_ms), the short window's
// repaint and their ratio (fresh_over_small).
// SignalAreaPass: the signal-area form of the 1 M-sample trace drawn on an
// image of the plot box's size, against a plain pass that sums the same
// samples; reports both times and their ratio (trace_over_sum).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/Global.h"
#include "core/UiServices.h"
#include "display/canvas/PainterCanvas.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/PlotPicture.h"
#include "display/columns/Reduction.h"
#include "display/columns/TraceCache.h"
#include "display/columns/TraceRenderer.h"
#include "PlotBenchData.h"
#include "PlotBenchSupport.h"
#include "QtBenchMain.h"
#include "support/ScriptedUi.h"
#include "window/InstrumentWindow.h"

namespace {

using namespace trevio;
using bench::loadChannel1;
using bench::millisecondsOf;
using bench::prepareProgram;

const std::size_t kLarge = bench::sized<std::size_t>(1000000, 2000);
// The long record of the screen repaint: 2^bits samples (a few thousand in
// the short mode, the larger size a little longer).
std::size_t longRecord(int bits) { return bench::sized<std::size_t>(std::size_t(1) << bits, std::size_t(bits) * 100); }
constexpr std::size_t kSmall = 1000;
// Repaints of each window in the full mode: enough that a stray stall of
// this shared machine weighs little in the ratio.
const int kRepaints = bench::repeats(40);

struct PlotWindow {
    PlotWindow(std::size_t n, int amplitude, bool minMax) : w(model(ModelId::QVDarvo)) {
        w.resize(800, 600);
        w.show();
        loadChannel1(w.settings(), w.parts().traces(), n, amplitude, minMax);
    }
    // One repaint, until its pixels are in the plot box's picture.
    void repaint() {
        w.parts().plot().paintScreen();
        benchmark::DoNotOptimize(w.plot()->picture().constBits());
    }
    InstrumentWindow w;
};

// Line traces inside the area and past its edges, and min/max records, of
// 1 M and 16 M samples.
void repaintCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"amplitude", "minmax", "log2n"});
    for (int log2n : {20, 24}) b->Args({70, 0, log2n})->Args({90, 0, log2n})->Args({70, 1, log2n});
}

void ScreenRepaint(benchmark::State& state) {
    prepareProgram();
    const int amplitude = int(state.range(0));
    const bool minMax = state.range(1) != 0;
    PlotWindow large(longRecord(int(state.range(2))), amplitude, minMax), small(kSmall, amplitude, minMax);
    bench::compareRepaints(state, large, small, kRepaints);
}
BENCHMARK(ScreenRepaint)
    ->Apply(repaintCases)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void FreshRepaint(benchmark::State& state) {
    prepareProgram();
    const int amplitude = int(state.range(0));
    const bool minMax = state.range(1) != 0;
    PlotWindow large(longRecord(int(state.range(2))), amplitude, minMax), small(kSmall, amplitude, minMax);
    // New samples before each pair: no kept drawing serves the long record.
    bench::compareRepaints(state, large, small, kRepaints, {"fresh_ms", "small_ms", "fresh_over_small"},
                           [] { samplesChanged(); });
}
BENCHMARK(FreshRepaint)
    ->Apply(repaintCases)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void SignalAreaPass(benchmark::State& state) {
    prepareProgram();
    SettingsRecord record;
    TraceData data;
    loadChannel1(record, data, kLarge);
    TraceView view;
    view.name = QStringLiteral("CH1");
    view.record.boViewSignal = true;
    view.record.iSignal_YResolution = record.iSignal_A_YResolution;
    view.record.iSignal_YReference = record.iSignal_A_YReference;
    view.record.dSignal_YIncrement = record.dSignal_A_YIncrement;
    view.record.lSignal_Datencount = record.lSignal_A_Datencount;
    view.record.lSignal_ZoomDatencount = record.lSignal_A_ZoomDatencount;
    view.record.dSignal_XOrigin = record.dSignal_A_XOrigin;
    view.raw = SampleView::of(data.iInstData_Signal_A);
    view.display = SampleView::of(data.iZoomData_Signal_A);
    view.color = 0x0000FFFF;
    view.label = QStringLiteral("1");
    PaintParams context;
    context.dTimebase_A = record.dTimebase_A;
    PlotLayout layout = computePlotLayout();

    double traceMs = 0, sumMs = 0;
    for (auto _ : state) {
        // The size of the smallest window's plot box; the painter is open
        // before the clock starts.
        ImageCanvas canvas(QSize(613, 444), 0);
        canvas.Scale(-50, 2533, 4950, -26);
        canvas.Line(0, 0, 0, 0, 0);
        for (int k = 0; k < kRepaints; ++k) {
            traceMs += millisecondsOf([&] {
                const auto fault = drawTrace(canvas, TraceForm::SignalArea, view, context, layout);
                benchmark::DoNotOptimize(fault);
                benchmark::DoNotOptimize(canvas.image().constBits());
            });
            sumMs += millisecondsOf([&] {
                int64_t sum = 0;
                const int16_t* s = data.iInstData_Signal_A.data();
                for (std::size_t i = 0; i < kLarge; ++i) sum += s[i];
                benchmark::DoNotOptimize(sum);
            });
        }
    }
    const double n = double(state.iterations()) * kRepaints;
    state.counters["trace_ms"] = traceMs / n;
    state.counters["sum_ms"] = sumMs / n;
    state.counters["trace_over_sum"] = traceMs / sumMs;
}
BENCHMARK(SignalAreaPass)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void registerNothing() {}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerNothing); }
