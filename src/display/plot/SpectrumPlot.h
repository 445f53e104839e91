// The FFT window's plot: the spectrum view: the page (zoom strip, signal
// area, title strip, info column) in the spectrum's frame, painted from the
// frame's paint value and giving back its faults as data, and what the
// cursors show on its bins: their marks on the drawn traces and their
// readout.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/Global.h"
#include "core/Fault.h"
#include "display/canvas/PaintStyle.h"
#include "display/plot/PlotFrame.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/PlotView.h"
#include "display/columns/SpectrumColumns.h"

namespace trevio {

class ReadoutPen;
class SpectrumFrame;
struct SpectrumParams;

class SpectrumPlot : public PlotView {
public:
    // A view in the frame, of the spectra of its window.
    explicit SpectrumPlot(SpectrumFrame& frame);

    // The page on the target (subFFTPaintGrafik), opened by the frame (the
    // window's state put right, the target's style loaded, on the screen
    // cleared first), from the frame's paint value; the cursors, the info
    // column's frame and the end of a printout follow from the plot's host.
    // A failed step of the page ends the paint; the cursors' steps fail on
    // their own.
    PaintResult paint(Canvas& hZiel, bool boprint, const PlotPhases& phases) override;
    // The marks of a cursor on bin, from the paint value p: one on each
    // trace the mode draws, at its height there (never below the signal
    // area's lower edge), in the trace's colour, each through mark(y, colour).
    void cursorMarks(const SpectrumParams& p, int32_t bin,
                     const std::function<void(float y, ColorValue color)>& mark) const;
    // The cursors' readout with cursor A on bin binA and B on binB: each
    // cursor's period and levels in its colour, then their differences and
    // the difference of their frequencies.
    void cursorReadout(ReadoutPen& pen, const SpectrumParams& p, int32_t binA, int32_t binB) const;

    // Signal-area units per bin of the zoom.
    static float binScale(const SpectrumParams& p);
    // The height of trace which (0 A, 1 B, 3 A − B, 4 B − A) at bin k.
    static double traceValue(const SpectrumParams& p, int which, int32_t k);

private:
    void page(Canvas& c, const SpectrumParams& p);
    void zoomStrip(Canvas& c, const SpectrumParams& p, const PaintStyle& style);
    void signalArea(Canvas& c, const SpectrumParams& p, const PaintStyle& style);
    void infoColumn(Canvas& c, const SpectrumParams& p, const PaintStyle& style) const;
    void traceRuns(Canvas& c, const SpectrumParams& p, const PaintStyle& style, const PlotRegion& r, double f,
                   int32_t from, int32_t to, double x0, double s);

    SpectrumFrame& frame_;
    PlotLayout& layout_;
    SpectrumColumnMemo memo_;  // the runs of the paint under way
};

}  // namespace trevio
