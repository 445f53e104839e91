// What an instrument or measurement window hands to its FFT window: its
// shown channel traces in volts on one common sample grid (the longest shown
// record), their means and the time step between samples, with the list
// entry the FFT window belongs to. Built from the window's settings record
// and sample store alone, so every model and view-only window shares it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "readout/TraceData.h"
#include "readout/TraceKinds.h"
#include "settings/SettingsRecord.h"

namespace trevio::fft {

// What a hand-off's values are made of: the samples of the traces in
// places A and B as read (their generation in the store and their count),
// with their conversion to volts, the number of values N, the time step and
// the list entry. Two hand-offs made of the same give the same values.
struct FftSource {
    struct Place {
        bool used = false;        // the place holds a trace
        uint64_t generation = 0;  // of the trace's samples in the window's store
        int32_t count = 0;        // the trace's samples
        double yPos = 0, yIncrement = 0, yOrigin = 0;
        int16_t yReference = 0, yResolution = 0;
        bool operator==(const Place&) const = default;
    };
    bool boIsMeasurement = false;
    int16_t iListIndex = 0;
    int32_t samples = 0;  // N; 0: made of nothing known
    double dTimestep = 0;
    Place placeA, placeB;
    bool operator==(const FftSource&) const = default;
};

// The ten values of subGetSignalData.
struct FftInput {
    bool boIsMeasurement = false;
    int16_t iListIndex = 0;
    int32_t lValueQuantity = -1;  // N − 1
    double dTimestep = 0;
    std::vector<double> dSignalA;  // N values each
    double dSignalA_DC = 0;
    std::vector<double> dSignalB;
    double dSignalB_DC = 0;
    bool boViewSignalA = false;
    bool boViewSignalB = false;
    // What the values were made of (buildFftInput); left empty, nothing.
    FftSource source;
};
// Gives the pages of long records back in slices (core/OffThreadRelease),
// before they are freed.
void releasePages(FftInput& in);

// Records handed over hold 3 .. 2^24 samples (the record limit).
inline constexpr int32_t kMinFftSamples = 3;
inline constexpr int32_t kMaxFftSamples = int32_t(kTraceCountLimit);

// True when the window's traces hold nothing for the FFT (message 909): no
// channel and no sum trace shown, an increment of channel 1 or 2 above 1e37
// (shown or not), or a shown sum trace whose increment lies outside
// 9.91e-36 .. 9.91e36.
bool fftRefusal(const SettingsRecord& r);

// The hand-off's values: place A carries the sum trace when it is shown,
// else channel 1; place B channel 2. A shown trace with no samples, or with
// more samples than its buffer holds, takes no part. nullopt (message 909)
// when no place is left, or N lies outside 3 .. 2^24.
std::optional<FftInput> buildFftInput(const SettingsRecord& r, const TraceData& t, bool boViewOnly,
                                      int16_t iInstListIndex);

// True when buildFftInput would make its values of what `source` holds: the
// window's traces are those a hand-off was made of (the same generation of
// the same samples). Nothing is copied.
bool madeOf(const FftSource& source, const SettingsRecord& r, const TraceData& t, bool boViewOnly,
            int16_t iInstListIndex);

}  // namespace trevio::fft
