// What the plot benchmarks share: the program's state as at its start (its
// colour schemes and a scripted user interface, so that no box waits for a
// click), and the wall-clock time that some work takes.
#pragma once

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

}  // namespace trevio::bench
