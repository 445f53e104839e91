// The radix-2 transform of the FFT window.
//  - TransformAgainstPlainDft/N (N = 2^4 .. 2^10): the transform and a plain
//    O(N²) DFT of the same random data in one run; dft_over_fft is how many
//    times faster the transform is.
//  - TransformScaling/N (N = 2^10 .. 2^24, the longest record): ns_per_n_log2n,
//    the time of one transform over N·log2 N, which should stay flat as N
//    grows.
//  - AgainstFftw/N (N = 2^10 .. 2^24, only where FFTW 3 is installed): the
//    ratio of our time to that of FFTW's estimate plan for the same complex
//    input (ours_over_fftw); the goal is at most 2 at every N.
// Neither side's preparation is timed: FFTW's plan, our first transform of
// a length, which makes the factors of its stages (kept for the length, as
// the FFT window keeps them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "BenchMode.h"
#include "fft/Transform.h"

#ifdef TREVIO_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

using namespace trevio::fft;
using trevio::bench::repeats;
using trevio::bench::sized;

struct Work {
    std::vector<double> re, im, outRe, outIm, mag;
    TransformTables tables;
    explicit Work(std::size_t n) : re(n), im(n, 0.0), outRe(n), outIm(n), mag(n) {
        std::mt19937 gen(3);
        std::uniform_real_distribution<double> d(-1, 1);
        for (double& v : re) v = d(gen);
        tables.keepFor(int32_t(n));
    }
    void transform() {
        double peak = 0;
        int32_t bin = 0;
        subFourierTransform(int32_t(re.size()), re, im, outRe, outIm, mag, peak, bin, false);
        benchmark::DoNotOptimize(peak);
    }
};

double secondsOf(const auto& work, int repeats) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeats;
}

// A plain DFT with a precomputed table of e^(2πi·m/N).
void plainDft(const std::vector<double>& re, std::vector<double>& outRe, std::vector<double>& outIm) {
    const std::size_t n = re.size();
    std::vector<double> c(n), s(n);
    for (std::size_t m = 0; m < n; ++m) {
        c[m] = std::cos(2 * std::numbers::pi * double(m) / double(n));
        s[m] = std::sin(2 * std::numbers::pi * double(m) / double(n));
    }
    for (std::size_t k = 0; k < n; ++k) {
        double sr = 0, si = 0;
        std::size_t m = 0;
        for (std::size_t j = 0; j < n; ++j) {
            sr += re[j] * c[m];
            si += re[j] * s[m];
            m += k;
            if (m >= n) m -= n;
        }
        outRe[k] = sr;
        outIm[k] = si;
    }
    benchmark::DoNotOptimize(outRe.data());
}

void TransformAgainstPlainDft(benchmark::State& state) {
    const std::size_t n = std::size_t(state.range(0));
    Work w(n);
    w.transform();
    double fft = 0, dft = 0;
    for (auto _ : state) {
        fft = secondsOf([&] { w.transform(); }, repeats(200));
        dft = secondsOf([&] { plainDft(w.re, w.outRe, w.outIm); }, repeats(20));
    }
    state.counters["fft_us"] = fft * 1e6;
    state.counters["dft_us"] = dft * 1e6;
    state.counters["dft_over_fft"] = dft / fft;
}
BENCHMARK(TransformAgainstPlainDft)->RangeMultiplier(2)->Range(1 << 4, sized(1 << 10, 1 << 4))->Iterations(1)->UseRealTime();

void TransformScaling(benchmark::State& state) {
    const std::size_t n = std::size_t(state.range(0));
    Work w(n);
    const int times = repeats(std::max(1, int((1 << 22) / n)));
    // The first transform of a length makes its factors, once, as FFTW
    // makes its plan before it is timed.
    w.transform();
    double t = 0;
    for (auto _ : state) t = secondsOf([&] { w.transform(); }, times);
    state.counters["ms"] = t * 1e3;
    state.counters["ns_per_n_log2n"] = t * 1e9 / (double(n) * std::log2(double(n)));
}
BENCHMARK(TransformScaling)->RangeMultiplier(2)->Range(1 << 10, sized(1 << 24, 1 << 10))->Iterations(1)->UseRealTime();

#ifdef TREVIO_HAVE_FFTW
void AgainstFftw(benchmark::State& state) {
    const std::size_t n = std::size_t(state.range(0));
    Work w(n);
    fftw_complex* in = fftw_alloc_complex(n);
    fftw_complex* out = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(int(n), in, out, FFTW_BACKWARD, FFTW_ESTIMATE);
    for (std::size_t i = 0; i < n; ++i) {
        in[i][0] = w.re[i];
        in[i][1] = 0;
    }
    const int times = repeats(std::max(1, int((1 << 22) / n)));
    w.transform();
    double ours = 0, theirs = 0;
    // On a loaded machine each side's best of a few alternating rounds.
    for (auto _ : state) {
        ours = theirs = 1e30;
        for (int round = 0; round < repeats(5); ++round) {
            ours = std::min(ours, secondsOf([&] { w.transform(); }, times));
            theirs = std::min(theirs, secondsOf([&] { fftw_execute(plan); }, times));
        }
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    state.counters["ours_over_fftw"] = ours / theirs;
}
BENCHMARK(AgainstFftw)->RangeMultiplier(2)->Range(1 << 10, sized(1 << 24, 1 << 10))->Iterations(1)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runBenchmarks(argc, argv); }
