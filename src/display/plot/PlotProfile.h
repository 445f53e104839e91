// What a window's Y/T plot draws, as data: its traces in drawing order (the
// record and buffers each takes, its colour rule and label) and the rows of
// its info column. The plot engine draws any profile; the models differ only
// in their rows.
#pragma once

#include <QString>

#include <vector>

#include "core/Global.h"
#include "model/ModelDescription.h"
#include "readout/TraceRow.h"

namespace trevio {

// Where a trace row takes its record and samples from: a trace of the store.
using TraceSource = TraceId;

// A trace's colour: its own slot, or Memory A for the first shown trace of
// its family (references, math traces) in a region and Memory B for every
// later one.
enum class TraceColorRule { Slot, MemoryAB };

struct TraceRow {
    TraceSource source;
    int number = 0;  // Ref and Math: the trace number (1..9, 1..5)
    ColorSlot color = kColorSignal1;
    TraceColorRule rule = TraceColorRule::Slot;
    QString label{};  // beside the 0 V marker
    QString name{};   // in the error log
};

// A row group of the info column.
enum class InfoRowKind {
    TimeBase,       // "Zoom:" in the zoom-only state, else "TB A:" and "TB B:"
    AnalogChannel,  // "CH1:" volts per division, polarity and coupling; "Probe:"
    ChannelOffset,  // "Offset:" and the channel's offset, beside its channel row
    LogicChannel,   // "CH3: On Th: " threshold; "Probe:"
    Trigger,        // "EdgeA:", "VideoA:" or "LogicA:" lines
};

struct InfoRow {
    InfoRowKind kind;
    TraceSource source = TraceSource::A;  // the channel of a channel row
    QString prefix = {};                  // "CH1:", "CH3:", "LP1:"
    // An analog channel's probe line ends with its input impedance,
    // " 50 Ohm" or " 1MOhm".
    bool impedance = false;
};

// A trace that the cursors mark and read: channels 1 and 2 ("CH1", "CH2"),
// the sum ("ADD") and logic channels ("CH3", "LP1"); the label begins the
// trace's readout lines.
struct CursorRow {
    TraceSource source;
    QString label;
};

// The cursors' traces: the marks in drawing order and the readout lines in
// printing order (the same traces, in an order of their own).
struct CursorRows {
    std::vector<CursorRow> marks;
    std::vector<CursorRow> lines;
};

struct PlotProfile {
    std::vector<TraceRow> traces;  // in drawing order
    std::vector<InfoRow> info;     // in printing order
    CursorRows cursors;
};

// The cursor rows of the two-channel windows (logic channels 1 and 2 as
// "CH3", "CH4" between CH2 and the sum), of the window with four logic
// channels ("LP1".."LP4" before the sum) and of the window without logic.
CursorRows referenceCursorRows();
CursorRows fourLogicCursorRows();
CursorRows noLogicCursorRows();

// The two-channel Y/T plot: CH1, CH2, the sum trace, logic channels 1 and 2,
// references 1..9 and math traces 1..5; the info column with time base, both
// channels, both logic channels and the A trigger.
const PlotProfile& referencePlotProfile();

// The plot with four logic channels: logic channels 1..4 ("3".."6", in the
// colours Signal 1..4) after the sum trace; in the info column each analog
// channel's probe line carries its input impedance and is followed by its
// offset, and the logic channels are "LP1:".."LP4:".
const PlotProfile& fourLogicPlotProfile();

// The plot without logic channels: CH1, CH2, the sum trace, references and
// math traces; no logic line in the info column.
const PlotProfile& noLogicPlotProfile();

// The profile of a model's window.
const PlotProfile& plotProfile(ModelId model);

}  // namespace trevio
