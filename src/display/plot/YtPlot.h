// The Y/T view of an instrument window's plot (subPaintGrafik): one call lays
// out the page on its target (the plot box or the printer) and draws, in a
// fixed order, the zoom strip with the whole record and the zoom window
// marked, the signal area with every shown trace inside the zoom window, the
// title strip and the info column's text; the cursors, the column's frame,
// the end of a printout and the hand-off to the FFT window follow from the
// plot's host. A trace or the trigger cross that cannot be drawn is given
// back as a fault of the paint.
#pragma once

#include <QSet>
#include <QString>

#include <optional>

#include "display/canvas/Canvas.h"
#include "core/Fault.h"
#include "display/canvas/PaintStyle.h"
#include "display/plot/TraceFrame.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/PlotView.h"
#include "display/columns/TraceRenderer.h"
#include "settings/SettingsRecord.h"

namespace trevio {

class YtPlot : public PlotView {
public:
    // A view painting in the frame, the rows of its profile.
    explicit YtPlot(TraceFrame& frame);

    PaintResult paint(Canvas& hZiel, bool boprint, const PlotPhases& phases) override;

private:
    void zoomStripFrame(Canvas& c);
    void zoomStripEnd(Canvas& c);
    void signalAreaFrame(Canvas& c);
    void signalAreaEnd(Canvas& c);
    void triggerCross(Canvas& c, bool zoomStrip);
    void traces(Canvas& c, TraceForm form);
    void infoColumn(Canvas& c);
    // A trace or the cross that cannot be drawn: one note per trace and
    // paint, for the first region that cannot draw it; a trace that every
    // region drew is noted as without fault at the paint's end.
    void noteFault(const QString& name, const std::optional<Fault>& fault);
    void settleFaults();

    TraceFrame& frame_;
    PlotWindow& w_ = frame_.window();
    PaintStyle& style_ = frame_.style();
    PlotLayout& layout_ = frame_.layout();
    float zoomFactor_ = 1;
    PaintResult* result_ = nullptr;  // of the paint in progress
    TraceCaches traceCaches_;  // the kept drawings of the long traces, per trace row
    QSet<QString> failedThisPaint_, drawnThisPaint_;
};

// The clip of every trace application in the signal area: the zoom window
// must run forward inside the record; any other (reversed, empty, negative,
// beyond 3999, or 0..0) is drawn as 0..4000, and the record keeps the
// corrected window.
void clampZoomWindow(SettingsRecord& record);

}  // namespace trevio
