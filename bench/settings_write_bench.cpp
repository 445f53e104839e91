// One settings list change in a QVDarvo instrument window, over loopback TCP
// (the simulator's TCP server on 127.0.0.1): after one "Read scope" has
// filled the window's lists, each iteration picks the next trigger slope in
// its list as a user does, which writes every setting, reads them back,
// closes the link and refreshes the controls. The simulator answers on
// threads of its own in this process, so the program's cost is the CPU time
// of the calling thread (CLOCK_THREAD_CPUTIME_ID), reported per exchange
// (one line the instrument received) as cpu_us_per_exchange. ratio_vs_idn
// compares the wall time of the change with that of as many bare "*idn?"
// queries on an open link to a second simulated instrument, timed in the
// same iteration.
#include <benchmark/benchmark.h>

#include <QComboBox>

#include <chrono>
#include <memory>

#include "BenchClock.h"
#include "link/Connection.h"
#include "link/InstrumentIdentity.h"
#include "model/ModelDescription.h"
#include "QtBenchMain.h"
#include "SimEngine.h"
#include "SimInstrument.h"
#include "SimInstrumentWindow.h"
#include "support/WindowSetup.h"
#include "window/InstrumentWindow.h"

namespace {

using namespace trevio;
using bench::Clock;
using bench::threadCpuUs;
using bench::usSince;
using bench::Wire;

constexpr ModelId kModel = ModelId::QVDarvo;
constexpr int kWindowEntry = 1;
constexpr int kIdnEntry = 2;

// The window on its instrument, and a second instrument for the bare
// queries.
struct Bench {
    Bench() : scope(kModel, Wire::Tcp, kWindowEntry) {
        error = scope.error;
        if (!error.isEmpty()) return;
        reference = std::make_unique<bench::SimInstrument>(kModel, Wire::Tcp, kIdnEntry);
        if (!reference->error.isEmpty()) error = reference->error;
        idn = std::make_unique<Connection>(test::WindowSetup(kModel).onEntry(kIdnEntry).ownedBy(0x2002).identity(id));
    }
    ~Bench() {
        if (idn) idn->fnc_Communication_close();
        idn.reset();
        reference.reset();
    }

    bench::SimInstrumentWindow scope;                 // the window and its instrument
    std::unique_ptr<bench::SimInstrument> reference;  // the instrument of the bare queries
    InstrumentIdentity id;
    std::unique_ptr<Connection> idn;
    QString error;
};

void runListChange(benchmark::State& state) {
    Bench b;
    if (!b.error.isEmpty()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    InstrumentWindow& w = *b.scope.window;
    // The first read fills every settings list from the instrument.
    b.scope.readScope();
    auto* slope = w.control<QComboBox>(QStringLiteral("cbTriggerSlope"));
    if (!slope || slope->count() < 2) {
        state.SkipWithError("no trigger slope list after the read");
        return;
    }
    if (!b.idn->fnc_Communication_open()) {
        state.SkipWithError("no link for the identification queries");
        return;
    }

    double cpuUs = 0;
    double changeWallUs = 0;
    double idnWallUs = 0;
    double exchanges = 0;
    for (auto _ : state) {
        const int next = (slope->currentIndex() + 1) % slope->count();
        b.scope.engine().clearLog();
        const auto wall0 = Clock::now();
        const double cpu0 = threadCpuUs();
        slope->setCurrentIndex(next);
        emit slope->activated(next);
        cpuUs += threadCpuUs() - cpu0;
        changeWallUs += usSince(wall0);
        const std::size_t lines = b.scope.engine().receivedLineCount();
        if (lines == 0 || w.settings().sTrigger_A_Edge_Slope != slope->itemText(next) ||
            !b.scope.ui->messages().isEmpty()) {
            state.SkipWithError("the change did not reach the instrument");
            break;
        }
        exchanges += static_cast<double>(lines);

        // As many bare identification queries as the change had exchanges.
        state.PauseTiming();
        const auto idn0 = Clock::now();
        for (std::size_t i = 0; i < lines; ++i) b.idn->fnc_Sendcmd(QStringLiteral("*idn?"));
        idnWallUs += usSince(idn0);
        state.ResumeTiming();
    }
    if (exchanges > 0 && idnWallUs > 0) {
        state.counters["exchanges"] = exchanges / static_cast<double>(state.iterations());
        state.counters["cpu_us_per_exchange"] = cpuUs / exchanges;
        state.counters["ratio_vs_idn"] = changeWallUs / idnWallUs;
    }
}

void registerBenchmarks() {
    // A few changes: each one is a whole write, readback and close.
    benchmark::RegisterBenchmark("ListChangeTcp/QVDarvo", runListChange)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(bench::repeats(5));
}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerBenchmarks); }
