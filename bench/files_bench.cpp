// Saving and loading a measurement of two channels of 1,000,000 and of
// 16,777,216 samples each (the short mode: 1,000 alone), as the window does
// it: the database built in the temporary folder (schema, data rows,
// settings and head rows) and compressed into the .mes container, then the
// container expanded and loaded in stages into a fresh state. Against the
// bare work underneath on the same values: the same rows of the same data
// table inserted into a new SQLite database with one prepared statement in
// one transaction and selected back with another, and the same database
// deflated at zlib's default level into a file and inflated back into
// another, a piece at a time (as zlib's own example does). The database work
// and the compression are timed apart on both sides; file_over_bare is the
// whole (1 when the file's engine costs nothing beyond the bare work, 2 when
// it costs twice as much).
//
// peak_over_samples: the most the process's resident size grows during the
// save, and during the load, over the bytes of the two channels' sample
// buffers (the load's own result counted: 1 when nothing but the loaded
// samples is held); bare_peak_over_samples the same for the bare work.
//
// LoadRowOrder: the Load of a 2-channel measurement of 16,777,216 samples
// per trace (the short mode: 1,000), saved by the window's road, expanded
// and its database read into a fresh state (load_ms), against the same
// file whose first two rows are stored the other way round (sorted_load_ms):
// that file is read through the query sorted by lIndex, the road every Load
// took before. load_over_sorted is the database part of the two loads,
// whole_load_over_sorted the whole Load with its expansion (expand_ms).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <sqlite3.h>
#include <zlib.h>

#include "core/ProgramFolder.h"
#include "files/Container.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "files/OutsideFile.h"
#include "model/ModelDescription.h"
#include "readout/TraceSizing.h"
#include "PeakMemory.h"
#include "QtBenchMain.h"

namespace {

using namespace trevio;


double millisecondsOf(const auto& work) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

MeasurementState measurement(ModelId id, int32_t samples) {
    MeasurementState s;
    s.record.boViewSignal_A = s.record.boViewSignal_B = true;
    s.record.lSignal_A_Datencount = s.record.lSignal_B_Datencount = samples;
    subRedimDataFields(s.record, s.traces, model(id));
    for (int32_t i = 0; i <= samples; ++i) {
        s.traces.iInstData_Signal_A[std::size_t(i)] = int16_t(i % 256);
        s.traces.iInstData_Signal_B[std::size_t(i)] = int16_t((i / 7) % 256);
    }
    return s;
}

// The bare rows of the data table: lIndex, the two channels and, for every
// other sample column of the table, its row-0 value and Null above it, as
// the file holds them.
bool bareInsert(const QString& path, const MeasurementState& s, int columns, int32_t samples) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) return false;
    QByteArray create = "CREATE TABLE data (lIndex INTEGER";
    QByteArray insertSql = "INSERT INTO data VALUES (?1";
    for (int c = 2; c <= columns; ++c) {
        create += ", c" + QByteArray::number(c) + " SMALLINT";
        insertSql += ", ?" + QByteArray::number(c);
    }
    create += ")";
    insertSql += ")";
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, insertSql.constData(), -1, &insert, nullptr);
    for (int32_t i = 0; i <= samples; ++i) {
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_int(insert, 2, s.traces.iInstData_Signal_A[std::size_t(i)]);
        sqlite3_bind_int(insert, 3, s.traces.iInstData_Signal_B[std::size_t(i)]);
        for (int c = 4; c <= columns; ++c) {
            if (i == 0) sqlite3_bind_int(insert, c, 0);
            else sqlite3_bind_null(insert, c);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

bool bareSelect(const QString& path, std::vector<int16_t>& a, std::vector<int16_t>& b, int32_t samples) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* select = nullptr;
    // The rows as they are stored, in lIndex order: no sort.
    sqlite3_prepare_v2(db, "SELECT * FROM data", -1, &select, nullptr);
    int64_t rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        const int i = sqlite3_column_int(select, 0);
        if (i >= 0 && std::size_t(i) < a.size()) {
            a[std::size_t(i)] = int16_t(sqlite3_column_int(select, 1));
            b[std::size_t(i)] = int16_t(sqlite3_column_int(select, 2));
        }
        ++rows;
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows == samples + 1;
}

// zlib over a file into a file, and back, a piece at a time.
constexpr std::size_t kBarePiece = std::size_t(1) << 18;

bool bareCompress(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    std::vector<char> ib(kBarePiece), ob(kBarePiece);
    int flush = Z_NO_FLUSH;
    bool ok = true;
    do {
        const qint64 n = in.read(ib.data(), qint64(ib.size()));
        if (n < 0) ok = false;
        flush = n <= 0 || in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(ib.data());
        z.avail_in = uInt(std::max<qint64>(n, 0));
        do {
            z.next_out = reinterpret_cast<Bytef*>(ob.data());
            z.avail_out = uInt(ob.size());
            deflate(&z, flush);
            const qint64 made = qint64(ob.size()) - z.avail_out;
            ok = ok && out.write(ob.data(), made) == made;
        } while (z.avail_out == 0);
    } while (ok && flush != Z_FINISH);
    deflateEnd(&z);
    return ok;
}

bool bareExpand(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    std::vector<char> ib(kBarePiece), ob(kBarePiece);
    int rc = Z_OK;
    bool ok = true;
    while (ok && rc != Z_STREAM_END) {
        const qint64 n = in.read(ib.data(), qint64(ib.size()));
        if (n <= 0) ok = false;
        z.next_in = reinterpret_cast<Bytef*>(ib.data());
        z.avail_in = uInt(std::max<qint64>(n, 0));
        do {
            z.next_out = reinterpret_cast<Bytef*>(ob.data());
            z.avail_out = uInt(ob.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) ok = false;
            const qint64 made = qint64(ob.size()) - z.avail_out;
            ok = ok && out.write(ob.data(), made) == made;
        } while (ok && z.avail_out == 0);
    }
    inflateEnd(&z);
    return ok;
}

void MeasurementFile(benchmark::State& state) {
    // One model of each file layout: the first and the second generation.
    const ModelId id = state.range(0) == 0 ? ModelId::QVDarvo : state.range(0) == 1 ? ModelId::QVDarvo_2 : ModelId::QVCendo_2;
    const int32_t samples = int32_t(state.range(1));
    state.SetLabel(model(id).tag.toStdString());
    const FileProfile& profile = *fileProfile(id);
    const MeasurementState saved = measurement(id, samples);
    const double sampleBytes = double(saved.traces.iInstData_Signal_A.size() * sizeof(int16_t) +
                                      saved.traces.iInstData_Signal_B.size() * sizeof(int16_t));
    const QDir folder(programFolder());
    const QString db = folder.filePath("savetemp.mdb"), mes = folder.filePath("bench.mes"),
                  back = folder.filePath("loadtemp.mdb"), bare = folder.filePath("bare.mdb"),
                  bareZ = folder.filePath("bare.z"), bareBack = folder.filePath("bareback.mdb");
    double fileDb = 0, fileZip = 0, bareDb = 0, bareZip = 0;
    qint64 filePeak = 0, barePeak = 0;
    bool ok = true;
    for (auto _ : state) {
        filePeak = std::max(filePeak, bench::addedPeakBytes([&] {
            fileDb += millisecondsOf([&] {
                ok = ok && fncGenerateDB(profile, db, {}) && fncSaveDataDB(profile, db, saved, {}) &&
                     fncSaveSetDB(profile, db, saved, {}) && fncSaveHeadDB(profile, db, saved, {});
            });
            fileZip += millisecondsOf([&] { ok = ok && fncCompressFile(db, mes); });
        }));
        filePeak = std::max(filePeak, bench::addedPeakBytes([&] {
            fileZip += millisecondsOf([&] {
                ok = ok && fncExpandOutsideFile(mes, back, {}, globalSite(QStringLiteral("fncExpandOutsideFile")));
            });
            fileDb += millisecondsOf([&] {
                MeasurementState loaded;
                ok = ok && fncLoadFileDB(profile, back, loaded, {}) &&
                     loaded.traces.iInstData_Signal_B[std::size_t(samples)] ==
                         saved.traces.iInstData_Signal_B[std::size_t(samples)];
            });
        }));
        QFile::remove(back);
        barePeak = std::max(barePeak, bench::addedPeakBytes([&] {
            bareDb += millisecondsOf(
                [&] { ok = ok && bareInsert(bare, saved, int(dataTable(profile).columns.size()), samples); });
            bareZip += millisecondsOf([&] { ok = ok && bareCompress(bare, bareZ); });
        }));
        barePeak = std::max(barePeak, bench::addedPeakBytes([&] {
            bareZip += millisecondsOf([&] { ok = ok && bareExpand(bareZ, bareBack); });
            bareDb += millisecondsOf([&] {
                std::vector<int16_t> a(std::size_t(samples) + 1), b(std::size_t(samples) + 1);
                ok = ok && bareSelect(bareBack, a, b, samples) &&
                     b[std::size_t(samples)] == saved.traces.iInstData_Signal_B[std::size_t(samples)];
            });
        }));
        // The bare database came back whole.
        ok = ok && QFileInfo(bareBack).size() == QFileInfo(bare).size();
        for (const QString& f : {db, mes, bare, bareZ, bareBack}) QFile::remove(f);
    }
    if (!ok) {
        state.SkipWithError("the measurement did not round-trip");
        return;
    }
    const double n = double(state.iterations());
    state.counters["file_db_ms"] = fileDb / n;
    state.counters["file_zlib_ms"] = fileZip / n;
    state.counters["bare_db_ms"] = bareDb / n;
    state.counters["bare_zlib_ms"] = bareZip / n;
    state.counters["db_over_bare"] = fileDb / bareDb;
    state.counters["zlib_over_bare"] = fileZip / bareZip;
    state.counters["file_over_bare"] = (fileDb + fileZip) / (bareDb + bareZip);
    if (filePeak >= 0 && barePeak >= 0) {
        state.counters["peak_MB"] = double(filePeak) / 1e6;
        state.counters["peak_over_samples"] = double(filePeak) / sampleBytes;
        state.counters["bare_peak_over_samples"] = double(barePeak) / sampleBytes;
    }
}
BENCHMARK(MeasurementFile)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int64_t samples : {int64_t(bench::sized(1000000, 1000)), int64_t(1) << 24}) {
            if (samples > 1000000 && bench::shortMode()) continue;
            for (int layout = 0; layout <= 2; ++layout) b->Args({layout, samples});
        }
    })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void LoadRowOrder(benchmark::State& state) {
    const ModelId id = ModelId::QVDarvo;
    const int32_t samples = int32_t(state.range(0));
    const FileProfile& profile = *fileProfile(id);
    const MeasurementState saved = measurement(id, samples);
    const QDir folder(programFolder());
    const QString db = folder.filePath("savetemp.mdb"), mes = folder.filePath("order.mes"),
                  back = folder.filePath("loadtemp.mdb");
    bool ok = fncGenerateDB(profile, db, {}) && fncSaveDataDB(profile, db, saved, {}) &&
              fncSaveSetDB(profile, db, saved, {}) && fncSaveHeadDB(profile, db, saved, {}) &&
              fncCompressFile(db, mes);
    QFile::remove(db);
    double expandMs = 0, loadMs = 0, sortedMs = 0;
    const auto loadInto = [&](MeasurementState& loaded) { return fncLoadFileDB(profile, back, loaded, {}); };
    for (auto _ : state) {
        expandMs += millisecondsOf(
            [&] { ok = ok && fncExpandOutsideFile(mes, back, {}, globalSite(QStringLiteral("fncExpandOutsideFile"))); });
        MeasurementState inOrder, swapped;
        loadMs += millisecondsOf([&] { ok = ok && loadInto(inOrder); });
        // The rows of lIndex 0 and 1 get the row ids -1 and -2: they come
        // first in the table, the other way round.
        sqlite3* edit = nullptr;
        ok = ok && sqlite3_open(QFile::encodeName(back).constData(), &edit) == SQLITE_OK &&
             sqlite3_exec(edit, "UPDATE data SET rowid = -1 - lIndex WHERE lIndex IN (0, 1)", nullptr, nullptr,
                          nullptr) == SQLITE_OK;
        sqlite3_close(edit);
        sortedMs += millisecondsOf([&] { ok = ok && loadInto(swapped); });
        ok = ok && inOrder.traces.iInstData_Signal_A == saved.traces.iInstData_Signal_A &&
             inOrder.traces.iInstData_Signal_B == saved.traces.iInstData_Signal_B &&
             swapped.traces.iInstData_Signal_A == saved.traces.iInstData_Signal_A &&
             swapped.traces.iInstData_Signal_B == saved.traces.iInstData_Signal_B;
        QFile::remove(back);
    }
    QFile::remove(mes);
    if (!ok) {
        state.SkipWithError("the measurement did not load the same by both roads");
        return;
    }
    const double n = double(state.iterations());
    state.counters["expand_ms"] = expandMs / n;
    state.counters["load_ms"] = loadMs / n;
    state.counters["sorted_load_ms"] = sortedMs / n;
    state.counters["load_over_sorted"] = loadMs / sortedMs;
    state.counters["whole_load_over_sorted"] = (expandMs + loadMs) / (expandMs + sortedMs);
}
BENCHMARK(LoadRowOrder)
    ->Arg(bench::sized(int64_t(1) << 24, int64_t(1000)))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void registerNothing() {}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerNothing); }
