// The main of the benchmarks that drive the program against the simulator:
// an offscreen Qt application, and a temporary folder of the run's own as
// the program folder, so that the files the program writes (the error log,
// the port links, the settings files) never reach the real one. It ends
// with an error when a benchmark reported one (BenchMode.h).
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

#include "BenchMode.h"
#include "core/ProgramFolder.h"

namespace trevio::bench {

// Runs the benchmarks that registerBenchmarks registers.
inline int runQtBenchmarks(int argc, char** argv, void (*registerBenchmarks)()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevio"));
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    setProgramFolderOverride(folder.path());
    registerBenchmarks();
    return runBenchmarks(argc, argv);
}

}  // namespace trevio::bench
