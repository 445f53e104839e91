// The FFT window's plot: the spectrum view: the page (zoom strip, signal
// area, title strip, info column) in the spectrum's frame, with the marks
// and readout of its host's cursor pair on its bins and the zoom band, each
// painted from the frame's paint value and giving back its faults as data.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

#include "core/Global.h"
#include "core/Fault.h"
#include "display/canvas/PaintStyle.h"
#include "display/plot/PlotCursors.h"
#include "display/plot/PlotFrame.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/PlotView.h"
#include "display/columns/SpectrumColumns.h"

namespace trevio {

class SpectrumFrame;
struct SpectrumParams;

class SpectrumPlot : public PlotView {
public:
    // A view in the frame, of the spectra of its window, with the cursor pair
    // on its bins.
    SpectrumPlot(SpectrumFrame& frame, PlotCursors& cursors);

    // The cursors' x in the signal area as their marks were last drawn.
    int32_t screenA() const { return cursors_.screenX(false); }
    int32_t screenB() const { return cursors_.screenX(true); }

    // The page on the target (subFFTPaintGrafik), opened by the frame (the
    // window's state put right, the target's style loaded, on the screen
    // cleared first), from the frame's paint value; the cursors, the info
    // column's frame and the end of a printout follow from the plot's host.
    // A failed step of the page ends the paint; the cursors' steps fail on
    // their own.
    PaintResult paint(Canvas& hZiel, bool boprint, const PlotPhases& phases) override;
    // The marks of cursor A and/or B drawn with the not-xor pen (drawing
    // them twice gives the pixels back), then the readout.
    std::vector<FaultNote> paintCursors(Canvas& c, bool boprint, bool a, bool b);
    // The cursors' readout alone.
    std::vector<FaultNote> paintCursorText(Canvas& c);

    // Signal-area units per bin of the zoom.
    static float binScale(const SpectrumParams& p);
    // The height of trace which (0 A, 1 B, 3 A − B, 4 B − A) at bin k.
    static double traceValue(const SpectrumParams& p, int which, int32_t k);

private:
    void page(Canvas& c, const SpectrumParams& p);
    void cursors(Canvas& c, const SpectrumParams& p, bool a, bool b, std::vector<FaultNote>& notes);
    void zoomStrip(Canvas& c, const SpectrumParams& p, const PaintStyle& style);
    void signalArea(Canvas& c, const SpectrumParams& p, const PaintStyle& style);
    void infoColumn(Canvas& c, const SpectrumParams& p, const PaintStyle& style) const;
    void traceRuns(Canvas& c, const SpectrumParams& p, const PaintStyle& style, const PlotRegion& r, double f,
                   int32_t from, int32_t to, double x0, double s);

    SpectrumFrame& frame_;
    PlotCursors& cursors_;
    PlotLayout& layout_;
    SpectrumColumnMemo memo_;  // the runs of the paint under way
};

}  // namespace trevio
