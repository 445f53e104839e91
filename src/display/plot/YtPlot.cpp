/*
 * Paints the zoom strip and the signal area on a canvas and writes the info column as text, in
 * that order, with the frame's title strip before the text. Each paint opens the page first, then
 * reads the zoom factor that the signal area's grid lines and trigger cross depend on. Both plot
 * regions follow the same path: background and grid, traces, trigger cross, outline, with the
 * strip adding its window mask last. What cannot be drawn does not stop the paint; it becomes a
 * note in the result under its own name. An exception does end the paint, and the frame then
 * recovers the canvas. On the canvas y grows upwards, so a region's lTop is its lower edge.
 */
#include "display/plot/YtPlot.h"

#include <cmath>
#include <vector>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/ValueText.h"

namespace trevio {

// A window that fails one test loses both ends, never just the bad one: 1000..4000 becomes
// 0..4000, while 1000..3999 stays. The full window 0..4000 meets the test itself because 4000 is
// above 3999, so clamping it again gives the same window.
void clampZoomWindow(SettingsRecord& r) {
    const bool reset = (r.lZoom_Start == 0 && r.lZoom_Stop == 0) || r.lZoom_Start > 3999 || r.lZoom_Stop > 3999 ||
                       r.lZoom_Start < 0 || r.lZoom_Stop <= r.lZoom_Start;
    if (reset) {
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
    }
}

// w_, style_ and layout_ are initialised from frame_ in the class, so frame_ must stay declared
// before them. The view holds only references, so the frame has to outlive it.
YtPlot::YtPlot(TraceFrame& frame) : frame_(frame) {}

// result_ points at the local result while the paint runs, because noteFault and settleFaults
// append to its notes; neither may be called outside a paint. The two name sets are emptied at the
// start, so faults are judged afresh for each paint.
PaintResult YtPlot::paint(Canvas& c, bool boprint, const PlotPhases& phases) {
    PaintResult result{QStringLiteral("subPaintGrafik"), {}, std::nullopt};
    result_ = &result;
    failedThisPaint_.clear();
    drawnThisPaint_.clear();
    try {
        // The zoom rule travels with the opening of the page, and the factor is read only
        // afterwards. pageOpen is set once openPage has returned, so a result whose page failed to
        // open does not carry that mark.
        frame_.openPage(c, boprint, phases, clampZoomWindow);
        result.pageOpen = true;
        zoomFactor_ = frame_.params().zoomFactor();

        if (phases.zoom) {
            // The printer has no not-xor pen: the strip is drawn as an image at
            // the printer's resolution, in which the mask works as on screen.
            const PlotRegion& z = layout_.ZoomStrip;
            // The corners are given as left, upper, right, lower; with y growing upwards the upper
            // edge is lTop + lHeight. The region must stay open until zoomStripEnd has drawn the
            // mask.
            if (boprint) c.beginRasterRegion(z.lLeft, z.lTop + z.lHeight, z.lLeft + z.lWidth, z.lTop);
            zoomStripFrame(c);
            c.setDrawWidth(style_.bWidthTrace);
            traces(c, TraceForm::ZoomStrip);
            triggerCross(c, true);
            zoomStripEnd(c);
            if (boprint) c.endRasterRegion();
        }
        if (phases.signal) {
            // Set here as well as in the frame, so the signal area does not depend on the pen mode
            // left by the strip, or by an earlier paint when the zoom phase is skipped.
            c.setDrawMode(kDrawModeCopyPen);
            signalAreaFrame(c);
            c.setDrawWidth(style_.bWidthTrace);
            traces(c, TraceForm::SignalArea);
            triggerCross(c, false);
            signalAreaEnd(c);
        }
        if (phases.title) frame_.titleStrip(c);
        if (phases.info) infoColumn(c);
        settleFaults();
    } catch (const std::exception& e) {
        // The pointer, the printer and the pens are given back on every way
        // out: an open printout is abandoned, the screen style reloaded.
        auto [number, text] = describeException(e);
        // Settled on this path too, so the names drawn before the exception still get their notes.
        // The fault number and text were taken first, before recovery touches the canvas.
        settleFaults();
        frame_.recover(c, boprint);
        result.failure = Fault{number, text};
    }
    result_ = nullptr;
    return result;
}

// Nine inner lines split the width into ten columns, and the fifth is marked as the centre. Rows
// are an eighth of the height apart with the fourth marked: for a height of 400 they lie 50 apart
// and the centre is at lTop + 200. The eighth row falls on the upper edge.
void YtPlot::zoomStripFrame(Canvas& c) {
    const PlotRegion& z = layout_.ZoomStrip;
    const double L = z.lLeft, B = z.lTop, W = z.lWidth, H = z.lHeight;
    frame_.fillRegion(c, z, kColorZoomBackground);
    c.setDrawWidth(style_.bWidthGrid);
    std::vector<DivisionLine> columns, rows;
    for (int i = 1; i <= 9; ++i) columns.push_back({L + i * (W / 10.0), i == 5});
    frame_.verticalDivisions(c, z, columns);
    const float d = float(H * 0.125);
    for (int i = 1; i <= 8; ++i) rows.push_back({B + i * double(d), i == 4});
    frame_.horizontalDivisions(c, z, rows);
}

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
    std::vector<DivisionLine> rows;
    // Row 4 is left out because the centre line is drawn there afterwards, with its own width and
    // colour; listing it here would draw it twice.
    for (int i : {1, 2, 3, 5, 6, 7, 8}) rows.push_back({B + i * double(d), false});
    frame_.horizontalDivisions(c, s, rows);
    c.setDrawWidth(style_.bWidthCentreLine);
    const double y = B + 4 * double(d);
    c.Line(L, y, L + W, y, col[kColorGrid2]);
}

// Draws nothing and leaves no note unless the horizontal zoom state is OFF and the edge trigger is
// on. The position is worked out first, then clamped, then the two arms are fitted around it. The
// vertical arm reaches 2047/50 = 40.94 to each side in both regions, the horizontal one a fiftieth
// of the region's x range.
void YtPlot::triggerCross(Canvas& c, bool zoomStrip) {
    const SettingsRecord& r = w_.record;
    if (r.sHorizontal_Zoom_State.trimmed() != QLatin1String("OFF") || !r.boTrigger_A_Edge_On) return;
    const PlotRegion& region = zoomStrip ? layout_.ZoomStrip : layout_.SignalArea;
    const float B = float(region.lTop), H = float(region.lHeight);
    const float A = float(2047.0 / 50.0);
    const QString name = QStringLiteral("trigger cross");
    const PaintParams& p = frame_.params();
    // Checked before the division below; the cross is left out and noted as a fault, while the
    // paint goes on.
    if (p.dTimebase_A == 0) {
        noteFault(name, Fault{11, QStringLiteral("the time base is 0")});
        return;
    }
    // The signal area is reckoned on a fixed x range of 4000, the strip on its own width. A delay
    // of 0 puts the trigger in the middle, and one time base of delay moves it a tenth to the
    // left. With a time base of 1 ms and a delay of 2 ms, x is 2000 - 800 = 1200; a zoom start of
    // 1000 and a factor of 2 then give (1200 - 1000) * 2 = 400.
    const float W = zoomStrip ? float(region.lWidth) : 4000.f;
    float xT = float(double(W) / 2.0 - p.dTrigger_A_Delay_Time / p.dTimebase_A * double(W) / 10.0);
    if (!zoomStrip) xT = float((double(xT) - p.lZoom_Start) * double(zoomFactor_));

    // The level on the scale of the source channel when it is shown.
    float yL = 0;
    const QString source = r.sTrigger_A_Edge_Source.trimmed();
    const bool ch1 = source == QLatin1String("CH1") && r.boViewSignal_A;
    const bool ch2 = !ch1 && source == QLatin1String("CH2") && r.boViewSignal_B;
    if (ch1 || ch2) {
        const int R = ch1 ? r.iSignal_A_YResolution : r.iSignal_B_YResolution;
        const int F = ch1 ? r.iSignal_A_YReference : r.iSignal_B_YReference;
        const double O = ch1 ? r.dSignal_A_YOrigin : r.dSignal_B_YOrigin;
        const double I = ch1 ? r.dSignal_A_YIncrement : r.dSignal_B_YIncrement;
        std::optional<Fault> fault;
        // Every divisor is tested before it is used, and the first failure wins. The limit is that
        // of a 16-bit integer: a resolution of 4095 gives 32760 and passes, 4096 gives 32768 and
        // is refused.
        if (R == 0) fault = Fault{11, QStringLiteral("YResolution is 0")};
        else if (8 * R > INT16_MAX || 8 * R < INT16_MIN || F - 4 * R > INT16_MAX || F - 4 * R < INT16_MIN)
            fault = Fault{6, QStringLiteral("8 x YResolution leaves 16 bits")};
        else if (I == 0) fault = Fault{11, QStringLiteral("YIncrement is 0")};
        if (fault) {
            noteFault(name, fault);
            return;
        }
        const float s = zoomStrip ? float(double(H) / double(8 * R)) : float(2047.0 / double(8 * R));
        // The reference F cancels out, leaving B + s * ((level - O) / I + 4 * R). With R = 25, O =
        // 0, I = 0.04 and a level of 1, the signal area has s = 2047 / 200 = 10.235 and y = B +
        // 10.235 * (25 + 100), about B + 1279.4.
        yL = float(double(B) + (-double(s) * double(F - 4 * R)) + ((r.dTrigger_A_Edge_Level - O) / I + F) * double(s));
    }
    // Reached only when the cross can be drawn in this region; settleFaults reports it as without
    // fault if the other region did not fail.
    noteFault(name, std::nullopt);
    // A trigger outside the visible range is held at the nearer edge instead of vanishing.
    if (xT > W) xT = W;
    if (xT < 0) xT = 0;
    float xA = xT - W / 50, xB = xT + W / 50;
    // Near an edge the horizontal arm keeps a fiftieth of the range and lies against the edge: in
    // the signal area 3920..4000 here, 0..80 on the left. A height still at 0 is raised to 80
    // there.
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
    // The level is clamped before the vertical arm is built. An arm that would cross an edge is
    // moved inside at half length, so a level on the lower edge gives B..B + 40.94.
    if (yL > B + H) yL = B + H;
    if (yL < B) yL = B;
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

void YtPlot::zoomStripEnd(Canvas& c) {
    const PlotRegion& z = layout_.ZoomStrip;
    const PaintParams& p = frame_.params();
    frame_.outlineRegion(c, z);
    frame_.zoomWindowMask(c, p.lZoom_Start, p.lZoom_Stop);
}

void YtPlot::signalAreaEnd(Canvas& c) { frame_.outlineRegion(c, layout_.SignalArea); }

void YtPlot::traces(Canvas& c, TraceForm form) {
    const PaintParams& context = frame_.params();
    // Within each family the first shown reference (math) trace takes the
    // Memory A colour and every later one Memory B, counted afresh per region.
    int shownRef = 0, shownMath = 0;
    for (const TraceRow& row : frame_.profile().traces) {
        TraceView view = frame_.traceView(row);
        // The cache is found by the row's index in the profile, computed from its address. The
        // loop must therefore take rows by reference; a copy would give a meaningless index.
        view.cache = traceCaches_.of(std::size_t(&row - frame_.profile().traces.data()));
        if (row.rule == TraceColorRule::MemoryAB) {
            c.setDrawWidth(style_.bWidthTrace);
            // Hidden traces leave before the counter moves, so they use up no colour: with the
            // first reference hidden, the second gets Memory A and the third Memory B.
            if (!view.record.boViewSignal) continue;
            int& counter = row.source == TraceSource::Math ? shownMath : shownRef;
            ++counter;
            view.color = style_.lColor[counter == 1 ? kColorMemoryA : kColorMemoryB];
        }
        const auto fault = drawTrace(c, form, view, context, layout_);
        // Hidden traces of the other colour rules do reach drawTrace, but their faults are dropped
        // here.
        if (view.record.boViewSignal) noteFault(view.name, fault);
    }
}

// A name can enter both sets, drawn in the strip and failed in the signal area, for example. The
// fault is appended at once, whereas success has to wait for settleFaults, since a later region
// may still fail.
void YtPlot::noteFault(const QString& name, const std::optional<Fault>& fault) {
    // One entry per trace and paint: the first region that cannot draw it.
    // A trace that every region of a paint drew is forgotten at its end.
    if (!fault) {
        drawnThisPaint_.insert(name);
        return;
    }
    if (failedThisPaint_.contains(name)) return;
    failedThisPaint_.insert(name);
    result_->notes.push_back({result_->procedure, result_->procedure + QLatin1Char('/') + name,
                              Fault{fault->number, name + QStringLiteral(": ") + fault->cause}});
}

void YtPlot::settleFaults() {
    // as_const keeps the loop from detaching the Qt set. A QSet has no fixed order, so the order
    // of these notes must not be relied on.
    for (const QString& name : std::as_const(drawnThisPaint_))
        if (!failedThisPaint_.contains(name))
            result_->notes.push_back({result_->procedure, result_->procedure + QLatin1Char('/') + name, std::nullopt});
}

void YtPlot::infoColumn(Canvas& c) {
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
    // x is set again before each text so that every line starts at the same indent; LineEnd::Stay
    // lets the next Print continue on the same line.
    auto line = [&](const QString& text, LineEnd end = LineEnd::End) {
        c.setCurrentX(lineX);
        c.Print(text, end);
    };
    for (const InfoRow& row : frame_.profile().info) {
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
            // The block also appears for a hidden channel while the sum trace is shown.
            // ChannelOffset repeats this condition, and the two must be changed together.
            if (!((a ? r.boViewSignal_A : r.boViewSignal_B) || r.boViewSignal_ADD1)) break;
            line(row.prefix + fncVoltToText(a ? r.dSignal_A_VoltMult : r.dSignal_B_VoltMult), LineEnd::Stay);
            // Continues the line left open above: an inverted channel with coupling DC adds "
            // -DC", a normal one " +DC".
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
            // Any source other than C, D or E is taken as F, here and in the two choices below, so
            // a profile must give this row kind to those four only.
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
            // One trigger type is shown, edge before video before logic; with none of them on, the
            // row prints nothing.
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
}

}  // namespace trevio
