// The paint value: what every layer of one plot paint reads, built once per
// paint by the plot frame and handed to the views, the trace drawing, the
// cursors and the plot mouse alike: the page and its regions, the record axis
// (time base and trigger delay), the zoom window and the pens.
#pragma once

#include <cstdint>

#include "display/canvas/PlotLayout.h"

namespace trevio {

struct PaintParams {
    // The page and its regions (signal area, zoom strip, info column, title
    // strip) and the clip levels inside them.
    PlotLayout layout = computePlotLayout();
    // The record axis: where the samples of every trace lie in time.
    double dTimebase_A = 0;
    double dTrigger_A_Delay_Time = 0;
    // The zoom window on the record, in signal-area units of the whole record.
    int32_t lZoom_Start = 0, lZoom_Stop = 4000;
    // The pens of traces, 0 V markers and cursor lines, and the label font.
    uint8_t bWidthTrace = 1;
    uint8_t bWidthGroundMarker = 3;
    int16_t iFontSizeLabel = 7;

    // 4000 over the zoom window's width, in single precision: the scale from
    // the record's units to the signal area's.
    float zoomFactor() const { return float(4000.f / (float(lZoom_Stop) - float(lZoom_Start))); }
    // The logical page's corners, to which the screen is scaled.
    PlotPageCorners scale() const { return plotPageCorners(layout); }
};

}  // namespace trevio
