// The page of the Y/T and X/Y plots in logical units (y grows upward): the
// signal area, the zoom strip above it, the title strip above that and the
// info column to their right. Every paint recomputes it; the cursors and the
// plot mouse read what the last screen paint left.
#pragma once

#include <cstdint>

namespace trevio {

// A region of the page: lTop is the y at which it begins, its lower edge,
// because y grows upward; it covers x lLeft .. lLeft + lWidth and y lTop ..
// lTop + lHeight.
struct PlotRegion {
    int32_t lTop = 0;
    int32_t lLeft = 0;
    int32_t lWidth = 0;
    int32_t lHeight = 0;
};

struct PlotLayout {
    // Totals of the vertical and horizontal page shares in per cent.
    uint8_t bLayoutPercentY = 100;
    uint8_t bLayoutPercentX = 100;
    int32_t lPageTop = 0;     // y of the page's top edge
    int32_t lMarginX = 0;     // margin left and right of the page
    int32_t lPageWidth = 0;   // the signal area's 4000 units are 80 % of it
    int32_t lPageHeight = 0;  // the signal area's 2047 units are 80 % of it
    float sngPageLeft = 0;    // x of the page's left edge
    float sngPageBottom = 0;  // y of the page's bottom edge
    PlotRegion SignalArea;
    PlotRegion ZoomStrip;
    PlotRegion InfoColumn;
    PlotRegion TitleStrip;
    // The vertical scale of the last zoom-strip analog trace drawn.
    float sngTraceScale = 0;
    // Clip levels just inside the signal area's and the zoom strip's edges.
    float sngSignalClipTop = 0, sngSignalClipBottom = 0;
    float sngZoomClipTop = 0, sngZoomClipBottom = 0;
};

// The page of every paint: signal area (0, 0, 4000, 2047), zoom strip
// (2047, 0, 4000, 397), info column (0, 4000, 900, 2508), title strip (2444,
// 0, 4000, 64), the page from x −50 to 4950 and y 2533 down to −26.
PlotLayout computePlotLayout();

// The logical page's corners: (x1, y1) its top-left, (x2, y2) its
// bottom-right.
struct PlotPageCorners {
    float x1, y1, x2, y2;
};
PlotPageCorners plotPageCorners(const PlotLayout& layout);

// Rounding to the nearest whole number, halves to the even neighbour.
double roundHalfEven(double v);

}  // namespace trevio
