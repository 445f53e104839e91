#include "display/plot/XyPlot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>


#include "core/ErrorTrap.h"
#include "core/ValueText.h"
#include "display/columns/ColumnBoxes.h"
#include "display/columns/ColumnRuns.h"
#include "readout/TraceRow.h"
#include "readout/TraceSizing.h"

namespace trevio {

namespace {

[[noreturn]] void outOfRange() { throw ProcError(9, QStringLiteral("Subscript out of range")); }

// The full code range of a converter, 2 × YReference − 1: never 0, so the
// scale over it always exists (a YReference of 0 gives −1).
double codeSpan(int16_t yReference) { return double(2 * int32_t(yReference) - 1); }

// A polyline of n points, point(i, x, y) giving point i, handed to the
// target in runs of a few thousand points; each run starts at the point the
// one before ended on, so the line is unbroken.
template <typename PointAt>
void batchedRun(Canvas& c, int64_t n, ColorValue color, PointAt point) {
    constexpr int64_t kBatch = 4096;
    std::array<float, kBatch> x, y;
    int64_t next = 0;
    while (next < n) {
        const int64_t start = next == 0 ? 0 : next - 1;
        int64_t m = 0;
        for (int64_t i = start; i < n && m < kBatch; ++i, ++m) point(i, x[std::size_t(m)], y[std::size_t(m)]);
        c.pointRun(std::span<const float>(x.data(), std::size_t(m)), std::span<const float>(y.data(), std::size_t(m)),
                   color);
        next = start + m;
    }
}

using ColumnRuns::firstChange;

// One channel over time in the zoom strip, from its display buffer.
struct Overview {
    const std::vector<int16_t>& display;
    int32_t displayCount;
    int32_t count;
    bool minMax;
    int16_t yReference;
    int16_t yResolution;
    double yPos;
    ColorValue color;
};

void drawOverview(Canvas& c, const Overview& o, PlotLayout& layout) {
    const int64_t n = o.displayCount;
    // Without display points there is nothing to show of the channel.
    if (n <= 0) return;
    if (n > int64_t(o.display.size())) outOfRange();
    const PlotRegion& z = layout.ZoomStrip;
    const float ys = float(double(z.lHeight) / codeSpan(o.yReference));
    layout.sngTraceScale = ys;
    const float xs = float(double(z.lWidth) / double(n));
    const double shift = double(float(o.yResolution * o.yPos)) * double(ys);
    const auto y = [&](int64_t j) { return float(double(z.lTop) + shift + double(o.display[std::size_t(j)]) * ys); };
    if (o.count != o.displayCount || o.minMax) {
        // (minimum, maximum) pairs: the first box one step wide, the others
        // two steps from their pair's start.
        if (n < 2) return;
        c.FilledBox(0, y(0), xs, y(1), o.color);
        for (int64_t j = 2; j <= n - 2; j += 2)
            c.FilledBox(double(xs) * double(j), y(j), double(xs) * double(j + 2), y(j + 1), o.color);
    } else {
        batchedRun(c, n, o.color, [&](int64_t j, float& px, float& py) {
            px = float(double(j) * double(xs));
            py = y(j);
        });
    }
}

}  // namespace

void resetXyZoomWindow(SettingsRecord& r) {
    if ((r.lZoom_Start == 0 && r.lZoom_Stop == 0) || r.lZoom_Start >= 4000 || r.lZoom_Stop >= 4000) {
        r.lZoom_Start = 0;
        r.lZoom_Stop = 4000;
    }
}

XyPlot::XyPlot(TraceFrame& frame) : f_(frame) {}

PaintResult XyPlot::paint(Canvas& c, bool boprint, const PlotPhases& phases) {
    PaintResult result{QStringLiteral("subPaintXYGrafik"), {}, std::nullopt};
    try {
        f_.openPage(c, boprint, phases, resetXyZoomWindow);
        result.pageOpen = true;
        // This view has no trace clips of its own: the cursor marks find
        // none here.
        f_.layout().sngSignalClipTop = 0;
        f_.layout().sngSignalClipBottom = 0;
        if (phases.zoom) zoomStrip(c);
        if (phases.signal) signalArea(c);
        if (phases.title) f_.titleStrip(c);
        if (phases.info) infoColumn(c);
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        f_.recover(c, boprint);
        result.failure = Fault{number, text};
    }
    return result;
}

void XyPlot::zoomStrip(Canvas& c) {
    const PlotRegion& z = f_.layout().ZoomStrip;
    const PaintStyle& st = f_.style();
    const SettingsRecord& r = f_.window().record;
    const TraceData& d = f_.window().traces;
    const double L = z.lLeft, B = z.lTop, W = z.lWidth, H = z.lHeight;
    f_.fillRegion(c, z, kColorZoomBackground);
    c.setDrawWidth(st.bWidthGrid);
    std::vector<DivisionLine> columns, rows;
    for (int i = 1; i <= 9; ++i) columns.push_back({L + W / 10.0 * i, i == 5});
    f_.verticalDivisions(c, z, columns);
    for (int i = 0; i <= 10; ++i) rows.push_back({B + H / 10.0 * i, i == 5});
    f_.horizontalDivisions(c, z, rows);
    c.setDrawWidth(st.bWidthTrace);
    // Each shown channel over time, from its display buffer.
    const auto channel = [&](TraceId id, ColorSlot slot) {
        const TraceRecord t = traceRecord(r, {id});
        if (!t.boViewSignal) return;
        drawOverview(c,
                     {*displaySamples(d, {id}).codes, t.lSignal_ZoomDatencount, t.lSignal_Datencount,
                      t.boSignal_DatenMinMax, t.iSignal_YReference, t.iSignal_YResolution, t.dSignal_YPos,
                      st.lColor[slot]},
                     f_.layout());
    };
    channel(TraceId::A, kColorSignal1);
    channel(TraceId::B, kColorSignal2);
    f_.outlineRegion(c, z);
}

void XyPlot::signalArea(Canvas& c) {
    const PlotRegion& s = f_.layout().SignalArea;
    const PaintStyle& st = f_.style();
    const SettingsRecord& r = f_.window().record;
    const double L = s.lLeft, B = s.lTop, W = s.lWidth, H = s.lHeight;
    c.setDrawMode(kDrawModeCopyPen);
    f_.fillRegion(c, s, kColorSignalBackground);
    c.setDrawWidth(st.bWidthGrid);
    if (r.lZoom_Stop == r.lZoom_Start) throw ProcError(11, QStringLiteral("Division by zero"));
    f_.zoomGridLines(c, f_.params().zoomFactor(), false);
    std::vector<DivisionLine> rows;
    for (int i = 0; i <= 10; ++i)
        if (i != 5) rows.push_back({B + H / 10.0 * i, false});
    f_.horizontalDivisions(c, s, rows);
    c.setDrawWidth(st.bWidthCentreLine);
    c.Line(L, B + H / 10.0 * 5, L + W, B + H / 10.0 * 5, st.lColor[kColorGrid2]);
    c.setDrawWidth(st.bWidthTrace);
    if (r.boViewSignal_A && r.boViewSignal_B) figure(c);
    f_.outlineRegion(c, s);
}

void XyPlot::figure(Canvas& c) {
    const SettingsRecord& r = f_.window().record;
    const TraceData& d = f_.window().traces;
    const PlotLayout& l = f_.layout();
    const std::vector<int16_t>& a = *rawSamples(d, {TraceId::A}).codes;
    const std::vector<int16_t>& b = *rawSamples(d, {TraceId::B}).codes;
    // A point needs a sample of each channel: the shorter record sets the
    // number of points.
    const int64_t n = std::max<int64_t>(
        0, std::min(traceRecord(r, {TraceId::A}).lSignal_Datencount, traceRecord(r, {TraceId::B}).lSignal_Datencount));
    if (n > int64_t(a.size()) || n > int64_t(b.size())) outOfRange();
    const float kx = float(double(l.ZoomStrip.lWidth) / codeSpan(r.iSignal_A_YReference));
    const float ky = float(2047.0 / codeSpan(r.iSignal_B_YReference));
    const double L = l.SignalArea.lLeft, B = l.SignalArea.lTop;
    const auto x = [&](int16_t code) { return float(L + double(float(code) * kx)); };
    const auto y = [&](int16_t code) { return float(B + double(float(code) * ky)); };
    const ColorValue color = f_.style().lColor[kColorSignal1];
    const int16_t* pa = a.data();
    const int16_t* pb = b.data();
    if (!r.boSignal_A_DatenMinMax) {
        if (!c.runColumns()) {
            batchedRun(c, n, color, [&](int64_t k, float& px, float& py) {
                px = x(pa[k]);
                py = y(pb[k]);
            });
            return;
        }
        // A target that draws the line by columns gets each point that
        // differs from the one before: a repeated point adds nothing to the
        // line. The last point stays, so a figure of one place still shows.
        std::vector<int32_t> kept;
        if (n > 0) kept.push_back(0);
        for (int64_t k = firstChange(pa, pb, 1, n); k < n; k = firstChange(pa, pb, k + 1, n))
            kept.push_back(int32_t(k));
        if (n > 1 && kept.back() != n - 1) kept.push_back(int32_t(n - 1));
        batchedRun(c, int64_t(kept.size()), color, [&](int64_t j, float& px, float& py) {
            px = x(pa[kept[std::size_t(j)]]);
            py = y(pb[kept[std::size_t(j)]]);
        });
        return;
    }
    // (minimum, maximum) pairs: one box per two pairs, spanning both. Where
    // the target merges boxes, a box inside the last one drawn adds nothing
    // and is left out (x and y keep the order of the codes).
    ColumnBoxes boxes(c, color);
    const bool merged = c.boxPixels().has_value();
    int16_t previous[4] = {0, 0, 0, 0}, drawn[4] = {0, 0, 0, 0};
    for (int64_t k = 0; k + 1 < n; k += 2) {
        const auto [a0, a1] = std::minmax(pa[k], pa[k + 1]);
        const auto [b0, b1] = std::minmax(pb[k], pb[k + 1]);
        if (merged && k >= 2) {
            if (a0 == previous[0] && a1 == previous[1] && b0 == previous[2] && b1 == previous[3]) {
                // Samples k − 2 .. change − 1 all alike: so are the boxes
                // that start before change − 1, which are passed over.
                const int64_t change = firstChange(pa, pb, k - 1, n);
                if (change - 1 > k) k += 2 * ((change - k) / 2) - 2;
                continue;
            }
            previous[0] = a0;
            previous[1] = a1;
            previous[2] = b0;
            previous[3] = b1;
            if (a0 >= drawn[0] && a1 <= drawn[1] && b0 >= drawn[2] && b1 <= drawn[3]) continue;
        }
        previous[0] = drawn[0] = a0;
        previous[1] = drawn[1] = a1;
        previous[2] = drawn[2] = b0;
        previous[3] = drawn[3] = b1;
        boxes.add(x(a0), y(b0), x(a1), y(b1));
    }
}

void XyPlot::infoColumn(Canvas& c) {
    const PlotRegion& ic = f_.layout().InfoColumn;
    const PaintStyle& st = f_.style();
    const SettingsRecord& r = f_.window().record;
    c.setDrawMode(kDrawModeCopyPen);
    f_.fillRegion(c, ic, kColorInfoBackground);
    // The text keeps the colour the target has: black after the title strip.
    c.setFontSize(st.iFontSizeInfo > 0 ? st.iFontSizeInfo : 1);
    c.setCurrentY(double(ic.lTop) + ic.lHeight);
    const double lineX = roundHalfEven(ic.lLeft + ic.lWidth * 0.02);
    auto line = [&](const QString& text, LineEnd end = LineEnd::End) {
        c.setCurrentX(lineX);
        c.Print(text, end);
    };
    auto sign = [](bool inverted) { return inverted ? QStringLiteral(" -") : QStringLiteral(" +"); };
    if (r.boTimebaseAOn) line(QStringLiteral("TbA:") + fncTimeToText(r.dTimebase_A));
    if (r.boTimebaseBOn) line(QStringLiteral("TbB:") + fncTimeToText(r.dTimebase_B));
    if (r.boViewSignal_A) {
        line(QStringLiteral("CHX:") + fncVoltToText(r.dSignal_A_VoltMult), LineEnd::Stay);
        c.Print(sign(r.boSignal_A_Inverted) + r.sSignal_A_Coupling.trimmed());
        line(probeLine(r.dSignal_A_Probe));
    }
    if (r.boViewSignal_B) {
        line(QStringLiteral("CHY:") + fncVoltToText(r.dSignal_B_VoltMult), LineEnd::Stay);
        c.Print(sign(r.boSignal_B_Inverted) + r.sSignal_B_Coupling.trimmed());
        line(probeLine(r.dSignal_B_Probe));
    }
    if (r.boTrigger_A_Edge_On) {
        line(QStringLiteral("TrgA:") + r.sTrigger_A_Edge_Source.trimmed() + QLatin1Char(' ') +
             r.sTrigger_A_Edge_Coupling.trimmed());
        line(r.sTrigger_A_Edge_Slope.trimmed());
    }
    line(QStringLiteral("Bytes:") + QString::number(fncCalcMaxDataCount(r)) +
         (r.boSignal_A_DatenMinMax ? QStringLiteral("Min/Max") : QString()));
}

}  // namespace trevio
