// The reduction of a long record for the zoom strip. MinMaxRecord: channel 1
// as a min/max record of 1,000,000 samples (pairs sent as maximum, minimum)
// reduced to 1000 display points with its raw pairs ordered, against a plain
// pass that sums the same samples; each reduction starts from the
// instrument's order again (restored before the clock starts). Reports both
// times and their ratio (plain_over_reduce: 1 when the reduction costs no
// more than one pass over the record, 0.5 when it costs two).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "display/columns/Reduction.h"
#include "QtBenchMain.h"

namespace {

using namespace trevio;

const std::size_t kSamples = bench::sized<std::size_t>(1000000, 2000);
const int kRuns = bench::repeats(20);

double millisecondsOf(const auto& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A noisy sine in bytes as min/max pairs, each pair's maximum first.
std::vector<int16_t> minMaxSamples() {
    std::vector<int16_t> s(kSamples + 3, 0);
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 8);
    for (std::size_t k = 0; k + 1 < kSamples; k += 2) {
        const double v = 128 + 90 * std::sin(double(k) * 6 * M_PI / double(kSamples));
        const long a = std::lround(v + noise(random)), b = std::lround(v + noise(random));
        s[k] = int16_t(std::clamp(std::max(a, b), 0L, 255L));
        s[k + 1] = int16_t(std::clamp(std::min(a, b), 0L, 255L));
    }
    return s;
}

void MinMaxRecord(benchmark::State& state) {
    const std::vector<int16_t> sent = minMaxSamples();
    SettingsRecord record;
    record.boViewSignal_A = true;
    record.boSignal_A_DatenMinMax = true;
    record.lSignal_A_Datencount = int32_t(kSamples);
    TraceData data;
    double reduceMs = 0, sumMs = 0;
    for (auto _ : state) {
        for (int k = 0; k < kRuns; ++k) {
            data.iInstData_Signal_A = sent;
            reduceMs += millisecondsOf([&] {
                const auto notes = dataZoomReduce(record, data, 1000, 2);
                benchmark::DoNotOptimize(notes);
                benchmark::DoNotOptimize(data.iZoomData_Signal_A.data());
                benchmark::DoNotOptimize(data.iInstData_Signal_A.data());
            });
            sumMs += millisecondsOf([&] {
                int64_t sum = 0;
                const int16_t* s = data.iInstData_Signal_A.data();
                for (std::size_t i = 0; i < kSamples; ++i) sum += s[i];
                benchmark::DoNotOptimize(sum);
            });
        }
    }
    if (record.lSignal_A_ZoomDatencount != 1000 || data.iInstData_Signal_A[0] > data.iInstData_Signal_A[1]) {
        state.SkipWithError("the record was not reduced and ordered");
        return;
    }
    const double n = double(state.iterations()) * kRuns;
    state.counters["reduce_ms"] = reduceMs / n;
    state.counters["sum_ms"] = sumMs / n;
    state.counters["plain_over_reduce"] = sumMs / reduceMs;
}
BENCHMARK(MinMaxRecord)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void registerNothing() {}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerNothing); }
