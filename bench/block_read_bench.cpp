// One trace block of 1,000,000 samples read by the program's block reader
// (readDefiniteBlock), over a pseudo-terminal (the simulator on the COM port's
// link) and over loopback TCP (the simulator's TCP server on 127.0.0.1), with
// the serial and the Ethernet rules of the trace readout. The simulator makes
// the block once and answers every ":TRAC:DATA?" with it, so that a request
// costs it only the write. The time reported is the wall time of the block
// read, from the moment the request has gone out until the block is in;
// ratio_vs_raw compares it with that of the transport's plain readBlock of
// the whole reply (the same bytes, header and terminator included), timed in
// the same iteration on the same link; mb_per_s is the samples' rate of the
// block read (10^6 bytes a MB).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "BenchClock.h"
#include "core/Global.h"
#include "core/UiServices.h"
#include "link/Connection.h"
#include "link/InstrumentIdentity.h"
#include "link/SerialPort.h"
#include "link/Transport.h"
#include "model/ModelDescription.h"
#include "readout/BlockReader.h"
#include "QtBenchMain.h"
#include "SimEngine.h"
#include "SimInstrument.h"
#include "support/ScriptedUi.h"
#include "support/WindowSetup.h"

namespace {

using namespace trevio;
using bench::Wire;
using bench::Clock;
using bench::usSince;

constexpr ModelId kModel = ModelId::QVDarvo;
const int kSamples = bench::sized(1000000, 1000);

// Keeps the block's bytes, as the trace sinks do, without decoding them.
class CopySink : public BlockSink {
public:
    bool begin(int64_t count) override {
        // Room for the byte after the samples that the serial rules store.
        bytes.resize(static_cast<qsizetype>(count) + 1);
        return true;
    }
    void store(int64_t at, const char* data, int64_t n) override {
        std::memcpy(bytes.data() + at, data, static_cast<std::size_t>(n));
    }

    QByteArray bytes;
};

// The window's side of the link and the simulated instrument of the model,
// which answers ":TRAC:DATA?" with one prepared block of kSamples samples.
struct Bench {
    explicit Bench(Wire wire) {
        resetGlobal();
        setUiServices(std::make_unique<ScriptedUi>());
        setSerialSettleMs(0);
        instrument = std::make_unique<bench::SimInstrument>(kModel, wire);
        error = instrument->error;
        sim::SimEngine& engine = *instrument->engine;
        engine.traces().setRecordLength(kSamples);
        const bench::PreparedTrace trace = bench::servePreparedTraces(engine, {QByteArrayLiteral("CH1")})[QByteArrayLiteral("CH1")];
        if (trace.samples.size() != kSamples) error = QStringLiteral("no channel 1 trace");
        samples = trace.samples;
        reply = trace.reply;
        conn = std::make_unique<Connection>(test::WindowSetup(kModel).ownedBy(0x2001).identity(id));
        conn->setTimeouts({std::chrono::milliseconds(5000), std::chrono::milliseconds(5000)});
        // The rules of the trace readout on each interface.
        rules.storesByteAfterSamples = wire == Wire::Pty;
        rules.terminator = wire == Wire::Pty ? BlockTerminator::HeldCr : BlockTerminator::CrArrived;
        rules.countLimit = kSamples;
        rules.limit = std::chrono::milliseconds(5000);
    }
    ~Bench() {
        if (conn) conn->fnc_Communication_close();
        conn.reset();
        instrument.reset();
    }

    // Asks for the block; false when the request did not go out.
    bool request() { return conn->fnc_SendTxt(QStringLiteral(":TRAC:DATA?")); }

    std::unique_ptr<bench::SimInstrument> instrument;
    QString error;
    QByteArray samples;  // what the block carries
    QByteArray reply;    // the whole reply: header, samples, LF CR
    InstrumentIdentity id;
    std::unique_ptr<Connection> conn;
    BlockRules rules;
};

void runBlockRead(benchmark::State& state, Wire wire) {
    Bench b(wire);
    if (!b.error.isEmpty()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    // The first command opens the link; the measured reads find it open.
    Transport* t = b.conn->fnc_Communication_open() ? b.conn->transport() : nullptr;
    if (!t) {
        state.SkipWithError("no link to the instrument");
        return;
    }
    CopySink sink;
    double blockUs = 0;
    double rawUs = 0;
    for (auto _ : state) {
        t->purge();
        if (!b.request()) {
            state.SkipWithError("the request did not go out");
            break;
        }
        const auto block0 = Clock::now();
        const BlockOutcome o = readDefiniteBlock(*t, b.rules, sink);
        const double us = usSince(block0);
        if (o.end != BlockEnd::Ok || o.count != kSamples ||
            std::memcmp(sink.bytes.constData(), b.samples.constData(), kSamples) != 0) {
            state.SkipWithError("the block read failed");
            break;
        }
        blockUs += us;
        // The benchmark's time is that of the block read alone.
        state.SetIterationTime(us / 1e6);

        // The same reply once more, read as plain bytes.
        t->purge();
        if (!b.request()) {
            state.SkipWithError("the request did not go out");
            break;
        }
        const auto raw0 = Clock::now();
        const ReadResult r = t->readBlock(b.reply.size());
        rawUs += usSince(raw0);
        if (!r.ok() || r.data != b.reply) {
            state.SkipWithError("the plain read failed");
            break;
        }
    }
    if (blockUs > 0 && rawUs > 0) {
        state.counters["ratio_vs_raw"] = blockUs / rawUs;
        state.counters["mb_per_s"] = static_cast<double>(kSamples) * static_cast<double>(state.iterations()) / blockUs;
    }
}

void registerBenchmarks() {
    // A few blocks over each wire: each iteration moves two megabytes.
    for (Wire w : {Wire::Pty, Wire::Tcp}) {
        const std::string name = std::string(w == Wire::Tcp ? "BlockReadTcp/" : "BlockReadPty/") +
                                 trevio::model(kModel).tag.toStdString();
        benchmark::RegisterBenchmark(name.c_str(), [w](benchmark::State& s) { runBlockRead(s, w); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(bench::repeats(20));
    }
}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerBenchmarks); }
