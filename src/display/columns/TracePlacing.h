// Where a trace's samples land on the plot: their placing along x and the
// vertical transform of their values.
#pragma once

#include <cstdint>

namespace trevio {

enum class TraceForm { ZoomStrip, SignalArea };

// The horizontal placing of one application: x(k) = single(step × (k −
// origin)) + shift.
struct XPlacing {
    float step = 0;
    int64_t origin = 0;
    float shift = 0;
    float x(int64_t k) const { return float(double(step) * double(k - origin)) + shift; }

    bool operator==(const XPlacing&) const = default;
};

// The vertical transform of a trace in a region: y of a sample value.
struct TraceTransform {
    bool logic = false;
    float scale = 0;
    float offset = 0;  // analog: −scale × (YReference − 4 × YResolution)
    float low = 0;     // logic: the low level above the region's lower edge
    double positionTerm = 0;  // analog: YResolution × YPos (scaled in the zoom strip)
    double base = 0;          // the region's lower edge
    int16_t height = 0;       // logic high level in sample units
    TraceForm form = TraceForm::SignalArea;

    float y(int sample) const;

    bool operator==(const TraceTransform&) const = default;
};

}  // namespace trevio
