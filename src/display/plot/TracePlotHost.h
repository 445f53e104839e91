// The plot of an instrument window: a plot host (paint queue, mouse, log-once
// memory) over the window's frame (TraceFrame), with both measuring cursors
// over the traces and their readout, the mouse's moves carried out on the
// plot box, and the hand-off of the shown traces to the window's FFT window
// after a screen paint. Under it stand sibling views: the Y/T plot and the
// X/Y view of the window; another view over the same frame and mouse is
// painted through paintView.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "display/canvas/Canvas.h"
#include "display/plot/Cursors.h"
#include "core/Fault.h"
#include "display/canvas/PaintStyle.h"
#include "display/plot/PlotHost.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/PlotMouse.h"
#include "display/plot/PlotProfile.h"
#include "display/plot/PlotView.h"
#include "display/plot/TraceFrame.h"
#include "display/plot/XyPlot.h"
#include "display/plot/YtPlot.h"

namespace trevio {

// The window's hand-off of its shown traces to its FFT window, which the
// host runs after every screen paint of the Y/T plot while an FFT window is
// open.
class FftSender {
public:
    virtual ~FftSender() = default;
    virtual void subSendDataFFT() = 0;
};

class TracePlotHost : public PlotHost {
public:
    // The plot of the window's model, or of the profile given.
    explicit TracePlotHost(const PlotWindow& window);
    TracePlotHost(const PlotWindow& window, const PlotProfile& profile);

    // subPaintGrafik(hZiel, boprint, boPaintZoom, boPaintSignal, boPaintInfo,
    // boPaintTitle): the Y/T plot.
    void subPaintGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases = {});
    // The whole Y/T plot on the plot box.
    void paintScreen(const PlotPhases& phases = {});
    // subPaintXYGrafik(hZiel, boprint, boPaintZoom, boPaintSignal,
    // boPaintInfo, boPaintTitle): the X/Y view, on the same page, with the
    // same pens and title.
    void subPaintXYGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases = {});
    // The view the window shows, X/Y while boViewSignal_XY is set and Y/T
    // otherwise, repainted whole on the plot box.
    void paintShownView();
    // The frame every view paints in, and the page of the last paint.
    TraceFrame& frame() override { return frame_; }
    const TraceFrame& frame() const override { return frame_; }
    const PlotProfile& profile() const { return frame_.profile(); }
    void setProfile(const PlotProfile& profile) { frame_.setProfile(profile); }

    // The plot title: the connection's identity once the window is bound (a
    // view-only window keeps its own, from its file).
    using PlotHost::setTitle;
    using PlotHost::sTitle;
    // The window's FFT hand-off.
    void setFftSender(FftSender& sender) { fft_ = &sender; }
    // The hand-off after a screen paint (not a printout): the entry's FFT
    // data marked valid while a channel or the sum is shown, and the traces
    // sent while the entry has an FFT window.
    void handOffToFft(bool boprint);

    // The cursors: A and/or B with their lines and marks drawn onto the
    // target (with the not-xor pen on screen, so that a second identical
    // call takes them away again), then the readout rewritten. Their
    // positions are the record's (lCursorA_XPos, lCursorB_XPos).
    void subPaintCursor(Canvas& hZiel, bool boprint, bool boPaintCurA = true, bool boPaintCurB = true);
    // The readout of both cursors in the info column.
    void subPaintCursText(Canvas& hZiel);
    // The cursors' traces with their records and samples, and the readout
    // they give now.
    CursorScene cursorScene() const;

    // The plot box's mouse: a movement (button mask, shift mask, position in
    // plot units) and a click. While one of the window's actions runs
    // (actionRunning) drags go on, a chosen zoom window is repainted only at
    // afterWindowAction and a click does not edit the title.
    void Picture2_MouseMove(int button, int shift, float x, float y, bool actionRunning = false);
    void Picture2_Click(bool actionRunning = false);
    void afterWindowAction();

protected:
    // A whole screen paint of the Y/T plot is the repaint a zoom window
    // chosen during an action waits for.
    void beforePaint(PlotView& view, Canvas& hZiel, bool boprint, const PlotPhases& phases) override;
    // While boCursorOn is set, both cursors and their readout drawn into the
    // info column of a paint of either view.
    std::vector<FaultNote> cursorsInPaint(Canvas& hZiel, bool boprint) override;
    // A screen paint of the Y/T plot hands the shown traces to the FFT
    // window.
    void afterScreenPaint(PlotView& view) override;
    // The mouse's actions on the plot box: the model's pointers, a cursor
    // taken away by its lines and marks alone, the zoom window into the
    // record (repainted at once, or after a running action), the band with a
    // pen of its own: one pen for drawing and taking back, whatever drew
    // last.
    void showPointer(PlotPointer pointer) override;
    bool takeCursorAway(bool cursorB) override;
    void drawCursorsOnBox(bool a, bool b) override;
    void zoomChosen(int32_t from, int32_t to) override;
    std::optional<int> bandPenWidth() const override { return 1; }

private:
    std::vector<FaultNote> drawCursors(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB);

    TraceFrame frame_;
    PlotWindow& w_ = frame_.window();
    FftSender* fft_ = nullptr;
    bool bandRepaintPending_ = false;
    bool actionRunning_ = false;  // while a movement during a window action is carried out
    uint64_t clearsSeen_ = 0;  // the plot box's clears the mouse has seen
    // The views, after the frame they paint in.
    YtPlot yt_{frame_};
    XyPlot xy_{frame_};
};

}  // namespace trevio
