// The X/Y view of an instrument window (subPaintXYGrafik): channel 1's raw
// sample codes along x against channel 2's up y, each code range filling the
// signal area, under a zoom strip that shows both channels over time, with the
// title strip and an info column of the time bases, channels, trigger and
// sample count. It paints on the page, with the pens, the title and the trap
// of the window's plot frame, which it shares with the Y/T plot.
#pragma once

#include "display/Canvas.h"
#include "display/PlotFrame.h"

namespace trevio {

class YtPlot;

class XyPlot {
public:
    // The frame it paints in, and the window's plot part, whose cursors it
    // draws in its info column as the Y/T plot does.
    XyPlot(PlotFrame& frame, YtPlot& cursors);

    // One paint of the parts asked for onto the plot box or the printer; a
    // failure ends it, logged and shown, with what was drawn left in place.
    void paint(Canvas& hZiel, bool boprint, const PlotPhases& phases);

private:
    void zoomStrip(Canvas& c);
    void signalArea(Canvas& c);
    void figure(Canvas& c);
    void infoColumn(Canvas& c, bool boprint);

    PlotFrame& f_;
    YtPlot& cursors_;
};

// The X/Y view's rule for the zoom window: 0..0, or a start or stop of 4000
// or more, becomes 0..4000; any other window stays as it is.
void resetXyZoomWindow(SettingsRecord& record);

}  // namespace trevio
