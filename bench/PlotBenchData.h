// The long channel-1 trace of the plot and cursor benchmarks, loaded into a
// window's record and buffers as a read leaves it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "display/columns/Reduction.h"
#include "model/ModelDescription.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio::bench {

// Noise around three periods of a sine of the given amplitude, in bytes: 70
// stays inside the signal area, 90 reaches past both clip levels at the
// crests.
inline std::vector<int16_t> samples(std::size_t n, int amplitude = 90) {
    std::vector<int16_t> s(n + 3, 128);
    std::mt19937 random(1);
    std::normal_distribution<double> noise(0, 8);
    for (std::size_t k = 0; k < n; ++k) {
        const double v = 128 + amplitude * std::sin(double(k) * 6 * M_PI / double(n)) + noise(random);
        s[k] = int16_t(std::clamp(std::lround(v), 0L, 255L));
    }
    return s;
}

// The same samples as (minimum, maximum) pairs: each pair ordered.
inline std::vector<int16_t> minMaxSamples(std::size_t n, int amplitude = 90) {
    std::vector<int16_t> s = samples(n, amplitude);
    for (std::size_t k = 0; k + 1 < n; k += 2)
        if (s[k] > s[k + 1]) std::swap(s[k], s[k + 1]);
    return s;
}

// Channel 1 of n samples, eight divisions of 25 counts around 128, the record
// across the whole strip, the zoom window the whole record; its display
// buffer reduced to 1000 points as after a read; minMax: a record of
// (minimum, maximum) pairs.
inline void loadChannel1(SettingsRecord& r, TraceData& d, std::size_t n, int amplitude = 90, bool minMax = false) {
    r.boViewSignal_A = true;
    r.boSignal_A_DatenMinMax = minMax;
    r.iSignal_A_YResolution = 25;
    r.iSignal_A_YReference = 128;
    r.dSignal_A_YIncrement = 0.04;
    r.lSignal_A_Datencount = int32_t(n);
    r.dTimebase_A = 1e-3;
    r.dSignal_A_XOrigin = -5e-3;
    r.sHorizontal_Zoom_State = QStringLiteral("OFF");
    r.lZoom_Start = 0;
    r.lZoom_Stop = 4000;
    d.iInstData_Signal_A = minMax ? minMaxSamples(n, amplitude) : samples(n, amplitude);
    dataZoomReduce(r, d, 1000, model(ModelId::QVDarvo).caps.podChannels);
}

}  // namespace trevio::bench
