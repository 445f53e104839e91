// A trace of 1 M samples drawn on the plot box's image, once as one point run
// (drawn per device column) and once as its segments one by one; reports both
// times and their ratio (segments_over_run).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "BenchMode.h"
#include "display/canvas/PainterCanvas.h"

namespace {

using namespace trevio;

const std::size_t kSamples = bench::sized<std::size_t>(1000000, 1000);

double millisecondsOf(const auto& draw) {
    const auto t0 = std::chrono::steady_clock::now();
    draw();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void PointRunAgainstSegments(benchmark::State& state) {
    // Noise around a sine, across the signal area of the smallest plot box.
    std::vector<float> x(kSamples), y(kSamples);
    std::mt19937 random(1);
    std::normal_distribution<float> noise(0, 40);
    for (std::size_t k = 0; k < kSamples; ++k) {
        x[k] = float(4000.0 * double(k) / double(kSamples - 1));
        y[k] = float(1023.5 + 800 * std::sin(double(k) * 2 * M_PI / 250000.0)) + noise(random);
    }
    double runMs = 0, segmentsMs = 0;
    for (auto _ : state) {
        ImageCanvas run(QSize(613, 444), 0), segments(QSize(613, 444), 0);
        // Both painters are open before the clock starts.
        for (ImageCanvas* c : {&run, &segments}) {
            c->Scale(-50, 2533, 4950, -26);
            c->Line(0, 0, 0, 0, 0);
        }
        runMs += millisecondsOf([&] {
            run.pointRun(x, y, 0x0000FFFF);
            benchmark::DoNotOptimize(run.image().constBits());
        });
        segmentsMs += millisecondsOf([&] {
            for (std::size_t k = 1; k < kSamples; ++k) segments.Line(x[k - 1], y[k - 1], x[k], y[k], 0x0000FFFF);
            benchmark::DoNotOptimize(segments.image().constBits());
        });
    }
    const double n = double(state.iterations());
    state.counters["run_ms"] = runMs / n;
    state.counters["segments_ms"] = segmentsMs / n;
    state.counters["segments_over_run"] = segmentsMs / runMs;
}
BENCHMARK(PointRunAgainstSegments)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return trevio::bench::runBenchmarks(argc, argv);
}
