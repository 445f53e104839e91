// Traces put into a window's record and sample buffers as a readout or a
// file load leaves them, for the plot and cursor tests.
#pragma once

#include <optional>
#include <vector>

#include "display/PlotProfile.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio::test {

// An analog trace as a readout leaves it: 25 counts a division around code
// 128, 10 mV a count, 0 V at code 128, the record starting five divisions of
// 1 ms before the trigger, count samples and as many display points.
inline TraceRecord analogTrace(int count) {
    TraceRecord t;
    t.boViewSignal = true;
    t.iSignal_YResolution = 25;
    t.iSignal_YReference = 128;
    t.dSignal_YIncrement = 0.01;
    t.dSignal_YOrigin = 0;
    t.lSignal_Datencount = count;
    t.lSignal_ZoomDatencount = count;
    t.dSignal_XIncrement = 1e-2 / count;
    t.dSignal_XOrigin = -5e-3;
    return t;
}

// The samples and three spare elements, as a read sizes a buffer.
template <typename T>
void fillSamples(std::vector<T>& v, const std::vector<int>& s) {
    v.assign(s.begin(), s.end());
    v.resize(s.size() + 3);
}

inline void fillSamples(SampleTable& table, int row, const std::vector<int>& s) {
    if (table.width() < int64_t(s.size()) + 3) table.resizeKeeping(int64_t(s.size()) + 3);
    for (int64_t k = 0; k < table.width(); ++k) table.at(row, k) = k < int64_t(s.size()) ? int16_t(s[std::size_t(k)]) : 0;
}

// Shows a trace with its record and samples (the display buffer the same as
// the raw samples unless given); a logic channel's high level is 8 units.
inline void putTrace(SettingsRecord& r, TraceData& d, TraceSource source, int number, const TraceRecord& t,
                     const std::vector<int>& raw, std::optional<std::vector<int>> zoom = std::nullopt) {
    const std::vector<int>& z = zoom ? *zoom : raw;
#define TREVIO_ASSIGN(X)                                             \
    r.boViewSignal_##X = t.boViewSignal;                             \
    r.dSignal_##X##_YPos = t.dSignal_YPos;                           \
    r.boSignal_##X##_DatenMinMax = t.boSignal_DatenMinMax;           \
    r.dSignal_##X##_YIncrement = t.dSignal_YIncrement;               \
    r.dSignal_##X##_YOrigin = t.dSignal_YOrigin;                     \
    r.iSignal_##X##_YReference = t.iSignal_YReference;               \
    r.iSignal_##X##_YResolution = t.iSignal_YResolution;             \
    r.lSignal_##X##_Datencount = t.lSignal_Datencount;               \
    r.lSignal_##X##_ZoomDatencount = t.lSignal_ZoomDatencount;       \
    r.dSignal_##X##_XIncrement = t.dSignal_XIncrement;               \
    r.dSignal_##X##_XOrigin = t.dSignal_XOrigin
    switch (source) {
    case TraceSource::A: TREVIO_ASSIGN(A); fillSamples(d.iInstData_Signal_A, raw); fillSamples(d.iZoomData_Signal_A, z); break;
    case TraceSource::B: TREVIO_ASSIGN(B); fillSamples(d.iInstData_Signal_B, raw); fillSamples(d.iZoomData_Signal_B, z); break;
    case TraceSource::ADD1:
        TREVIO_ASSIGN(ADD1);
        fillSamples(d.iInstData_Signal_ADD1, raw);
        fillSamples(d.bZoomData_Signal_ADD1, z);
        break;
    case TraceSource::C: TREVIO_ASSIGN(C); r.iSignal_C_Height = 8; fillSamples(d.bInstData_Signal_C, raw); fillSamples(d.bZoomData_Signal_C, z); break;
    case TraceSource::D: TREVIO_ASSIGN(D); r.iSignal_D_Height = 8; fillSamples(d.bInstData_Signal_D, raw); fillSamples(d.bZoomData_Signal_D, z); break;
    case TraceSource::E: TREVIO_ASSIGN(E); r.iSignal_E_Height = 8; fillSamples(d.bInstData_Signal_E, raw); fillSamples(d.bZoomData_Signal_E, z); break;
    case TraceSource::F: TREVIO_ASSIGN(F); r.iSignal_F_Height = 8; fillSamples(d.bInstData_Signal_F, raw); fillSamples(d.bZoomData_Signal_F, z); break;
    case TraceSource::Ref:
        r.Ref[std::size_t(number)] = t;
        fillSamples(d.iInstData_Ref, number, raw);
        fillSamples(d.iZoomData_Ref, number, z);
        break;
    case TraceSource::Math:
        r.Math[std::size_t(number)] = t;
        fillSamples(d.iInstData_Math, number, raw);
        fillSamples(d.iZoomData_Math, number, z);
        break;
    }
#undef TREVIO_ASSIGN
}

}  // namespace trevio::test
