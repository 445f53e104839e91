/*
 * Turns a trace key into places: pointers to its fields in a settings record and to its raw or
 * display samples in a store. Single traces are found through a constant table of member pointers,
 * references and math traces by row number in their arrays, so callers treat both alike. The
 * results point into the record or store passed in and own nothing, so they last only as long as
 * it does. The rest keeps a generation number for each trace, from one process-wide counter, so
 * that equal numbers stand for unchanged samples.
 */
#include "readout/TraceRow.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <span>

namespace trevio {

namespace {

using R = SettingsRecord;
using D = TraceData;

// A named trace (A, B, ADD1, C..F): its fields in the record and its buffers
// in the store.
struct NamedRow {
    const char* token;
    bool R::*shown;
    double R::*yPos;
    bool R::*minMax;
    double R::*yIncrement;
    double R::*yOrigin;
    int16_t R::*yReference;
    int16_t R::*yResolution;
    int32_t R::*count;
    int32_t R::*zoomCount;
    double R::*xIncrement;
    double R::*xOrigin;
    int16_t R::*xReference;
    // Null in the rows of A, B and ADD1, so both height pointers need a test before use.
    QString R::*heightToken;
    int16_t R::*height;
    // Of the two raw pointers one is set and the other null, and likewise of the two display
    // pointers. The kinds can differ within a row: ADD1 has 16-bit raw codes but byte display
    // levels.
    std::vector<int16_t> D::*rawCodes;
    std::vector<uint8_t> D::*rawLevels;
    std::vector<int16_t> D::*displayCodes;
    std::vector<uint8_t> D::*displayLevels;
};

// The record names every field of a named trace after the trace (the
// fields of TREVIO_TRACE_FIELDS); the row is written out once here.
#define TREVIO_ROW_FIELDS(X)                                                                                   \
    #X, &R::boViewSignal_##X, &R::dSignal_##X##_YPos, &R::boSignal_##X##_DatenMinMax, &R::dSignal_##X##_YIncrement, \
        &R::dSignal_##X##_YOrigin, &R::iSignal_##X##_YReference, &R::iSignal_##X##_YResolution,               \
        &R::lSignal_##X##_Datencount, &R::lSignal_##X##_ZoomDatencount, &R::dSignal_##X##_XIncrement,          \
        &R::dSignal_##X##_XOrigin, &R::iSignal_##X##_XReference

// Indexed by TraceId (A, B, ADD1, C, D, E, F).
const std::array<NamedRow, 7> kNamed = {{
    {TREVIO_ROW_FIELDS(A), nullptr, nullptr, &D::iInstData_Signal_A, nullptr, &D::iZoomData_Signal_A, nullptr},
    {TREVIO_ROW_FIELDS(B), nullptr, nullptr, &D::iInstData_Signal_B, nullptr, &D::iZoomData_Signal_B, nullptr},
    {TREVIO_ROW_FIELDS(ADD1), nullptr, nullptr, &D::iInstData_Signal_ADD1, nullptr, nullptr, &D::bZoomData_Signal_ADD1},
    {TREVIO_ROW_FIELDS(C), &R::sSignal_C_Height, &R::iSignal_C_Height, nullptr, &D::bInstData_Signal_C, nullptr,
     &D::bZoomData_Signal_C},
    {TREVIO_ROW_FIELDS(D), &R::sSignal_D_Height, &R::iSignal_D_Height, nullptr, &D::bInstData_Signal_D, nullptr,
     &D::bZoomData_Signal_D},
    {TREVIO_ROW_FIELDS(E), &R::sSignal_E_Height, &R::iSignal_E_Height, nullptr, &D::bInstData_Signal_E, nullptr,
     &D::bZoomData_Signal_E},
    {TREVIO_ROW_FIELDS(F), &R::sSignal_F_Height, &R::iSignal_F_Height, nullptr, &D::bInstData_Signal_F, nullptr,
     &D::bZoomData_Signal_F},
}};

#undef TREVIO_ROW_FIELDS

// Only for the seven single traces: Ref and Math would index past the end of the table, so callers
// branch on isTableTrace first.
const NamedRow& named(TraceId id) { return kNamed[std::size_t(id)]; }

TraceSamples buffers(TraceData& d, TraceKey key, bool display) {
    if (isTableTrace(key.id)) {
        SampleTable& t = key.id == TraceId::Ref ? (display ? d.iZoomData_Ref : d.iInstData_Ref)
                                                : (display ? d.iZoomData_Math : d.iInstData_Math);
        // The row number is passed on unchecked; a reader has to compare it with the table's rows,
        // as sameSamples does.
        return {nullptr, nullptr, &t, key.number};
    }
    const NamedRow& n = named(key.id);
    std::vector<int16_t> D::*codes = display ? n.displayCodes : n.rawCodes;
    std::vector<uint8_t> D::*levels = display ? n.displayLevels : n.rawLevels;
    return {codes ? &(d.*codes) : nullptr, levels ? &(d.*levels) : nullptr};
}

// The place of a trace's generation in TraceData::generations: the single
// traces, the reference rows, the math rows.
constexpr std::size_t kSingles = std::size(kSingleTraces);
// Both row counts are taken from the record's array types, so a resized array moves the slots and
// the loops with it.
constexpr std::size_t kRefRows = std::tuple_size_v<decltype(SettingsRecord::Ref)>;
constexpr std::size_t kMathRows = std::tuple_size_v<decltype(SettingsRecord::Math)>;
// Stops the build when the store's generation array and the slot layout disagree, since slotOf
// indexes without a check.
static_assert(TraceData::kTraceSlots == kSingles + kRefRows + kMathRows);

// The single traces take slots 0 to 6, so Ref 3 lands in 7 + 3 = 10, and the math rows start after
// the last reference row.
std::size_t slotOf(TraceKey key) {
    if (key.id == TraceId::Ref) return kSingles + std::size_t(key.number);
    if (key.id == TraceId::Math) return kSingles + kRefRows + std::size_t(key.number);
    return std::size_t(key.id);
}

std::atomic<uint64_t> lastGeneration{0};

// The first number handed out is 1. The atomic increment alone keeps two threads from getting the
// same number; no other memory is ordered by it, so relaxed order is enough.
uint64_t newGeneration() { return lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1; }

// The first count elements of a trace's samples (those its buffer holds).
template <typename T>
std::span<const T> firstOf(const T* data, int64_t size, int32_t count) {
    // The count comes from the record and may not match the buffer: a negative one gives an empty
    // span, one too large stops at the buffer's end. With 1000 samples in a buffer of 1003
    // elements, the three spare ones stay out of the comparison.
    return {data, std::size_t(std::clamp<int64_t>(count, 0, size))};
}

bool sameSamples(const TraceSamples& a, int32_t countA, const TraceSamples& b, int32_t countB) {
    // Compared before the spans are cut to their buffers: counts of 1200 and 1300 over two buffers
    // of 1000 would otherwise look alike.
    if (countA != countB) return false;
    const auto equal = [](auto x, auto y) { return std::ranges::equal(x, y); };
    if (a.codes && b.codes) return equal(firstOf(a.codes->data(), a.size(), countA), firstOf(b.codes->data(), b.size(), countB));
    if (a.levels && b.levels)
        return equal(firstOf(a.levels->data(), a.size(), countA), firstOf(b.levels->data(), b.size(), countB));
    // Reached when the two sides share no vector kind. A missing table or a row outside it counts
    // as different, which costs a new generation but never keeps a stale one.
    if (!a.table || !b.table || a.row < 0 || a.row >= a.table->rows() || b.row < 0 || b.row >= b.table->rows())
        return false;
    const SampleTable& ta = *a.table;
    const SampleTable& tb = *b.table;
    return equal(firstOf(ta.row(a.row), ta.width(), countA), firstOf(tb.row(b.row), tb.width(), countB));
}

}  // namespace

std::vector<TraceKey> allTraces() {
    std::vector<TraceKey> v(std::begin(kSingleTraces), std::end(kSingleTraces));
    for (const TraceId id : {TraceId::Ref, TraceId::Math})
        for (int n = 0; n < tableRows(id); ++n) v.push_back({id, n});
    return v;
}

uint64_t traceGeneration(const TraceData& traces, TraceKey key) { return traces.generations[slotOf(key)]; }

void renewGeneration(TraceData& traces, TraceKey key) { traces.generations[slotOf(key)] = newGeneration(); }

void carryGeneration(TraceData& now, const SettingsRecord& nowRecord, const TraceData& before,
                     const SettingsRecord& beforeRecord, TraceKey key) {
    // Both stores must still hold their samples here, so this runs before the old ones are
    // overwritten or moved away. Equal samples are compared to the end, which takes time in
    // proportion to the count.
    const bool same = sameSamples(rawSamples(now, key), traceRecord(nowRecord, key).lSignal_Datencount,
                                  rawSamples(before, key), traceRecord(beforeRecord, key).lSignal_Datencount);
    now.generations[slotOf(key)] = same ? traceGeneration(before, key) : newGeneration();
}

void carryGenerations(TraceData& now, const SettingsRecord& nowRecord, const TraceData& before,
                      const SettingsRecord& beforeRecord) {
    for (const TraceKey& k : allTraces()) carryGeneration(now, nowRecord, before, beforeRecord, k);
}

// Copies the number without looking at the samples, so it is right only when those of the same key
// move along with it.
void moveGeneration(TraceData& to, const TraceData& from, TraceKey key) {
    to.generations[slotOf(key)] = traceGeneration(from, key);
}

// Any id other than Ref gets the math row count, so ask only for table traces.
int tableRows(TraceId id) { return int(id == TraceId::Ref ? kRefRows : kMathRows); }

std::vector<TraceKey> tracesOf(TraceFamily family, int n, int podChannels) {
    switch (family) {
    case TraceFamily::Channel:
        if (n == 1) return {{TraceId::A}};
        if (n == 2) return {{TraceId::B}};
        if (n == 200) return {{TraceId::ADD1}};
        return {};
    case TraceFamily::Reference:
    case TraceFamily::Math: {
        const TraceId id = family == TraceFamily::Reference ? TraceId::Ref : TraceId::Math;
        // Keeps the number within the table, because traceFields and slotOf index with it
        // unchecked.
        if (n < 0 || n >= tableRows(id)) return {};
        return {{id, n}};
    }
    case TraceFamily::Pod: {
        std::vector<TraceKey> v;
        // Two pod channels give C and D; six are cut to four, C to F; zero or less gives none.
        for (int k = 0; k < std::clamp(podChannels, 0, 4); ++k) v.push_back(logicChannel(k));
        return v;
    }
    case TraceFamily::Screen: break;
    }
    return {};
}

QString traceToken(TraceKey key) {
    if (key.id == TraceId::Ref) return QStringLiteral("Ref") + QString::number(key.number);
    if (key.id == TraceId::Math) return QStringLiteral("Math") + QString::number(key.number);
    return QString::fromLatin1(named(key.id).token);
}

// Reads through all twelve pointers without a test, so it needs a reference filled by traceFields,
// not a default one. The height fields are not part of the copy.
TraceRecord TraceRecordRef::value() const {
    return {*shown,       *yPos,  *minMax,     *yIncrement, *yOrigin,  *yReference,
            *yResolution, *count, *zoomCount, *xIncrement, *xOrigin, *xReference};
}

TraceRecordRef traceFields(SettingsRecord& r, TraceKey key) {
    if (isTableTrace(key.id)) {
        // The two arrays differ in length and so in type; data() gives both branches the same
        // pointer type.
        TraceRecord& t = (key.id == TraceId::Ref ? r.Ref.data() : r.Math.data())[key.number];
        // The two height pointers are left out and stay null, which logicHeight relies on.
        return {&t.boViewSignal,      &t.dSignal_YPos,       &t.boSignal_DatenMinMax,   &t.dSignal_YIncrement,
                &t.dSignal_YOrigin,   &t.iSignal_YReference, &t.iSignal_YResolution,    &t.lSignal_Datencount,
                &t.lSignal_ZoomDatencount, &t.dSignal_XIncrement, &t.dSignal_XOrigin, &t.iSignal_XReference};
    }
    const NamedRow& n = named(key.id);
    return {&(r.*n.shown),       &(r.*n.yPos),      &(r.*n.minMax),     &(r.*n.yIncrement), &(r.*n.yOrigin),
            &(r.*n.yReference),  &(r.*n.yResolution), &(r.*n.count),    &(r.*n.zoomCount),  &(r.*n.xIncrement),
            &(r.*n.xOrigin),     &(r.*n.xReference),
            n.heightToken ? &(r.*n.heightToken) : nullptr, n.height ? &(r.*n.height) : nullptr};
}

TraceRecord traceRecord(const SettingsRecord& record, TraceKey key) {
    // The cast only lets the one field lookup serve constant records too: nothing is written, and
    // the caller gets a copy.
    return traceFields(const_cast<SettingsRecord&>(record), key).value();
}

int16_t logicHeight(const SettingsRecord& record, TraceKey key) {
    const int16_t* h = traceFields(const_cast<SettingsRecord&>(record), key).height;
    return h ? *h : int16_t(0);
}

TraceSamples rawSamples(TraceData& traces, TraceKey key) { return buffers(traces, key, false); }
TraceSamples displaySamples(TraceData& traces, TraceKey key) { return buffers(traces, key, true); }

}  // namespace trevio
