#include "readout/TraceSizing.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/ErrorTrap.h"
#include "readout/TraceKinds.h"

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

// The buffers of the single traces A, B, C .. F and ADD1 (raw arrays or
// display buffers; the sum trace's display buffer holds bytes).
template <typename Sum>
struct SingleBuffers {
    std::vector<int16_t>& a;
    std::vector<int16_t>& b;
    std::vector<uint8_t>& c;
    std::vector<uint8_t>& d;
    std::vector<uint8_t>& e;
    std::vector<uint8_t>& f;
    std::vector<Sum>& add1;
};

// Creates the buffers anew in the order A, B, C, D, (E, F,) ADD1 for their
// counts, given in the same order with E and F.
template <typename Sum>
void createSingles(const std::array<int32_t, 7>& n, bool fourLogic, SingleBuffers<Sum> to) {
    createAnew(to.a, n[0]);
    createAnew(to.b, n[1]);
    createAnew(to.c, n[2]);
    createAnew(to.d, n[3]);
    if (fourLogic) {
        createAnew(to.e, n[4]);
        createAnew(to.f, n[5]);
    }
    createAnew(to.add1, n[6]);
}

// One count the sizing takes, named for the failure text.
struct Count {
    const char* field;
    int32_t value;
};

// A count below 0 is no trace's (a damaged file's) and is refused like one
// past the record limit.
void checkCount(const Count& c) {
    if (c.value < 0)
        throw ProcError(6, QStringLiteral("Overflow: %1 = %2 lies below 0 samples").arg(QLatin1String(c.field)).arg(c.value));
    if (c.value > kTraceCountLimit)
        throw ProcError(6, QStringLiteral("Overflow: %1 = %2 lies past the record limit of %3 samples")
                               .arg(QLatin1String(c.field))
                               .arg(c.value)
                               .arg(kTraceCountLimit));
}

void checkTable(const char* prefix, std::span<const TraceRecord> records) {
    for (std::size_t n = 1; n < records.size(); ++n) {
        const TraceRecord& t = records[n];
        for (const auto& [suffix, value] : {std::pair{"_Datencount", t.lSignal_Datencount},
                                            std::pair{"_ZoomDatencount", t.lSignal_ZoomDatencount}}) {
            if (value >= 0 && value <= kTraceCountLimit) continue;
            const QByteArray field = QByteArray("lSignal_") + prefix + QByteArray::number(qulonglong(n)) + suffix;
            checkCount({field.constData(), value});
        }
    }
}

#define TREVIO_COUNTS(R, X) \
    Count{"lSignal_" #X "_Datencount", R.lSignal_##X##_Datencount}, \
        Count{"lSignal_" #X "_ZoomDatencount", R.lSignal_##X##_ZoomDatencount}

void redim(const SettingsRecord& r, TraceData& d, const ModelDescription& model) {
    const bool fourLogic = model.caps.podChannels >= 4;
    // Every count is checked before the first buffer changes.
    for (const Count& c : {TREVIO_COUNTS(r, A), TREVIO_COUNTS(r, B), TREVIO_COUNTS(r, C), TREVIO_COUNTS(r, D),
                           TREVIO_COUNTS(r, ADD1)})
        checkCount(c);
    if (fourLogic)
        for (const Count& c : {TREVIO_COUNTS(r, E), TREVIO_COUNTS(r, F)}) checkCount(c);
    checkTable("Ref", r.Ref);
    checkTable("Math", r.Math);

    createSingles<int16_t>({r.lSignal_A_Datencount, r.lSignal_B_Datencount, r.lSignal_C_Datencount, r.lSignal_D_Datencount,
                   r.lSignal_E_Datencount, r.lSignal_F_Datencount, r.lSignal_ADD1_Datencount},
                  fourLogic,
                  {d.iInstData_Signal_A, d.iInstData_Signal_B, d.bInstData_Signal_C, d.bInstData_Signal_D,
                   d.bInstData_Signal_E, d.bInstData_Signal_F, d.iInstData_Signal_ADD1});
    d.iInstData_Ref.resizeKeeping(tableUpper(r.Ref, &TraceRecord::lSignal_Datencount) + 1);
    d.iInstData_Math.resizeKeeping(tableUpper(r.Math, &TraceRecord::lSignal_Datencount) + 1);

    createSingles<uint8_t>({r.lSignal_A_ZoomDatencount, r.lSignal_B_ZoomDatencount, r.lSignal_C_ZoomDatencount,
                   r.lSignal_D_ZoomDatencount, r.lSignal_E_ZoomDatencount, r.lSignal_F_ZoomDatencount,
                   r.lSignal_ADD1_ZoomDatencount},
                  fourLogic,
                  {d.iZoomData_Signal_A, d.iZoomData_Signal_B, d.bZoomData_Signal_C, d.bZoomData_Signal_D,
                   d.bZoomData_Signal_E, d.bZoomData_Signal_F, d.bZoomData_Signal_ADD1});
    d.iZoomData_Ref.resizeKeeping(tableUpper(r.Ref, &TraceRecord::lSignal_ZoomDatencount) + 1);
    if (model.sizingClearsMathDisplay) d.iZoomData_Math = SampleTable(d.iZoomData_Math.rows());
    d.iZoomData_Math.resizeKeeping(tableUpper(r.Math, &TraceRecord::lSignal_ZoomDatencount) + 1);
}

#undef TREVIO_COUNTS

}  // namespace

void redimDataFields(const SettingsRecord& record, TraceData& traces, const ModelDescription& model) {
    redim(record, traces, model);
}

TrapSite redimSite(const ModelDescription& model, const QString& sInstrumentInfo) {
    const QString procedure = QStringLiteral("subRedimDataFields");
    return TrapSite::form(procedure, model.errorName(procedure), sInstrumentInfo);
}

bool subRedimDataFields(const SettingsRecord& record, TraceData& traces, const ModelDescription& model,
                        const QString& sInstrumentInfo) {
    return errorTrap(redimSite(model, sInstrumentInfo), [&] { redim(record, traces, model); return true; }, false);
}

int32_t fncCalcMaxDataCount(const SettingsRecord& r) {
    int32_t largest = r.boViewSignal_A ? r.lSignal_A_Datencount : 0;
    for (const auto& [shown, count] : {std::pair{r.boViewSignal_B, r.lSignal_B_Datencount},
                                       std::pair{r.boViewSignal_C, r.lSignal_C_Datencount},
                                       std::pair{r.boViewSignal_D, r.lSignal_D_Datencount},
                                       std::pair{r.boViewSignal_ADD1, r.lSignal_ADD1_Datencount}})
        if (shown && count > largest) largest = count;
    return largest;
}

}  // namespace trevio
