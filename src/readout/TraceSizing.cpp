#include "readout/TraceSizing.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "readout/TraceKinds.h"
#include "readout/TraceRow.h"
#include "strings/StringData.h"
#include "strings/StringTable.h"

namespace trevio {

namespace {

// The last index of a single trace's buffer for n samples or points.
int64_t singleUpper(int32_t n) { return n >= 6 ? int64_t(n) + 2 : 5; }

// The last index of a table's sample dimension for the counts of traces
// 1 .. rows - 1 (row 0 belongs to no trace).
int64_t tableUpper(std::span<const TraceRecord> records, int32_t TraceRecord::*count) {
    int64_t largest = 3;
    for (std::size_t n = 1; n < records.size(); ++n) largest = std::max<int64_t>(largest, records[n].*count);
    return largest + 2;
}

template <typename T>
void createAnew(std::vector<T>& buffer, int32_t n) {
    std::vector<T>(std::size_t(singleUpper(n) + 1), T(0)).swap(buffer);
}

// Creates the raw arrays (or the display buffers) of the single traces anew
// for their counts, in the order A, B, C, D, (E, F,) ADD1.
void createSingles(const SettingsRecord& r, TraceData& d, bool display, bool fourLogic) {
    for (const TraceId id : {TraceId::A, TraceId::B, TraceId::C, TraceId::D, TraceId::E, TraceId::F, TraceId::ADD1}) {
        if (!fourLogic && (id == TraceId::E || id == TraceId::F)) continue;
        const TraceRecord t = traceRecord(r, {id});
        const int32_t n = display ? t.lSignal_ZoomDatencount : t.lSignal_Datencount;
        const TraceSamples s = display ? displaySamples(d, {id}) : rawSamples(d, {id});
        if (s.codes) createAnew(*s.codes, n);
        if (s.levels) createAnew(*s.levels, n);
    }
}

// One count the sizing takes, named for the failure text.
struct Count {
    const char* field;
    int32_t value;
};

// A count below 0 is no trace's (a damaged file's) and is refused like one
// past the record limit. Error.log says why in English, the box in the
// language of languageOffset, after the run-time error's number and
// description.
void checkCount(const Count& c, int languageOffset) {
    if (c.value >= 0 && c.value <= kTraceCountLimit) return;
    const auto why = [&](int offset) {
        const QString text =
            textOfLanguage(offset, c.value < 0 ? 914 : 913).arg(QLatin1String(c.field)).arg(c.value);
        return c.value < 0 ? text : text.arg(kTraceCountLimit);
    };
    const QString overflow = QStringLiteral("Overflow: ");
    throw ProcError(6, overflow + why(strings::kEnglishOffset),
                    QStringLiteral("6 -> ") + overflow + why(languageOffset));
}

// Refuses a trace's sample or display count below 0 or past the record
// limit, naming its field.
void checkTrace(const SettingsRecord& r, TraceKey key, int languageOffset) {
    const TraceRecord t = traceRecord(r, key);
    for (const auto& [suffix, value] : {std::pair{"_Datencount", t.lSignal_Datencount},
                                        std::pair{"_ZoomDatencount", t.lSignal_ZoomDatencount}}) {
        if (value >= 0 && value <= kTraceCountLimit) continue;
        const QByteArray field = QByteArray("lSignal_") + traceToken(key).toLatin1() + suffix;
        checkCount({field.constData(), value}, languageOffset);
    }
}

void redim(const SettingsRecord& r, TraceData& d, const ModelDescription& model, int languageOffset) {
    const bool fourLogic = model.caps.podChannels >= 4;
    // Every count is checked before the first buffer changes.
    for (const TraceId id : {TraceId::A, TraceId::B, TraceId::C, TraceId::D, TraceId::ADD1})
        checkTrace(r, {id}, languageOffset);
    if (fourLogic)
        for (const TraceId id : {TraceId::E, TraceId::F}) checkTrace(r, {id}, languageOffset);
    for (int n = 1; n < int(r.Ref.size()); ++n) checkTrace(r, {TraceId::Ref, n}, languageOffset);
    for (int n = 1; n < int(r.Math.size()); ++n) checkTrace(r, {TraceId::Math, n}, languageOffset);

    createSingles(r, d, false, fourLogic);
    d.iInstData_Ref.resizeKeeping(tableUpper(r.Ref, &TraceRecord::lSignal_Datencount) + 1);
    d.iInstData_Math.resizeKeeping(tableUpper(r.Math, &TraceRecord::lSignal_Datencount) + 1);

    createSingles(r, d, true, fourLogic);
    d.iZoomData_Ref.resizeKeeping(tableUpper(r.Ref, &TraceRecord::lSignal_ZoomDatencount) + 1);
    if (model.sizingClearsMathDisplay) d.iZoomData_Math = SampleTable(d.iZoomData_Math.rows());
    d.iZoomData_Math.resizeKeeping(tableUpper(r.Math, &TraceRecord::lSignal_ZoomDatencount) + 1);
}

}  // namespace

void redimDataFields(const SettingsRecord& record, TraceData& traces, const ModelDescription& model,
                     int languageOffset) {
    redim(record, traces, model, languageOffset);
}

TrapSite redimSite(const ModelDescription& model, const QString& sInstrumentInfo) {
    const QString procedure = QStringLiteral("subRedimDataFields");
    return TrapSite::form(procedure, model.errorName(procedure), sInstrumentInfo);
}

bool subRedimDataFields(const SettingsRecord& record, TraceData& traces, const ModelDescription& model,
                        const QString& sInstrumentInfo) {
    const int language = g().iLanguageOffset;
    return errorTrap(redimSite(model, sInstrumentInfo), [&] { redim(record, traces, model, language); return true; },
                     false);
}

int32_t fncCalcMaxDataCount(const SettingsRecord& r) {
    const TraceRecord a = traceRecord(r, {TraceId::A});
    int32_t largest = a.boViewSignal ? a.lSignal_Datencount : 0;
    for (const TraceId id : {TraceId::B, TraceId::C, TraceId::D, TraceId::ADD1}) {
        const TraceRecord t = traceRecord(r, {id});
        if (t.boViewSignal && t.lSignal_Datencount > largest) largest = t.lSignal_Datencount;
    }
    return largest;
}

}  // namespace trevio
