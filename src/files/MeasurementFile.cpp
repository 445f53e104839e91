#include "files/MeasurementFile.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <sqlite3.h>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Waits.h"
#include "core/WorkerJob.h"
#include "files/Database.h"
#include "files/OutsideFile.h"
#include "readout/TraceRow.h"
#include "readout/TraceSizing.h"
#include "settings/SettingsMembers.h"

namespace trevio {

namespace {

// The text without leading and trailing blanks (line breaks stay).
QString withoutBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
    return text.mid(begin, end - begin);
}

QString withoutTrailingBlanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
    return text.left(end);
}

const SettingsMember& member(const QString& name) {
    const SettingsMember* m = findSettingsMember(name);
    if (!m) throw ProcError(3265, QStringLiteral("Item not found in this collection: ") + name);
    return *m;
}

int32_t countOf(const SettingsRecord& record, const QString& field) {
    SettingsRecord& r = const_cast<SettingsRecord&>(record);
    return *std::get<int32_t*>(member(field).slot(r));
}

// The buffer of one sample column.
using Buffer = TraceSamples;

Buffer bufferOf(TraceData& d, const SampleColumn& s) { return rawSamples(d, {s.buffer, s.number}); }

bool isLogic(const SampleColumn& s) { return isLogicTrace(s.buffer); }

// An INSERT of every column of a table, one parameter per column.
QString insertSql(const FileTable& table) {
    QStringList names, params;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        names << quoteIdentifier(table.columns[i].name);
        params << QStringLiteral("?%1").arg(i + 1);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoteIdentifier(table.name), names.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
}

void createTable(Database& db, const FileTable& table) {
    QStringList columns;
    for (const FileColumn& c : table.columns)
        columns << quoteIdentifier(c.name) + QLatin1Char(' ') + declaredType(c.type, c.size);
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table.name), columns.join(QLatin1Char(','))));
}

void bindField(Statement& st, int index, const FileColumn& column, SettingsRecord& record) {
    std::visit(
        [&](auto* value) {
            using T = std::remove_pointer_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) st.bindInt(index, *value ? -1 : 0);
            else if constexpr (std::is_same_v<T, double>) st.bindDouble(index, *value);
            else if constexpr (std::is_same_v<T, QString>) st.bindText(index, fixedField(*value, column.size));
            else st.bindInt(index, *value);
        },
        member(column.name).slot(record));
}

void writeRecordRow(Database& db, const FileTable& table, const SettingsRecord& record) {
    SettingsRecord copy = record;
    Statement insert = db.prepare(insertSql(table));
    for (std::size_t i = 0; i < table.columns.size(); ++i) bindField(insert, int(i + 1), table.columns[i], copy);
    insert.step();
}

// The current row's columns by name, the case of the letters ignored.
class RowReader {
public:
    RowReader(Statement& st, QString table) : st_(st), table_(std::move(table)) {
        for (int i = 0; i < st_.columnCount(); ++i) {
            const QString key = st_.columnName(i).toLower();
            if (!index_.contains(key)) index_.insert(key, i);
        }
    }
    int column(const QString& name) const {
        const auto it = index_.find(name.toLower());
        if (it == index_.end())
            throw ProcError(3265, QStringLiteral("Item not found in this collection: %1.%2").arg(table_, name));
        return *it;
    }
    bool has(const QString& name) const { return index_.contains(name.toLower()); }
    bool isNull(int c) const { return st_.isNull(c); }
    double number(int c, const QString& name) const {
        if (st_.isNull(c)) throw ProcError(94, QStringLiteral("Invalid use of Null: ") + name);
        switch (st_.columnType(c)) {
        case SQLITE_INTEGER: return double(st_.intAt(c));
        case SQLITE_FLOAT: return st_.doubleAt(c);
        default: {
            bool ok = false;
            const double v = st_.textAt(c).trimmed().toDouble(&ok);
            if (!ok) throw ProcError(13, QStringLiteral("Type mismatch: ") + name);
            return v;
        }
        }
    }
    // A whole number, a fraction rounded half to even, within lo..hi.
    int64_t whole(int c, const QString& name, int64_t lo, int64_t hi) const {
        // An integer, as this program stores every whole number, is taken as it is.
        if (st_.columnType(c) == SQLITE_INTEGER) {
            const int64_t v = st_.intAt(c);
            if (v < lo || v > hi) throw ProcError(6, QStringLiteral("Overflow: ") + name);
            return v;
        }
        const double v = std::nearbyint(number(c, name));
        if (!std::isfinite(v) || v < double(lo) || v > double(hi))
            throw ProcError(6, QStringLiteral("Overflow: ") + name);
        return int64_t(v);
    }
    QString text(int c, const QString& name) const {
        if (st_.isNull(c)) throw ProcError(94, QStringLiteral("Invalid use of Null: ") + name);
        return st_.textAt(c);
    }

private:
    Statement& st_;
    QString table_;
    QHash<QString, int> index_;
};

// The value of the row's column c into a field of the record.
void storeField(const RowReader& row, const FileColumn& column, int c, const MemberSlot& to) {
    std::visit(
        [&](auto* value) {
            using T = std::remove_pointer_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) *value = row.number(c, column.name) != 0;
            else if constexpr (std::is_same_v<T, double>) *value = row.number(c, column.name);
            else if constexpr (std::is_same_v<T, QString>)
                *value = withoutTrailingBlanks(row.text(c, column.name).left(column.size));
            else
                *value = T(row.whole(c, column.name, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        },
        to);
}

// An older file's value in place of a column it does not hold; a copied
// field reads the column it copies from the row.
void olderValue(const FileColumn& column, const RowReader* row, SettingsRecord& record) {
    if (column.older == OlderFile::Keep) return;
    if (column.older == OlderFile::Copy) {
        if (!row) throw ProcError(3021, QStringLiteral("No current record: ") + column.copyOf);
        const int c = row->column(column.copyOf);
        FileColumn from = column;
        from.name = column.copyOf;
        storeField(*row, from, c, member(column.name).slot(record));
        return;
    }
    std::visit(
        [&](auto* target) {
            using T = std::remove_pointer_t<decltype(target)>;
            if constexpr (std::is_same_v<T, QString>) {
                if (auto* s = std::get_if<QString>(&column.fallback)) *target = *s;
            } else if constexpr (std::is_same_v<T, bool>) {
                if (auto* b = std::get_if<bool>(&column.fallback)) *target = *b;
            } else {
                if (auto* d = std::get_if<double>(&column.fallback)) *target = T(*d);
                else if (auto* i = std::get_if<int>(&column.fallback)) *target = T(*i);
            }
        },
        member(column.name).slot(record));
}

void readRecordRow(Database& db, const FileTable& table, int version, SettingsRecord& record) {
    // A file older than the table never opens it.
    if (version < table.since) {
        for (const FileColumn& c : table.columns) {
            olderValue(c, nullptr, record);
            member(c.name).markRead(record);
        }
        return;
    }
    const bool anyRead = std::any_of(table.columns.begin(), table.columns.end(), [&](const FileColumn& c) {
        return version >= c.since || c.older == OlderFile::Copy;
    });
    Statement select = db.prepare(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(table.name)));
    const bool hasRow = select.step();
    if (anyRead && !hasRow) throw ProcError(3021, QStringLiteral("No current record: ") + table.name);
    RowReader row(select, table.name);
    for (const FileColumn& c : table.columns) {
        if (version >= c.since && (!c.optional || row.has(c.name)))
            storeField(row, c, row.column(c.name), member(c.name).slot(record));
        else olderValue(c, hasRow ? &row : nullptr, record);
        member(c.name).markRead(record);
    }
}

// Runs a step on the database file sFile under the trap of procedure. A
// failure is logged and shown at the trap; when the database is the private
// copy of a user's file, a damaged database or a full temporary folder is
// told naming the user's file instead.
template <typename Body>
bool trapped(const FileProfile& profile, const char* procedure, const QString& context, const QString& sFile,
             Body&& body) {
    const TrapSite site = TrapSite::form(QString::fromLatin1(procedure), profile.errorForm, context);
    subBusyOn();
    bool failed = false;
    // The database work runs off the event loop when the window allows it;
    // its failure is reported here.
    try {
        WorkerJob::run([&] { body(); });
    } catch (const std::exception& e) {
        failed = true;
        if (!reportForUserFile(withoutTrailingBlanks(sFile), site, e)) {
            const auto [number, text] = describeException(e);
            logTrappedError(site, number, text);
        }
    } catch (...) {
        failed = true;
        logTrappedError(site, 51, QStringLiteral("Internal error"));
    }
    subBusyOff();
    return !failed;
}

// Applies f to every single trace buffer of to and the same buffer of from,
// the raw samples and the display buffers.
template <typename F>
void forEachSingle(TraceData& to, const TraceData& from, F&& f) {
    for (const bool display : {false, true})
        for (const TraceKey& k : kSingleTraces) {
            const TraceSamples t = display ? displaySamples(to, k) : rawSamples(to, k);
            const TraceSamples s = display ? displaySamples(from, k) : rawSamples(from, k);
            if (t.codes) f(*t.codes, std::as_const(*s.codes));
            if (t.levels) f(*t.levels, std::as_const(*s.levels));
        }
}

// The traces sized for the counts of record as the sizing sizes before:
// the reference and math tables keep what before holds, a single trace the
// sizing makes anew is never copied from before, one it leaves alone keeps
// before's. The work runs off the event loop when the window allows it
// (before is then read there, which the window's hold keeps unchanged); a
// failure is reported here, as the sizing's own trap reports it.
bool sizedTraces(const FileProfile& profile, const SettingsRecord& record, const TraceData& before, TraceData& sized,
                 const QString& context) {
    const ModelDescription& m = model(profile.model);
    const int language = g().iLanguageOffset;
    return errorTrap(redimSite(m, context), [&] {
        TraceData made;
        WorkerJob::run([&] {
            made.iInstData_Ref = before.iInstData_Ref;
            made.iInstData_Math = before.iInstData_Math;
            made.iZoomData_Ref = before.iZoomData_Ref;
            made.iZoomData_Math = before.iZoomData_Math;
            redimDataFields(record, made, m, language);
            // A buffer made anew holds 6 elements at least.
            forEachSingle(made, before, [](auto& to, const auto& from) {
                if (to.empty()) to = from;
            });
        });
        sized = std::move(made);
        return true;
    }, false);
}

// The settings rows of sFile into record and the traces sized for their
// counts into sized (over before): the steps of a settings load.
bool loadSettingsInto(const FileProfile& profile, const QString& sFile, int version, SettingsRecord& record,
                      const TraceData& before, TraceData& sized, const QString& context) {
    SettingsRecord read = record;
    if (!trapped(profile, "fncLoadSetDB", context, sFile,
                 [&] { readSettingsRows(profile, *Database::openOutside(withoutTrailingBlanks(sFile)), version, read); }))
        return false;
    if (!sizedTraces(profile, read, before, sized, context)) return false;
    record = std::move(read);
    return true;
}

// Everything of a measurement state but its traces.
MeasurementState withoutTraces(const MeasurementState& state) {
    MeasurementState s;
    s.record = state.record;
    s.identity = state.identity;
    s.notes = state.notes;
    s.iLoadedDBVersion = state.iLoadedDBVersion;
    return s;
}

}  // namespace

int64_t sampleBufferSize(const TraceData& traces, SampleBuffer buffer, int number) {
    return bufferOf(const_cast<TraceData&>(traces), SampleColumn{{}, buffer, number}).size();
}

int sampleAt(const TraceData& traces, SampleBuffer buffer, int64_t i, int number) {
    return bufferOf(const_cast<TraceData&>(traces), SampleColumn{{}, buffer, number}).get(i);
}

int32_t dataRowsLast(const FileProfile& profile, const SettingsRecord& record) {
    int32_t last = 0;
    for (const SampleColumn& s : profile.samples) last = std::max(last, countOf(record, s.countField));
    return last;
}

void generateDatabase(const FileProfile& profile, const QString& path) {
    auto db = Database::create(path);
    createTable(*db, dataTable(profile));
    createTable(*db, profile.head);
    createTable(*db, profile.settings);
    createTable(*db, profile.refmath);
}

void writeDataRows(const FileProfile& profile, Database& db, const SettingsRecord& record, const TraceData& traces) {
    const int32_t last = dataRowsLast(profile, record);
    TraceData& d = const_cast<TraceData&>(traces);
    std::vector<Buffer> buffers;
    std::vector<int32_t> counts;
    for (const SampleColumn& s : profile.samples) {
        buffers.push_back(bufferOf(d, s));
        counts.push_back(countOf(record, s.countField));
    }
    db.exec(QStringLiteral("BEGIN"));
    Statement insert = db.prepare(insertSql(dataTable(profile)));
    // A column above its trace's count stays Null in every later row: it
    // is bound once, and the binding kept from row to row.
    std::vector<bool> nulled(buffers.size(), false);
    for (int32_t i = 0; i <= last; ++i) {
        insert.bindInt(1, i);
        for (std::size_t k = 0; k < buffers.size(); ++k) {
            // A trace that was never read may count past its buffer: those
            // samples are stored as 0, as a buffer sized for the count holds.
            if (i > counts[k]) {
                if (!nulled[k]) insert.bindNull(int(k + 2));
                nulled[k] = true;
            } else {
                insert.bindInt(int(k + 2), i < buffers[k].size() ? buffers[k].get(i) : 0);
            }
        }
        insert.step();
        insert.rewind();
    }
    db.exec(QStringLiteral("COMMIT"));
}

void writeSettingsRows(const FileProfile& profile, Database& db, const SettingsRecord& record) {
    writeRecordRow(db, profile.settings, record);
    writeRecordRow(db, profile.refmath, record);
}

void writeHeadRow(const FileProfile& profile, Database& db, const InstrumentIdentity& identity, const QString& notes,
                  const QDateTime& when) {
    Statement insert = db.prepare(insertSql(profile.head));
    const QHash<QString, QString> values{
        {"sTitle", fixedField(identity.sTitle, 80)},
        {"iDBVersion", QString::number(profile.version)},
        {"Datetime", when.toString(Qt::ISODate)},
        {"sNotes", withoutBlanks(notes).size() < 2 ? QStringLiteral("-") : notes},
        {"sDBInstrument", profile.tag},
        {"sFirmware", fixedField(identity.sFirmware, 80)},
        {"sSerial", fixedField(identity.sSerial, 80)},
        {"sHardware", fixedField(identity.sHardware, 80)},
        {"sManufactor", fixedField(identity.sManufactor, 80)},
        {"sInstrument", fixedField(identity.sInstrument, 80)},
    };
    for (std::size_t i = 0; i < profile.head.columns.size(); ++i)
        insert.bindText(int(i + 1), values.value(profile.head.columns[i].name));
    insert.step();
}

HeadRow readHeadRow(const FileProfile& profile, Database& db) {
    Statement select = db.prepare(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(profile.head.name)));
    if (!select.step()) throw ProcError(3021, QStringLiteral("No current record: head"));
    RowReader row(select, profile.head.name);
    HeadRow head;
    // An empty (Null) tag is no model's: the comparison itself fails.
    head.tag = row.text(row.column(QStringLiteral("sDBInstrument")), QStringLiteral("sDBInstrument"));
    head.tagMatches = profile.acceptedTags.contains(head.tag.trimmed());
    if (!head.tagMatches) return head;
    const auto field = [&](const char* name) {
        const QString n = QString::fromLatin1(name);
        return withoutTrailingBlanks(row.text(row.column(n), n).left(80));
    };
    head.identity.sTitle = field("sTitle");
    head.identity.sFirmware = field("sFirmware");
    head.identity.sSerial = field("sSerial");
    head.identity.sHardware = field("sHardware");
    head.identity.sManufactor = field("sManufactor");
    head.identity.sInstrument = field("sInstrument");
    head.notes = row.text(row.column(QStringLiteral("sNotes")), QStringLiteral("sNotes"));
    head.version = int16_t(row.whole(row.column(QStringLiteral("iDBVersion")), QStringLiteral("iDBVersion"),
                                     std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
    return head;
}

void readSettingsRows(const FileProfile& profile, Database& db, int version, SettingsRecord& record) {
    readRecordRow(db, profile.settings, version, record);
    readRecordRow(db, profile.refmath, version, record);
}

void readDataRows(const FileProfile& profile, Database& db, int version, const SettingsRecord& record,
                  TraceData& traces) {
    struct Read {
        const SampleColumn* sample;
        Buffer buffer;
        int32_t count;
        int column = -1;
    };
    std::vector<Read> reads;
    for (const SampleColumn& s : profile.samples) {
        Buffer b = bufferOf(traces, s);
        const int32_t count = countOf(record, s.countField);
        const int64_t upto = std::min<int64_t>(count, b.size() - 1);
        if (version >= s.since) {
            // Elements the rows do not reach hold 0.
            for (int64_t i = 0; i <= upto; ++i) b.set(i, 0);
            reads.push_back({&s, b, count});
        } else if (s.zeroBelow) {
            for (int64_t i = 0; i < b.size(); ++i) b.set(i, 0);
        }
    }
    if (reads.empty()) return;
    // The rows up to the last one the writer must store (the largest count
    // of the shown channels, logic channels 1 and 2 and sum trace) must all
    // be there; rows above it may be missing (the traces then hold 0 there).
    std::vector<bool> present(std::size_t(std::max(fncCalcMaxDataCount(record), 0)) + 1, false);
    auto requireRows = [&] {
        if (std::find(present.begin(), present.end(), false) != present.end())
            throw ProcError(3021, QStringLiteral("No current record: data"));
    };
    const QString table = quoteIdentifier(QStringLiteral("data"));
    // One pass over the rows of select. In stored order (inStoredOrder) the
    // pass gives up, false, at the first row that does not follow on in
    // lIndex order (an lIndex that is not a whole number above the one
    // before) and at the first value it cannot take: the rows are then read
    // again through the sorted query, which sees the rows in the order and
    // meets the failures that every load met before.
    auto readRows = [&](Statement& select, bool inStoredOrder) {
        std::fill(present.begin(), present.end(), false);
        if (!select.step()) return true;
        // The columns are found once; every row has them at the same places.
        const RowReader row(select, QStringLiteral("data"));
        const int lIndexColumn = row.column(QStringLiteral("lIndex"));
        for (Read& r : reads) r.column = row.column(r.sample->column);
        int64_t previous = std::numeric_limits<int64_t>::min();
        do {
            if (inStoredOrder) {
                if (select.columnType(lIndexColumn) != SQLITE_INTEGER || select.intAt(lIndexColumn) <= previous)
                    return false;
                previous = select.intAt(lIndexColumn);
            }
            if (row.isNull(lIndexColumn)) throw ProcError(94, QStringLiteral("Invalid use of Null: lIndex"));
            const int64_t i = row.whole(lIndexColumn, QStringLiteral("lIndex"), std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max());
            if (i < 0) continue;
            if (i < int64_t(present.size())) present[std::size_t(i)] = true;
            for (Read& r : reads) {
                if (i > r.count || i >= r.buffer.size()) continue;
                const bool logic = isLogic(*r.sample);
                r.buffer.set(i, int(row.whole(r.column, r.sample->column,
                                              logic ? 0 : std::numeric_limits<int16_t>::min(),
                                              logic ? 255 : std::numeric_limits<int16_t>::max())));
            }
        } while (select.step());
        return true;
    };
    // The rows of every file this program writes are stored in lIndex
    // order: read as they are stored, they need not be sorted, which for a
    // long record takes longer than the reading itself.
    bool read = false;
    {
        Statement stored = db.prepare(QStringLiteral("SELECT * FROM %1").arg(table));
        try {
            read = readRows(stored, true);
        } catch (const EngineError&) {
            throw;
        } catch (const ProcError&) {
        }
    }
    if (!read) {
        Statement sorted = db.prepare(
            QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, quoteIdentifier(QStringLiteral("lIndex"))));
        readRows(sorted, false);
    }
    requireRows();
}

bool fncGenerateDB(const FileProfile& profile, const QString& sFile, const QString& context) {
    return trapped(profile, "fncGenerateDB", context, sFile, [&] { generateDatabase(profile, withoutTrailingBlanks(sFile)); });
}

namespace {
std::unique_ptr<Database> openOwn(const QString& sFile) { return Database::openExisting(withoutTrailingBlanks(sFile)); }
std::unique_ptr<Database> openRead(const QString& sFile) { return Database::openOutside(withoutTrailingBlanks(sFile)); }
}  // namespace

bool fncSaveDataDB(const FileProfile& profile, const QString& sFile, const MeasurementState& state, const QString& context) {
    return fncSaveDataDB(profile, sFile, state.record, state.traces, context);
}

bool fncSaveDataDB(const FileProfile& profile, const QString& sFile, const SettingsRecord& record,
                   const TraceData& traces, const QString& context) {
    return trapped(profile, "fncSaveDataDB", context, sFile,
                   [&] { writeDataRows(profile, *openOwn(sFile), record, traces); });
}

bool fncSaveSetDB(const FileProfile& profile, const QString& sFile, const MeasurementState& state, const QString& context) {
    return trapped(profile, "fncSaveSetDB", context, sFile, [&] { writeSettingsRows(profile, *openOwn(sFile), state.record); });
}

bool fncSaveHeadDB(const FileProfile& profile, const QString& sFile, const MeasurementState& state, const QString& context) {
    return trapped(profile, "fncSaveHeadDB", context, sFile, [&] {
        writeHeadRow(profile, *openOwn(sFile), state.identity, state.notes, QDateTime::currentDateTime());
    });
}

bool fncLoadHeadDB(const FileProfile& profile, const QString& sFile, MeasurementState& state, const QString& context) {
    HeadRow head;
    if (!trapped(profile, "fncLoadHeadDB", context, sFile, [&] { head = readHeadRow(profile, *openRead(sFile)); }))
        return false;
    if (!head.tagMatches) {
        ui().messageBox(fncText(88) + QStringLiteral(" -> ") + head.tag, vbOKOnly | vbInformation, fncText(83));
        return false;
    }
    const QString info = state.identity.sInstrumentInfo;
    state.identity = head.identity;
    state.identity.sInstrumentInfo = info;
    state.notes = head.notes;
    state.iLoadedDBVersion = head.version;
    return true;
}

bool fncLoadSetDB(const FileProfile& profile, const QString& sFile, MeasurementState& state, const QString& context) {
    SettingsRecord record = state.record;
    TraceData traces;
    if (!loadSettingsInto(profile, sFile, state.iLoadedDBVersion, record, state.traces, traces, context)) return false;
    carryGenerations(traces, record, state.traces, state.record);
    state.record = std::move(record);
    state.traces = std::move(traces);
    return true;
}

bool fncLoadDataDB(const FileProfile& profile, const QString& sFile, MeasurementState& state, const QString& context) {
    TraceData traces = state.traces;
    if (!trapped(profile, "fncLoadDataDB", context, sFile,
                 [&] { readDataRows(profile, *openRead(sFile), state.iLoadedDBVersion, state.record, traces); }))
        return false;
    carryGenerations(traces, state.record, state.traces, state.record);
    state.traces = std::move(traces);
    return true;
}

namespace {

// A file's head and settings, and with withSamples its samples too, read
// into a state staged from before; loaded takes it once every step is done.
bool loadStaged(const FileProfile& profile, const QString& sFile, const MeasurementState& before,
                const TraceData& traces, MeasurementState& loaded, const QString& context, bool withSamples) {
    MeasurementState staged = withoutTraces(before);
    if (!fncLoadHeadDB(profile, sFile, staged, context) ||
        !loadSettingsInto(profile, sFile, staged.iLoadedDBVersion, staged.record, traces, staged.traces, context))
        return false;
    // The samples are read into the traces just sized, which nothing else holds.
    if (withSamples && !trapped(profile, "fncLoadDataDB", context, sFile, [&] {
            readDataRows(profile, *openRead(sFile), staged.iLoadedDBVersion, staged.record, staged.traces);
        }))
        return false;
    // Samples the same as those the window holds keep their generation.
    carryGenerations(staged.traces, staged.record, traces, before.record);
    loaded = std::move(staged);
    return true;
}

// The load into the state itself, which keeps what it held when a step fails.
bool loadInPlace(const FileProfile& profile, const QString& sFile, MeasurementState& state, const QString& context,
                 bool withSamples) {
    MeasurementState loaded;
    if (!loadStaged(profile, sFile, state, state.traces, loaded, context, withSamples)) return false;
    state = std::move(loaded);
    return true;
}

}  // namespace

bool fncLoadSettingsFileDB(const FileProfile& profile, const QString& sFile, MeasurementState& state,
                           const QString& context) {
    return loadInPlace(profile, sFile, state, context, false);
}

bool fncLoadSettingsFileDB(const FileProfile& profile, const QString& sFile, const MeasurementState& before,
                           const TraceData& traces, MeasurementState& loaded, const QString& context) {
    return loadStaged(profile, sFile, before, traces, loaded, context, false);
}

bool fncLoadFileDB(const FileProfile& profile, const QString& sFile, MeasurementState& state, const QString& context) {
    return loadInPlace(profile, sFile, state, context, true);
}

bool fncLoadFileDB(const FileProfile& profile, const QString& sFile, const MeasurementState& before,
                   const TraceData& traces, MeasurementState& loaded, const QString& context) {
    return loadStaged(profile, sFile, before, traces, loaded, context, true);
}

}  // namespace trevio
