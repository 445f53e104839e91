#include "display/YtPlot.h"

#include <QWidget>

#include <cmath>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/OverviewPrint.h"
#include "display/PainterCanvas.h"
#include "display/PlotPicture.h"
#include "display/SettingsPanel.h"

namespace trevio {

namespace {

#define TREVIO_NAMED_RECORD(R, X)                                                                              \
    TraceRecord {                                                                                             \
        R.boViewSignal_##X, R.dSignal_##X##_YPos, R.boSignal_##X##_DatenMinMax, R.dSignal_##X##_YIncrement,  \
            R.dSignal_##X##_YOrigin, R.iSignal_##X##_YReference, R.iSignal_##X##_YResolution,                \
            R.lSignal_##X##_Datencount, R.lSignal_##X##_ZoomDatencount, R.dSignal_##X##_XIncrement,          \
            R.dSignal_##X##_XOrigin, R.iSignal_##X##_XReference                                              \
    }

SampleView rowOf(const SampleTable& table, int row) {
    if (row < 0 || row >= table.rows() || table.width() == 0) return {};
    return {table.row(row), nullptr, table.width()};
}

// "Probe:" and the probe factor, the reciprocal of the stored value, as a
// whole number; a value of 0 has no factor.
QString probeLine(double probe) {
    if (probe == 0) return QStringLiteral("Probe:");
    return QStringLiteral("Probe:") + formatNumber(1.0 / probe, QStringLiteral("#"));
}

}  // namespace

void clampZoomWindow(SettingsRecord& r) {
    const bool reset = (r.lZoom_Start == 0 && r.lZoom_Stop == 0) || r.lZoom_Start > 3999 || r.lZoom_Stop > 3999 ||
                       r.lZoom_Start < 0 || r.lZoom_Stop <= r.lZoom_Start;
    if (reset) {
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
    }
}

YtPlot::YtPlot(const YtPlotWindow& window) : YtPlot(window, plotProfile(window.model)) {}

YtPlot::YtPlot(const YtPlotWindow& window, const PlotProfile& profile) : w_(window), profile_(profile) {
    layout_ = computePlotLayout();
}

void YtPlot::paintScreen(const PlotPhases& phases) { subPaintGrafik(w_.Picture2.canvas(), false, phases); }

void YtPlot::subPaintGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases) {
    if (painting_) {
        // A repaint asked for meanwhile (a resize, a colour change) runs once
        // the paint in progress has ended; a printout is not repeated.
        if (!boprint && &hZiel == &w_.Picture2.canvas()) {
            PlotPhases p = pendingScreen_.value_or(PlotPhases{false, false, false, false});
            p.zoom |= phases.zoom;
            p.signal |= phases.signal;
            p.info |= phases.info;
            p.title |= phases.title;
            pendingScreen_ = p;
        }
        return;
    }
    painting_ = true;
    paint(hZiel, boprint, phases);
    while (pendingScreen_) {
        const PlotPhases p = *pendingScreen_;
        pendingScreen_.reset();
        paint(w_.Picture2.canvas(), false, p);
    }
    painting_ = false;
}

void YtPlot::loadStyle(bool boScreen) {
    const PaintSetWindow window{model(w_.model).errorName(QStringLiteral("subPaintSet")), w_.sInstrumentInfo,
                                w_.boViewOnly, w_.Picture2.sizeTwips()};
    const PlotButtonsEnabled buttons = subPaintSet(style_, boScreen, window);
    if (buttons.Command3) w_.Command3.setEnabled(true);
    if (buttons.Command8) w_.Command8.setEnabled(true);
    if (buttons.Command11) w_.Command11.setEnabled(true);
}

void YtPlot::paint(Canvas& c, bool boprint, const PlotPhases& phases) {
    const TrapSite site = TrapSite::form(QStringLiteral("subPaintGrafik"),
                                         model(w_.model).errorName(QStringLiteral("subPaintGrafik")),
                                         w_.sInstrumentInfo);
    try {
        subBusyOn();
        failedThisPaint_.clear();
        drawnThisPaint_.clear();
        w_.Image1.hide();
        w_.boSignalPainted = true;
        if (!boprint) {
            w_.boGraphPainted = true;
            loadStyle(true);
        } else {
            // The printer draws text without a background.
            try {
                c.setFontTransparent(true);
            } catch (...) {
            }
            loadStyle(false);
        }
        SettingsRecord& r = w_.record;
        clampZoomWindow(r);
        layout_ = computePlotLayout();
        c.setDrawMode(kDrawModeCopyPen);
        c.setDrawStyle(kDrawStyleSolid);
        c.setFontName(style_.sFontName.trimmed().isEmpty() ? QStringLiteral("Courier New") : style_.sFontName.trimmed());
        if (!boprint && phases.all()) c.Cls();

        const PlotPageCorners page = plotPageCorners(layout_);
        PrintPageLayout printLayout;
        if (!boprint) {
            c.Scale(page.x1, page.y1, page.x2, page.y2);
        } else {
            const Global& gl = g();
            printLayout = printPageLayout(gl.bPrnOrientation, gl.boPrnTwoPages, gl.boPrnSettings, gl.boPrnNotes,
                                          PlotPage{page.x1, page.y1, page.x2, page.y2});
            beginPrintedPage(c, printLayout);
        }
        zoomFactor_ = float(4000.f / (float(r.lZoom_Stop) - float(r.lZoom_Start)));

        if (phases.zoom) {
            // The printer has no not-xor pen: the strip is drawn as an image at
            // the printer's resolution, in which the mask works as on screen.
            const PlotRegion& z = layout_.ZoomStrip;
            if (boprint) c.beginRasterRegion(z.lLeft, z.lTop + z.lHeight, z.lLeft + z.lWidth, z.lTop);
            zoomStripFrame(c);
            c.setDrawWidth(style_.bWidthTrace);
            traces(c, TraceForm::ZoomStrip);
            triggerCross(c, true);
            zoomStripEnd(c);
            if (boprint) c.endRasterRegion();
        }
        if (phases.signal) {
            c.setDrawMode(kDrawModeCopyPen);
            signalAreaFrame(c);
            c.setDrawWidth(style_.bWidthTrace);
            traces(c, TraceForm::SignalArea);
            triggerCross(c, false);
            signalAreaEnd(c);
        }
        if (phases.title) titleStrip(c);
        if (phases.info) infoColumn(c, boprint);
        fftHandOff(boprint);
        if (boprint) {
            completePrintedPage(c, printLayout, [&] {
                w_.panel.printSettings(
                    c, globalPrintOptions(printLayout.lPrnBlockX, printLayout.lPrnBlockY, style_.iFontSizeInfo));
            });
            loadStyle(true);
        }
        settleFaults();
        subBusyOff();
    } catch (const std::exception& e) {
        // The pointer, the printer and the pens are given back on every way
        // out: an open printout is abandoned, the screen style reloaded.
        auto [number, text] = describeException(e);
        settleFaults();
        subBusyOff();
        try {
            if (c.inRasterRegion()) c.endRasterRegion();
        } catch (...) {
        }
        if (boprint) {
            if (auto* printer = dynamic_cast<PrinterCanvas*>(&c)) printer->abort();
            loadStyle(true);
        }
        try {
            c.setDrawMode(kDrawModeCopyPen);
        } catch (...) {
        }
        logTrappedError(site, number, text);
    }
}

void YtPlot::zoomStripFrame(Canvas& c) {
    const PlotRegion& z = layout_.ZoomStrip;
    const double L = z.lLeft, B = z.lTop, W = z.lWidth, H = z.lHeight;
    const auto& col = style_.lColor;
    c.setDrawWidth(1);
    c.FilledBox(L, B, L + W, B + H, col[kColorZoomBackground]);
    c.setDrawWidth(style_.bWidthGrid);
    for (int i = 1; i <= 9; ++i) {
        const double x = L + i * (W / 10.0);
        c.Line(x, B, x, B + H, col[i == 5 ? kColorGrid2 : kColorGrid]);
    }
    const float d = float(H * 0.125);
    for (int i = 1; i <= 8; ++i) {
        const double y = B + i * double(d);
        c.Line(L, y, L + W, y, col[i == 4 ? kColorGrid2 : kColorGrid]);
    }
}

void YtPlot::signalAreaFrame(Canvas& c) {
    const PlotRegion& s = layout_.SignalArea;
    const SettingsRecord& r = w_.record;
    const double L = s.lLeft, B = s.lTop, W = s.lWidth, H = s.lHeight;
    const auto& col = style_.lColor;
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawWidth(1);
    c.FilledBox(L, B, L + W, B + H, col[kColorSignalBackground]);
    c.setDrawWidth(style_.bWidthGrid);
    // Only the record's division lines that fall into the zoom window; none
    // right of the area.
    int first = int(std::floor(double(r.lZoom_Start) / (W / 10.0))) + 1;
    int last = int(std::floor(double(r.lZoom_Stop - r.lZoom_Start) / (W / 10.0))) + first;
    if (last > 9) last = 9;
    if (first < 0) first = 1;
    for (int i = first; i <= last; ++i) {
        const float x = float((double(i) * W / 10.0 - r.lZoom_Start) * double(zoomFactor_));
        if (x > W) continue;
        c.Line(x, B, x, B + H, col[i == 5 ? kColorGrid2 : kColorGrid]);
    }
    const float d = float(H * 0.125);
    for (int i : {1, 2, 3, 5, 6, 7, 8}) {
        const double y = B + i * double(d);
        c.Line(L, y, L + W, y, col[kColorGrid]);
    }
    c.setDrawWidth(style_.bWidthCentreLine);
    const double y = B + 4 * double(d);
    c.Line(L, y, L + W, y, col[kColorGrid2]);
}

void YtPlot::triggerCross(Canvas& c, bool zoomStrip) {
    const SettingsRecord& r = w_.record;
    if (r.sHorizontal_Zoom_State.trimmed() != QLatin1String("OFF") || !r.boTrigger_A_Edge_On) return;
    const PlotRegion& region = zoomStrip ? layout_.ZoomStrip : layout_.SignalArea;
    const float B = float(region.lTop), H = float(region.lHeight);
    const float A = float(2047.0 / 50.0);
    const QString name = QStringLiteral("trigger cross");
    if (r.dTimebase_A == 0) {
        noteFault(name, TraceFault{11, QStringLiteral("the time base is 0")});
        return;
    }
    const float W = zoomStrip ? float(region.lWidth) : 4000.f;
    float xT = float(double(W) / 2.0 - r.dTrigger_A_Delay_Time / r.dTimebase_A * double(W) / 10.0);
    if (!zoomStrip) xT = float((double(xT) - r.lZoom_Start) * double(zoomFactor_));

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
        std::optional<TraceFault> fault;
        if (R == 0) fault = TraceFault{11, QStringLiteral("YResolution is 0")};
        else if (8 * R > INT16_MAX || 8 * R < INT16_MIN || F - 4 * R > INT16_MAX || F - 4 * R < INT16_MIN)
            fault = TraceFault{6, QStringLiteral("8 x YResolution leaves 16 bits")};
        else if (I == 0) fault = TraceFault{11, QStringLiteral("YIncrement is 0")};
        if (fault) {
            noteFault(name, fault);
            return;
        }
        const float s = zoomStrip ? float(double(H) / double(8 * R)) : float(2047.0 / double(8 * R));
        yL = float(double(B) + (-double(s) * double(F - 4 * R)) + ((r.dTrigger_A_Edge_Level - O) / I + F) * double(s));
    }
    noteFault(name, std::nullopt);
    if (xT > W) xT = W;
    if (xT < 0) xT = 0;
    float xA = xT - W / 50, xB = xT + W / 50;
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
    const SettingsRecord& r = w_.record;
    const double L = z.lLeft, B = z.lTop, W = z.lWidth, H = z.lHeight;
    c.setDrawWidth(style_.bWidthFrame);
    c.Box(L, B, L + W, B + H, style_.lColor[kColorGrid2]);
    const bool whole = r.lZoom_Stop >= W - 1 && r.lZoom_Start == 0;
    if (!whole && r.lZoom_Start >= 0 && r.lZoom_Stop <= W) {
        c.setDrawMode(kDrawModeNotXorPen);
        c.FilledBox(r.lZoom_Start, B, r.lZoom_Stop, B + H, style_.lColor[kColorZoomMask]);
        c.setDrawMode(kDrawModeCopyPen);
    }
}

void YtPlot::signalAreaEnd(Canvas& c) {
    const PlotRegion& s = layout_.SignalArea;
    c.setDrawWidth(style_.bWidthFrame);
    c.Box(s.lLeft, s.lTop, s.lLeft + s.lWidth, s.lTop + s.lHeight, style_.lColor[kColorGrid2]);
}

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
        v.record = r.Ref[std::size_t(row.number)];
        v.xRule = TraceXRule::Reference;
        v.display = rowOf(d.iZoomData_Ref, row.number);
        v.raw = rowOf(d.iInstData_Ref, row.number);
        break;
    case TraceSource::Math:
        v.record = r.Math[std::size_t(row.number)];
        v.xRule = TraceXRule::Math;
        v.display = rowOf(d.iZoomData_Math, row.number);
        v.raw = rowOf(d.iInstData_Math, row.number);
        break;
    }
    return v;
}

void YtPlot::traces(Canvas& c, TraceForm form) {
    const TracePlotContext context = traceContext();
    // Within each family the first shown reference (math) trace takes the
    // Memory A colour and every later one Memory B, counted afresh per region.
    int shownRef = 0, shownMath = 0;
    for (const TraceRow& row : profile_.traces) {
        TraceView view = viewOf(row);
        if (row.rule == TraceColorRule::MemoryAB) {
            c.setDrawWidth(style_.bWidthTrace);
            if (!view.record.boViewSignal) continue;
            int& counter = row.source == TraceSource::Math ? shownMath : shownRef;
            ++counter;
            view.color = style_.lColor[counter == 1 ? kColorMemoryA : kColorMemoryB];
        }
        const auto fault = drawTrace(c, form, view, context, layout_);
        if (view.record.boViewSignal) noteFault(view.name, fault);
    }
}

void YtPlot::noteFault(const QString& name, const std::optional<TraceFault>& fault) {
    // One entry per trace and paint: the first region that cannot draw it.
    // A trace that every region of a paint drew is forgotten at its end.
    if (!fault) {
        drawnThisPaint_.insert(name);
        return;
    }
    if (failedThisPaint_.contains(name)) return;
    failedThisPaint_.insert(name);
    const QString cause = name + QStringLiteral(": ") + fault->cause;
    if (faults_.value(name) == cause) return;
    faults_.insert(name, cause);
    const TrapSite site = TrapSite::form(QStringLiteral("subPaintGrafik"),
                                         model(w_.model).errorName(QStringLiteral("subPaintGrafik")),
                                         w_.sInstrumentInfo)
                              .quiet();
    logTrappedError(site, fault->number, cause);
}

void YtPlot::settleFaults() {
    for (const QString& name : std::as_const(drawnThisPaint_))
        if (!failedThisPaint_.contains(name)) faults_.remove(name);
}

void YtPlot::titleStrip(Canvas& c) {
    const PlotRegion& t = layout_.TitleStrip;
    const double L = t.lLeft, B = t.lTop, W = t.lWidth, H = t.lHeight;
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawWidth(1);
    c.FilledBox(L, B, L + W, B + H, style_.lColor[kColorInfoBackground]);
    c.setForeColor(0);
    c.setFontSize(style_.iFontSizeLabel > 0 ? style_.iFontSizeLabel : 1);
    c.setCurrentX(roundHalfEven(W * 0.01));
    c.setCurrentY((B + H) - 0.25 * style_.dTextScale);
    c.Print(title_->trimmed());
    c.setDrawWidth(style_.bWidthFrame);
    c.Box(L, B, L + W, B + H, style_.lColor[kColorGrid2]);
}

void YtPlot::infoColumn(Canvas& c, bool boprint) {
    (void)boprint;
    const PlotRegion& ic = layout_.InfoColumn;
    const SettingsRecord& r = w_.record;
    const double L = ic.lLeft, B = ic.lTop, W = ic.lWidth, H = ic.lHeight;
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawWidth(1);
    c.FilledBox(L, B, L + W, B + H, style_.lColor[kColorInfoBackground]);
    // The text keeps the colour the title strip set.
    c.setFontSize(style_.iFontSizeInfo > 0 ? style_.iFontSizeInfo : 1);
    c.setCurrentX(roundHalfEven(L + W * 0.01));
    c.setCurrentY(B + H);
    const double lineX = roundHalfEven(L + W * 0.02);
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
            if (!((a ? r.boViewSignal_A : r.boViewSignal_B) || r.boViewSignal_ADD1)) break;
            line(row.prefix + fncVoltToText(a ? r.dSignal_A_VoltMult : r.dSignal_B_VoltMult), LineEnd::Stay);
            c.Print(QString((a ? r.boSignal_A_Inverted : r.boSignal_B_Inverted) ? QStringLiteral(" -")
                                                                                 : QStringLiteral(" +")) +
                    (a ? r.sSignal_A_Coupling : r.sSignal_B_Coupling).trimmed());
            line(probeLine(a ? r.dSignal_A_Probe : r.dSignal_B_Probe));
            break;
        }
        case InfoRowKind::LogicChannel: {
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
    // The cursors and their readout (subPaintCursor) are drawn here while
    // boCursorOn is set: they come with the cursor work of issue 16.
    c.setDrawWidth(style_.bWidthFrame);
    c.Box(L, B, L + W, B + H, style_.lColor[kColorGrid2]);
}

void YtPlot::fftHandOff(bool boprint) {
    if (boprint) return;
    const int idx = w_.iInstListIndex;
    if (idx < 1 || idx >= kListEntries) return;
    Global& gl = g();
    ListEntryCommon& entry = w_.boViewOnly ? static_cast<ListEntryCommon&>(gl.MeasurementList[std::size_t(idx)])
                                           : static_cast<ListEntryCommon&>(gl.InstrumentList[std::size_t(idx)]);
    if (entry.FftWindowSlot.sKey.trimmed().isEmpty()) return;
    const SettingsRecord& r = w_.record;
    if (r.boViewSignal_A || r.boViewSignal_B || r.boViewSignal_ADD1) {
        entry.boFftDataValid = true;
        if (fft_) fft_->subSendDataFFT();
    } else {
        entry.boFftDataValid = false;
    }
}

}  // namespace trevio
