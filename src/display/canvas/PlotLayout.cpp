/*
 * Derives the plot page from fixed drawing sizes: the 4000 by 2047 signal area counts as 80 per
 * cent of each direction, and margins and strips follow as shares of the resulting page. Page
 * totals must come first, then the zoom strip and info column, since the title strip is built from
 * both.
 */
#include "display/canvas/PlotLayout.h"

#include <cmath>

namespace trevio {

double roundHalfEven(double v) {
    const double r = std::round(v);
    // An exact half is halved, rounded and doubled, giving the even neighbour: 2.5 becomes 1.25,
    // 1, then 2; 3.5 becomes 1.75, 2, then 4.
    if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
    return r;
}

namespace {
int32_t lround32(double v) { return static_cast<int32_t>(roundHalfEven(v)); }
}  // namespace

PlotLayout computePlotLayout() {
    PlotLayout p;
    const double py = p.bLayoutPercentY;
    const double px = p.bLayoutPercentX;
    p.lPageHeight = lround32(py / 80.0 * 2047.0);
    p.lPageWidth = lround32(px / 80.0 * 4000.0);
    p.lPageTop = p.lPageHeight - lround32(1.0 / py * p.lPageHeight);
    p.lMarginX = lround32(1.0 / px * p.lPageWidth);

    p.SignalArea = {0, 0, 4000, 2047};
    p.sngSignalClipTop = float(p.SignalArea.lTop + p.SignalArea.lHeight - 1);
    p.sngSignalClipBottom = float(p.SignalArea.lTop + 1);

    p.ZoomStrip.lLeft = 0;
    p.ZoomStrip.lTop = lround32(0.0 / py * p.lPageHeight) + 2047;
    p.ZoomStrip.lWidth = 4000;
    p.ZoomStrip.lHeight = lround32(15.5 / py * p.lPageHeight);
    p.sngZoomClipTop = float(p.ZoomStrip.lTop + p.ZoomStrip.lHeight - 1);
    p.sngZoomClipBottom = float(p.ZoomStrip.lTop + 1);

    p.InfoColumn.lLeft = lround32(0.0 / px * p.lPageWidth) + 4000;
    p.InfoColumn.lTop = 0;
    p.InfoColumn.lWidth = lround32(18.0 / px * p.lPageWidth);
    p.InfoColumn.lHeight = lround32(p.lPageHeight - 2.0 * (1.0 / py * p.lPageHeight));

    p.TitleStrip.lLeft = p.SignalArea.lLeft;
    p.TitleStrip.lTop = p.ZoomStrip.lTop + p.ZoomStrip.lHeight;
    p.TitleStrip.lWidth = p.SignalArea.lWidth;
    // Takes the remainder, 2508 - 0 - 2444 = 64, so rounding leaves no gap between its top and the
    // info column's.
    p.TitleStrip.lHeight = p.InfoColumn.lHeight - p.InfoColumn.lTop - p.TitleStrip.lTop;

    p.sngPageLeft = float(-p.lMarginX);
    p.sngPageBottom = float(p.lPageTop - p.lPageHeight);
    return p;
}

PlotPageCorners plotPageCorners(const PlotLayout& p) {
    return {float(-p.lMarginX), float(p.lPageHeight + (p.lPageTop - p.lPageHeight)),
            float(p.lPageWidth - p.lMarginX), float(p.lPageTop - p.lPageHeight)};
}

}  // namespace trevio
