// One full settings readback of a window against the simulator, over
// loopback TCP (the simulator's TCP server on 127.0.0.1) and over a
// pseudo-terminal. The simulator answers on threads of its own in this
// process, so the program's cost is the CPU time of the calling thread
// (CLOCK_THREAD_CPUTIME_ID), reported per exchange (one line sent to the
// instrument) as cpu_us_per_exchange; wall_us_per_exchange includes the
// simulator's work and the trips through the kernel.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "BenchClock.h"
#include "core/Global.h"
#include "core/UiServices.h"
#include "link/Connection.h"
#include "link/InstrumentIdentity.h"
#include "link/SerialPort.h"
#include "model/ModelDescription.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsReadback.h"
#include "settings/SettingsRecord.h"
#include "QtBenchMain.h"
#include "SimEngine.h"
#include "SimInstrument.h"
#include "support/ScriptedUi.h"
#include "support/WindowSetup.h"

namespace {

using namespace trevio;
using bench::threadCpuUs;
using bench::Wire;

// The window's side and the simulated instrument of one model.
struct Bench {
    Bench(ModelId model, Wire wire) {
        resetGlobal();
        setUiServices(std::make_unique<ScriptedUi>());
        setSerialSettleMs(0);
        instrument = std::make_unique<bench::SimInstrument>(model, wire);
        engine = instrument->engine;
        error = instrument->error;
        conn = std::make_unique<Connection>(test::WindowSetup(model).ownedBy(0x2001).identity(id));
        conn->setTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(3000)});
        conn->setPollIntervalMs(5);
        link = std::make_unique<ConnectionLink>(*conn);
        readback = std::make_unique<SettingsReadback>(*link, model, rec, id);
    }
    ~Bench() {
        if (conn) conn->fnc_Communication_close();
        readback.reset();
        link.reset();
        conn.reset();
        instrument.reset();
    }

    std::unique_ptr<bench::SimInstrument> instrument;
    sim::SimEngine* engine = nullptr;  // the instrument, on whichever wire
    QString error;
    SettingsRecord rec;
    InstrumentIdentity id;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<ConnectionLink> link;
    std::unique_ptr<SettingsReadback> readback;
};

void runReadback(benchmark::State& state, ModelId model, Wire wire) {
    Bench b(model, wire);
    if (!b.error.isEmpty()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    // The first readback opens the link; the measured ones find it open.
    if (!b.readback->fnc_ReadSettings()) {
        state.SkipWithError("readback failed");
        return;
    }
    double cpuUs = 0;
    double wallUs = 0;
    double exchanges = 0;
    for (auto _ : state) {
        b.engine->clearLog();
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = threadCpuUs();
        const bool ok = b.readback->fnc_ReadSettings();
        cpuUs += threadCpuUs() - cpu0;
        wallUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall0).count();
        if (!ok) {
            state.SkipWithError("readback failed");
            break;
        }
        exchanges += static_cast<double>(b.engine->receivedLineCount());
    }
    if (exchanges > 0) {
        state.counters["exchanges_per_readback"] = exchanges / static_cast<double>(state.iterations());
        state.counters["cpu_us_per_exchange"] = cpuUs / exchanges;
        state.counters["wall_us_per_exchange"] = wallUs / exchanges;
    }
}

// The first model, and the one with the longest table, over each wire.
void registerBenchmarks() {
    for (ModelId m : {ModelId::QVDarvo, ModelId::QVFosca}) {
        for (Wire w : {Wire::Tcp, Wire::Pty}) {
            const std::string name = std::string(w == Wire::Tcp ? "ReadbackTcp/" : "ReadbackPty/") +
                                     trevio::model(m).tag.toStdString();
            benchmark::RegisterBenchmark(name.c_str(), [m, w](benchmark::State& s) { runReadback(s, m, w); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerBenchmarks); }
