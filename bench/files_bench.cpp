// Saving and loading a measurement of two channels of 1,000,000 samples
// each. MeasurementFile: the database built (schema, data rows, settings
// and head rows), compressed into the container, expanded again and loaded
// in stages into a fresh state; against the bare work underneath: the same
// 1,000,001 rows of three integers inserted into a new SQLite table in one
// transaction and selected back, and zlib over the same database bytes.
// Reports both times and their ratio (bare_over_file: 1 when the file's
// engine costs nothing beyond that work, 0.5 when it costs twice as much).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <sqlite3.h>

#include "files/Container.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "model/ModelDescription.h"
#include "readout/TraceSizing.h"
#include "core/ProgramFolder.h"
#include "QtBenchMain.h"

namespace {

using namespace trevio;

const int32_t kSamples = bench::sized(1000000, 1000);

double millisecondsOf(const auto& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

MeasurementState measurement(ModelId id) {
    MeasurementState s;
    s.record.boViewSignal_A = s.record.boViewSignal_B = true;
    s.record.lSignal_A_Datencount = s.record.lSignal_B_Datencount = kSamples;
    subRedimDataFields(s.record, s.traces, model(id));
    for (int32_t i = 0; i <= kSamples; ++i) {
        s.traces.iInstData_Signal_A[std::size_t(i)] = int16_t(i % 256);
        s.traces.iInstData_Signal_B[std::size_t(i)] = int16_t((i / 7) % 256);
    }
    return s;
}

// The bare rows: insert and select back, one transaction, one statement.
bool bareRows(const QString& path, const MeasurementState& s) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; CREATE TABLE data (lIndex INTEGER, a SMALLINT, b SMALLINT); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO data VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
    for (int32_t i = 0; i <= kSamples; ++i) {
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_int(insert, 2, s.traces.iInstData_Signal_A[std::size_t(i)]);
        sqlite3_bind_int(insert, 3, s.traces.iInstData_Signal_B[std::size_t(i)]);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM data ORDER BY lIndex", -1, &select, nullptr);
    int64_t sum = 0, rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        sum += sqlite3_column_int(select, 1) + sqlite3_column_int(select, 2);
        ++rows;
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    return rows == kSamples + 1;
}

void MeasurementFile(benchmark::State& state) {
    // One model of each file layout: the first and the second generation.
    const ModelId id = state.range(0) == 0 ? ModelId::QVDarvo : state.range(0) == 1 ? ModelId::QVDarvo_2 : ModelId::QVCendo_2;
    state.SetLabel(model(id).tag.toStdString());
    const FileProfile& profile = *fileProfile(id);
    const MeasurementState saved = measurement(id);
    const QDir folder(programFolder());
    const QString db = folder.filePath("savetemp.mdb"), back = folder.filePath("loadtemp.mdb"),
                  bare = folder.filePath("bare.mdb");
    double fileMs = 0, bareMs = 0;
    bool ok = true;
    for (auto _ : state) {
        fileMs += millisecondsOf([&] {
            ok = ok && fncGenerateDB(profile, db, {}) && fncSaveDataDB(profile, db, saved, {}) &&
                 fncSaveSetDB(profile, db, saved, {}) && fncSaveHeadDB(profile, db, saved, {});
            QByteArray container, expanded;
            ok = ok && compressContainer(readAll(db), container) == ContainerStatus::Ok &&
                 expandContainer(container, expanded) == ContainerStatus::Ok;
            QFile out(back);
            ok = ok && out.open(QIODevice::WriteOnly) && out.write(expanded) == expanded.size();
            out.close();
            MeasurementState loaded;
            ok = ok && fncLoadFileDB(profile, back, loaded, {}) &&
                 loaded.traces.iInstData_Signal_B[kSamples] == saved.traces.iInstData_Signal_B[kSamples];
        });
        const QByteArray bytes = readAll(db);
        bareMs += millisecondsOf([&] {
            ok = ok && bareRows(bare, saved);
            QByteArray container, expanded;
            ok = ok && compressContainer(bytes, container) == ContainerStatus::Ok &&
                 expandContainer(container, expanded) == ContainerStatus::Ok;
        });
    }
    if (!ok) {
        state.SkipWithError("the measurement did not round-trip");
        return;
    }
    const double n = double(state.iterations());
    state.counters["file_ms"] = fileMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["bare_over_file"] = bareMs / fileMs;
}
BENCHMARK(MeasurementFile)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void registerNothing() {}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerNothing); }
