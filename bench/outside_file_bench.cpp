// Taking in a chosen file before a load: a measurement of two channels of
// 1,000,000 samples, a container whose stream expands to 1 GiB (its true
// length stated), and one that claims 100 MB while its stream runs on to
// 1 GiB. For each: the time, and the peak memory the intake adds against the
// natural baseline, the bytes it expands. Reports held_over_expanded (the
// added peak per byte expanded; near 0 when the expansion streams, 1 or more
// when a file is held whole).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <memory>

#include "core/ProgramFolder.h"
#include "core/UiServices.h"
#include "files/Container.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "files/OutsideFile.h"
#include "model/ModelDescription.h"
#include "readout/TraceSizing.h"
#include "PeakMemory.h"
#include "QtBenchMain.h"
#include "support/HostileFiles.h"
#include "support/ScriptedUi.h"

namespace {

using namespace trevio;
using bench::resetPeak;
using bench::statusKb;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QString measurementFile(const QDir& folder) {
    constexpr int32_t kSamples = 1000000;
    const FileProfile& p = *fileProfile(ModelId::QVDarvo);
    MeasurementState s;
    s.record.boViewSignal_A = s.record.boViewSignal_B = true;
    s.record.lSignal_A_Datencount = s.record.lSignal_B_Datencount = kSamples;
    subRedimDataFields(s.record, s.traces, model(ModelId::QVDarvo));
    for (int32_t i = 0; i <= kSamples; ++i) {
        s.traces.iInstData_Signal_A[std::size_t(i)] = int16_t(i % 256);
        s.traces.iInstData_Signal_B[std::size_t(i)] = int16_t((i / 7) % 256);
    }
    const QString db = folder.filePath("savetemp.mdb");
    fncGenerateDB(p, db, {});
    fncSaveDataDB(p, db, s, {});
    fncSaveSetDB(p, db, s, {});
    fncSaveHeadDB(p, db, s, {});
    fncCompressFile(db, folder.filePath("run.mes"));
    return folder.filePath("run.mes");
}

void TakeInFile(benchmark::State& state) {
    setUiServices(std::make_unique<ScriptedUi>());
    const QDir folder(programFolder());
    QString file;
    qint64 expanded = 0;
    bool expectLoad = false;
    switch (state.range(0)) {
    case 0:
        state.SetLabel("measurement");
        file = measurementFile(folder);
        expectLoad = true;
        break;
    case 1:
        state.SetLabel("1 GiB stream, true length");
        file = folder.filePath("bomb.mes");
        writeFile(file, test::zeroContainer(qint64(1) << 30, int32_t((qint64(1) << 30) - 1)));
        break;
    default:
        state.SetLabel("1 GiB stream claiming 100 MB");
        file = folder.filePath("liar.mes");
        writeFile(file, test::zeroContainer(qint64(1) << 30, 100000000 - 1));
        break;
    }
    const QString target = folder.filePath("loadtemp.mdb");
    double ms = 0;
    qint64 addedKb = 0;
    bool ok = true;
    for (auto _ : state) {
        QFile::remove(target);
        ok = ok && resetPeak();
        const qint64 before = statusKb("VmRSS:");
        const auto t0 = std::chrono::steady_clock::now();
        const bool taken = fncExpandOutsideFile(file, target, QString(), globalSite(QStringLiteral("fncExpandOutsideFile")));
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        addedKb = std::max(addedKb, statusKb("VmHWM:") - before);
        ok = ok && taken == expectLoad;
        expanded = std::max(expanded, QFile(target).size());
    }
    if (!ok) {
        state.SkipWithError("the intake did not end as expected");
        return;
    }
    // A refused file leaves no target: measure against what its stream holds.
    if (!expectLoad) expanded = state.range(0) == 1 ? qint64(1) << 30 : 100000000;
    state.counters["ms"] = ms / double(state.iterations());
    state.counters["added_peak_MB"] = double(addedKb) / 1024.0;
    state.counters["expanded_MB"] = double(expanded) / 1e6;
    state.counters["held_over_expanded"] = double(addedKb) * 1024.0 / double(expanded);
}
BENCHMARK(TakeInFile)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void registerNothing() {}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerNothing); }
