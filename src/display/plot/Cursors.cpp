/*
 * Finds the sample of each trace under a measuring cursor and turns it into readout lines or mark
 * heights. Readout and marks both go through sampleAt, which gets a position from sampleIndexAt
 * and tests it against the record's count and buffer, so the same x picks the same sample for
 * both. CursorReadout::lines gathers the values at both cursors before it subtracts them, and
 * returns the lines in the form CursorReadout::write takes. A trace that fails leaves a fault
 * under its label and the loop goes on with the next one.
 */
#include "display/plot/Cursors.h"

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

// The bounds are compared as doubles, before any conversion, because converting an out-of-range
// double to an integer is undefined. NaN and the infinities fail at isfinite.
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

// An index outside the count is an ordinary miss without a fault; an index the count allows but
// the buffer lacks is a fault. With a count of 2000 and a buffer of 1500, index 1600 gives fault 9
// and index 2000 gives nothing. The first test also keeps negative indexes away from raw.at.
SampleAt sampleAt(const TraceView& view, double x, const PaintParams& axis) {
    const SampleIndex at = sampleIndexAt(view.record, x, axis);
    if (at.fault) return {std::nullopt, at.fault};
    if (at.index < 0 || at.index >= view.record.lSignal_Datencount) return {};
    if (at.index >= view.raw.size)
        return {std::nullopt, Fault{kErrSubscript, QStringLiteral("the buffer holds fewer samples than its count")}};
    return {view.raw.at(at.index), std::nullopt};
}

QString volts(double v) { return fncVoltToText(v).trimmed(); }

}  // namespace

// Adds the whole samples between the left edge and x to the sample at that edge. With a time base
// of 1, no delay, an XOrigin of -5, 2000 samples and a zoom window of 1000 .. 2000, x0 is 0, first
// is 500 and u is 4 * 2 = 8, so x = 100 gives 500 + 12 = 512.
SampleIndex sampleIndexAt(const TraceRecord& t, double x, const PaintParams& a) {
    const int64_t count = t.lSignal_Datencount;
    if (count == 0) return {0, Fault{kErrDivision, QStringLiteral("the trace holds no samples")}};
    if (a.dTimebase_A == 0) return {0, Fault{kErrDivision, QStringLiteral("the time base is 0")}};
    // Both ends go to single precision before the subtraction, as in CursorAxis::over, so ends
    // that round to the same float count as an empty window in both places.
    const double span = double(float(a.lZoom_Stop) - float(a.lZoom_Start));
    if (span == 0) return {0, Fault{kErrDivision, QStringLiteral("the zoom window is empty")}};
    const double tb = a.dTimebase_A;
    // The signal area's width stands for ten time bases. With a width of 4000, a time base of 1, a
    // delay of 1 and an XOrigin of -5, x0 is -400.
    const double x0 =
        roundHalfEven((tb * 5 - a.dTrigger_A_Delay_Time + t.dSignal_XOrigin) * double(a.layout.SignalArea.lWidth) / (tb * 10));
    const double u = (4000.0 / span) * (4000.0 / double(count));
    double first = roundHalfEven((double(a.lZoom_Start) - x0) / 4000.0 * double(count));
    // Lowers an odd index to the even one below, 501 to 500 and -3 to -4; floor keeps negative
    // values going down, where an integer division would go towards 0.
    if (t.boSignal_DatenMinMax) first = 2 * std::floor(first / 2);
    const double index = first + std::floor(x / u);
    if (!fits32(x0) || !fits32(first) || !fits32(index))
        return {0, Fault{kErrOverflow, QStringLiteral("the sample index leaves 32 bits")}};
    return {int64_t(index), std::nullopt};
}

std::vector<ReadoutLine> CursorReadout::lines(const CursorScene& scene, CursorFaults* faults) {
    const SettingsRecord& r = scene.record;
    const PaintParams& axis = scene.params;
    std::vector<ReadoutLine> out;
    auto fault = [&](const CursorTrace& t, const Fault& f) {
        if (faults) faults->insert(t.row.label, f);
    };
    // The values of channel 1, channel 2 and the sum at each cursor.
    std::optional<double> value[2][3];
    // Any source but A and B lands in slot 2, which belongs to the sum; logic traces have left the
    // loop before a value is stored.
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
                // Sample 1 reads High and any other value Low. Without a sample the logic trace
                // gets no line, where an analog trace shows a placeholder.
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
                // A channel's index is formed even when its increment rules out values, so its
                // fault is still noted.
                const SampleAt at = sampleAt(t.view, x, axis);
                if (at.fault) fault(t, *at.fault);
                if (rec.dSignal_YIncrement < kNoValues) sample = at.sample;
            }
            if (!sample) {
                out.push_back({missing, colour});
                continue;
            }
            const double v = traceVolts(rec, *sample);
            value[c][slotOf(t.row.source)] = v;
            out.push_back({label + volts(v), colour});
        }
    }

    // The heading depends on the view flags alone, so it can stand with no difference below it, as
    // when channel 1 is shown alone but has no value at one cursor.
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
            // A channel lacking a value at either cursor is left out. This also drops channels 1
            // and 2 while the sum is shown, because takesPart kept their slots empty.
            if (value[0][k] && value[1][k])
                out.push_back({label + volts(*value[0][k] - *value[1][k]), s == TraceSource::A ? kColorSignal1 : kColorSignal2});
        }
    }

    out.push_back({QString(), std::nullopt});
    auto timeLines = [&](double timebase) {
        // Cursor A minus cursor B, so dt is negative when A lies left of B: positions 1000 and
        // 3000 at a time base of 0.001 give -0.5 * 0.001 * 10 = -0.005.
        const double dt = double(r.lCursorA_XPos - r.lCursorB_XPos) / 4000.0 * timebase * 10;
        out.push_back({QStringLiteral("dt:") + fncTimeToText(dt).trimmed(), std::nullopt});
        out.push_back({QStringLiteral("1/dt:") + fncPeriodToFreqText(dt).trimmed(), std::nullopt});
    };
    // Time base A enters dt in single precision, time base B in double.
    if (r.boTimebaseAOn) timeLines(double(float(r.dTimebase_A)));
    if (r.boTimebaseBOn) timeLines(r.dTimebase_B);
    return out;
}

void cursorMarks(const CursorScene& scene, int32_t X, ColorValue colour,
                 const std::function<void(float y, ColorValue color)>& mark, CursorFaults* faults) {
    const PlotLayout& l = scene.params.layout;
    for (const CursorTrace& t : scene.marks) {
        if (!takesPart(t, scene.record)) continue;
        const SampleAt at = sampleAt(t.view, X, scene.params);
        if (at.fault && faults) faults->insert(t.row.label, *at.fault);
        if (!at.sample) continue;
        TraceTransform tf;
        if (auto f = makeTraceTransform(t.view, TraceForm::SignalArea, l, tf)) {
            if (faults) faults->insert(t.row.label, *f);
            continue;
        }
        float y = tf.y(*at.sample);
        // Larger y is higher in plot units. A sample beyond a clip level still gets its mark, at
        // that level.
        if (y > l.sngSignalClipTop) y = l.sngSignalClipTop;
        if (y < l.sngSignalClipBottom) y = l.sngSignalClipBottom;
        mark(y, colour);
    }
}

void CursorReadout::write(ReadoutPen& pen, const PaintStyle& style, const std::vector<ReadoutLine>& lines) {
    const auto& col = style.lColor;
    // A size of 0 or below becomes 1. On a fresh pen this call also clears the readout box, even
    // when no lines follow.
    pen.fontSize(style.iFontSizeInfo > 0 ? style.iFontSizeInfo : 1);
    std::optional<ColorValue> fore;
    const ColorValue plain = textColorOn(col[kColorSignalBackground]);
    for (const ReadoutLine& line : lines) {
        const ColorValue want = line.color ? col[std::size_t(*line.color)] : plain;
        if (fore != want) {
            pen.colour(want);
            fore = want;
        }
        pen.line(line.text);
    }
    // With no lines fore is still empty, so black is set then too.
    if (fore != ColorValue(0)) pen.colour(0);
}

}  // namespace trevio
