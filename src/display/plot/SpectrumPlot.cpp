/*
 * Draws the spectrum's page and supplies the heights and texts of its cursors. paint has the frame
 * open the page, then hands the paint value built there to the steps that fill the zoom strip,
 * signal area, title strip and info column. drawnTraces decides from mode and presence what is
 * visible, for the traces and the cursor marks alike. The cursor methods take their own paint
 * value, so they can run apart from a page paint. Levels are held in magnitude units and turned
 * into plot units by p.units, or by a factor fitted to the zoom strip.
 */
#include "display/plot/SpectrumPlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/ErrorTrap.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/canvas/Canvas.h"
#include "display/plot/PlotCursors.h"
#include "display/plot/SpectrumFrame.h"

// ---------------------------------------------------------------- the page

namespace trevio {

namespace {

// The display modes.
constexpr int kModeA = 0, kModeB = 1, kModeAB = 2, kModeAminusB = 3, kModeBminusA = 4;

// A number as text, or "-" where it is not a finite number.
QString dbText(double v, const QString& pattern) {
    if (!std::isfinite(v)) return QStringLiteral("-");
    return formatNumber(v, pattern);
}

// Takes a period, not a frequency. With 1000 samples 0.001 apart, bin 8 has the period 1000 *
// 0.001 / 8 = 0.125, which stands for the frequency 8.
QString periodText(double period) {
    if (!std::isfinite(period)) return QStringLiteral("-");
    return fncPeriodToFreqText(period);
}

QString voltText(double v) {
    if (!std::isfinite(v)) return QStringLiteral("-");
    return fncVoltToText(v);
}

// Indexed by the trace numbers of Drawn, which skip 2; that entry repeats A to keep the
// differences at 3 and 4.
constexpr SpectrumTrace kTraces[] = {SpectrumTrace::A, SpectrumTrace::B, SpectrumTrace::A, SpectrumTrace::AminusB,
                                     SpectrumTrace::BminusA};

// The traces a mode draws: trace index (0 A, 1 B, 3 A − B, 4 B − A), colour
// and whether it is drawn.
struct Drawn {
    int which;
    ColorSlot color;
    bool on;
};
// A difference needs both spectra, while the mode for A and B draws whichever is present: with B
// absent, only A is on.
std::array<Drawn, 4> drawnTraces(const SpectrumParams& p) {
    const int mode = p.mode;
    const bool both = p.hasA && p.hasB;
    return {{
        {0, kColorSignal1, (mode == kModeA || mode == kModeAB) && p.hasA},
        {1, kColorSignal2, (mode == kModeB || mode == kModeAB) && p.hasB},
        {3, kColorSignal3, mode == kModeAminusB && both},
        {4, kColorSignal3, mode == kModeBminusA && both},
    }};
}

// The level lines of a region: its fifths from line first up to line 4 and,
// for the difference of both traces, its zero line in the middle.
std::vector<DivisionLine> levelLines(const PlotRegion& r, int first, int mode) {
    // For a region of height 100 at 0, d is 20: first = 0 gives lines at 0, 20, 40, 60 and 80,
    // first = 1 leaves out the bottom edge, and the zero line of a difference lies at 50.
    const float d = float(r.lHeight) / 5;
    std::vector<DivisionLine> rows;
    for (int k = first; k <= 4; ++k) rows.push_back({r.lTop + k * d, false});
    if (mode == kModeAminusB || mode == kModeBminusA) rows.push_back({r.lTop + 2.5 * d, true});
    return rows;
}

// The procedure of the page.
const QString kPaintProcedure = QStringLiteral("subFFTPaintGrafik");

}  // namespace

// The height comes back in magnitude units, so a caller multiplies it by p.units to get plot
// units. An index outside 0 to 4 is clamped to the nearest entry.
double SpectrumPlot::traceValue(const SpectrumParams& p, int which, int32_t k) {
    return spectrumHeight(p.values, {kTraces[std::clamp(which, 0, 4)], p.log, p.fullScale / p.units}, k);
}

// Plot units per bin: bins 100 to 200 stretched over a width of 500 give 5. An empty zoom window
// gives 1 instead of a division by zero.
float SpectrumPlot::binScale(const SpectrumParams& p) {
    const float span = float(p.lZoom_Stop) - float(p.lZoom_Start);
    return span != 0 ? float(p.half) / span : 1.0f;
}

SpectrumPlot::SpectrumPlot(SpectrumFrame& frame) : frame_(frame), layout_(frame.layout()) {}

PaintResult SpectrumPlot::paint(Canvas& c, bool boprint, const PlotPhases&) {
    PaintResult result{kPaintProcedure, {}, std::nullopt};
    // The memo is handed to each trace run of the page; clearing it before and after keeps entries
    // of one paint from reaching the next, where the spectra may differ.
    memo_.entries.clear();
    try {
        frame_.openPage(c, boprint);
        page(c, frame_.spectrumParams());
        // Set only once the whole page is drawn, so a failure in any step leaves it false and the
        // host's steps do not follow.
        result.pageOpen = true;
    } catch (const std::exception& e) {
        // Every exit gives the pointer back, ends no page half drawn and
        // gives the screen its style back.
        const auto [number, text] = describeException(e);
        result.failure = Fault{number, text};
        frame_.recover(c, boprint);
    }
    memo_.entries.clear();
    return result;
}

void SpectrumPlot::page(Canvas& c, const SpectrumParams& p) {
    const PaintStyle& style = frame_.style();
    zoomStrip(c, p, style);
    signalArea(c, p, style);
    frame_.titleStrip(c);
    infoColumn(c, p, style);
}

// f is the height of one magnitude unit in the region, x0 the bin at its left edge and s the width
// of a bin. The zoom strip passes 0 and 1 to show every bin, the signal area the zoom start and
// binScale.
void SpectrumPlot::traceRuns(Canvas& c, const SpectrumParams& p, const PaintStyle& style, const PlotRegion& r,
                             double f, int32_t from, int32_t to, double x0, double s) {
    for (const Drawn& t : drawnTraces(p)) {
        if (!t.on) continue;
        const SpectrumHeights heights{kTraces[t.which], p.log, p.fullScale / p.units};
        drawSpectrumRun(c, p.values, heights,
                        {double(r.lLeft), double(r.lTop), f, x0, s, from, to, style.lColor[std::size_t(t.color)]},
                        &memo_);
    }
}

void SpectrumPlot::zoomStrip(Canvas& c, const SpectrumParams& p, const PaintStyle& style) {
    const PlotRegion& Z = layout_.ZoomStrip;
    frame_.fillRegion(c, Z, kColorZoomBackground);
    c.setDrawWidth(style.bWidthGrid);
    std::vector<DivisionLine> columns;
    for (int m = 1; m <= 9; ++m) columns.push_back({Z.lLeft + m * double(Z.lWidth) / 10, m == 5});
    frame_.verticalDivisions(c, Z, columns);
    frame_.horizontalDivisions(c, Z, levelLines(Z, 1, p.mode));
    c.setDrawWidth(style.bWidthTrace);
    // Fits the full scale to the strip: with fullScale and units both 100 and a strip 19 high, a
    // magnitude of 1 is 19 units high, against 100 in the signal area.
    const float f = float(Z.lHeight) / (float(p.fullScale) / float(p.units));
    traceRuns(c, p, style, Z, f, 0, p.half, 0, 1);
    frame_.outlineRegion(c, Z);
    frame_.zoomWindowMask(c, p.lZoom_Start, p.lZoom_Stop);
}

void SpectrumPlot::signalArea(Canvas& c, const SpectrumParams& p, const PaintStyle& style) {
    const PlotRegion& S = layout_.SignalArea;
    c.setDrawMode(kDrawModeCopyPen);
    frame_.fillRegion(c, S, kColorSignalBackground);
    c.setDrawWidth(style.bWidthGrid);
    const float s = binScale(p);
    const double g = double(S.lWidth) / 10;
    // Grid columns stay on tenths of the whole spectrum when zoomed. With 500 bins and a window of
    // 140 to 360, g is 50, jFirst 3 and jLast 7, so the columns stand on bins 150 to 350. The cap
    // at 9 matters for the full window, where the sum would be 11 and lines would fall on and past
    // the right edge.
    const int jFirst = int(p.lZoom_Start / g) + 1;
    const int jLast = std::min(int((p.lZoom_Stop - p.lZoom_Start) / g) + jFirst, 9);
    std::vector<DivisionLine> columns;
    for (int j = jFirst; j <= jLast; ++j) columns.push_back({(j * double(S.lWidth) / 10 - p.lZoom_Start) * s, j == 5});
    frame_.verticalDivisions(c, S, columns);
    frame_.horizontalDivisions(c, S, levelLines(S, 0, p.mode));
    c.setDrawWidth(style.bWidthTrace);
    traceRuns(c, p, style, S, p.units, p.lZoom_Start, p.lZoom_Stop, p.lZoom_Start, s);
    frame_.outlineRegion(c, S);
}

void SpectrumPlot::infoColumn(Canvas& c, const SpectrumParams& p, const PaintStyle& style) const {
    const PlotRegion& I = layout_.InfoColumn;
    c.setDrawMode(kDrawModeCopyPen);
    frame_.fillRegion(c, I, kColorInfoBackground);
    c.setFontSize(style.iFontSizeInfo);
    // Y grows upward, so the text starts at the column's upper edge.
    c.setCurrentY(I.lTop + I.lHeight);
    const double x = I.lLeft + roundHalfEven(0.02 * I.lWidth);
    auto line = [&](const QString& text) {
        c.setCurrentX(x);
        c.Print(text);
    };
    const double nfft = p.nfft;
    const double K = p.levelDivisor;
    // A division is a tenth of all bins, zoomed or not, so this text does not depend on the zoom
    // window. With 500 bins, 1000 samples and a timestep of 0.001 the period is 1 / 50, giving 50
    // per division.
    line(QStringLiteral("f/div:") + periodText(nfft * p.timestep / (p.half / 10.0)));
    const int mode = p.mode;
    const double level = p.fullScale / (p.units * K);
    if (!p.log) {
        line(QStringLiteral("L/div:") + voltText(level));
    } else if (mode == kModeAminusB || mode == kModeBminusA) {
        // A difference of two levels in dB is a ratio, so its range is a fixed text without a volt
        // reference.
        line(QStringLiteral("Rl: 50dB"));
        line(QStringLiteral("20dB/div"));
    } else {
        line(QStringLiteral("Rl:") + dbText(20 * spectrumLog10(level), QStringLiteral("0.0dBV")));
        line(QStringLiteral("10dB/div"));
    }
    // Depends on presence, not on the mode: a spectrum that is not drawn still gets its block. Bin
    // 0 has no period to divide by, so its frequency reads "-".
    auto block = [&](bool present, ColorSlot color, double dc, int32_t bin, double peak) {
        if (!present) return;
        line(QString());
        c.setForeColor(style.lColor[std::size_t(color)]);
        line(QStringLiteral("DC:") + voltText(dc));
        line(QStringLiteral("Mf:") + (bin > 0 ? periodText(nfft * p.timestep / bin) : QStringLiteral("-")));
        if (!p.log) line(QStringLiteral("Ml:") + voltText(peak / K));
        else line(QStringLiteral("Ml:") + dbText(20 * spectrumLog10(peak / K), QStringLiteral("0.0dBV")));
    };
    block(p.hasA, kColorSignal1, p.dcA, p.peakBinA, p.peakA);
    block(p.hasB, kColorSignal2, p.dcB, p.peakBinB, p.peakB);
}

// ---------------------------------------------------------------- cursors

void SpectrumPlot::cursorMarks(const SpectrumParams& p, int32_t bin,
                               const std::function<void(float y, ColorValue color)>& mark) const {
    const PlotRegion& S = frame_.layout().SignalArea;
    for (const Drawn& t : drawnTraces(p)) {
        if (!t.on) continue;
        // Uses the same trace, log setting and range as traceRuns, so the mark sits at the trace's
        // height. A height of 0.4 with 100 units gives y = 40; negative results are raised to 0.
        mark(std::max(float(traceValue(p, t.which, bin) * p.units + S.lTop), 0.0f),
             frame_.style().lColor[std::size_t(t.color)]);
    }
}

void SpectrumPlot::cursorReadout(ReadoutPen& pen, const SpectrumParams& p, int32_t binA, int32_t binB) const {
    const PaintStyle& style = frame_.style();
    const double K = p.levelDivisor;
    const double nfft = p.nfft;
    const bool log = p.log;
    const int mode = p.mode;
    // The lowest level shown for a single trace, 50 dB under the reference level, which matches
    // five divisions of 10 dB. With a reference of 0 dBV, a level of -72 reads -50.
    const double floorDb = 20 * spectrumLog10(p.fullScale / (K * p.units)) - 50;
    pen.colour(style.lColor[kColorCursorA]);
    pen.fontSize(style.iFontSizeInfo);
    auto levelDb = [&](double S) { return 20 * spectrumLog10(S / K); };
    const bool both = p.hasA && p.hasB;
    // Index 0 is cursor 1 and index 1 cursor 2. P keeps the level of A or the difference of the
    // traces, Q the level of B, f the frequency; block fills them, so both blocks must run before
    // the differences are printed.
    double P[2] = {0, 0}, Q[2] = {0, 0}, f[2] = {0, 0};
    auto block = [&](int k, int32_t b) {
        const double SA = binValue(p.values.a, b), SB = binValue(p.values.b, b);
        pen.line(k == 0 ? QStringLiteral("Cursor 1:") : QStringLiteral("Cursor 2:"));
        // Bin 0 would divide by zero, so its period and its frequency are kept at 0.
        const double T = b != 0 ? nfft * p.timestep / b : 0;
        f[k] = (T != 0 && std::isfinite(T)) ? 1 / std::abs(T) : 0;
        pen.line(periodText(T));
        // A trace's level at the cursor, kept for the difference of both
        // cursors.
        const auto level = [&](const QString& name, double S, double& kept) {
            kept = log ? std::max(levelDb(S), floorDb) : S / K;
            pen.line(name + (log ? dbText(kept, QStringLiteral("0.0dBV")) : voltText(kept)));
        };
        if ((mode == kModeA || mode == kModeAB) && p.hasA) level(QStringLiteral("A: "), SA, P[k]);
        if ((mode == kModeB || mode == kModeAB) && p.hasB) level(QStringLiteral("B: "), SB, Q[k]);
        if ((mode == kModeAminusB || mode == kModeBminusA) && both) {
            const double sign = mode == kModeAminusB ? 1 : -1;
            if (!log) {
                P[k] = sign * (SA - SB) / K;
                pen.line(voltText(P[k]));
            } else {
                // No floor is applied here, and the level divisor cancels out: magnitudes 10 for A
                // and 1 for B give 20 dB for A − B and -20 dB for B − A.
                P[k] = sign * (levelDb(SA) - levelDb(SB));
                pen.line(dbText(P[k], QStringLiteral("0.0dB")));
            }
        }
    };
    block(0, binA);
    pen.colour(style.lColor[kColorCursorB]);
    pen.fontSize(style.iFontSizeInfo);
    pen.line(QString());
    block(1, binB);
    pen.colour(textColorOn(style.lColor[kColorSignalBackground]));
    pen.line(QString());
    pen.line(QStringLiteral("Cursor 1-2"));
    const bool aColoured = (mode == kModeB || mode == kModeAB || mode == kModeAminusB) && p.hasA;
    pen.colour(style.lColor[aColoured ? kColorSignal1 : kColorSignal3]);
    // Subtracting two dBV levels leaves plain dB: -12 dBV and -30 dBV differ by 18 dB.
    auto diff = [&](double v) { return log ? dbText(v, QStringLiteral("0.0dB")) : voltText(v).trimmed(); };
    pen.line(QStringLiteral("Div A:") + diff(P[0] - P[1]));
    if ((mode == kModeB || mode == kModeAB) && p.hasB) {
        pen.colour(style.lColor[kColorSignal2]);
        pen.line(QStringLiteral("Div B:") + diff(Q[0] - Q[1]));
    }
    pen.colour(textColorOn(style.lColor[kColorSignalBackground]));
    pen.line(QString());
    // The sign is kept: with cursor 1 on the lower bin the difference passed on is negative, such
    // as 50 - 100 = -50.
    pen.line(QStringLiteral("df:") + fncFreqToText(f[0] - f[1]));
}

}  // namespace trevio
