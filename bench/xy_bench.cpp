// The X/Y view with long records. ScreenRepaint: the whole X/Y plot painted
// on a window's plot box (800 x 600 window) with channels 1 and 2 of
// 1,000,000 sample pairs each and with 1,000, their display buffers reduced
// to 1000 points as after a read; reports both times and their ratio
// (large_over_small). The argument picks the figure's form: 0 single
// samples (one polyline through every pair), 1 min/max pairs (one box per
// two pairs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "display/plot/PlotPicture.h"
#include "display/columns/Reduction.h"
#include "PlotBenchSupport.h"
#include "QtBenchMain.h"
#include "window/InstrumentWindow.h"

namespace {

using namespace trevio;
using bench::prepareProgram;

const std::size_t kLarge = bench::sized<std::size_t>(1000000, 2000);
constexpr std::size_t kSmall = 1000;
const int kRepaints = bench::repeats(5);

// A Lissajous figure of n pairs: channel 2 at one and a half times channel
// 1's frequency, a little ahead of it, both well inside the code range.
void loadChannels(SettingsRecord& r, TraceData& d, std::size_t n, bool minMax) {
    r.boViewSignal_XY = true;
    r.boViewSignal_A = r.boViewSignal_B = true;
    r.boSignal_A_DatenMinMax = r.boSignal_B_DatenMinMax = minMax;
    r.iSignal_A_YResolution = r.iSignal_B_YResolution = 25;
    r.iSignal_A_YReference = r.iSignal_B_YReference = 128;
    r.dSignal_A_YIncrement = r.dSignal_B_YIncrement = 0.04;
    r.dSignal_A_Probe = r.dSignal_B_Probe = 1;
    r.lSignal_A_Datencount = r.lSignal_B_Datencount = int32_t(n);
    r.dTimebase_A = 1e-3;
    r.lZoom_Start = 0;
    r.lZoom_Stop = 4000;
    d.iInstData_Signal_A.assign(n, 128);
    d.iInstData_Signal_B.assign(n, 128);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = double(k) / double(n) * 2 * std::numbers::pi * 9;
        d.iInstData_Signal_A[k] = int16_t(std::lround(128 + 100 * std::sin(t)));
        d.iInstData_Signal_B[k] = int16_t(std::lround(128 + 90 * std::sin(1.5 * t + 0.5)));
    }
    dataZoomReduce(r, d, 1000, model(ModelId::QVDarvo).caps.podChannels);
}

struct XyWindow {
    XyWindow(std::size_t n, bool minMax) : w(model(ModelId::QVDarvo)) {
        w.resize(800, 600);
        w.show();
        loadChannels(w.settings(), w.parts().traces(), n, minMax);
    }
    // One repaint of the view shown, until its pixels are in the picture.
    void repaint() {
        w.parts().plot().paintShownView();
        benchmark::DoNotOptimize(w.plot()->picture().constBits());
    }
    InstrumentWindow w;
};

void ScreenRepaint(benchmark::State& state) {
    prepareProgram();
    const bool minMax = state.range(0) != 0;
    XyWindow large(kLarge, minMax), small(kSmall, minMax);
    bench::compareRepaints(state, large, small, kRepaints);
}
BENCHMARK(ScreenRepaint)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void registerNothing() {}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerNothing); }
