// A view of a window's plot: one page (zoom strip, signal area, title strip,
// info column with its text) painted onto the plot box or the printer from
// the frame's paint value; the plot's host draws what follows on the page
// (the cursors, the info column's frame, the end of a printout). A view logs
// nothing: it gives back what went wrong as data, and the host writes it to
// the error log.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "display/canvas/Canvas.h"
#include "core/Fault.h"
#include "display/plot/PlotFrame.h"

namespace trevio {

// What a paint gives back: the faults for the log-once memory in the order
// they arose, the failure that ended the paint, logged and shown under the
// procedure's name, and whether the view laid out a page, on which the
// host's steps follow.
struct PaintResult {
    QString procedure;  // "subPaintGrafik"
    std::vector<FaultNote> notes;
    std::optional<Fault> failure;
    bool pageOpen = false;
};

class PlotView {
public:
    virtual ~PlotView() = default;
    // The page of one paint, of the parts asked for, with the busy pointer on
    // and the page left open for the host's steps; a failure ends it with what
    // was drawn left in place, the pointer, the printer and the pens given
    // back.
    virtual PaintResult paint(Canvas& hZiel, bool boprint, const PlotPhases& phases) = 0;
};

}  // namespace trevio
