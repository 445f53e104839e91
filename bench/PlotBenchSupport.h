// What the plot benchmarks share: the program's state as at its start (its
// colour schemes and a scripted user interface, so that no box waits for a
// click), the wall-clock time that some work takes, and the comparison of
// the repaints of a window with a long record and one with a short record.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/Global.h"
#include "core/UiServices.h"
#include "support/ScriptedUi.h"

namespace trevio::bench {

inline void prepareProgram() {
    resetGlobal();
    subBuildColorSchemes();
    setUiServices(std::make_unique<ScriptedUi>());
}

inline double millisecondsOf(const auto& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The names of compareRepaints' figures: the long record's mean time, the
// short record's and their ratio.
struct RepaintFigures {
    const char* large = "large_ms";
    const char* small = "small_ms";
    const char* ratio = "large_over_small";
};

// Times `repaints` repaints of each window per iteration (after one that
// sizes its picture and loads its fonts), each pair after beforeEach, and
// reports both mean times and their ratio. The windows' plot boxes must be
// of one size. Window has repaint() and w, the window.
template <typename Window, typename Before = void (*)()>
void compareRepaints(benchmark::State& state, Window& large, Window& small, int repaints,
                     const RepaintFigures& figures = {}, Before beforeEach = [] {}) {
    if (large.w.plot()->picture().size() != small.w.plot()->picture().size()) {
        state.SkipWithError("the plot boxes differ in size");
        return;
    }
    double largeMs = 0, smallMs = 0;
    for (auto _ : state) {
        large.repaint();
        small.repaint();
        for (int k = 0; k < repaints; ++k) {
            beforeEach();
            largeMs += millisecondsOf([&] { large.repaint(); });
            smallMs += millisecondsOf([&] { small.repaint(); });
        }
    }
    const double n = double(state.iterations()) * repaints;
    state.counters[figures.large] = largeMs / n;
    state.counters[figures.small] = smallMs / n;
    state.counters[figures.ratio] = largeMs / smallMs;
}

}  // namespace trevio::bench
