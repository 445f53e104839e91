// The two measuring cursors A and B of every Y/T and X/Y plot, on screen and
// on paper: their lines in the zoom strip and the signal area, a short mark
// on each shown channel, sum or logic trace at the sample under the cursor,
// and the readout in the info column (the values at each cursor, their
// differences, the time distance and its reciprocal). The traces and their
// order come from the window's cursor rows. One rule finds the sample under
// a cursor for the marks and the readout alike.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "display/Canvas.h"
#include "display/Fault.h"
#include "display/PaintParams.h"
#include "display/PaintStyle.h"
#include "display/PlotLayout.h"
#include "display/PlotProfile.h"
#include "display/TraceRenderer.h"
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

// A cursor's x in the signal area (lCursorA_ScreenX): 4000 / (stop − start)
// in single precision times (position − start), to single precision and then
// to the nearest integer; nullopt when the zoom window is empty or the value
// leaves 32 bits.
std::optional<int32_t> cursorScreenX(int32_t position, int32_t lZoom_Start, int32_t lZoom_Stop);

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
};

// Draws cursors A and B (either or both) with their lines and marks, with
// the not-xor pen on screen (a second identical call restores every pixel)
// and once with the copy pen on paper. Marks stand on the sample the readout
// reads.
class CursorPainter {
public:
    static void paint(Canvas& hZiel, const CursorScene& scene, bool boprint, bool boPaintCurA, bool boPaintCurB,
                      CursorFaults* faults = nullptr);
    // The readout written into the info column: its box cleared in the
    // Signal background colour, then one text line per readout line.
    static void writeReadout(Canvas& hZiel, const CursorScene& scene, const std::vector<ReadoutLine>& lines);
};

}  // namespace trevio
