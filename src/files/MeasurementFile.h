// Writing and reading measurement (.mes) and settings (.set) databases for
// every model's file profile: one engine over plain data (the settings
// record, the identification, the notes and the sample buffers).
//
// The fnc* entry points trap every failure under the profile's window name
// ("Error in procedure fncSaveDataDB of Formular frmQVDarvo"), log it and
// show it, and return false. The loads are staged: they read into a copy
// and change the caller's state only when everything was read.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "files/FileSchema.h"
#include "link/InstrumentIdentity.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio {

class Database;

// What a measurement file holds of a window.
struct MeasurementState {
    SettingsRecord record;
    InstrumentIdentity identity;
    QString notes = QStringLiteral("-\r\n");  // the notes box
    TraceData traces;
    int16_t iLoadedDBVersion = 0;  // format version of the file last loaded
};

// The size of a trace's sample buffer and its element i (number: the
// reference or math trace).
int64_t sampleBufferSize(const TraceData& traces, SampleBuffer buffer, int number = 0);
int sampleAt(const TraceData& traces, SampleBuffer buffer, int64_t i, int number = 0);

// The last row of the data table: the largest sample count of the traces
// the data table holds, 0 at least.
int32_t dataRowsLast(const FileProfile& profile, const SettingsRecord& record);

// The steps themselves; each raises a ProcError when it fails.
void generateDatabase(const FileProfile& profile, const QString& path);
void writeDataRows(const FileProfile& profile, Database& db, const SettingsRecord& record, const TraceData& traces);
void writeSettingsRows(const FileProfile& profile, Database& db, const SettingsRecord& record);
void writeHeadRow(const FileProfile& profile, Database& db, const InstrumentIdentity& identity, const QString& notes,
                  const QDateTime& when);

// The head row as read. tagMatches is false for a file of another model.
struct HeadRow {
    bool tagMatches = true;
    QString tag;  // as stored
    InstrumentIdentity identity;
    QString notes;
    int16_t version = 0;
};
HeadRow readHeadRow(const FileProfile& profile, Database& db);
void readSettingsRows(const FileProfile& profile, Database& db, int version, SettingsRecord& record);
// Reads the samples into traces, which the counts of record have sized.
void readDataRows(const FileProfile& profile, Database& db, int version, const SettingsRecord& record,
                  TraceData& traces);

// Entry points on a database file (trailing blanks of sFile removed);
// context is the window's identification reply for the log entry.
bool fncGenerateDB(const FileProfile& profile, const QString& sFile, const QString& context);
bool fncSaveDataDB(const FileProfile& profile, const QString& sFile, const MeasurementState& state, const QString& context);
// The same with the record and the traces apart: a window's own traces are
// read where they are, never copied (off the event loop they must not
// change while the work runs).
bool fncSaveDataDB(const FileProfile& profile, const QString& sFile, const SettingsRecord& record,
                   const TraceData& traces, const QString& context);
bool fncSaveSetDB(const FileProfile& profile, const QString& sFile, const MeasurementState& state, const QString& context);
bool fncSaveHeadDB(const FileProfile& profile, const QString& sFile, const MeasurementState& state, const QString& context);
// Head row into state (identity but for sInstrumentInfo, notes, version). A
// file of another model is refused with the model message and changes nothing.
bool fncLoadHeadDB(const FileProfile& profile, const QString& sFile, MeasurementState& state, const QString& context);
// Settings rows into state and the sample buffers sized for their counts;
// on failure state is unchanged.
bool fncLoadSetDB(const FileProfile& profile, const QString& sFile, MeasurementState& state, const QString& context);
// Sample rows into state's buffers, which the settings load has sized.
bool fncLoadDataDB(const FileProfile& profile, const QString& sFile, MeasurementState& state, const QString& context);
// Head, settings and samples; state changes only when all three were read.
bool fncLoadFileDB(const FileProfile& profile, const QString& sFile, MeasurementState& state, const QString& context);
// The same read over a window's state before and its traces, given apart
// and never copied whole: the loaded state, its traces made afresh, goes to
// loaded (to be moved into the window) only when all three were read. Off
// the event loop traces are read there, and must not change while the load
// runs.
bool fncLoadFileDB(const FileProfile& profile, const QString& sFile, const MeasurementState& before,
                   const TraceData& traces, MeasurementState& loaded, const QString& context);
// Head and settings of a settings file, staged the same way.
bool fncLoadSettingsFileDB(const FileProfile& profile, const QString& sFile, MeasurementState& state,
                           const QString& context);
bool fncLoadSettingsFileDB(const FileProfile& profile, const QString& sFile, const MeasurementState& before,
                           const TraceData& traces, MeasurementState& loaded, const QString& context);

}  // namespace trevio
