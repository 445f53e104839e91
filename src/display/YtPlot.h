// The Y/T plot of an instrument window (subPaintGrafik): one call lays out
// the page on its target (the plot box or the printer) and draws, in a fixed
// order, the zoom strip with the whole record and the zoom window marked,
// the signal area with every shown trace inside the zoom window, the title
// strip and the info column; then it hands the shown analog traces to the
// window's FFT window and, when printing, finishes the printout with the
// settings block. It is the window's plot part: it also paints the X/Y view,
// and the pens and colours (PaintStyle) and the page layout of the last paint
// of either view live here for the cursors and the plot mouse.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

#include "display/Canvas.h"
#include "display/Cursors.h"
#include "display/PaintStyle.h"
#include "display/PlotFrame.h"
#include "display/PlotLayout.h"
#include "display/PlotMouse.h"
#include "display/PlotProfile.h"
#include "display/TraceRenderer.h"
#include "display/XyPlot.h"
#include "model/ModelDescription.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// The window members the plot reads and writes.
using YtPlotWindow = PlotWindow;

// The window's hand-off of its shown traces to its FFT window, which the
// plot runs after every screen paint while an FFT window is open.
class FftSender {
public:
    virtual ~FftSender() = default;
    virtual void subSendDataFFT() = 0;
};

class YtPlot {
public:
    // The plot of the window's model, or of the profile given.
    explicit YtPlot(const YtPlotWindow& window);
    YtPlot(const YtPlotWindow& window, const PlotProfile& profile);

    // subPaintGrafik(hZiel, boprint, boPaintZoom, boPaintSignal, boPaintInfo,
    // boPaintTitle). A paint of either view asked for while one runs is made
    // once after it.
    void subPaintGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases = {});
    // The whole plot on the plot box.
    void paintScreen(const PlotPhases& phases = {});
    // subPaintXYGrafik(hZiel, boprint, boPaintZoom, boPaintSignal,
    // boPaintInfo, boPaintTitle): the X/Y view, on the same page, with the
    // same pens and title.
    void subPaintXYGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases = {});
    // The view the window shows, X/Y while boViewSignal_XY is set and Y/T
    // otherwise, repainted whole on the plot box.
    void paintShownView();

    // The page of the last paint of either view.
    const PlotLayout& layout() const { return layout_; }
    PaintStyle& style() { return style_; }
    const PlotProfile& profile() const { return profile_; }
    void setProfile(const PlotProfile& profile) { profile_ = profile; }
    const PaintStyle& style() const { return style_; }

    // The plot title: the connection's identity once the window is bound (a
    // view-only window keeps its own, from its file).
    void setTitle(QString* title) { frame_.setTitle(title); }
    QString& sTitle() { return frame_.title(); }
    // The window's FFT hand-off.
    void setFftSender(FftSender& sender) { fft_ = &sender; }

    // The cursors: A and/or B with their lines and marks drawn onto the
    // target (with the not-xor pen on screen, so that a second identical
    // call takes them away again), then the readout rewritten. The X/Y plot
    // calls it from its info column as this plot does.
    void subPaintCursor(Canvas& hZiel, bool boprint, bool boPaintCurA = true, bool boPaintCurB = true);
    // The readout of both cursors in the info column.
    void subPaintCursText(Canvas& hZiel);
    // Both cursors' x in the signal area, as the last cursor drawing set them.
    int32_t lCursorA_ScreenX = 0;
    int32_t lCursorB_ScreenX = 0;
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
    PlotMouse& mouse() { return mouse_; }
    const PlotMouse& mouse() const { return mouse_; }

private:
    enum class View { YT, XY };
    void guardedPaint(View view, Canvas& hZiel, bool boprint, const PlotPhases& phases);
    void paint(Canvas& hZiel, bool boprint, const PlotPhases& phases);
    void zoomStripFrame(Canvas& c);
    void zoomStripEnd(Canvas& c);
    void signalAreaFrame(Canvas& c);
    void signalAreaEnd(Canvas& c);
    void triggerCross(Canvas& c, bool zoomStrip);
    void traces(Canvas& c, TraceForm form);
    void infoColumn(Canvas& c, bool boprint);
    void fftHandOff(bool boprint);
    TraceView viewOf(const TraceRow& row) const;
    TracePlotContext traceContext() const;
    // A trace or the cross that cannot be drawn is logged once for as long as
    // it keeps failing for the same cause.
    void noteFault(const QString& name, const std::optional<Fault>& fault);
    void settleFaults();

    // The pens, page and title both views share.
    PlotFrame frame_;
    PlotWindow& w_ = frame_.window();
    PaintStyle& style_ = frame_.style();
    PlotLayout& layout_ = frame_.layout();
    XyPlot xy_{frame_, *this};
    PlotProfile profile_;
    float zoomFactor_ = 1;
    FftSender* fft_ = nullptr;
    QSet<QString> failedThisPaint_, drawnThisPaint_;
    bool painting_ = false;
    // The screen repaint asked for while a paint ran: its view and parts.
    std::optional<PlotPhases> pendingScreen_;
    View pendingView_ = View::YT;
    PlotMouse mouse_;
    bool bandRepaintPending_ = false;
    uint64_t clearsSeen_ = 0;  // the plot box's clears the mouse has seen
    OnceLog log_;  // every fault of the plot, logged once while it lasts
    // The lines and marks of subPaintCursor without the readout; false when
    // they could not be drawn.
    bool paintCursors(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB);
    void noteCursorFaults(const QString& procedure, const std::vector<CursorTrace>& rows,
                          const CursorFaults& faults);
};

// The clip of every trace application in the signal area: the zoom window
// must run forward inside the record; any other (reversed, empty, negative,
// beyond 3999, or 0..0) is drawn as 0..4000, and the record keeps the
// corrected window.
void clampZoomWindow(SettingsRecord& record);

}  // namespace trevio
