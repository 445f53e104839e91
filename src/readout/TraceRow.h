// One table of the traces of a window: for every trace (channels 1 and 2,
// the sum trace, the logic channels of the pod, the references and the math
// traces) where the settings record keeps its fields and where the sample
// store keeps its samples, and how a sample becomes volts. Whatever reads or
// writes a trace by its kind goes through here.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "readout/TraceData.h"
#include "readout/TraceKinds.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// The traces: channels 1 and 2, the sum trace, logic channels 1..4 of the
// pod, a reference or a math trace (numbered).
enum class TraceId { A, B, ADD1, C, D, E, F, Ref, Math };

struct TraceKey {
    TraceId id = TraceId::A;
    int number = 0;  // Ref 1..9, Math 1..5; 0 for the others
    bool operator==(const TraceKey&) const = default;
};

inline bool isLogicTrace(TraceId id) { return id >= TraceId::C && id <= TraceId::F; }
inline bool isTableTrace(TraceId id) { return id == TraceId::Ref || id == TraceId::Math; }

// The channels, the sum trace and the logic channels, in this order.
inline constexpr TraceKey kSingleTraces[] = {{TraceId::A}, {TraceId::B}, {TraceId::ADD1}, {TraceId::C},
                                             {TraceId::D}, {TraceId::E}, {TraceId::F}};
// Logic channel k (0..3) of the pod.
inline TraceKey logicChannel(int k) { return {TraceId(int(TraceId::C) + k)}; }

// The rows of the reference or math table, row 0 belonging to no trace.
int tableRows(TraceId id);

// The traces a block of the family fills: channel n (1, 2, or 200 for the
// sum trace), reference or math trace n (a row of its table), the logic
// channels the pod fills (podChannels of them, at most four). None for a
// channel code or row without a trace, and for the screen picture.
std::vector<TraceKey> tracesOf(TraceFamily family, int n, int podChannels);

// The trace's part of the record's field names: "A", "ADD1", "C", "Ref3",
// "Math2" (lSignal_<token>_Datencount).
QString traceToken(TraceKey key);

// The twelve fields of a trace where the record keeps them, and for a logic
// channel its display height and the size token it follows from.
struct TraceRecordRef {
    bool* shown = nullptr;
    double* yPos = nullptr;
    bool* minMax = nullptr;
    double* yIncrement = nullptr;
    double* yOrigin = nullptr;
    int16_t* yReference = nullptr;
    int16_t* yResolution = nullptr;
    int32_t* count = nullptr;
    int32_t* zoomCount = nullptr;
    double* xIncrement = nullptr;
    double* xOrigin = nullptr;
    int16_t* xReference = nullptr;
    QString* heightToken = nullptr;  // logic channels only
    int16_t* height = nullptr;       // logic channels only

    // The fields as one trace record.
    TraceRecord value() const;
};

TraceRecordRef traceFields(SettingsRecord& record, TraceKey key);
// A copy of the trace's twelve fields.
TraceRecord traceRecord(const SettingsRecord& record, TraceKey key);
// A logic channel's display height in sample units (0 for other traces).
int16_t logicHeight(const SettingsRecord& record, TraceKey key);

// The samples of a trace: 16-bit codes (channels, sum trace), bytes (logic
// channels, the sum trace's display buffer) or a row of a table (references,
// math traces).
struct TraceSamples {
    std::vector<int16_t>* codes = nullptr;
    std::vector<uint8_t>* levels = nullptr;
    SampleTable* table = nullptr;
    int row = 0;

    int64_t size() const {
        if (codes) return int64_t(codes->size());
        if (levels) return int64_t(levels->size());
        return table ? table->width() : 0;
    }
    int get(int64_t i) const {
        if (codes) return (*codes)[std::size_t(i)];
        if (levels) return (*levels)[std::size_t(i)];
        return static_cast<const SampleTable&>(*table).at(row, i);
    }
    void set(int64_t i, int v) const {
        if (codes)
            (*codes)[std::size_t(i)] = int16_t(v);
        else if (levels)
            (*levels)[std::size_t(i)] = uint8_t(v);
        else
            table->set(row, i, int16_t(v));
    }
};

// The raw samples as read or loaded, and the display buffer the zoom strip
// draws.
TraceSamples rawSamples(TraceData& traces, TraceKey key);
TraceSamples displaySamples(TraceData& traces, TraceKey key);
inline TraceSamples rawSamples(const TraceData& traces, TraceKey key) {
    return rawSamples(const_cast<TraceData&>(traces), key);
}
inline TraceSamples displaySamples(const TraceData& traces, TraceKey key) {
    return displaySamples(const_cast<TraceData&>(traces), key);
}

// Every trace of a store: the single traces, then the rows of the
// reference and the math table (row 0 included).
std::vector<TraceKey> allTraces();

// The generation of a trace's raw samples (TraceData::generations).
uint64_t traceGeneration(const TraceData& traces, TraceKey key);
// The trace's samples changed in place: they take a new generation.
void renewGeneration(TraceData& traces, TraceKey key);
// The trace's samples in `now`, its count of them as nowRecord states, take
// the place of those in `before` (beforeRecord's count): the same count of
// the same samples keeps before's generation, anything else takes a new one.
void carryGeneration(TraceData& now, const SettingsRecord& nowRecord, const TraceData& before,
                     const SettingsRecord& beforeRecord, TraceKey key);
// The same for every trace of the store.
void carryGenerations(TraceData& now, const SettingsRecord& nowRecord, const TraceData& before,
                      const SettingsRecord& beforeRecord);
// The trace in `to` takes the generation it has in `from` (its samples moved there).
void moveGeneration(TraceData& to, const TraceData& from, TraceKey key);

// The volts of sample s of a trace: ((s − YResolution × YPos) − YReference)
// × YIncrement + YOrigin, in double precision and in this order.
inline double traceVolts(const TraceRecord& t, double s) {
    return ((s - t.iSignal_YResolution * t.dSignal_YPos) - t.iSignal_YReference) * t.dSignal_YIncrement +
           t.dSignal_YOrigin;
}

}  // namespace trevio
