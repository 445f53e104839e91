/*
 * Turns the shown channel traces into volt values on one common grid, ready for the FFT window. A
 * plan first picks the usable traces, the grid length and the time step; building then fills the
 * values from it, while the check for an unchanged hand-off only compares it. Because both go
 * through the same plan, they cannot disagree on what a hand-off consists of. Sources point into
 * the trace store, so a plan is valid only while that store stays unchanged.
 */
#include "fft/FftInput.h"

#include <algorithm>
#include <cmath>

#include "core/OffThreadRelease.h"
#include "readout/TraceRow.h"

namespace trevio::fft {

namespace {

// One shown trace with its conversion to volts.
struct Source {
    const std::vector<int16_t>* buffer = nullptr;
    TraceRecord record;
    uint64_t generation = 0;

    int32_t count() const { return record.lSignal_Datencount; }
    // Does no range check of its own; usable has already made sure that count() samples are in the
    // buffer.
    double volts(int32_t j) const { return traceVolts(record, (*buffer)[std::size_t(j)]); }
};

// A trace takes part when it is shown, has samples and its buffer holds them.
std::optional<Source> usable(const SettingsRecord& r, const TraceData& t, TraceId id) {
    const Source s{rawSamples(t, {id}).codes, traceRecord(r, {id}), traceGeneration(t, {id})};
    if (!s.record.boViewSignal || s.count() <= 0 || std::size_t(s.count()) > s.buffer->size()) return std::nullopt;
    return s;
}

// Stretches the trace over N values so that first and last samples meet the ends. With 5 samples
// and N = 9, q is 0.5: i = 1 takes sample 0, i = 3 sample 2 and i = 8 sample 4. A trace of N
// samples is taken one to one. The mean is that of the N stretched values, and N must not be 0.
void fill(const Source& s, int32_t N, std::vector<double>& out, double& mean) {
    out.assign(std::size_t(N), 0.0);
    const double q = N > 1 ? double(s.count() - 1) / double(N - 1) : 0.0;
    double sum = 0;
    for (int32_t i = 0; i < N; ++i) {
        // Nearest source sample, halves to the even neighbour.
        const int32_t j = N > 1 ? int32_t(std::nearbyint(q * i)) : 0;
        const double v = s.volts(j);
        out[std::size_t(i)] = v;
        sum += v;
    }
    mean = sum / N;
}

// The places of a hand-off, its N and its time step, as the window's
// traces give them; nullopt when they give no hand-off.
struct Plan {
    std::optional<Source> placeA, placeB;
    int32_t N = 0;
    double dTimestep = 0;
};

std::optional<Plan> planOf(const SettingsRecord& r, const TraceData& t) {
    const std::optional<Source> ch1 = usable(r, t, TraceId::A);
    const std::optional<Source> ch2 = usable(r, t, TraceId::B);
    const std::optional<Source> sum = usable(r, t, TraceId::ADD1);
    // The longest usable record; channel 1 counts also when the sum trace
    // takes its place.
    int64_t N = 0;
    for (const auto* s : {&ch1, &ch2, &sum})
        if (*s && (*s)->count() > N) N = (*s)->count();
    Plan p;
    // The sum trace displaces channel 1, whose length has still counted towards N above.
    p.placeA = sum ? sum : ch1;
    p.placeB = ch2;
    if (!p.placeA && !p.placeB) return std::nullopt;
    if (N < kMinFftSamples || N > kMaxFftSamples) return std::nullopt;
    p.N = int32_t(N);
    // Ten time bases spread over N values, time base A before B: 1 ms and N = 2500 give 4 µs. With
    // neither on, the step is 0.
    p.dTimestep = r.boTimebaseAOn ? r.dTimebase_A * 10 / double(N)
                  : r.boTimebaseBOn ? r.dTimebase_B * 10 / double(N)
                                    : 0.0;
    // A NaN never equals itself, so without this madeOf could not recognise an unchanged hand-off.
    if (!std::isfinite(p.dTimestep)) p.dTimestep = 0;
    return p;
}

FftSource::Place placeOf(const std::optional<Source>& s) {
    if (!s) return {};
    const TraceRecord& t = s->record;
    // The values must follow the field order of Place. An unused place is all defaults, so two
    // unused ones compare equal.
    return FftSource::Place{true,          s->generation,       s->count(),         t.dSignal_YPos,
                            t.dSignal_YIncrement, t.dSignal_YOrigin, t.iSignal_YReference, t.iSignal_YResolution};
}

}  // namespace

// Looks at settings only, not at samples, so buildFftInput can still return nothing after this has
// passed.
bool fftRefusal(const SettingsRecord& r) {
    if (!r.boViewSignal_A && !r.boViewSignal_B && !r.boViewSignal_ADD1) return true;
    if (r.dSignal_A_YIncrement > 1e37 || r.dSignal_B_YIncrement > 1e37) return true;
    // Written as a negated range so that a NaN increment is refused too.
    if (r.boViewSignal_ADD1 && !(r.dSignal_ADD1_YIncrement >= 9.91e-36 && r.dSignal_ADD1_YIncrement <= 9.91e36))
        return true;
    return false;
}

std::optional<FftInput> buildFftInput(const SettingsRecord& r, const TraceData& t, bool boViewOnly,
                                      int16_t iInstListIndex) {
    const std::optional<Plan> p = planOf(r, t);
    if (!p) return std::nullopt;
    const int32_t N = p->N;
    FftInput in;
    in.boIsMeasurement = boViewOnly;
    in.iListIndex = iInstListIndex;
    in.lValueQuantity = N - 1;
    in.dTimestep = p->dTimestep;
    // Both places get N zeros first, so an unused one still has the full length, with mean 0 and
    // its view flag false.
    in.dSignalA.assign(std::size_t(N), 0.0);
    in.dSignalB.assign(std::size_t(N), 0.0);
    if (p->placeA) {
        fill(*p->placeA, N, in.dSignalA, in.dSignalA_DC);
        in.boViewSignalA = true;
    }
    if (p->placeB) {
        fill(*p->placeB, N, in.dSignalB, in.dSignalB_DC);
        in.boViewSignalB = true;
    }
    in.source = FftSource{boViewOnly, iInstListIndex, N, p->dTimestep, placeOf(p->placeA), placeOf(p->placeB)};
    return in;
}

void releasePages(FftInput& in) {
    // The qualification is needed: inside this namespace the plain name finds only the overload
    // for FftInput.
    trevio::releasePages(in.dSignalA);
    trevio::releasePages(in.dSignalB);
}

bool madeOf(const FftSource& source, const SettingsRecord& r, const TraceData& t, bool boViewOnly,
            int16_t iInstListIndex) {
    // A source that was never filled has 0 samples and matches nothing, so the plan need not be
    // made.
    if (source.samples == 0) return false;
    const std::optional<Plan> p = planOf(r, t);
    return p && source.boIsMeasurement == boViewOnly && source.iListIndex == iInstListIndex &&
           source.samples == p->N && source.dTimestep == p->dTimestep && source.placeA == placeOf(p->placeA) &&
           source.placeB == placeOf(p->placeB);
}

}  // namespace trevio::fft
