// What every plot paint shares, whichever view of a plot host it draws:
// the plot box it paints on, the pens, colours and fonts (PaintStyle), the
// page (PlotLayout) of the last paint and the paint value built once per
// paint (PaintParams), which the views, the cursors and the plot mouse read,
// the plot title, and the steps every page has: the region fills and frames,
// the division lines, the title strip, the end of a printout, and giving
// back the pointer, the printer and the pens after a failure. Which window
// it belongs to (its trap sites, the style it loads, how its printout ends)
// a frame of that window says (TraceFrame, SpectrumFrame).
#pragma once

#include <QString>

#include <optional>

#include <span>

#include "core/ErrorTrap.h"
#include "display/canvas/Canvas.h"
#include "display/canvas/PaintParams.h"
#include "display/canvas/PaintStyle.h"
#include "display/canvas/PlotLayout.h"

namespace trevio {

class PlotPicture;

// One set of phase flags.
struct PlotPhases {
    bool zoom = true, signal = true, info = true, title = true;
    bool all() const { return zoom && signal && info && title; }
};

// One division line of a region's grid: where it crosses the region (an x
// for a vertical line, a y for a horizontal one) and whether it is a middle
// line, drawn in Grid 2 rather than Grid.
struct DivisionLine {
    double at = 0;
    bool middle = false;
};

class PlotFrame {
public:
    explicit PlotFrame(PlotPicture& box);
    virtual ~PlotFrame() = default;
    PlotFrame(const PlotFrame&) = delete;
    PlotFrame& operator=(const PlotFrame&) = delete;

    // The plot box: the screen target of the plot.
    PlotPicture& box() const { return box_; }
    PaintStyle& style() { return style_; }
    const PaintStyle& style() const { return style_; }
    PlotLayout& layout() { return layout_; }
    const PlotLayout& layout() const { return layout_; }

    // The plot title: its own, or the one given (an instrument window's
    // connection identity).
    void setTitle(QString* title) { title_ = title ? title : &ownTitle_; }
    QString& title() { return *title_; }
    const QString& title() const { return *title_; }

    // The paint value of the paint in progress (or of the last one), built
    // once when its page was opened.
    const PaintParams& params() const { return params_; }

    // The trap site of a plot routine of the window.
    virtual TrapSite trapSite(const QString& procedure) const = 0;
    // subPaintSet for the target (the plot box or the printer).
    virtual void loadStyle(bool boScreen) = 0;
    // Ends the printout the paint opened, the screen style loaded again.
    virtual void finishPrint(Canvas& hZiel) = 0;

    // After a failure: the pointer back, an open raster region closed, an open
    // printout abandoned and the screen style loaded again, the copy pen.
    void recover(Canvas& hZiel, bool boprint);

    // A region filled in a colour slot with the one-pixel pen.
    void fillRegion(Canvas& c, const PlotRegion& region, ColorSlot slot) const;
    // A region's outline in Grid 2 with the frame pen.
    void outlineRegion(Canvas& c, const PlotRegion& region) const;
    // The title strip: filled, the title in black at its upper edge, framed.
    void titleStrip(Canvas& c) const;
    // A region's division lines in the pen set, in the order given: the
    // vertical ones from its lower to its upper edge, the horizontal ones
    // from its left to its right edge. Each view places them by its own
    // scale.
    void verticalDivisions(Canvas& c, const PlotRegion& region, std::span<const DivisionLine> lines) const;
    void horizontalDivisions(Canvas& c, const PlotRegion& region, std::span<const DivisionLine> lines) const;
    // The zoom mask from x = from to x = to over the zoom strip's height,
    // drawn with the not-xor pen (a second drawing takes it away) in the pen
    // width given, else the pen as it stands; the copy pen after it.
    void zoomMask(Canvas& c, double from, double to, std::optional<int> penWidth = std::nullopt) const;
    // The zoom window start .. stop marked in the zoom strip, unless it is
    // the whole strip or reaches outside it.
    void zoomWindowMask(Canvas& c, int32_t start, int32_t stop) const;

protected:
    PaintParams params_;

private:
    PlotPicture& box_;
    PaintStyle style_;
    PlotLayout layout_;
    QString ownTitle_;
    QString* title_ = &ownTitle_;
};

}  // namespace trevio
