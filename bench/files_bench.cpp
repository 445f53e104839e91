// Saving and loading a measurement of two channels of 1,000,000 samples
// each, as the window does it: the database built in the temporary folder
// (schema, data rows, settings and head rows) and compressed into the .mes
// container, then the container expanded and loaded in stages into a fresh
// state. Against the bare work underneath on the same values: the same
// 1,000,001 rows of the same data table inserted into a new SQLite database
// with one prepared statement in one transaction and selected back with
// another, and zlib's compress and uncompress over the same database bytes,
// each file written whole. The database work and the compression are timed
// apart on both sides; file_over_bare is the whole (1 when the file's
// engine costs nothing beyond the bare work, 2 when it costs twice as much).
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

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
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

// The bare rows of the data table: lIndex, the two channels and, for every
// other sample column of the table, its row-0 value and Null above it, as
// the file holds them.
bool bareInsert(const QString& path, const MeasurementState& s, int columns) {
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
    for (int32_t i = 0; i <= kSamples; ++i) {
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

bool bareSelect(const QString& path, std::vector<int16_t>& a, std::vector<int16_t>& b) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM data ORDER BY lIndex", -1, &select, nullptr);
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
    return rows == kSamples + 1;
}

// zlib over a file into a file, and back, each written whole.
bool bareCompress(const QString& from, const QString& to) {
    const QByteArray in = readAll(from);
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.constData()),
                 uLong(in.size())) != Z_OK)
        return false;
    out.truncate(qsizetype(size));
    return writeAll(to, out);
}

bool bareExpand(const QString& from, const QString& to, qsizetype length) {
    const QByteArray in = readAll(from);
    uLongf size = uLongf(length);
    QByteArray out(length, Qt::Uninitialized);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.constData()),
                   uLong(in.size())) != Z_OK)
        return false;
    return writeAll(to, out);
}

void MeasurementFile(benchmark::State& state) {
    // One model of each file layout: the first and the second generation.
    const ModelId id = state.range(0) == 0 ? ModelId::QVDarvo : state.range(0) == 1 ? ModelId::QVDarvo_2 : ModelId::QVCendo_2;
    state.SetLabel(model(id).tag.toStdString());
    const FileProfile& profile = *fileProfile(id);
    const MeasurementState saved = measurement(id);
    const QDir folder(programFolder());
    const QString db = folder.filePath("savetemp.mdb"), mes = folder.filePath("bench.mes"),
                  back = folder.filePath("loadtemp.mdb"), bare = folder.filePath("bare.mdb"),
                  bareZ = folder.filePath("bare.z"), bareBack = folder.filePath("bareback.mdb");
    double fileDb = 0, fileZip = 0, bareDb = 0, bareZip = 0;
    bool ok = true;
    for (auto _ : state) {
        fileDb += millisecondsOf([&] {
            ok = ok && fncGenerateDB(profile, db, {}) && fncSaveDataDB(profile, db, saved, {}) &&
                 fncSaveSetDB(profile, db, saved, {}) && fncSaveHeadDB(profile, db, saved, {});
        });
        fileZip += millisecondsOf([&] {
            ok = ok && fncCompressFile(db, mes) && fncExpandOutsideFile(mes, back, {}, globalSite(QStringLiteral("fncExpandOutsideFile")));
        });
        fileDb += millisecondsOf([&] {
            MeasurementState loaded;
            ok = ok && fncLoadFileDB(profile, back, loaded, {}) &&
                 loaded.traces.iInstData_Signal_B[kSamples] == saved.traces.iInstData_Signal_B[kSamples];
        });
        std::vector<int16_t> a(kSamples + 1), b(kSamples + 1);
        bareDb += millisecondsOf([&] {
            ok = ok && bareInsert(bare, saved, int(dataTable(profile).columns.size())) && bareSelect(bare, a, b);
        });
        ok = ok && b[kSamples] == saved.traces.iInstData_Signal_B[kSamples];
        const qsizetype length = QFileInfo(db).size();
        bareZip += millisecondsOf([&] { ok = ok && bareCompress(db, bareZ) && bareExpand(bareZ, bareBack, length); });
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
}
BENCHMARK(MeasurementFile)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void registerNothing() {}

}  // namespace

int main(int argc, char** argv) { return trevio::bench::runQtBenchmarks(argc, argv, registerNothing); }
