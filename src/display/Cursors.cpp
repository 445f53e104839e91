/*
 * Finds the samples under the two cursors, turns them into readout lines and paints the cursors
 * with their level marks. Readout and marks share one path, sampleIndexAt for the index and
 * sampleAt for the check against the record, so both refer to the same sample for the same x. A
 * fault of one trace does not stop the others: it is entered under the trace's label when the
 * caller passes a CursorFaults.
 */
#include "display/Cursors.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ValueText.h"
#include "readout/TraceRow.h"

namespace trevio {

namespace {

constexpr int kErrOverflow = 6;
constexpr int kErrSubscript = 9;
constexpr int kErrDivision = 11;

constexpr double kNoValues = 1e37;       // a channel's YIncrement from here on holds no values
constexpr double kSumLowest = 9.91e-36;  // the sum's YIncrement must lie strictly between these
constexpr double kSumHighest = 9.91e36;

// Tested before a cast to an integer, which is undefined for a value out of range. NaN and
// infinity fail as well.
bool fits32(double v) {
    return std::isfinite(v) && v >= double(std::numeric_limits<int32_t>::min()) &&
           v <= double(std::numeric_limits<int32_t>::max());
}

// The sum's volts per count allows values.
bool sumIncrementValid(double inc) { return inc > kSumLowest && inc < kSumHighest; }

bool isLogic(TraceSource s) {
    return s == TraceSource::C || s == TraceSource::D || s == TraceSource::E || s == TraceSource::F;
}

// Whether a trace of the rows takes part: channels 1 and 2 only while the sum
// is not shown.
bool takesPart(const CursorTrace& t, const SettingsRecord& r) {
    if (!t.view.record.boViewSignal) return false;
    if (t.row.source == TraceSource::A || t.row.source == TraceSource::B) return !r.boViewSignal_ADD1;
    return true;
}

// The sample under x, tested against the trace's count and its buffer:
// nullopt when the trace has none there (outside its record), the fault when
// the index cannot be formed or the buffer is short of its count.
struct SampleAt {
    std::optional<int> sample;
    std::optional<Fault> fault;
};

SampleAt sampleAt(const TraceView& view, double x, const PaintParams& axis) {
    const SampleIndex at = sampleIndexAt(view.record, x, axis);
    if (at.fault) return {std::nullopt, at.fault};
    // An index outside the record is no fault; the result then holds neither sample nor fault.
    // With a count of 1000 and a buffer of 900, index 1000 gives nothing and index 950 a subscript
    // fault.
    if (at.index < 0 || at.index >= view.record.lSignal_Datencount) return {};
    if (at.index >= view.raw.size)
        return {std::nullopt, Fault{kErrSubscript, QStringLiteral("the buffer holds fewer samples than its count")}};
    return {view.raw.at(at.index), std::nullopt};
}

QString volts(double v) { return fncVoltToText(v).trimmed(); }

}  // namespace

// Index of the sample under screen position x. It may be negative or past the end; the caller
// checks it against the record. Example: 1000 samples, x0 = 0, zoom 1000 to 2000. Then u = 4 * 4 =
// 16 and first = 250, so x = 1000 gives 250 + floor(62.5) = 312.
SampleIndex sampleIndexAt(const TraceRecord& t, double x, const PaintParams& a) {
    const int64_t count = t.lSignal_Datencount;
    // Count, time base and zoom span are divisors below, so a zero in one of them must end here as
    // a fault.
    if (count == 0) return {0, Fault{kErrDivision, QStringLiteral("the trace holds no samples")}};
    if (a.dTimebase_A == 0) return {0, Fault{kErrDivision, QStringLiteral("the time base is 0")}};
    const double span = double(float(a.lZoom_Stop) - float(a.lZoom_Start));
    if (span == 0) return {0, Fault{kErrDivision, QStringLiteral("the zoom window is empty")}};
    const double tb = a.dTimebase_A;
    // Where the record starts on the unzoomed axis: ten time-base units fill the width of the
    // signal area, and the trigger delay and the trace's own origin shift the start.
    const double x0 =
        roundHalfEven((tb * 5 - a.dTrigger_A_Delay_Time + t.dSignal_XOrigin) * double(a.layout.SignalArea.lWidth) / (tb * 10));
    // Screen units per sample: the zoom's stretch times the units one sample takes without zoom.
    const double u = (4000.0 / span) * (4000.0 / double(count));
    double first = roundHalfEven((double(a.lZoom_Start) - x0) / 4000.0 * double(count));
    // A record with this flag is counted from an even index: 251 becomes 250, and floor takes -3
    // to -4.
    if (t.boSignal_DatenMinMax) first = 2 * std::floor(first / 2);
    const double index = first + std::floor(x / u);
    if (!fits32(x0) || !fits32(first) || !fits32(index))
        return {0, Fault{kErrOverflow, QStringLiteral("the sample index leaves 32 bits")}};
    return {int64_t(index), std::nullopt};
}

// Maps a position on the 4000-unit axis into the zoom window: with a zoom of 1000 to 3000 the
// factor is 2, so 1500 lands on 1000. A position outside the zoom is not clipped and lands below 0
// or above 4000. An empty zoom or a result beyond 32 bits gives nullopt.
std::optional<int32_t> cursorScreenX(int32_t position, int32_t start, int32_t stop) {
    const float span = float(stop) - float(start);
    if (span == 0) return std::nullopt;
    const float k = 4000.f / span;
    const double x = roundHalfEven(double(float(double(k) * (double(position) - double(start)))));
    if (!fits32(x)) return std::nullopt;
    return int32_t(x);
}

// Builds the text in a fixed order: a block for each cursor, the voltage differences, then the
// times. The first pass fills the value table that the differences are taken from, so it has to
// run first.
std::vector<ReadoutLine> CursorReadout::lines(const CursorScene& scene, CursorFaults* faults) {
    const SettingsRecord& r = scene.record;
    const PaintParams& axis = scene.params;
    std::vector<ReadoutLine> out;
    auto fault = [&](const CursorTrace& t, const Fault& f) {
        if (faults) faults->insert(t.row.label, f);
    };
    // The values of channel 1, channel 2 and the sum at each cursor.
    std::optional<double> value[2][3];
    // Everything but channels 1 and 2 falls into slot 2, so logic traces must be sorted out before
    // this is called; both loops do that.
    auto slotOf = [](TraceSource s) { return s == TraceSource::A ? 0 : s == TraceSource::B ? 1 : 2; };

    for (int c = 0; c < 2; ++c) {
        const ColorSlot colour = c == 0 ? kColorCursorA : kColorCursorB;
        if (c == 1) out.push_back({QString(), colour});
        out.push_back({c == 0 ? QStringLiteral("Cursor 1:") : QStringLiteral("Cursor 2:"), colour});
        const double x = c == 0 ? scene.lCursorA_ScreenX : scene.lCursorB_ScreenX;
        for (const CursorTrace& t : scene.lines) {
            if (!takesPart(t, r)) continue;
            const TraceRecord& rec = t.view.record;
            const QString label = t.row.label + QLatin1Char(':');
            if (isLogic(t.row.source)) {
                const SampleAt at = sampleAt(t.view, x, axis);
                if (at.fault) fault(t, *at.fault);
                // A logic trace without a sample gets no line at all, unlike the other traces,
                // which show a placeholder. Only the value 1 reads as High.
                if (at.sample) out.push_back({label + (*at.sample == 1 ? QStringLiteral(" High") : QStringLiteral(" Low")), colour});
                continue;
            }
            const bool sum = t.row.source == TraceSource::ADD1;
            const QString missing = label + (sum ? QStringLiteral(" NAN") : QStringLiteral(" ---"));
            std::optional<int> sample;
            if (sum) {
                // The sum's increment is tested before its index is formed.
                if (sumIncrementValid(rec.dSignal_YIncrement)) {
                    const SampleAt at = sampleAt(t.view, x, axis);
                    if (at.fault) fault(t, *at.fault);
                    sample = at.sample;
                }
            } else {
                // A channel is looked up before its increment is tested, so an index fault is
                // recorded even when the channel holds no values.
                const SampleAt at = sampleAt(t.view, x, axis);
                if (at.fault) fault(t, *at.fault);
                if (rec.dSignal_YIncrement < kNoValues) sample = at.sample;
            }
            if (!sample) {
                out.push_back({missing, colour});
                continue;
            }
            const double v = traceVolts(rec, *sample);
            // Stays empty for a trace that is hidden or has no sample here; the differences below
            // depend on that.
            value[c][slotOf(t.row.source)] = v;
            out.push_back({label + volts(v), colour});
        }
    }

    // This depends on the view settings alone, so the heading can stand without a line below it.
    if (r.boViewSignal_A || r.boViewSignal_B || r.boViewSignal_ADD1) {
        out.push_back({QString(), std::nullopt});
        out.push_back({QStringLiteral("Cursor 1-2"), std::nullopt});
        for (const CursorTrace& t : scene.lines) {
            const TraceSource s = t.row.source;
            if (s != TraceSource::A && s != TraceSource::B && s != TraceSource::ADD1) continue;
            const int k = slotOf(s);
            const QString label = t.row.label + QLatin1Char(':');
            if (s == TraceSource::ADD1) {
                if (!r.boViewSignal_ADD1) continue;
                // A sum missing at either cursor has no difference either.
                if (value[0][k] && value[1][k])
                    out.push_back({label + volts(*value[0][k] - *value[1][k]), kColorSignal2});
                else
                    out.push_back({label + QStringLiteral(" NAN"), std::nullopt});
                continue;
            }
            // Channels covered by a shown sum were skipped in the first pass, so they have no
            // values and drop out here without a placeholder.
            if (value[0][k] && value[1][k])
                out.push_back({label + volts(*value[0][k] - *value[1][k]), s == TraceSource::A ? kColorSignal1 : kColorSignal2});
        }
    }

    out.push_back({QString(), std::nullopt});
    auto timeLines = [&](double timebase) {
        // The 4000 units span ten time-base units: cursors at 3000 and 1000 with a time base of 1
        // ms give 2000 / 4000 * 0.001 * 10 = 0.005 s, and 200 Hz for 1/dt. dt is negative when
        // cursor A stands left of cursor B; the frequency uses its amount. Equal positions give
        // "-" as the frequency.
        const double dt = double(r.lCursorA_XPos - r.lCursorB_XPos) / 4000.0 * timebase * 10;
        out.push_back({QStringLiteral("dt:") + fncTimeToText(dt).trimmed(), std::nullopt});
        out.push_back({QStringLiteral("1/dt:") + fncPeriodToFreqText(dt).trimmed(), std::nullopt});
    };
    // Time base A enters dt in single precision, time base B in double.
    if (r.boTimebaseAOn) timeLines(double(float(r.dTimebase_A)));
    if (r.boTimebaseBOn) timeLines(r.dTimebase_B);
    return out;
}

void CursorPainter::paint(Canvas& c, const CursorScene& scene, bool boprint, bool boPaintCurA, bool boPaintCurB,
                          CursorFaults* faults) {
    const PlotLayout& l = scene.params.layout;
    const SettingsRecord& r = scene.record;
    const PaintParams& axis = scene.params;
    const PlotRegion& sa = l.SignalArea;
    const PlotRegion& zs = l.ZoomStrip;
    const double top = sa.lTop + sa.lHeight;

    // Short level lines at the height of each trace's sample, 80 units to both sides of the cursor
    // and cut at the area's edges: with a left edge of 0, X = 30 gives a line from 0 to 110.
    auto marks = [&](int32_t X, ColorValue colour) {
        float xL = float(X - 80), xR = float(X + 80);
        if (xL < float(sa.lLeft)) xL = float(sa.lLeft);
        if (xR > float(sa.lLeft + sa.lWidth)) xR = float(sa.lLeft + sa.lWidth);
        for (const CursorTrace& t : scene.marks) {
            if (!takesPart(t, r)) continue;
            const SampleAt at = sampleAt(t.view, X, axis);
            if (at.fault && faults) faults->insert(t.row.label, *at.fault);
            if (!at.sample) continue;
            TraceTransform tf;
            if (auto f = makeTraceTransform(t.view, TraceForm::SignalArea, l, tf)) {
                if (faults) faults->insert(t.row.label, *f);
                continue;
            }
            float y = tf.y(*at.sample);
            // y grows upwards here, so the top limit is the larger one. A sample beyond the limits
            // is marked on the edge instead of being left out.
            if (y > l.sngSignalClipTop) y = l.sngSignalClipTop;
            if (y < l.sngSignalClipBottom) y = l.sngSignalClipBottom;
            c.Line(xL, y, xR, y, colour);
        }
    };
    auto inside = [&](int32_t pos) { return r.lZoom_Start <= pos && pos <= r.lZoom_Stop; };

    // Paper has no not-xor pen: the cursors are drawn there once, as they are.
    c.setDrawMode(boprint ? kDrawModeCopyPen : kDrawModeNotXorPen);
    c.setDrawWidth(scene.style.bWidthGroundMarker);
    // The not-xor pen shows each line in the cursor's colour over the
    // region it crosses: the zoom strip (inside the zoom window as its mask
    // leaves it) or the signal area, whatever the colour scheme.
    const auto& col = scene.style.lColor;
    // No mask counts when the zoom covers the whole strip or reaches outside it. With a strip 4000
    // wide, 0 to 3999 is unmasked and 0 to 3000 masked.
    const bool masked = !(r.lZoom_Stop >= zs.lWidth - 1 && r.lZoom_Start == 0) && r.lZoom_Start >= 0 &&
                        r.lZoom_Stop <= zs.lWidth;
    auto zoomBackground = [&](int32_t pos) {
        const ColorValue bg = col[kColorZoomBackground];
        // The colour that not-xor drawing of the mask leaves, cut to 24 bits: a mask of 0xFFFFFF
        // keeps bg, a mask of 0 inverts it.
        return masked && inside(pos) ? ~(col[kColorZoomMask] ^ bg) & 0xFFFFFF : bg;
    };
    auto cursor = [&](bool b) {
        const ColorValue colour = scene.style.lColor[b ? kColorCursorB : kColorCursorA];
        const int32_t pos = b ? r.lCursorB_XPos : r.lCursorA_XPos;
        const int32_t X = b ? scene.lCursorB_ScreenX : scene.lCursorA_ScreenX;
        // Has to be set before each line, since the strip and the signal area differ in the colour
        // below the pen.
        c.setNotXorBackground(zoomBackground(pos));
        c.Line(pos, zs.lTop, pos, zs.lTop + zs.lHeight, colour);
        c.setNotXorBackground(col[kColorSignalBackground]);
        // A cursor outside the zoom window shows in the zoom strip only, without marks.
        if (!inside(pos)) return;
        if (!b) {
            // Cursor A's line runs on through the bottom margin.
            c.Line(X, l.sngPageBottom, X, top, colour);
        } else {
            // Cursor B's stops at the signal area and shows as a pair of
            // short lines in the bottom margin.
            c.Line(X, sa.lTop, X, top, colour);
            c.Line(X - 10, sa.lTop, X - 10, l.sngPageBottom, colour);
            c.Line(X + 10, sa.lTop, X + 10, l.sngPageBottom, colour);
        }
        marks(X, colour);
    };
    if (boPaintCurA) cursor(false);
    if (boPaintCurB) cursor(true);
    // Back to the plain pen and a white background, so that later drawing on this canvas is not
    // combined with the cursors' settings.
    c.setDrawMode(kDrawModeCopyPen);
    c.setNotXorBackground(0xFFFFFF);
}

void CursorPainter::writeReadout(Canvas& c, const CursorScene& scene, const std::vector<ReadoutLine>& lines) {
    const PlotRegion& ic = scene.params.layout.InfoColumn;
    const auto& col = scene.style.lColor;
    const double xt = roundHalfEven(ic.lLeft + 0.01 * ic.lWidth);
    // With y growing upwards, the text starts at 60 % of the column's height and runs down from
    // there.
    const double yt = ic.lTop + roundHalfEven(0.6 * ic.lHeight);
    c.setDrawMode(kDrawModeCopyPen);
    c.setDrawWidth(1);
    // Clears the previous readout, so the caller must pass the complete list each time.
    c.FilledBox(xt, yt, xt + roundHalfEven(0.98 * ic.lWidth), ic.lTop + 1, col[kColorSignalBackground]);
    c.setFontSize(scene.style.iFontSizeInfo > 0 ? scene.style.iFontSizeInfo : 1);
    // Set once only: the loop resets x for each line and leaves the step down to Print.
    c.setCurrentY(yt);
    // Empty at first, so the first line sets its colour in any case; later lines set it only when
    // it changes.
    std::optional<ColorValue> fore;
    const ColorValue plain = textColorOn(col[kColorSignalBackground]);
    for (const ReadoutLine& line : lines) {
        const ColorValue want = line.color ? col[std::size_t(*line.color)] : plain;
        if (fore != want) {
            c.setForeColor(want);
            fore = want;
        }
        c.setCurrentX(xt);
        c.Print(line.text);
    }
    // Leaves the text colour at 0 for the next user. An empty fore differs from 0 too, so this
    // also holds when there were no lines.
    if (fore != ColorValue(0)) c.setForeColor(0);
}

}  // namespace trevio
