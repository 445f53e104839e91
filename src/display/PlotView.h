// A view of a window's plot host: one page (zoom strip, signal area, title
// strip, info column) painted onto the plot box or the printer from the
// frame's paint value. A view logs nothing: it gives back what went wrong as
// data, and the host writes it to the error log.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "display/Canvas.h"
#include "display/Fault.h"
#include "display/PlotFrame.h"

namespace trevio {

// What a paint gives back: the faults for the log-once memory in the order
// they arose, and the failure that ended the paint, logged and shown under
// the procedure's name.
struct PaintResult {
    QString procedure;  // "subPaintGrafik"
    std::vector<FaultNote> notes;
    std::optional<Fault> failure;
};

class PlotView {
public:
    virtual ~PlotView() = default;
    // One paint of the parts asked for; a failure ends it with what was drawn
    // left in place, the pointer, the printer and the pens given back.
    virtual PaintResult paint(Canvas& hZiel, bool boprint, const PlotPhases& phases) = 0;
};

}  // namespace trevio
