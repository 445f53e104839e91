// What the measuring cursors of every Y/T and X/Y plot read of the traces,
// on screen and on paper: a short mark on each shown channel, sum or logic
// trace at the sample under a cursor, and the readout in the info column
// (the values at each cursor, their differences, the time distance and its
// reciprocal). The traces and their order come from the window's cursor
// rows. One rule finds the sample under a cursor for the marks and the
// readout alike. The cursor pair (PlotCursors) draws the lines and places
// the marks and the readout's lines.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "display/canvas/Canvas.h"
#include "core/Fault.h"
#include "display/canvas/PaintParams.h"
#include "display/canvas/PaintStyle.h"
#include "display/plot/PlotCursors.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/PlotProfile.h"
#include "display/columns/TraceRenderer.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// The index of the sample under x of the signal area (plot units): from the
// trace's first sample on the record axis (time base, delay, XOrigin), the
// zoom window, the signal area's width, the count and the min/max flag (the zoom window then starts
// on a pair), all in double precision. The fault when it cannot be formed:
// no samples, a time base of 0, an empty zoom window, an index beyond 32
// bits. The index may lie outside 0 .. count − 1.
struct SampleIndex {
    int64_t index = 0;
    std::optional<Fault> fault;
};
SampleIndex sampleIndexAt(const TraceRecord& trace, double x, const PaintParams& axis);

// One shown or hidden trace of the cursor rows, as the plot has it.
struct CursorTrace {
    CursorRow row;
    TraceView view;  // record, raw samples, logic height
};

// Everything the cursor drawing and the readout read of their window.
struct CursorScene {
    const SettingsRecord& record;
    PaintParams params;  // the page, record axis and zoom window the cursors stand on
    const PaintStyle& style;
    std::vector<CursorTrace> marks;  // in mark order
    std::vector<CursorTrace> lines;  // in line order
    int32_t lCursorA_ScreenX = 0;
    int32_t lCursorB_ScreenX = 0;
};

// One line of the readout and its colour (nullopt: black).
struct ReadoutLine {
    QString text;
    std::optional<ColorSlot> color;
    bool operator==(const ReadoutLine&) const = default;
};

// The traces left out of the readout or the marks, for the error log: by
// the trace's label ("CH1"), the last fault it met.
using CursorFaults = QHash<QString, Fault>;

// The readout as lines: "Cursor 1:" and each shown trace's line at cursor A
// in the Cursor A colour, an empty line and "Cursor 2:" with the lines at
// cursor B in the Cursor B colour, the "Cursor 1-2" differences of the
// analog traces, "dt:" and "1/dt:" of each time base in use. A trace whose
// index cannot be formed reads "CH1: ---" ("ADD: NAN", no logic line) and
// the rest follows; its fault is given back.
class CursorReadout {
public:
    static std::vector<ReadoutLine> lines(const CursorScene& scene, CursorFaults* faults = nullptr);
    // The lines written with the pen in the info font, each in its colour
    // (the plain ones in the text colour on the Signal background); the text
    // colour is black again after them.
    static void write(ReadoutPen& pen, const PaintStyle& style, const std::vector<ReadoutLine>& lines);
};

// The marks of a cursor at x (lCursorA_ScreenX) of the signal area in its
// colour: one on each shown trace of the mark rows that has a sample there,
// at the height of that sample (the one the readout reads), within the
// signal area's clip levels, each drawn through mark(y, colour). A trace
// whose sample cannot be found gets no mark; its fault is given back.
void cursorMarks(const CursorScene& scene, int32_t x, ColorValue colour,
                 const std::function<void(float y, ColorValue color)>& mark, CursorFaults* faults = nullptr);

}  // namespace trevio
