// The trace drawing unit of the Y/T plot: one trace in one of two forms (the
// zoom strip from the trace's display buffer, the signal area from its raw
// samples inside the zoom window), each as min/max boxes or as a polyline
// clipped at two levels just inside the region's edges, with the 0 V marker
// and label of the signal area. Analog traces (channels, sum, references,
// math) and logic traces differ only in their vertical transform, their
// marker level and the joining of logic boxes.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Global.h"
#include "display/columns/ColumnRuns.h"
#include "display/canvas/Canvas.h"
#include "core/Fault.h"
#include "display/canvas/PaintParams.h"
#include "display/canvas/PlotLayout.h"
#include "display/columns/TraceCache.h"
#include "display/columns/TracePlacing.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// How a trace's samples are placed along x: a channel trace (and the sum and
// logic traces) by the time base and trigger delay, a reference trace from
// the remainder of its first sample's time, a math trace like a channel with
// its step divided by its span ratio.
enum class TraceXRule { Channel, Reference, Math };

// One trace as the unit draws it.
struct TraceView {
    QString name;        // names the trace in the error log ("CH1", "Ref3")
    TraceRecord record;  // view flag, preamble, counts, position
    bool logic = false;  // a logic channel: levels 0 and 1
    int16_t logicHeight = 0;  // height of the high level in sample units
    TraceXRule xRule = TraceXRule::Channel;
    SampleView display;  // zoom-strip form
    SampleView raw;      // signal-area form
    ColorValue color = 0;
    QString label;       // printed beside the 0 V marker ("1", "A", "R3")
    // Where the signal-area drawing of a long trace is kept for the repaints
    // that follow (none: drawn afresh every time).
    TraceCache* cache = nullptr;
};

// Draws one shown trace in one form (a hidden one draws nothing). The
// signal-area form ends with the pen width bWidthTrace, also for a hidden
// or left-out trace. A trace whose data cannot be drawn (a resolution,
// count, time base, math spacing or display count of 0, eight divisions of
// its resolution beyond 16 bits, a sample index outside its buffer) draws
// nothing and gives back the fault. The zoom-strip form of an analog trace
// stores its vertical scale in layout.sngTraceScale. Traces are cut off at
// x 0 and at x 4000, math traces too; markers and labels are not.
std::optional<Fault> drawTrace(Canvas& hZiel, TraceForm form, const TraceView& trace,
                                    const PaintParams& context, PlotLayout& layout);

// The transform of a trace; the fault when its resolution is 0 or eight
// divisions of it, or YReference − 4 × YResolution, leave 16 bits.
std::optional<Fault> makeTraceTransform(const TraceView& trace, TraceForm form, const PlotLayout& layout,
                                             TraceTransform& out);

}  // namespace trevio
