#include "display/columns/Reduction.h"

#include <algorithm>
#include <cmath>

#include "core/ErrorTrap.h"
#include "core/Waits.h"
#include "display/columns/TraceCache.h"
#include "readout/TraceKinds.h"
#include "readout/TraceRow.h"

namespace trevio {

namespace {

constexpr int32_t kDefaultZoomSize = 1000;

// A display value for an 8-bit buffer, held at 0 or 255 (counted in held)
// when the sample lies outside; other values pass unchanged.
template <typename Out, typename In>
Out toDisplay(In v, int64_t& held) {
    if constexpr (sizeof(Out) == 1 && sizeof(In) > 1) {
        if (v < 0 || v > 255) {
            ++held;
            return Out(v < 0 ? 0 : 255);
        }
    }
    return Out(v);
}

// The loops below run over blocks of a fixed length, which the compiler
// turns into vector code without a scalar tail; the rest runs one by one.
constexpr int64_t kBlock = 64;

// Both values are chosen by one comparison, without a branch; 1 when the
// pair was out of order (its samples changed), else 0.
template <typename T>
unsigned orderPair(T* pair) {
    const T a = pair[0], b = pair[1];
    const bool less = a < b;
    pair[0] = less ? a : b;
    pair[1] = less ? b : a;
    return unsigned(b < a);
}

// True when a pair was out of order.
template <typename T>
bool orderPairsOf(T* s, int64_t count) {
    const int64_t pairs = count / 2;
    int64_t p = 0;
    unsigned turned = 0;
    for (; p + kBlock <= pairs; p += kBlock) {
        T* block = s + 2 * p;
        for (int64_t k = 0; k < kBlock; ++k) turned |= orderPair(block + 2 * k);
    }
    for (; p < pairs; ++p) turned |= orderPair(s + 2 * p);
    return turned != 0;
}

// The minimum and maximum of n >= 1 samples, each starting from the first.
template <typename In>
void minMaxOf(const In* s, int64_t n, In& lo, In& hi) {
    In l = s[0], h = s[0];
    int64_t i = 1;
    for (; i + kBlock <= n; i += kBlock) {
        const In* block = s + i;
        for (int64_t k = 0; k < kBlock; ++k) {
            l = std::min(l, block[k]);
            h = std::max(h, block[k]);
        }
    }
    for (; i < n; ++i) {
        l = std::min(l, s[i]);
        h = std::max(h, s[i]);
    }
    lo = l;
    hi = h;
}

// Writes the joined (minimum, maximum) pairs of the complete buckets of k
// samples of raw[0 .. n) to out[0 .. 2Q); returns 2Q. A pair whose minimum
// lies above the stored maximum before it starts at that maximum; else one
// whose maximum lies below the stored minimum before it reaches up to that
// minimum. The samples of a last, incomplete bucket are left out. With
// order, the raw pairs of all n samples are put in order in the same pass:
// each bucket's pairs right after its minimum and maximum were taken, while
// its samples are still in the cache. A pair that reaches into the next
// bucket waits for that one: an ordered pair keeps its two values, but the
// bucket's edge would fall between them. turned is set when a pair was out
// of order.
template <typename Out, typename In>
int64_t reducePairs(In* raw, int64_t n, int64_t k, Out* out, int64_t& held, bool order, bool& turned) {
    const int64_t q = n / k;
    int64_t ordered = 0;  // raw[0 .. ordered) is in order; always even
    for (int64_t p = 0; p < q; ++p) {
        In lo, hi;
        minMaxOf(raw + p * k, k, lo, hi);
        Out mn = toDisplay<Out>(lo, held), mx = toDisplay<Out>(hi, held);
        if (p > 0) {
            if (mn > out[2 * p - 1])
                mn = out[2 * p - 1];
            else if (mx < out[2 * p - 2])
                mx = out[2 * p - 2];
        }
        out[2 * p] = mn;
        out[2 * p + 1] = mx;
        if (order) {
            const int64_t end = ((p + 1) * k) & ~int64_t(1);
            turned |= orderPairsOf(raw + ordered, end - ordered);
            ordered = end;
        }
    }
    if (order) turned |= orderPairsOf(raw + ordered, n - ordered);
    return 2 * q;
}

// The samples per bucket when n samples are shown in zoomSize points; 0 for
// the copy form (no more samples than points).
int64_t bucketFor(int64_t n, int32_t zoomSize) { return n <= zoomSize ? 0 : bucketLength(n, zoomSize); }

// The display points of n samples in buckets of k (0: copied).
int64_t displayCount(int64_t n, int64_t k) { return k ? 2 * (n / k) : n; }

// Fills out[0 .. displayCount) from n raw samples, copied (k = 0) or in
// buckets of k, and with order puts the raw pairs in order in the same
// pass (turned set when a pair was out of order); returns the display count.
template <typename Out, typename In>
int32_t fillDisplay(In* raw, int64_t n, int64_t k, Out* out, int64_t& held, bool order, bool& turned) {
    if (k == 0) {
        for (int64_t i = 0; i < n; ++i) out[i] = toDisplay<Out>(raw[i], held);
        if (order) turned |= orderPairsOf(raw, n);
        return int32_t(n);
    }
    return int32_t(reducePairs(raw, n, k, out, held, order, turned));
}

class Reducer {
public:
    explicit Reducer(int32_t zoomSize) : zoomSize_(zoomSize) {}

    // A single trace: its display buffer replaced when it is shown, its raw
    // pairs ordered in the same pass.
    void single(SettingsRecord& r, TraceData& d, TraceKey key) {
        const TraceSamples raw = rawSamples(d, key), display = displaySamples(d, key);
        bool turned = false;
        if (raw.codes && display.codes) single(r, key, *raw.codes, *display.codes, turned);
        if (raw.codes && display.levels) single(r, key, *raw.codes, *display.levels, turned);
        if (raw.levels && display.levels) single(r, key, *raw.levels, *display.levels, turned);
        // Pairs put in order are samples changed.
        if (turned) renewGeneration(d, key);
    }

    template <typename Out, typename In>
    void single(SettingsRecord& r, TraceKey key, std::vector<In>& raw, std::vector<Out>& display, bool& turned) {
        const TraceRecordRef t = traceFields(r, key);
        if (!*t.shown) return;
        const QString name = traceToken(key);
        const int64_t n = *t.count;
        if (!samplesPresent(name, n, int64_t(raw.size()))) return;
        // The new buffer is complete before anything of the trace changes.
        const int64_t k = bucketFor(n, zoomSize_);
        std::vector<Out> out(std::size_t(displayCount(n, k) + 3), Out(0));
        int64_t held = 0;
        const int32_t zoomCount = fillDisplay(raw.data(), n, k, out.data(), held, *t.minMax, turned);
        display.swap(out);
        *t.zoomCount = zoomCount;
        noteHeld(name, held);
    }

    // The reference or math traces 1 .. rows - 1 of a table: the display
    // table as long as the longest display count before the call needs, the
    // columns of the shown traces written over, the pairs of every min/max
    // trace ordered.
    void table(SettingsRecord& r, TraceData& d, TraceId id) {
        const std::span<TraceRecord> records = id == TraceId::Ref ? std::span<TraceRecord>(r.Ref) : r.Math;
        SampleTable& raw = *rawSamples(d, {id}).table;
        SampleTable& display = *displaySamples(d, {id}).table;
        const int rows = int(records.size());
        int64_t m = zoomSize_;
        for (int n = 1; n < rows; ++n) {
            const int32_t previous = records[std::size_t(n)].lSignal_ZoomDatencount;
            if (previous <= kTraceCountLimit)
                m = std::max<int64_t>(m, previous);
            else
                notes_.push_back({6, QStringLiteral("Overflow: the display count %1 of trace %2 lies past the "
                                                    "record limit; the display table is not sized for it")
                                         .arg(previous)
                                         .arg(traceToken({id, n}))});
        }
        display.resizeKeeping(m + 3);
        for (int n = 1; n < rows; ++n) {
            TraceRecord& t = records[std::size_t(n)];
            if (!t.boViewSignal && !t.boSignal_DatenMinMax) continue;
            const QString name = traceToken({id, n});
            const int64_t count = t.lSignal_Datencount;
            if (!samplesPresent(name, count, raw.width())) continue;
            int16_t* samples = raw.row(n);
            bool turned = false;
            if (t.boViewSignal) {
                int64_t held = 0;
                // The table is at least zoomSize + 3 wide, more than either form writes.
                t.lSignal_ZoomDatencount = fillDisplay(samples, count, bucketFor(count, zoomSize_), display.row(n),
                                                       held, t.boSignal_DatenMinMax, turned);
            } else if (t.boSignal_DatenMinMax) {
                turned = orderPairsOf(samples, count);
            }
            if (turned) renewGeneration(d, {id, n});
        }
    }

    std::vector<ReductionNote> takeNotes() { return std::move(notes_); }

private:
    bool samplesPresent(const QString& name, int64_t count, int64_t have) {
        if (count >= 0 && count <= have) return true;
        notes_.push_back({9, QStringLiteral("Subscript out of range: trace %1 counts %2 samples, its array holds %3; "
                                            "the trace is not reduced")
                                 .arg(name)
                                 .arg(count)
                                 .arg(have)});
        return false;
    }

    void noteHeld(const QString& name, int64_t held) {
        if (held == 0) return;
        notes_.push_back({6, QStringLiteral("Overflow: %1 display values of trace %2 lie outside 0..255 and are held "
                                            "at 0 or 255")
                                 .arg(held)
                                 .arg(name)});
    }

    int32_t zoomSize_;
    std::vector<ReductionNote> notes_;
};

}  // namespace

int32_t effectiveZoomSize(int32_t lZoomSize) {
    return lZoomSize < 2 || lZoomSize > kTraceCountLimit ? kDefaultZoomSize : lZoomSize;
}

int64_t bucketLength(int64_t n, int32_t zoomSize) {
    const float length = float(double(n) / (double(zoomSize) / 2.0));
    return std::clamp<int64_t>(int64_t(std::ceil(double(length))), 1, std::max<int64_t>(n, 1));
}

void orderPairs(std::span<int16_t> samples, int64_t count) {
    orderPairsOf(samples.data(), std::min<int64_t>(count, int64_t(samples.size())));
}

void orderPairs(std::span<uint8_t> samples, int64_t count) {
    orderPairsOf(samples.data(), std::min<int64_t>(count, int64_t(samples.size())));
}

std::vector<ReductionNote> dataZoomReduce(SettingsRecord& r, TraceData& d, int32_t lZoomSize, int podChannels) {
    // The samples were read or loaded, and their pairs are put in order
    // here: no drawing kept of the samples before serves.
    samplesChanged();
    const int32_t zoomSize = effectiveZoomSize(lZoomSize);
    r.lZoomDatencount = zoomSize;
    Reducer reduce(zoomSize);
    reduce.single(r, d, {TraceId::A});
    reduce.single(r, d, {TraceId::B});
    // The pod fills two or four logic channels.
    const int logic = podChannels >= 4 ? 4 : podChannels >= 2 ? 2 : 0;
    for (int k = 0; k < logic; ++k) reduce.single(r, d, logicChannel(k));
    reduce.single(r, d, {TraceId::ADD1});
    reduce.table(r, d, TraceId::Ref);
    reduce.table(r, d, TraceId::Math);
    return reduce.takeNotes();
}

void subDataZoomReduce(const ModelDescription& model, SettingsRecord& record, TraceData& traces,
                       const QString& sInstrumentInfo, int32_t lZoomSize) {
    const QString procedure = QStringLiteral("subDataZoomReduce");
    const TrapSite site = TrapSite::form(procedure, model.errorName(procedure), sInstrumentInfo);
    subBusyOn();
    std::vector<ReductionNote> notes;
    // The pointer is back before a failure's message box shows.
    errorTrapSteps(
        site, [&] { notes = dataZoomReduce(record, traces, lZoomSize, model.caps.podChannels); },
        TrapSteps{[] { subBusyOff(); }, {}, {}});
    subBusyOff();
    for (const ReductionNote& note : notes) logTrappedError(site.quiet(), note.number, note.description);
}

}  // namespace trevio
