/*
 * Paints the Y/T view of an instrument window and answers mouse movement and clicks on its
 * picture. Paint requests for either view pass through one gate that runs a single paint at a time
 * and merges the screen requests arriving meanwhile. A Y/T paint opens the page first, which
 * settles layout and zoom window, then draws zoom strip, signal area, title and info column in
 * that order, since later steps rely on pens, colours and cursor positions left by earlier ones.
 * Traces that cannot be drawn are logged by name while the rest go on; an exception ends the whole
 * paint.
 */
#include "display/YtPlot.h"

#include <QWidget>

#include <cmath>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/OverviewPrint.h"
#include "display/PainterCanvas.h"
#include "display/PlotPicture.h"
#include "display/SettingsPanel.h"

namespace trevio {

namespace {

// Builds a TraceRecord from the settings fields whose names carry the channel's letters, pasted in
// as X. The values are matched by position, so their order here must follow the order of the
// fields in TraceRecord; two swapped numbers of the same type would compile without complaint.
#define TREVIO_NAMED_RECORD(R, X)                                                                              \
    TraceRecord {                                                                                             \
        R.boViewSignal_##X, R.dSignal_##X##_YPos, R.boSignal_##X##_DatenMinMax, R.dSignal_##X##_YIncrement,  \
            R.dSignal_##X##_YOrigin, R.iSignal_##X##_YReference, R.iSignal_##X##_YResolution,                \
            R.lSignal_##X##_Datencount, R.lSignal_##X##_ZoomDatencount, R.dSignal_##X##_XIncrement,          \
            R.dSignal_##X##_XOrigin, R.iSignal_##X##_XReference                                              \
    }

// A row number outside the table, or a table without columns, gives a default view, so no pointer
// is formed to a row that does not exist.
SampleView rowOf(const SampleTable& table, int row) {
    if (row < 0 || row >= table.rows() || table.width() == 0) return {};
    return {table.row(row), nullptr, table.width()};
}

}  // namespace

// Turns an unusable zoom window into the whole record, 0..4000. A stop of 4000 always leads here,
// so 100..4000 becomes 0..4000 while 100..3999 stays as it is. Afterwards stop is greater than
// start, which the zoom factor in paint() needs for its divisor.
void clampZoomWindow(SettingsRecord& r) {
    const bool reset = (r.lZoom_Start == 0 && r.lZoom_Stop == 0) || r.lZoom_Start > 3999 || r.lZoom_Stop > 3999 ||
                       r.lZoom_Start < 0 || r.lZoom_Stop <= r.lZoom_Start;
    if (reset) {
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
    }
}

YtPlot::YtPlot(const YtPlotWindow& window) : YtPlot(window, plotProfile(window.model)) {}

YtPlot::YtPlot(const YtPlotWindow& window, const PlotProfile& profile) : frame_(window), profile_(profile) {}

// Paints the Y/T view whatever view the record selects; paintShownView is the one that follows the
// record's X/Y flag.
void YtPlot::paintScreen(const PlotPhases& phases) { subPaintGrafik(w_.Picture2.canvas(), false, phases); }

void YtPlot::subPaintGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases) {
    guardedPaint(View::YT, hZiel, boprint, phases);
}

void YtPlot::subPaintXYGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases) {
    guardedPaint(View::XY, hZiel, boprint, phases);
}

void YtPlot::paintShownView() {
    if (w_.record.boViewSignal_XY) subPaintXYGrafik(w_.Picture2.canvas(), false);
    else paintScreen();
}

// The common entry for both views. Drawing may lead back here before it has ended, and a nested
// paint would disturb the pens, layout and fault sets of the outer one, so a nested screen request
// is only remembered and a nested printout is dropped.
void YtPlot::guardedPaint(View view, Canvas& hZiel, bool boprint, const PlotPhases& phases) {
    if (painting_) {
        // A repaint asked for meanwhile (a resize, a colour change) runs once
        // the paint in progress has ended, in the view asked for last; a
        // printout is not repeated.
        if (!boprint && &hZiel == &w_.Picture2.canvas()) {
            // Requests are joined by OR, starting from no phases at all: a title-only request
            // followed by a signal-only one ends in a single repaint of both. Only the view is
            // overwritten by the later request.
            PlotPhases p = pendingScreen_.value_or(PlotPhases{false, false, false, false});
            p.zoom |= phases.zoom;
            p.signal |= phases.signal;
            p.info |= phases.info;
            p.title |= phases.title;
            pendingScreen_ = p;
            pendingView_ = view;
        }
        return;
    }
    painting_ = true;
    const auto run = [this](View v, Canvas& c, bool print, const PlotPhases& p) {
        if (v == View::XY) xy_.paint(c, print, p);
        else paint(c, print, p);
    };
    run(view, hZiel, boprint, phases);
    // A repaint can itself leave a new request, hence a loop. The request is copied and cleared
    // before it runs; clearing it afterwards would lose one that arrived during the run. painting_
    // stays set throughout, so such requests are queued and not nested.
    while (pendingScreen_) {
        const PlotPhases p = *pendingScreen_;
        pendingScreen_.reset();
        run(pendingView_, w_.Picture2.canvas(), false, p);
    }
    painting_ = false;
}

// Draws the requested phases on screen or printer. A trace that cannot be drawn comes back as a
// Fault and the paint goes on; an exception skips the remaining phases and ends in the handler
// below.
void YtPlot::paint(Canvas& c, bool boprint, const PlotPhases& phases) {
    const TrapSite site = frame_.trapSite(QStringLiteral("subPaintGrafik"));
    try {
        // Both sets cover one paint with all its regions, so they start empty here and are
        // evaluated by settleFaults at the end.
        failedThisPaint_.clear();
        drawnThisPaint_.clear();
        const PrintPageLayout printLayout = frame_.openPage(c, boprint, phases, clampZoomWindow);
        // A zoom window waiting for its repaint gets it now.
        if (!boprint && phases.all() && &c == &w_.Picture2.canvas()) bandRepaintPending_ = false;
        const SettingsRecord& r = w_.record;
        // The enlargement of the signal area against the whole record: a window of 1000..2000
        // gives 4000 / 1000 = 4. It is taken after openPage, which receives clampZoomWindow,
        // because an empty window would make the divisor 0.
        zoomFactor_ = float(4000.f / (float(r.lZoom_Stop) - float(r.lZoom_Start)));

        if (phases.zoom) {
            // The printer has no not-xor pen: the strip is drawn as an image at
            // the printer's resolution, in which the mask works as on screen.
            const PlotRegion& z = layout_.ZoomStrip;
            // On the page y grows upwards, so lTop is the lower edge of a region and lTop +
            // lHeight the upper one. The raster region has to enclose everything up to
            // zoomStripEnd, which draws the mask over the finished traces.
            if (boprint) c.beginRasterRegion(z.lLeft, z.lTop + z.lHeight, z.lLeft + z.lWidth, z.lTop);
            zoomStripFrame(c);
            c.setDrawWidth(style_.bWidthTrace);
            traces(c, TraceForm::ZoomStrip);
            triggerCross(c, true);
            zoomStripEnd(c);
            if (boprint) c.endRasterRegion();
        }
        if (phases.signal) {
            // The strip's mask and the cursors work with another draw mode; the signal area needs
            // plain overwriting whatever ran before it.
            c.setDrawMode(kDrawModeCopyPen);
            signalAreaFrame(c);
            c.setDrawWidth(style_.bWidthTrace);
            traces(c, TraceForm::SignalArea);
            triggerCross(c, false);
            signalAreaEnd(c);
        }
        // The title comes before the info column because the info text is printed in the colour
        // the title strip leaves set.
        if (phases.title) frame_.titleStrip(c);
        if (phases.info) infoColumn(c, boprint);
        fftHandOff(boprint);
        if (boprint) frame_.finishPrint(c, printLayout);
        settleFaults();
        subBusyOff();
    } catch (const std::exception& e) {
        // The pointer, the printer and the pens are given back on every way
        // out: an open printout is abandoned, the screen style reloaded.
        auto [number, text] = describeException(e);
        // Settled on this way out as well, so that traces drawn before the exception still lose
        // their old log entries.
        settleFaults();
        frame_.recover(c, boprint);
        logTrappedError(site, number, text);
    }
}

// Background and grid of the strip, ten divisions wide and eight high. The fifth vertical and the
// fourth horizontal line are the centre lines and take the second grid colour.
void YtPlot::zoomStripFrame(Canvas& c) {
    const PlotRegion& z = layout_.ZoomStrip;
    const double L = z.lLeft, B = z.lTop, W = z.lWidth, H = z.lHeight;
    const auto& col = style_.lColor;
    frame_.fillRegion(c, z, kColorZoomBackground);
    c.setDrawWidth(style_.bWidthGrid);
    for (int i = 1; i <= 9; ++i) {
        const double x = L + i * (W / 10.0);
        c.Line(x, B, x, B + H, col[i == 5 ? kColorGrid2 : kColorGrid]);
    }
    // One eighth of the height: with H = 800 the lines lie 100 apart, the centre line at B + 400
    // and the eighth on the upper edge, where the outline is drawn later.
    const float d = float(H * 0.125);
    for (int i = 1; i <= 8; ++i) {
        const double y = B + i * double(d);
        c.Line(L, y, L + W, y, col[i == 4 ? kColorGrid2 : kColorGrid]);
    }
}

// Background and grid of the signal area. Its vertical lines move with the zoom window, while the
// horizontal ones are fixed eighths of the height.
void YtPlot::signalAreaFrame(Canvas& c) {
    const PlotRegion& s = layout_.SignalArea;
    const double L = s.lLeft, B = s.lTop, W = s.lWidth, H = s.lHeight;
    const auto& col = style_.lColor;
    c.setDrawMode(kDrawModeCopyPen);
    frame_.fillRegion(c, s, kColorSignalBackground);
    c.setDrawWidth(style_.bWidthGrid);
    // Only the record's division lines that fall into the zoom window; none
    // right of the area.
    frame_.zoomGridLines(c, zoomFactor_, true);
    const float d = float(H * 0.125);
    // The fourth line is left out here because it is the centre line, drawn afterwards with its
    // own width and colour on top of the vertical lines.
    for (int i : {1, 2, 3, 5, 6, 7, 8}) {
        const double y = B + i * double(d);
        c.Line(L, y, L + W, y, col[kColorGrid]);
    }
    c.setDrawWidth(style_.bWidthCentreLine);
    const double y = B + 4 * double(d);
    c.Line(L, y, L + W, y, col[kColorGrid2]);
}

// Marks trigger time and trigger level with a small cross, in the strip on the whole record and in
// the signal area through the zoom window. It is drawn only for an edge trigger while the
// horizontal zoom state is OFF.
void YtPlot::triggerCross(Canvas& c, bool zoomStrip) {
    const SettingsRecord& r = w_.record;
    if (r.sHorizontal_Zoom_State.trimmed() != QLatin1String("OFF") || !r.boTrigger_A_Edge_On) return;
    const PlotRegion& region = zoomStrip ? layout_.ZoomStrip : layout_.SignalArea;
    const float B = float(region.lTop), H = float(region.lHeight);
    // Half the height of the cross, 2047 / 50 = 40.94, the same in both regions; the half width
    // further down depends on the region's width.
    const float A = float(2047.0 / 50.0);
    const QString name = QStringLiteral("trigger cross");
    if (r.dTimebase_A == 0) {
        noteFault(name, Fault{11, QStringLiteral("the time base is 0")});
        return;
    }
    const float W = zoomStrip ? float(region.lWidth) : 4000.f;
    // The trigger lies in the middle of the record, moved left by the delay counted in divisions
    // of a tenth of the width. With W = 4000 and a delay of two divisions this gives 2000 - 800 =
    // 1200; in a zoom window of 1000..2000 that becomes (1200 - 1000) * 4 = 800.
    float xT = float(double(W) / 2.0 - r.dTrigger_A_Delay_Time / r.dTimebase_A * double(W) / 10.0);
    if (!zoomStrip) xT = float((double(xT) - r.lZoom_Start) * double(zoomFactor_));

    // The level on the scale of the source channel when it is shown.
    float yL = 0;
    // Only a shown CH1 or CH2 offers a scale for the level. For other sources yL stays 0 and is
    // later held at the region's lower edge or lifted slightly beside a side edge.
    const QString source = r.sTrigger_A_Edge_Source.trimmed();
    const bool ch1 = source == QLatin1String("CH1") && r.boViewSignal_A;
    const bool ch2 = !ch1 && source == QLatin1String("CH2") && r.boViewSignal_B;
    if (ch1 || ch2) {
        const int R = ch1 ? r.iSignal_A_YResolution : r.iSignal_B_YResolution;
        const int F = ch1 ? r.iSignal_A_YReference : r.iSignal_B_YReference;
        const double O = ch1 ? r.dSignal_A_YOrigin : r.dSignal_B_YOrigin;
        const double I = ch1 ? r.dSignal_A_YIncrement : r.dSignal_B_YIncrement;
        std::optional<Fault> fault;
        // The same limits as in makeTraceTransform, tested in int before anything is divided: a
        // resolution of 4096 gives 8 * 4096 = 32768, one more than 16 bits hold, and is reported
        // as an overflow. Zero comes first because 8 * R is a divisor below.
        if (R == 0) fault = Fault{11, QStringLiteral("YResolution is 0")};
        else if (8 * R > INT16_MAX || 8 * R < INT16_MIN || F - 4 * R > INT16_MAX || F - 4 * R < INT16_MIN)
            fault = Fault{6, QStringLiteral("8 x YResolution leaves 16 bits")};
        else if (I == 0) fault = Fault{11, QStringLiteral("YIncrement is 0")};
        if (fault) {
            noteFault(name, fault);
            return;
        }
        const float s = zoomStrip ? float(double(H) / double(8 * R)) : float(2047.0 / double(8 * R));
        // The level is turned into a sample code, (level - O) / I + F, and placed above the lowest
        // code F - 4 * R. With R = 25 and F = 128 the lowest code is 28; a level equal to O has
        // code 128 and lands 100 of 200 codes up, at half height.
        yL = float(double(B) + (-double(s) * double(F - 4 * R)) + ((r.dTrigger_A_Edge_Level - O) / I + F) * double(s));
    }
    noteFault(name, std::nullopt);
    // A trigger outside the visible span is marked at the nearer side edge instead of vanishing.
    if (xT > W) xT = W;
    if (xT < 0) xT = 0;
    float xA = xT - W / 50, xB = xT + W / 50;
    // Near a side edge the horizontal arm is pushed inside and halved: with W = 4000 and xT = 3950
    // it would end at 4030, so it runs from 3920 to 4000. A level of 0 is lifted to 80 in the
    // signal area, which keeps the arm off the lower edge in the corner.
    if (xB > W) {
        xB = W;
        xA = W - W / 50;
        if (!zoomStrip && yL == 0) yL = 4000.f / 50;
    }
    if (xA < 0) {
        xA = 0;
        xB = W / 50;
        if (!zoomStrip && yL == 0) yL = 4000.f / 50;
    }
    if (yL > B + H) yL = B + H;
    if (yL < B) yL = B;
    // The vertical arm is treated alike: where it would cross the upper or lower edge it is
    // shortened to the length A and laid against that edge.
    float yA = yL - A, yB = yL + A;
    if (yB > B + H) {
        yB = B + H;
        yA = B + H - A;
    }
    if (yA < B) {
        yA = B;
        yB = B + A;
    }
    c.setDrawWidth(style_.bWidthTriggerMarker);
    c.Line(xT, yB, xT, yA, style_.lColor[kColorCursorA]);
    c.Line(xB, yL, xA, yL, style_.lColor[kColorCursorA]);
}

// Finishes the strip with its outline and tints the zoom window. It must follow the traces, since
// the not-xor pen combines the mask with the colours already there and so leaves the traces
// visible.
void YtPlot::zoomStripEnd(Canvas& c) {
    const PlotRegion& z = layout_.ZoomStrip;
    const SettingsRecord& r = w_.record;
    const double B = z.lTop, W = z.lWidth, H = z.lHeight;
    frame_.outlineRegion(c, z);
    // A window covering the whole strip gets no mask; with W = 4000 a stop of 3999 already counts
    // as whole. The window's numbers are used directly as x in the strip, so one reaching beyond W
    // is not masked either.
    const bool whole = r.lZoom_Stop >= W - 1 && r.lZoom_Start == 0;
    if (!whole && r.lZoom_Start >= 0 && r.lZoom_Stop <= W) {
        c.setDrawMode(kDrawModeNotXorPen);
        c.FilledBox(r.lZoom_Start, B, r.lZoom_Stop, B + H, style_.lColor[kColorZoomMask]);
        c.setDrawMode(kDrawModeCopyPen);
    }
}

void YtPlot::signalAreaEnd(Canvas& c) { frame_.outlineRegion(c, layout_.SignalArea); }

TracePlotContext YtPlot::traceContext() const {
    const SettingsRecord& r = w_.record;
    TracePlotContext t;
    t.dTimebase_A = r.dTimebase_A;
    t.dTrigger_A_Delay_Time = r.dTrigger_A_Delay_Time;
    t.lZoom_Start = r.lZoom_Start;
    t.lZoom_Stop = r.lZoom_Stop;
    t.bWidthTrace = style_.bWidthTrace;
    t.bWidthGroundMarker = style_.bWidthGroundMarker;
    t.iFontSizeLabel = style_.iFontSizeLabel;
    return t;
}

// Gathers what drawTrace needs for one row of the profile. The zoom strip draws from the display
// samples and the signal area from the raw ones, so both are filled in. The views point into the
// window's trace data and must not outlive it.
TraceView YtPlot::viewOf(const TraceRow& row) const {
    const SettingsRecord& r = w_.record;
    const TraceData& d = w_.traces;
    TraceView v;
    v.name = row.name;
    v.label = row.label;
    v.color = style_.lColor[std::size_t(row.color)];
    switch (row.source) {
    case TraceSource::A:
        v.record = TREVIO_NAMED_RECORD(r, A);
        v.display = SampleView::of(d.iZoomData_Signal_A);
        v.raw = SampleView::of(d.iInstData_Signal_A);
        break;
    case TraceSource::B:
        v.record = TREVIO_NAMED_RECORD(r, B);
        v.display = SampleView::of(d.iZoomData_Signal_B);
        v.raw = SampleView::of(d.iInstData_Signal_B);
        break;
    case TraceSource::ADD1:
        v.record = TREVIO_NAMED_RECORD(r, ADD1);
        v.display = SampleView::of(d.bZoomData_Signal_ADD1);
        v.raw = SampleView::of(d.iInstData_Signal_ADD1);
        break;
// The logic channels differ only in their letter. The logic flag makes drawTrace scale the samples
// by the channel's height and join each box to the one before it, so that level changes show as
// filled edges.
#define TREVIO_LOGIC_VIEW(X)                                          \
    case TraceSource::X:                                              \
        v.record = TREVIO_NAMED_RECORD(r, X);                         \
        v.logic = true;                                               \
        v.logicHeight = r.iSignal_##X##_Height;                       \
        v.display = SampleView::of(d.bZoomData_Signal_##X);           \
        v.raw = SampleView::of(d.bInstData_Signal_##X);               \
        break;
    TREVIO_LOGIC_VIEW(C)
    TREVIO_LOGIC_VIEW(D)
    TREVIO_LOGIC_VIEW(E)
    TREVIO_LOGIC_VIEW(F)
#undef TREVIO_LOGIC_VIEW
    case TraceSource::Ref:
        // This rule places the first sample by the trace's own origin and increment, without the
        // time base and trigger delay used for the channels.
        v.record = r.Ref[std::size_t(row.number)];
        v.xRule = TraceXRule::Reference;
        v.display = rowOf(d.iZoomData_Ref, row.number);
        v.raw = rowOf(d.iInstData_Ref, row.number);
        break;
    case TraceSource::Math:
        // This rule divides the step between samples by the span ratio, so that a math trace with
        // its own sample spacing still covers the right stretch of time.
        v.record = r.Math[std::size_t(row.number)];
        v.xRule = TraceXRule::Math;
        v.display = rowOf(d.iZoomData_Math, row.number);
        v.raw = rowOf(d.iInstData_Math, row.number);
        break;
    }
    return v;
}

// Draws the profile's traces in one region. The profile's order is the drawing order, so a later
// trace lies over an earlier one.
void YtPlot::traces(Canvas& c, TraceForm form) {
    const TracePlotContext context = traceContext();
    // Within each family the first shown reference (math) trace takes the
    // Memory A colour and every later one Memory B, counted afresh per region.
    int shownRef = 0, shownMath = 0;
    for (const TraceRow& row : profile_.traces) {
        TraceView view = viewOf(row);
        if (row.rule == TraceColorRule::MemoryAB) {
            c.setDrawWidth(style_.bWidthTrace);
            // Hidden traces leave before the counter: with the first reference hidden, the second
            // one takes the Memory A colour.
            if (!view.record.boViewSignal) continue;
            int& counter = row.source == TraceSource::Math ? shownMath : shownRef;
            ++counter;
            view.color = style_.lColor[counter == 1 ? kColorMemoryA : kColorMemoryB];
        }
        const auto fault = drawTrace(c, form, view, context, layout_);
        // A hidden trace reports nothing, neither drawn nor failed, so an entry it already has in
        // the log stays untouched.
        if (view.record.boViewSignal) noteFault(view.name, fault);
    }
}

// Collects the outcome of one region for one name. Failures are logged at once, whereas success is
// only remembered, because another region of the same paint may still fail.
void YtPlot::noteFault(const QString& name, const std::optional<Fault>& fault) {
    // One entry per trace and paint: the first region that cannot draw it.
    // A trace that every region of a paint drew is forgotten at its end.
    if (!fault) {
        drawnThisPaint_.insert(name);
        return;
    }
    if (failedThisPaint_.contains(name)) return;
    failedThisPaint_.insert(name);
    log_.note(frame_.trapSite(QStringLiteral("subPaintGrafik")), QStringLiteral("subPaintGrafik/") + name,
              Fault{fault->number, name + QStringLiteral(": ") + fault->cause});
}

// Clears the log entry of each name that was drawn and never failed in this paint. A trace drawn
// in the strip but failing in the signal area is in both sets and keeps its entry.
void YtPlot::settleFaults() {
    for (const QString& name : std::as_const(drawnThisPaint_))
        if (!failedThisPaint_.contains(name))
            log_.note(frame_.trapSite(QStringLiteral("subPaintGrafik")), QStringLiteral("subPaintGrafik/") + name,
                      std::nullopt);
}

// Writes the text rows of the profile from the top of the column downwards, then the cursors with
// their readout, then the outline. Rows whose channel is not shown are skipped and take up no
// space.
void YtPlot::infoColumn(Canvas& c, bool boprint) {
    const PlotRegion& ic = layout_.InfoColumn;
    const SettingsRecord& r = w_.record;
    const double L = ic.lLeft, B = ic.lTop, W = ic.lWidth, H = ic.lHeight;
    c.setDrawMode(kDrawModeCopyPen);
    frame_.fillRegion(c, ic, kColorInfoBackground);
    // The text keeps the colour the title strip set.
    c.setFontSize(style_.iFontSizeInfo > 0 ? style_.iFontSizeInfo : 1);
    c.setCurrentX(roundHalfEven(L + W * 0.01));
    c.setCurrentY(B + H);
    const double lineX = roundHalfEven(L + W * 0.02);
    // Each call goes back to the left text margin. With LineEnd::Stay the next direct Print
    // continues on the same line, as the coupling does after the volts per division.
    auto line = [&](const QString& text, LineEnd end = LineEnd::End) {
        c.setCurrentX(lineX);
        c.Print(text, end);
    };
    for (const InfoRow& row : profile_.info) {
        switch (row.kind) {
        case InfoRowKind::TimeBase:
            if (r.sHorizontal_Zoom_State.trimmed() == QLatin1String("ONLY")) {
                line(QStringLiteral("Zoom:") + fncTimeToText(r.dTimebase_B));
            } else {
                if (r.boTimebaseAOn) line(QStringLiteral("TB A:") + fncTimeToText(r.dTimebase_A));
                if (r.boTimebaseBOn) line(QStringLiteral("TB B:") + fncTimeToText(r.dTimebase_B));
            }
            break;
        case InfoRowKind::AnalogChannel: {
            const bool a = row.source == TraceSource::A;
            // The sum trace ADD1 also brings up the blocks of both channels, even when the
            // channels themselves are hidden.
            if (!((a ? r.boViewSignal_A : r.boViewSignal_B) || r.boViewSignal_ADD1)) break;
            line(row.prefix + fncVoltToText(a ? r.dSignal_A_VoltMult : r.dSignal_B_VoltMult), LineEnd::Stay);
            c.Print(QString((a ? r.boSignal_A_Inverted : r.boSignal_B_Inverted) ? QStringLiteral(" -")
                                                                                 : QStringLiteral(" +")) +
                    (a ? r.sSignal_A_Coupling : r.sSignal_B_Coupling).trimmed());
            QString probe = probeLine(a ? r.dSignal_A_Probe : r.dSignal_B_Probe);
            if (row.impedance)
                probe += (a ? r.boSignal_A_50Ohm : r.boSignal_B_50Ohm) ? QStringLiteral(" 50 Ohm")
                                                                       : QStringLiteral(" 1MOhm");
            line(probe);
            break;
        }
        case InfoRowKind::ChannelOffset: {
            // Shown with its channel's block.
            const bool a = row.source == TraceSource::A;
            if (!((a ? r.boViewSignal_A : r.boViewSignal_B) || r.boViewSignal_ADD1)) break;
            line(QStringLiteral("Offset:") + fncVoltToText(a ? r.dSignal_A_Offset : r.dSignal_B_Offset));
            break;
        }
        case InfoRowKind::LogicChannel: {
            // Sources other than C, D and E are read as F, here and in the two selections below,
            // so a profile row of this kind must name one of these four.
            const bool shown = row.source == TraceSource::C   ? r.boViewSignal_C
                               : row.source == TraceSource::D ? r.boViewSignal_D
                               : row.source == TraceSource::E ? r.boViewSignal_E
                                                              : r.boViewSignal_F;
            if (!shown) break;
            const QString& threshold = row.source == TraceSource::C   ? r.sSignal_C_Threshold
                                       : row.source == TraceSource::D ? r.sSignal_D_Threshold
                                       : row.source == TraceSource::E ? r.sSignal_E_Threshold
                                                                      : r.sSignal_F_Threshold;
            const double probe = row.source == TraceSource::C   ? r.dSignal_C_Probe
                                 : row.source == TraceSource::D ? r.dSignal_D_Probe
                                 : row.source == TraceSource::E ? r.dSignal_E_Probe
                                                                : r.dSignal_F_Probe;
            line(row.prefix + QStringLiteral(" On") + QStringLiteral(" Th: ") + fixedField(threshold, 10));
            line(probeLine(probe));
            break;
        }
        case InfoRowKind::Trigger:
            // The first trigger type that is on wins, in the order edge, video, logic; with none
            // on, the row prints nothing.
            if (r.boTrigger_A_Edge_On) {
                line(QStringLiteral("EdgeA:") + r.sTrigger_A_Edge_Source.trimmed() + QLatin1Char(' ') +
                     r.sTrigger_A_Edge_Coupling.trimmed());
                line(r.sTrigger_A_Edge_Slope.trimmed() + QLatin1Char(' ') + r.sTrigger_A_Mode.trimmed());
            } else if (r.boTrigger_A_Video_On) {
                line(QStringLiteral("VideoA:") + r.sTrigger_A_Video_Source.trimmed() + QLatin1Char(' ') +
                     r.sTrigger_A_Video_Standard.trimmed() + QLatin1Char(' ') + r.sTrigger_A_Video_Field.trimmed());
                line(r.sTrigger_A_Video_Polarity.trimmed() + QStringLiteral(" L:") +
                     QString::number(r.iTrigger_A_Video_Line) + QLatin1Char(' ') + r.sTrigger_A_Mode.trimmed());
            } else if (r.boTrigger_A_Logic_On) {
                line(QStringLiteral("LogicA:") + QStringLiteral(" ") + r.sTrigger_A_Mode.trimmed());
            }
            break;
        }
    }
    // The cursors and their readout, after the info text and before its frame.
    if (r.boCursorOn) subPaintCursor(c, boprint, true, true);
    frame_.outlineRegion(c, ic);
}

// Collects record, layout, style and the cursors' screen positions for the painter and the
// readout. Those positions are the ones paintCursors stored last, so a scene built before it has
// run would carry old ones.
CursorScene YtPlot::cursorScene() const {
    CursorScene scene{w_.record, layout_, style_, {}, {}, lCursorA_ScreenX, lCursorB_ScreenX};
    for (const CursorRow& row : profile_.cursors.marks) scene.marks.push_back({row, viewOf(TraceRow{row.source})});
    for (const CursorRow& row : profile_.cursors.lines) scene.lines.push_back({row, viewOf(TraceRow{row.source})});
    return scene;
}

// Each row has its own log entry, named by procedure and label. A row without a fault is noted as
// well, with an empty one, which removes the entry a former paint may have left.
void YtPlot::noteCursorFaults(const QString& procedure, const std::vector<CursorTrace>& rows,
                              const CursorFaults& faults) {
    const TrapSite site = TrapSite::form(procedure, model(w_.model).errorName(procedure), w_.sInstrumentInfo);
    for (const CursorTrace& row : rows) {
        std::optional<Fault> fault;
        if (const auto f = faults.constFind(row.row.label); f != faults.constEnd())
            fault = Fault{f->number, row.row.label + QStringLiteral(": ") + f->cause};
        log_.note(site, procedure + QLatin1Char('/') + row.row.label, fault);
    }
}

// The readout is written only after the cursors were drawn, because it relies on the screen
// positions that paintCursors computes.
void YtPlot::subPaintCursor(Canvas& c, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    if (paintCursors(c, boprint, boPaintCurA, boPaintCurB)) subPaintCursText(c);
}

// Draws the chosen cursors and tells whether that worked. Failures are logged here and not passed
// on, so a paint in progress carries on with its info column.
bool YtPlot::paintCursors(Canvas& c, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    const QString procedure = QStringLiteral("subPaintCursor");
    const TrapSite site = TrapSite::form(procedure, model(w_.model).errorName(procedure), w_.sInstrumentInfo);
    const SettingsRecord& r = w_.record;
    try {
        const auto a = cursorScreenX(r.lCursorA_XPos, r.lZoom_Start, r.lZoom_Stop);
        const auto b = cursorScreenX(r.lCursorB_XPos, r.lZoom_Start, r.lZoom_Stop);
        if (!a || !b) {
            // A missing position means either a zoom window of no width, reported as a division by
            // zero, or a result out of range, reported as an overflow. Both go through the handler
            // below.
            const bool empty = float(r.lZoom_Stop) == float(r.lZoom_Start);
            throw ProcError(empty ? 11 : 6, empty ? QStringLiteral("Division by zero") : QStringLiteral("Overflow"));
        }
        // Stored only when both are valid, so a failure leaves the former pair complete and not
        // half replaced.
        lCursorA_ScreenX = *a;
        lCursorB_ScreenX = *b;
        const CursorScene scene = cursorScene();
        CursorFaults faults;
        CursorPainter::paint(c, scene, boprint, boPaintCurA, boPaintCurB, &faults);
        noteCursorFaults(procedure, scene.marks, faults);
        log_.note(site, procedure, std::nullopt);
    } catch (const std::exception& e) {
        const auto [number, text] = describeException(e);
        // The painter may have stopped in another draw mode, which would spoil later drawing. A
        // second failure while resetting it is swallowed so that the first one still gets logged.
        try {
            c.setDrawMode(kDrawModeCopyPen);
        } catch (...) {
        }
        log_.note(site, procedure, Fault{number, text});
        return false;
    }
    return true;
}

void YtPlot::subPaintCursText(Canvas& c) {
    const QString procedure = QStringLiteral("subPaintCursText");
    const TrapSite site = TrapSite::form(procedure, model(w_.model).errorName(procedure), w_.sInstrumentInfo);
    try {
        const CursorScene scene = cursorScene();
        CursorFaults faults;
        const std::vector<ReadoutLine> lines = CursorReadout::lines(scene, &faults);
        CursorPainter::writeReadout(c, scene, lines);
        if (!painting_) {
            // The readout's box reaches the info column's lower frame line:
            // outside a paint (a cursor drag) the frame is drawn again, as the
            // paint draws it after the readout.
            const PlotRegion& ic = layout_.InfoColumn;
            c.setDrawWidth(style_.bWidthFrame);
            c.Box(ic.lLeft, ic.lTop, ic.lLeft + ic.lWidth, ic.lTop + ic.lHeight, style_.lColor[kColorGrid2]);
            c.setDrawWidth(1);
        }
        noteCursorFaults(procedure, scene.lines, faults);
        log_.note(site, procedure, std::nullopt);
    } catch (const std::exception& e) {
        const auto [number, text] = describeException(e);
        log_.note(site, procedure, Fault{number, text});
    }
}

// Passes the movement to mouse_, together with a copy of the state it decides on, and carries out
// the actions it returns. The record and the canvas are changed here; faults and exceptions alike
// end in one log entry, which a movement without fault clears.
void YtPlot::Picture2_MouseMove(int button, int shift, float x, float y, bool actionRunning) {
    (void)shift;
    const QString procedure = QStringLiteral("Picture2_MouseMove");
    const TrapSite site = TrapSite::form(procedure, model(w_.model).errorName(procedure), w_.sInstrumentInfo);
    SettingsRecord& r = w_.record;
    MouseWorld world;
    world.boGraphPainted = w_.boGraphPainted;
    world.boCursorOn = r.boCursorOn;
    world.boViewOnly = w_.boViewOnly;
    world.boViewSignal_XY = r.boViewSignal_XY;
    world.layout = layout_;
    world.lZoom_Start = r.lZoom_Start;
    world.lZoom_Stop = r.lZoom_Stop;
    world.lCursorA_XPos = r.lCursorA_XPos;
    world.lCursorB_XPos = r.lCursorB_XPos;
    std::optional<Fault> fault;
    try {
        ScreenCanvas& c = w_.Picture2.canvas();
        // A band drawn by the mouse is gone once the picture was cleared by
        // a whole repaint (of either plot) since the last movement.
        if (c.clears() != clearsSeen_) {
            clearsSeen_ = c.clears();
            mouse_.fullRepaint();
        }
        for (const MouseAction& a : mouse_.move(button, x, y, world)) {
            switch (a.kind) {
            case MouseAction::Pointer:
                w_.Picture2.setPointer(a.pointer, model(w_.model).magnifierPointer);
                break;
            // The first drawing uses the old position still in the record. The new one is stored
            // only if that worked, so after a failure the record still names the place where the
            // cursor was last drawn.
            case MouseAction::MoveCursor:
                // The cursor is taken away and drawn at its new place; the
                // readout the second drawing writes replaces the first's.
                if (!paintCursors(c, false, !a.cursorB, a.cursorB)) break;
                (a.cursorB ? r.lCursorB_XPos : r.lCursorA_XPos) = a.position;
                subPaintCursor(c, false, !a.cursorB, a.cursorB);
                break;
            // With the not-xor pen, drawing the same box twice restores the picture. This needs
            // the same colour, width and corners both times, and copy mode afterwards for all
            // other drawing.
            case MouseAction::Band: {
                const PlotRegion& z = layout_.ZoomStrip;
                c.setDrawMode(kDrawModeNotXorPen);
                // One pen for drawing and taking back, whatever drew last.
                c.setDrawWidth(1);
                c.FilledBox(a.x1, z.lTop, a.x2, z.lTop + z.lHeight, style_.lColor[kColorZoomMask]);
                c.setDrawMode(kDrawModeCopyPen);
                break;
            }
            case MouseAction::Zoom:
                r.lZoom_Start = a.x1;
                r.lZoom_Stop = a.x2;
                // While an action runs only the new window is stored and the repaint is left to
                // afterWindowAction, unless a whole screen paint comes first and clears the flag.
                if (actionRunning) bandRepaintPending_ = true;
                else paintScreen();
                break;
            case MouseAction::Fault:
                fault = a.fault;
                break;
            }
        }
    } catch (const std::exception& e) {
        const auto [number, text] = describeException(e);
        fault = Fault{number, text};
    }
    if (fault) subBusyOff();
    log_.note(site, procedure, fault);
}

// Makes up for the repaint that a zoom by mouse put off during an action. The flag is cleared
// first, so one postponed zoom leads to one repaint.
void YtPlot::afterWindowAction() {
    if (!bandRepaintPending_) return;
    bandRepaintPending_ = false;
    paintScreen();
}

void YtPlot::Picture2_Click(bool actionRunning) {
    // A modal box would stall a running action: the click then does nothing.
    if (!mouse_.clickEditsTitle() || actionRunning) return;
    // A cancelled box and an empty answer are treated alike: the title stays as it was.
    const std::optional<QString> answer = ui().inputBox(fncText(114), QString(), sTitle().trimmed());
    if (!answer || answer->isEmpty()) return;
    sTitle() = fixedField(answer->left(80), 80);
    // Only the title phase is requested, so the traces are not drawn again for a change of text.
    subPaintGrafik(w_.Picture2.canvas(), false, PlotPhases{false, false, false, true});
}

// Tells the list entry of this window whether its data can serve an FFT and sends them on.
// Printouts skip this, and so does a window whose index lies outside 1..kListEntries - 1 or whose
// entry has a blank FFT key.
void YtPlot::fftHandOff(bool boprint) {
    if (boprint) return;
    const int idx = w_.iInstListIndex;
    if (idx < 1 || idx >= kListEntries) return;
    Global& gl = g();
    // A view-only window belongs to the measurement list, the others to the instrument list. The
    // casts to the common base give both branches one type, so the reference binds to the entry
    // itself and the flags set below reach the list.
    ListEntryCommon& entry = w_.boViewOnly ? static_cast<ListEntryCommon&>(gl.MeasurementList[std::size_t(idx)])
                                           : static_cast<ListEntryCommon&>(gl.InstrumentList[std::size_t(idx)]);
    if (entry.FftWindowSlot.sKey.trimmed().isEmpty()) return;
    const SettingsRecord& r = w_.record;
    // One shown trace among A, B and ADD1 is enough. With none of them the flag is withdrawn, so
    // data from an earlier paint no longer count as valid.
    if (r.boViewSignal_A || r.boViewSignal_B || r.boViewSignal_ADD1) {
        entry.boFftDataValid = true;
        if (fft_) fft_->subSendDataFFT();
    } else {
        entry.boFftDataValid = false;
    }
}

}  // namespace trevio
