// The X/Y view of an instrument window (subPaintXYGrafik): channel 1's raw
// sample codes along x against channel 2's up y, each code range filling the
// signal area, under a zoom strip that shows both channels over time, with the
// title strip and an info column of the time bases, channels, trigger and
// sample count, into which the plot's host draws the cursors. A view beside
// the Y/T view: it paints on the same page, with the pens and the title of
// the window's frame.
#pragma once

#include <vector>

#include "display/canvas/Canvas.h"
#include "core/Fault.h"
#include "display/plot/TraceFrame.h"
#include "display/plot/PlotView.h"

namespace trevio {

class XyPlot : public PlotView {
public:
    // A view painting in the frame; the cursors are drawn in its info column
    // as in the Y/T view.
    explicit XyPlot(TraceFrame& frame);

    PaintResult paint(Canvas& hZiel, bool boprint, const PlotPhases& phases) override;

private:
    void zoomStrip(Canvas& c);
    void signalArea(Canvas& c);
    void figure(Canvas& c);
    void infoColumn(Canvas& c);

    TraceFrame& f_;
};

// The X/Y view's rule for the zoom window: 0..0, or a start or stop of 4000
// or more, becomes 0..4000; any other window stays as it is.
void resetXyZoomWindow(SettingsRecord& record);

}  // namespace trevio
