// A cursor drag on the Y/T plot of a window's plot box (800 x 600 window).
// DragStep: one movement of a held cursor (the cursor taken away and drawn
// anew, its readout rewritten, the plot box repainted on the screen) with
// channel 1 of 1,000,000 samples, against a whole repaint of the same plot
// (step_over_paint, goal at most 0.1) and against the same step with a
// channel of 1,000 samples (large_over_small, goal at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/Global.h"
#include "core/UiServices.h"
#include "display/plot/PlotPicture.h"
#include "PlotBenchData.h"
#include "QtBenchMain.h"
#include "support/ScriptedUi.h"
#include "window/InstrumentWindow.h"

namespace {

using namespace trevio;

const std::size_t kLarge = bench::sized<std::size_t>(1000000, 2000);
constexpr std::size_t kSmall = 1000;
const int kSteps = bench::repeats(50);
const int kRepaints = bench::repeats(5);

double millisecondsOf(const auto& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct DragWindow {
    explicit DragWindow(std::size_t n) : w(model(ModelId::QVDarvo)) {
        w.resize(800, 600);
        w.show();
        bench::loadChannel1(w.settings(), w.parts().traces(), n);
        paint();
        // Cursor A (at 100) taken hold of.
        w.parts().plot().Picture2_MouseMove(1, 0, 100, 1000);
    }
    // One movement of the held cursor, until the plot box shows it.
    void step(float x) {
        w.parts().plot().Picture2_MouseMove(1, 0, x, 1000);
        w.plot()->repaint();
    }
    void paint() {
        w.parts().plot().paintScreen();
        w.plot()->repaint();
    }
    InstrumentWindow w;
};

void DragStep(benchmark::State& state) {
    resetGlobal();
    subBuildColorSchemes();
    setUiServices(std::make_unique<ScriptedUi>());
    DragWindow large(kLarge), small(kSmall);
    double stepLargeMs = 0, stepSmallMs = 0, paintMs = 0;
    for (auto _ : state) {
        for (int k = 0; k < kSteps; ++k) {
            const float x = float(200 + 70 * k);
            stepLargeMs += millisecondsOf([&] { large.step(x); });
            stepSmallMs += millisecondsOf([&] { small.step(x); });
        }
        for (int k = 0; k < kRepaints; ++k) paintMs += millisecondsOf([&] { large.paint(); });
    }
    if (large.w.settings().lCursorA_XPos == 100) {
        state.SkipWithError("the cursor did not move");
        return;
    }
    const double steps = double(state.iterations()) * kSteps;
    const double paints = double(state.iterations()) * kRepaints;
    state.counters["step_ms"] = stepLargeMs / steps;
    state.counters["step_small_ms"] = stepSmallMs / steps;
    state.counters["paint_ms"] = paintMs / paints;
    state.counters["step_over_paint"] = (stepLargeMs / steps) / (paintMs / paints);
    state.counters["large_over_small"] = stepLargeMs / stepSmallMs;
}
BENCHMARK(DragStep)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void registerNothing() {}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerNothing); }
