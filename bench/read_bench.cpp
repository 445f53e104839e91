// One "Read scope" of a QVDarvo window against trevio-sim started as a
// program of its own, over loopback TCP, the instrument showing channels 1
// and 2 with records of 16,777,216 samples each (1,000 in the short mode):
// the wall time of the click, against a bare POSIX socket client
// (bare/BareTcpClient.h) that asks the same simulator for the same two
// blocks (":TRAC:SOUR CHn", ":TRAC:DATA?") and reads them with a recv()
// loop, in the same iteration. The simulator keeps the traces of an
// acquisition, so both find them made after the first read.
//
// read_ms: the click (the settings readback, the acquisition stop, both
// traces' preambles and blocks, the restart, the reduction and the first
// paint); bare_ms: the bare client's two blocks; read_over_bare: read_ms
// over bare_ms. Apart, in the same iteration: draw_ms, the reduction and
// the first paint of the read's record once more; read_less_draw_over_bare,
// the click without them (the settings readback, the preambles and the two
// blocks) over bare_ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <memory>
#include <string>

#include "bare/BareTcpClient.h"
#include "BenchClock.h"
#include "core/Global.h"
#include "core/UiServices.h"
#include "link/EthSettings.h"
#include "link/TcpTransport.h"
#include "model/ModelDescription.h"
#include "QtBenchMain.h"
#include "SimModels.h"
#include "support/ScriptedUi.h"
#include "support/SimPort.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"

namespace {

using namespace trevio;
using bench::Clock;
using bench::usSince;

constexpr ModelId kModel = ModelId::QVDarvo;
constexpr int kEntry = 1;

// trevio-sim on a free loopback port, until the object goes.
struct SimProgram {
    explicit SimProgram(int samples) {
        const sim::ModelProfile& p = sim::modelProfile(test::simModelOf(kModel));
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(TREVIO_SIM_PROGRAM),
                      {QStringLiteral("--model"), QString::fromLatin1(p.tagName), QStringLiteral("--tcp"),
                       QStringLiteral("0"), QStringLiteral("--record-length"), QString::number(samples)});
        if (!process.waitForStarted(10000)) return;
        // It names its TCP server's address once it serves.
        QByteArray out;
        const QRegularExpression tcp(QStringLiteral("tcp 127\\.0\\.0\\.1:(\\d+)"));
        while (port == 0 && process.waitForReadyRead(10000)) {
            out += process.readAllStandardOutput();
            const auto m = tcp.match(QString::fromLatin1(out));
            if (m.hasMatch()) port = m.captured(1).toInt();
        }
    }
    ~SimProgram() {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(5000);
    }
    QProcess process;
    int port = 0;
};

void ReadScopeOverBare(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    SimProgram simulator(samples);
    if (simulator.port == 0) {
        state.SkipWithError("trevio-sim does not serve over TCP");
        return;
    }
    // The instrument shows channels 1 and 2 and nothing else.
    bench::BareTcpClient bare;
    if (!bare.connect("127.0.0.1", simulator.port)) {
        state.SkipWithError("the bare client does not reach trevio-sim");
        return;
    }
    std::string setup = ":CHAN1:STAT ON\r:CHAN2:STAT ON\r:ADD:STAT OFF\r:POD1:STAT OFF\r";
    for (int n = 1; n <= 9; ++n) setup += ":REF" + std::to_string(n) + ":STAT OFF\r";
    for (int n = 1; n <= 5; ++n) setup += ":MATH" + std::to_string(n) + ":STAT OFF\r";
    std::string reply;
    if (!bare.send(setup + "*IDN?\r") || !bare.readLine(&reply, 60000)) {
        state.SkipWithError("trevio-sim does not take the set-up");
        return;
    }
    auto bareRead = [&](double* us) {
        const auto t0 = Clock::now();
        for (const char* ch : {"CH1", "CH2"}) {
            if (!bare.send(std::string(":TRAC:SOUR ") + ch + "\r:TRAC:DATA?\r") || !bare.readBlock(60000) ||
                bare.block().size() != static_cast<std::size_t>(samples))
                return false;
        }
        *us = usSince(t0);
        return true;
    };

    resetGlobal();
    subBuildColorSchemes();
    auto scripted = std::make_unique<ScriptedUi>();
    ScriptedUi* ui = scripted.get();
    setUiServices(std::move(scripted));
    setEthDiscoveryAddress(QStringLiteral("127.255.255.255"));
    registerTcpTransport();
    const sim::ModelProfile& p = sim::modelProfile(test::simModelOf(kModel));
    InstListEntry& e = g().InstrumentList[kEntry];
    e.sKey = QString::number(kEntry) + QStringLiteral("inst") + model(kModel).tag;
    e.bInterfaceMode = kInterfaceEthernet;
    e.sIPAdress = QStringLiteral("127.0.0.1");
    e.lIPPort = simulator.port;
    e.sDeviceName = QString::fromLatin1(p.model);
    e.sSerialNo = QString::fromLatin1(p.serial);
    auto window = std::make_unique<InstrumentWindow>(model(kModel));
    window->subFormDataSetup(kEntry);
    window->show();
    window->resize(900, 650);
    QApplication::processEvents();
    auto readScope = [&](double* us) {
        const auto t0 = Clock::now();
        window->control<QPushButton>(QStringLiteral("Command6"))->click();
        *us = usSince(t0);
        const SettingsRecord& r = window->settings();
        return r.lSignal_A_Datencount == samples && r.lSignal_B_Datencount == samples && ui->messages().isEmpty();
    };

    // A first read of each makes the simulator's traces and the window's
    // buffers, a second one the buffers of the read that replaces them:
    // from then on each read takes the memory of the one before the last.
    double us = 0;
    if (!bareRead(&us) || !readScope(&us) || !readScope(&us)) {
        state.SkipWithError("the first read did not bring both traces");
        return;
    }
    double readUs = 0, bareUs = 0, drawUs = 0;
    for (auto _ : state) {
        double r = 0, b = 0;
        if (!readScope(&r)) {
            state.SkipWithError("the read did not bring both traces");
            break;
        }
        {
            const auto t0 = Clock::now();
            window->parts().actions()->reduceAndRefresh();
            drawUs += usSince(t0);
        }
        if (!bareRead(&b)) {
            state.SkipWithError("the bare read failed");
            break;
        }
        readUs += r;
        bareUs += b;
        state.SetIterationTime(r / 1e6);
    }
    window.reset();
    setEthDiscoveryAddress(QString());
    const double n = double(state.iterations());
    if (readUs > 0 && bareUs > 0) {
        state.counters["read_ms"] = readUs / n / 1e3;
        state.counters["bare_ms"] = bareUs / n / 1e3;
        state.counters["read_over_bare"] = readUs / bareUs;
        state.counters["draw_ms"] = drawUs / n / 1e3;
        state.counters["read_less_draw_over_bare"] = (readUs - drawUs) / bareUs;
    }
}

void registerBenchmarks() {
    benchmark::RegisterBenchmark("ReadScopeOverBare/QVDarvo", ReadScopeOverBare)
        ->Arg(bench::sized(1 << 24, 1000))
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(bench::repeats(5));
}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerBenchmarks); }
