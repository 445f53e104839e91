// The FFT window's plot: a plot host (paint queue, cursor pair, mouse,
// log-once memory) over the spectrum's frame (SpectrumFrame), with the
// spectrum view under it; the cursors stand on bins (new ones at 50 and
// 100), and the mouse's moves over the plot box take them to other bins and
// choose the zoomed bins of the window's state (SpectrumSource).
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "display/plot/PlotHost.h"
#include "display/plot/SpectrumFrame.h"
#include "display/plot/SpectrumPlot.h"

namespace trevio {

class PlotPicture;

class SpectrumHost : public PlotHost {
public:
    // The plot on the plot box, of the source's spectra.
    SpectrumHost(PlotPicture& box, SpectrumSource& source);

    SpectrumFrame& frame() override { return frame_; }
    const SpectrumFrame& frame() const override { return frame_; }
    SpectrumPlot& view() { return view_; }
    const SpectrumPlot& view() const { return view_; }

    // The whole page on the plot box (boprint false) or on paper.
    void paint(Canvas& hZiel, bool boprint);
    // The marks of cursor A and/or B, then their readout.
    void paintCursors(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB);
    // The cursors' readout alone.
    void paintCursorText(Canvas& hZiel);
    // The cursors' x in the signal area as their marks were last drawn.
    int32_t screenA() const { return cursors().screenX(false); }
    int32_t screenB() const { return cursors().screenX(true); }

    // One movement of the mouse over the plot box (button mask, position in
    // plot units): the signal area's units are bins, the zoom window the
    // zoomed bins, the cursors always shown. A cursor is taken away, moved
    // (never onto bin 0, the mean) and drawn again; a band is drawn with the
    // not-xor pen; a chosen zoom window is painted at once.
    void mouseMove(int button, float x, float y);

protected:
    // Both cursors' marks and their readout, in every paint.
    std::vector<FaultNote> cursorsInPaint(Canvas& hZiel, bool boprint) override;
    // The mouse's actions on the plot box: the box's own pointers, a cursor
    // taken away with its readout, the zoomed bins painted at once.
    void showPointer(PlotPointer pointer) override;
    bool takeCursorAway(bool cursorB) override;
    void drawCursorsOnBox(bool a, bool b) override;
    void zoomChosen(int32_t from, int32_t to) override;

private:
    std::vector<FaultNote> drawCursors(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB);

    SpectrumFrame frame_;
    SpectrumSource& source_;
    SpectrumPlot view_{frame_};
};

}  // namespace trevio
