/*
 * Turns the window's members and settings record into what a Y/T or X/Y paint works from: a paint
 * value and one view per trace row. openPage prepares the target, style, layout and scale before a
 * view draws, and it keeps the printed page's layout for finishPrint, so a printout needs the two
 * in that order. Style and layout are shared with the base frame: openPage rewrites them, and the
 * other methods read them as they stand.
 */
#include "display/plot/TraceFrame.h"

#include <QWidget>

#include <cmath>

#include "core/Global.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/overview/OverviewText.h"
#include "display/canvas/PainterCanvas.h"
#include "display/plot/PlotPicture.h"
#include "display/overview/SettingsPanel.h"
#include "readout/TraceRow.h"

namespace trevio {

namespace {

// The trace of the store and record a plot row shows.
TraceKey traceOf(const TraceRow& row) { return {row.source, isTableTrace(row.source) ? row.number : 0}; }

// Takes the first source present: codes, then levels, then a table row. A row outside the table,
// or a table of no width, gives an empty view, so only an existing row is ever looked up.
SampleView viewOf(const TraceSamples& s) {
    if (s.codes) return SampleView::of(*s.codes);
    if (s.levels) return SampleView::of(*s.levels);
    if (s.row < 0 || s.row >= s.table->rows() || s.table->width() == 0) return {};
    return {static_cast<const SampleTable&>(*s.table).row(s.row), nullptr, s.table->width()};
}

}  // namespace

QString probeLine(double probe) { return QStringLiteral("Probe:") + probeFactorText(probe); }

// The copied PlotWindow consists mostly of references, so w_ reads and writes the window's own
// members, which must outlive the frame.
TraceFrame::TraceFrame(const PlotWindow& window) : PlotFrame(window.Picture2), w_(window) {}

PaintParams TraceFrame::currentParams() const {
    PaintParams p;
    p.layout = layout();
    p.dTimebase_A = w_.record.dTimebase_A;
    p.dTrigger_A_Delay_Time = w_.record.dTrigger_A_Delay_Time;
    p.lZoom_Start = w_.record.lZoom_Start;
    p.lZoom_Stop = w_.record.lZoom_Stop;
    p.bWidthTrace = style().bWidthTrace;
    p.bWidthGroundMarker = style().bWidthGroundMarker;
    p.iFontSizeLabel = style().iFontSizeLabel;
    return p;
}

TraceView TraceFrame::traceView(const TraceRow& row) const {
    const SettingsRecord& r = w_.record;
    const TraceData& d = w_.traces;
    TraceView v;
    v.name = row.name;
    v.label = row.label;
    v.color = style().lColor[std::size_t(row.color)];
    const TraceKey key = traceOf(row);
    v.record = traceRecord(r, key);
    v.display = viewOf(displaySamples(d, key));
    v.raw = viewOf(rawSamples(d, key));
    if (isLogicTrace(key.id)) {
        v.logic = true;
        v.logicHeight = logicHeight(r, key);
    }
    if (key.id == TraceId::Ref) v.xRule = TraceXRule::Reference;
    if (key.id == TraceId::Math) v.xRule = TraceXRule::Math;
    return v;
}

TrapSite TraceFrame::trapSite(const QString& procedure) const {
    return TrapSite::form(procedure, model(w_.model).errorName(procedure), w_.sInstrumentInfo);
}

// A false answer leaves its button as it was: a paint can enable these buttons but does not
// disable them.
void TraceFrame::loadStyle(bool boScreen) {
    const PaintSetWindow window{model(w_.model).errorName(QStringLiteral("subPaintSet")), w_.sInstrumentInfo,
                                w_.boViewOnly, w_.Picture2.sizeTwips()};
    const PlotButtonsEnabled buttons = subPaintSet(style(), boScreen, window);
    if (buttons.Command3) w_.Command3.setEnabled(true);
    if (buttons.Command8) w_.Command8.setEnabled(true);
    if (buttons.Command11) w_.Command11.setEnabled(true);
}

void TraceFrame::openPage(Canvas& c, bool boprint, const PlotPhases& phases, void (*normaliseZoom)(SettingsRecord&)) {
    subBusyOn();
    w_.Image1.hide();
    w_.boSignalPainted = true;
    if (!boprint) {
        w_.boGraphPainted = true;
        loadStyle(true);
    } else {
        // The printer draws text without a background.
        try {
            // A fault of this call is dropped, so the printout goes on without the setting.
            c.setFontTransparent(true);
        } catch (...) {
        }
        loadStyle(false);
    }
    // Both page shares are whole: 2.5 + 2 + 80 + 15.5 + 0 per cent upward.
    style().bPageHeightPercent = 100;
    style().bPageWidthPercent = 100;
    // Each view brings its own rule; XyPlot's turns a window of 0..0, or one with a bound of 4000
    // or more, into 0..4000. The rule writes the record itself, so the corrected window outlasts
    // the paint.
    normaliseZoom(w_.record);
    layout() = computePlotLayout();
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawStyle(kDrawStyleSolid);
    c.setFontName(style().sFontName.trimmed().isEmpty() ? QStringLiteral("Courier New") : style().sFontName.trimmed());
    if (!boprint && phases.all()) c.Cls();
    // Taken only now because it copies the style, the zoom window and the layout settled above;
    // the scale below comes from it.
    params_ = currentParams();

    const PlotPageCorners page = params_.scale();
    printLayout_ = {};
    if (!boprint) {
        c.Scale(page.x1, page.y1, page.x2, page.y2);
    } else {
        const Global& gl = g();
        printLayout_ = printPageLayout(gl.bPrnOrientation, gl.boPrnTwoPages, gl.boPrnSettings, gl.boPrnNotes,
                                       PlotPage{page.x1, page.y1, page.x2, page.y2});
        beginPrintedPage(c, printLayout_);
    }
}

void TraceFrame::finishPrint(Canvas& c) {
    completePrintedPage(c, printLayout_, [&] {
        w_.panel.printSettings(
            c, globalPrintOptions(printLayout_.lPrnBlockX, printLayout_.lPrnBlockY, style().iFontSizeInfo));
    });
    // openPage left the printer's values in the shared style, and the next screen drawing must not
    // use them.
    loadStyle(true);
}

// With an area 4000 wide, divisions lie 400 apart. A zoom of 1100..1900 gives first = 2 + 1 = 3
// and last = 2 + 3 = 5; at factor 5 the lines fall at 500, 2500 and 4500. The last count can thus
// run past the right edge, and cutAtRight drops that line.
void TraceFrame::zoomGridLines(Canvas& c, float zoomFactor, bool cutAtRight) const {
    const PlotRegion& s = layout().SignalArea;
    const SettingsRecord& r = w_.record;
    const double W = s.lWidth;
    int first = int(std::floor(double(r.lZoom_Start) / (W / 10.0))) + 1;
    int last = int(std::floor(double(r.lZoom_Stop - r.lZoom_Start) / (W / 10.0))) + first;
    if (last > 9) last = 9;
    if (first < 0) first = 1;
    std::vector<DivisionLine> columns;
    for (int i = first; i <= last; ++i) {
        const float x = float((double(i) * W / 10.0 - r.lZoom_Start) * double(zoomFactor));
        if (cutAtRight && x > W) continue;
        columns.push_back({x, i == 5});
    }
    verticalDivisions(c, s, columns);
}

}  // namespace trevio
