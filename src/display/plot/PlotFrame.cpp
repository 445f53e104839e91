/*
 * Draws the fixed parts of a plot in the colours and widths of style_ and the regions of layout_,
 * and brings a canvas back to order after a failed drawing. The helpers change the canvas's draw
 * width and mode as they go, so their order matters to whatever is drawn next.
 */
#include "display/plot/PlotFrame.h"

#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/canvas/PainterCanvas.h"
#include "display/plot/PlotPicture.h"

namespace trevio {

PlotFrame::PlotFrame(PlotPicture& box) : box_(box) { layout_ = computePlotLayout(); }

// Each guarded step has its own try block, so a canvas that fails to end its raster region still
// gets the copy pen back. With boprint the style is loaded again even if the canvas is no
// PrinterCanvas.
void PlotFrame::recover(Canvas& c, bool boprint) {
    subBusyOff();
    try {
        if (c.inRasterRegion()) c.endRasterRegion();
    } catch (...) {
    }
    if (boprint) {
        if (auto* printer = dynamic_cast<PrinterCanvas*>(&c)) printer->abort();
        loadStyle(true);
    }
    try {
        c.setDrawMode(kDrawModeCopyPen);
    } catch (...) {
    }
}

void PlotFrame::fillRegion(Canvas& c, const PlotRegion& r, ColorSlot slot) const {
    c.setDrawWidth(1);
    c.FilledBox(r.lLeft, r.lTop, r.lLeft + r.lWidth, r.lTop + r.lHeight, style_.lColor[slot]);
}

void PlotFrame::outlineRegion(Canvas& c, const PlotRegion& r) const {
    c.setDrawWidth(style_.bWidthFrame);
    c.Box(r.lLeft, r.lTop, r.lLeft + r.lWidth, r.lTop + r.lHeight, style_.lColor[kColorGrid2]);
}

// With the not-xor pen, drawing the same mask a second time removes it. A given pen width stays
// set afterwards.
void PlotFrame::zoomMask(Canvas& c, double from, double to, std::optional<int> penWidth) const {
    const PlotRegion& z = layout_.ZoomStrip;
    c.setDrawMode(kDrawModeNotXorPen);
    if (penWidth) c.setDrawWidth(*penWidth);
    c.FilledBox(from, z.lTop, to, z.lTop + z.lHeight, style_.lColor[kColorZoomMask]);
    c.setDrawMode(kDrawModeCopyPen);
}

void PlotFrame::zoomWindowMask(Canvas& c, int32_t start, int32_t stop) const {
    const int32_t width = layout_.ZoomStrip.lWidth;
    // For a strip 4000 wide, 0 .. 3999 and 0 .. 4000 count as the whole axis and get no mask; 1000
    // .. 2000 gets one, and a stop of 4001 gets none.
    const bool whole = stop >= width - 1 && start == 0;
    if (!whole && start >= 0 && stop <= width) zoomMask(c, start, stop);
}

// The lines use the draw width and mode the canvas has on entry.
void PlotFrame::verticalDivisions(Canvas& c, const PlotRegion& r, std::span<const DivisionLine> lines) const {
    const double B = r.lTop, H = r.lHeight;
    for (const DivisionLine& l : lines) c.Line(l.at, B, l.at, B + H, style_.lColor[l.middle ? kColorGrid2 : kColorGrid]);
}

void PlotFrame::horizontalDivisions(Canvas& c, const PlotRegion& r, std::span<const DivisionLine> lines) const {
    const double L = r.lLeft, W = r.lWidth;
    for (const DivisionLine& l : lines) c.Line(L, l.at, L + W, l.at, style_.lColor[l.middle ? kColorGrid2 : kColorGrid]);
}

void PlotFrame::titleStrip(Canvas& c) const {
    const PlotRegion& t = layout_.TitleStrip;
    c.setDrawMode(kDrawModeCopyPen);
    // The fill comes first because it would cover the text, and the outline last so that the fill
    // cannot paint over it.
    fillRegion(c, t, kColorInfoBackground);
    c.setForeColor(textColorOn(style_.lColor[kColorInfoBackground]));
    c.setFontSize(style_.iFontSizeLabel > 0 ? style_.iFontSizeLabel : 1);
    c.setCurrentX(roundHalfEven(t.lWidth * 0.01));
    c.setCurrentY((double(t.lTop) + t.lHeight) - 0.25 * style_.dTextScale);
    c.Print(title_->trimmed());
    outlineRegion(c, t);
}

}  // namespace trevio
