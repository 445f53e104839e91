#include "display/TraceRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "display/ColumnBoxes.h"
#include "display/ColumnRuns.h"
#include "display/LineRuns.h"

namespace trevio {

namespace {

constexpr int kErrOverflow = 6;
constexpr int kErrSubscript = 9;
constexpr int kErrDivision = 11;

bool fits16(int v) { return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max(); }

// A value rounded to a whole number that a 32-bit integer holds.
std::optional<int32_t> round32(double v) {
    const double r = roundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(r);
}

// The whole-number remainder of the reference traces' first x: 0 when the
// spacing is 0 or the quotient leaves the 32-bit range.
double quietDMod(double a, double b) {
    if (b == 0) return 0;
    const double q = std::floor(a / b);
    if (!(q >= -2147483648.0 && q <= 2147483647.0)) return 0;
    const double m = std::floor(a - q * b);
    if (!(m >= -2147483648.0 && m <= 2147483647.0)) return 0;
    return m;
}

// The values whose y satisfies a condition that holds on one side of a
// level: y(v) is monotonic in v (each step of the transform keeps the order
// or turns it round), so they are one range of the 16-bit codes.
template <typename YOfValue, typename Holds>
ValueBand bandWhere(const YOfValue& yOf, const Holds& holds) {
    constexpr int kLeast = std::numeric_limits<int16_t>::min(), kGreatest = std::numeric_limits<int16_t>::max();
    // The condition holds from one end of the codes up to a boundary.
    const int from = holds(yOf(kLeast)) ? kLeast : holds(yOf(kGreatest)) ? kGreatest : 0;
    if (!holds(yOf(from))) return {};
    // The last code, going from `from` inward, for which it still holds.
    int good = from, bad = from == kLeast ? kGreatest + 1 : kLeast - 1;
    while (std::abs(bad - good) > 1) {
        const int mid = good + (bad - good) / 2;
        (holds(yOf(mid)) ? good : bad) = mid;
    }
    return from == kLeast ? ValueBand{kLeast, good} : ValueBand{good, kGreatest};
}

using ColumnRuns::findInBand;

// The filled boxes of the min/max variant, cut off at x a and b.
void clippedBox(ColumnBoxes& boxes, float x1, float y1, float x2, float y2, float a, float b) {
    float l = std::min(x1, x2), r = std::max(x1, x2);
    if (r < a || l > b) return;
    l = std::max(l, a);
    r = std::min(r, b);
    boxes.add(l, y1, r, y2);
}

// The fewest boxes of one device column that the min/max road takes as one.
constexpr int64_t kRoadBoxes = 8;
// The fewest samples of a signal-area stretch whose drawing is kept.
constexpr int64_t kKeptFrom = int64_t(1) << 15;

Fault divisionFault(const QString& what) { return {kErrDivision, what}; }

}  // namespace

float TraceTransform::y(int s) const {
    if (logic) {
        if (form == TraceForm::ZoomStrip) return float(base + double(low)) + float(double(s) * height * double(scale));
        return float((base + double(s) * height) * double(scale) + double(low));
    }
    if (form == TraceForm::ZoomStrip) return float(double(float(double(scale) * s)) + positionTerm);
    return float(double(float(positionTerm + double(scale) * s)) + (base + double(offset)));
}

std::optional<Fault> makeTraceTransform(const TraceView& t, TraceForm form, const PlotLayout& layout,
                                             TraceTransform& out) {
    const TraceRecord& r = t.record;
    const int R = r.iSignal_YResolution;
    const int F = r.iSignal_YReference;
    if (R == 0) return divisionFault(QStringLiteral("YResolution is 0"));
    if (!fits16(8 * R)) return Fault{kErrOverflow, QStringLiteral("8 x YResolution leaves 16 bits")};
    if (!fits16(F - 4 * R)) return Fault{kErrOverflow, QStringLiteral("YReference - 4 x YResolution leaves 16 bits")};
    out = {};
    out.logic = t.logic;
    out.form = form;
    const bool zoom = form == TraceForm::ZoomStrip;
    const PlotRegion& region = zoom ? layout.ZoomStrip : layout.SignalArea;
    out.base = region.lTop;
    out.scale = zoom ? float(double(region.lHeight) / double(8 * R)) : float(2047.0 / double(8 * R));
    if (t.logic) {
        out.height = t.logicHeight;
        out.low = float(((double(R) * r.dSignal_YPos + F) - (F - 4 * R)) * double(out.scale));
        return std::nullopt;
    }
    out.offset = float(-double(out.scale) * double(F - 4 * R));
    const double position = double(R) * r.dSignal_YPos;
    out.positionTerm = zoom ? double(float(position)) * double(out.scale) + out.base + double(out.offset) : position;
    return std::nullopt;
}

namespace {

std::optional<Fault> drawApplication(Canvas& c, TraceForm form, const TraceView& t,
                                          const PaintParams& ctx, PlotLayout& layout) {
    const TraceRecord& r = t.record;
    const bool zoom = form == TraceForm::ZoomStrip;
    TraceTransform tf;
    if (auto f = makeTraceTransform(t, form, layout, tf)) return f;
    if (zoom && !t.logic) layout.sngTraceScale = tf.scale;

    const double tb = ctx.dTimebase_A;
    const int64_t N = r.lSignal_Datencount;
    const int64_t n = r.lSignal_ZoomDatencount;
    // The span ratio of a math trace: the span of its N samples in
    // divisions of the time base, over ten. It is taken from the samples,
    // not from the display points, so that a reduced trace spans the same
    // record as the channels.
    float ratio = 1;
    if (t.xRule == TraceXRule::Math) {
        if (tb == 0) return divisionFault(QStringLiteral("the time base is 0"));
        if (r.dSignal_XIncrement == 0) return divisionFault(QStringLiteral("XIncrement is 0"));
        ratio = float(double(N) / (10.0 * tb / r.dSignal_XIncrement));
        if (!(ratio != 0) || !std::isfinite(ratio)) return divisionFault(QStringLiteral("the sample count is 0"));
    }
    const double W = zoom ? double(layout.ZoomStrip.lWidth) : 4000.0;
    const int64_t count = zoom ? n : N;
    if (count <= 0)
        return divisionFault(zoom ? QStringLiteral("the display count is 0") : QStringLiteral("the sample count is 0"));
    // x of the record's first sample.
    float x0 = 0;
    if (t.xRule == TraceXRule::Reference) {
        x0 = float(4000.0 / double(count) * quietDMod(r.dSignal_XOrigin, r.dSignal_XIncrement));
    } else {
        if (tb == 0) return divisionFault(QStringLiteral("the time base is 0"));
        const auto x = round32(W / (10.0 * tb) * (5.0 * tb - ctx.dTrigger_A_Delay_Time + r.dSignal_XOrigin));
        if (!x) return Fault{kErrOverflow, QStringLiteral("the first sample lies beyond the 32-bit range")};
        x0 = float(*x);
    }

    const SampleView& s = zoom ? t.display : t.raw;
    bool minMax;
    int64_t i = 0, end = 0, limit = 0;
    int d;
    XPlacing xp;
    float T, U;
    bool drawTraceItself = true;
    if (zoom) {
        minMax = N != n || r.boSignal_DatenMinMax;
        float step = float(W / double(n));
        if (t.xRule == TraceXRule::Math) step = float(double(step) / double(ratio));
        xp = {step, 0, x0};
        if (x0 < 0) {
            const auto first = round32(double(x0) * (double(n) / W) * -1.0);
            if (!first) return Fault{kErrOverflow, QStringLiteral("the first index leaves the 32-bit range")};
            i = *first;
            if (minMax) i = 2 * int64_t(std::floor(double(i) / 2.0));
        }
        d = minMax ? 2 : 1;
        limit = minMax ? n - 4 : n - 3;
        end = minMax ? n - 2 : n - 1;
        T = layout.sngZoomClipTop;
        U = layout.sngZoomClipBottom;
    } else {
        minMax = r.boSignal_DatenMinMax;
        const double zs = ctx.lZoom_Start, ze = ctx.lZoom_Stop;
        float step = float((4000.0 / (ze - zs)) * (4000.0 / double(N)));
        if (t.xRule == TraceXRule::Math) step = float(double(step) / double(ratio));
        int64_t start, last;
        float shift = 0;
        if (t.xRule == TraceXRule::Reference && !minMax) {
            // The reference polyline places the zoom window on the record
            // itself and keeps its first x as the shift.
            const auto a = round32(zs / 4000.0 * double(N));
            const auto b = round32(ze / 4000.0 * double(N) - 1.0);
            if (!a || !b) return Fault{kErrOverflow, QStringLiteral("an index leaves the 32-bit range")};
            start = std::max<int64_t>(*a, 0);
            last = std::min<int64_t>(*b, N - 1);
            shift = x0;
        } else {
            const auto a = round32((zs - double(x0)) / 4000.0 * double(N));
            const auto b = round32((ze - double(x0)) / 4000.0 * double(N));
            if (!a || !b) return Fault{kErrOverflow, QStringLiteral("an index leaves the 32-bit range")};
            start = *a;
            if (minMax) start = 2 * int64_t(std::floor(double(start) / 2.0));
            last = std::min<int64_t>(int64_t(*b) - 1, N - 1);
            if (start < 0) {
                shift = float(double(step) * double(-start));
                start = 0;
            }
        }
        xp = {step, start, shift};
        i = start;
        if (start >= N - 1) drawTraceItself = false;
        d = minMax ? 2 : 1;
        limit = last - 2;
        end = last;
        T = layout.sngSignalClipTop;
        U = layout.sngSignalClipBottom;
    }

    if (drawTraceItself) {
        // Every index the drawing reads must lie inside the buffer.
        const int64_t highest = std::max(i + 1, minMax ? end + 1 : end);
        if (i < 0 || highest >= s.size)
            return Fault{kErrSubscript, (zoom ? QStringLiteral("display point %1 lies outside its buffer of %2")
                                                   : QStringLiteral("sample %1 lies outside its buffer of %2"))
                                                 .arg(i < 0 ? i : highest)
                                                 .arg(s.size)};
    }

    const float xMin = 0;
    const float xMax = 4000.f;
    const float Wf = float(W);
    // The samples of most traces are bytes: their y is looked up.
    std::array<float, 256> byteY;
    for (int v = 0; v < 256; ++v) byteY[std::size_t(v)] = tf.y(v);
    auto yOfValue = [&](int v) { return unsigned(v) < 256u ? byteY[unsigned(v)] : tf.y(v); };
    auto y = [&](int64_t k) { return yOfValue(s.at(k)); };
    auto inside = [&](float v) { return v > U && v < T; };
    auto clampY = [&](float v) { return v >= T ? T : (v <= U ? U : v); };
    const ColorValue color = t.color;

    // A long stretch of the signal area drawn on a raster target is kept
    // with its trace: a repaint under the same key draws it again from there.
    TraceDrawing fresh;
    TraceDrawing* kept = nullptr;
    TraceDrawingKey key;
    if (drawTraceItself && !zoom && t.cache && end - i >= kKeptFrom) {
        const std::optional<Canvas::RunColumns> columns = minMax ? std::nullopt : c.runColumns();
        const std::optional<Canvas::BoxPixels> pixels = minMax ? c.boxPixels() : std::nullopt;
        if (columns || pixels) {
            key = {.samples = s.i16 ? static_cast<const void*>(s.i16) : static_cast<const void*>(s.u8),
                   .size = s.size,
                   .generation = samplesGeneration(),
                   .placing = xp,
                   .first = i,
                   .end = end,
                   .limit = limit,
                   .stride = d,
                   .minMax = minMax,
                   .transform = tf,
                   .top = T,
                   .bottom = U,
                   .color = color,
                   .columns = columns,
                   .pixels = pixels};
            if (const TraceDrawing* drawing = t.cache->find(key)) {
                drawing->replay(c, color);
                drawTraceItself = false;
            } else {
                kept = &fresh;
            }
        }
    }

    if (drawTraceItself) {
        // First point: leading points at or outside a clip level are skipped
        // and the trace begins on that edge.
        bool above = false, below = false;
        float x1, y1;
        for (;;) {
            x1 = xp.x(i);
            y1 = y(i);
            if (i < limit && y1 >= T) {
                above = true;
                i += d;
            } else if (i < limit && y1 <= U) {
                below = true;
                i += d;
            } else {
                break;
            }
        }
        if (above) y1 = T;
        else if (below) y1 = U;
        above = below = false;

        // The samples whose y lies below the upper clip level, above the
        // lower one, and between them.
        const bool bands = !zoom && U < T;
        const ValueBand belowTop = bands ? bandWhere(yOfValue, [&](float v) { return v < T; }) : ValueBand{};
        const ValueBand aboveBottom = bands ? bandWhere(yOfValue, [&](float v) { return v > U; }) : ValueBand{};
        const ClipBands clip{T, U, belowTop, aboveBottom,
                             ValueBand{std::max(belowTop.lo, aboveBottom.lo), std::min(belowTop.hi, aboveBottom.hi)}};

        // The merged boxes of a drawing that is kept reach the target
        // through the capture.
        std::optional<BoxCapture> capture;
        if (kept && minMax) capture.emplace(c, *kept);
        if (minMax) {
            // Many boxes share a device column: they reach the target merged.
            ColumnBoxes boxes(capture ? static_cast<Canvas&>(*capture) : c, color);
            float x2 = xp.x(i + 2);
            float y2 = clampY(y(i + 1));
            if (!zoom || (x2 > 0 && x1 < Wf)) clippedBox(boxes, x1, y1, x2, y2, xMin, xMax);
            float pY1 = y1, pY2 = y2;
            // On a target that tells how boxes reach its device columns, the
            // boxes of the signal area that begin and end in one column and
            // whose ranges (held at the clip levels) join cover the rows of
            // their least and greatest sample: they go out as that one box
            // (ranges apart in value, as one box for each group that joins).
            // Logic boxes, each reaching its predecessor, join always.
            const std::optional<Canvas::BoxPixels> px = c.boxPixels();
            const bool road = px && bands && xp.step > 0 && std::isfinite(xp.step);
            const auto txOf = [&](int64_t k) { return (double(xp.x(k)) - px->left) * px->sx; };
            // A value at the band's edge beyond it stands for the clip level
            // there.
            const auto yOfCode = [&](int v) { return clip.between.holds(v) ? yOfValue(v) : clampY(yOfValue(v)); };
            std::vector<ColumnRuns::ValueGap> gaps;
            double perPair = 0;  // device columns per box
            int64_t roadFrom = i + 2;  // where the road may next be tried
            for (i += 2; i <= end; i += 2) {
                if (road && i >= roadFrom) {
                    const int64_t j = ColumnRuns::pairsOfColumn(txOf, i, end, perPair);
                    const int64_t m = (j - i) / 2;
                    roadFrom = j;
                    if (t.logic && m >= kRoadBoxes && xp.x(i) >= xMin && xp.x(j) <= xMax && inside(pY1) &&
                        inside(pY2)) {
                        const ColumnRuns::Extremes e = ColumnRuns::extremes(s, i, j);
                        if (clip.between.holds(e.least) && clip.between.holds(e.greatest)) {
                            // Every box reaches its predecessor and none meets
                            // a clip level: together they cover the rows
                            // between the least and greatest y they take.
                            float a = pY1, b = pY2, lo = pY1, hi = pY1;
                            for (int64_t k = i; k < j; k += 2) {
                                float y1 = y(k), y2 = y(k + 1);
                                if (y1 > b) y1 = b;
                                if (y2 < a) y2 = a;
                                if (k == i) lo = hi = y1;
                                lo = std::min(lo, std::min(y1, y2));
                                hi = std::max(hi, std::max(y1, y2));
                                a = y1;
                                b = y2;
                            }
                            x2 = xp.x(j);
                            boxes.add(xp.x(i), lo, x2, hi);
                            boxes.add(xp.x(j - 2), a, x2, b);
                            pY1 = a;
                            pY2 = b;
                            i = j - 2;
                            continue;
                        }
                    }
                    if (!t.logic && m >= kRoadBoxes && xp.x(i) >= xMin && xp.x(j) <= xMax) {
                        const ColumnRuns::PairScan run = ColumnRuns::scanPairs(s, i, j, clip.between, &gaps);
                        if (!run.drawn || run.joined || run.gapsListed) {
                            x2 = xp.x(j);
                            // The ranges joined through shared values, one
                            // box each, apart in value where a gap lies
                            // between them (the target merges those whose
                            // rows touch).
                            if (run.drawn) {
                                int from = run.least;
                                for (const ColumnRuns::ValueGap& g : gaps) {
                                    boxes.add(xp.x(i), yOfCode(from), x2, yOfCode(g.below));
                                    from = g.above;
                                }
                                boxes.add(xp.x(i), yOfCode(from), x2, yOfCode(run.greatest));
                            }
                            // The last box drawn, inside that one, leaves the
                            // current position where it ends.
                            for (int64_t k = j - 2; k >= i; k -= 2) {
                                const float a = y(k), b = y(k + 1);
                                if (inside(a) || inside(b)) {
                                    boxes.add(xp.x(k), clampY(a), xp.x(k + 2), clampY(b));
                                    break;
                                }
                            }
                            pY1 = y(j - 2);
                            pY2 = y(j - 1);
                            if (inside(pY1) || inside(pY2)) {
                                pY1 = clampY(pY1);
                                pY2 = clampY(pY2);
                            }
                            i = j - 2;
                            continue;
                        }
                    }
                }
                // A box starts where the one before it ended.
                x1 = x2;
                x2 = xp.x(i + 2);
                y1 = y(i);
                y2 = y(i + 1);
                if (t.logic) {
                    // Boxes touch their predecessor: a change of level shows
                    // as a filled edge.
                    if (y1 > pY2) y1 = pY2;
                    if (y2 < pY1) y2 = pY1;
                }
                if (!zoom || (x2 > 0 && x1 < Wf)) {
                    if (inside(y1) && inside(y2)) {
                        clippedBox(boxes, x1, y1, x2, y2, xMin, xMax);
                    } else if (inside(y1) || inside(y2)) {
                        y1 = clampY(y1);
                        y2 = clampY(y2);
                        clippedBox(boxes, x1, y1, x2, y2, xMin, xMax);
                    }
                }
                pY1 = y1;
                pY2 = y2;
            }
        } else {
            LineRuns runs(c, color, xMin, xMax, kept);
            float x2 = xp.x(i + 1);
            float y2 = clampY(y(i + 1));
            float runStartX = x1;
            runs.start(x1, y1);
            if (!zoom || (x2 > 0 && x1 < Wf)) runs.to(x2, y2);
            for (i += 2; i <= end; ++i) {
                // The stretches inside the area go on in one tight pass.
                if (bands && !above && !below) {
                    i = runs.along(i, end, [&](int64_t k) { return xp.x(k); }, s, yOfValue, clip);
                    if (i > end) break;
                }
                // Samples that stay beyond the level the trace left by draw
                // nothing.
                if (bands && above != below) {
                    i = findInBand(s, i, end + 1, above ? clip.belowTop : clip.aboveBottom);
                    if (i > end) break;
                }
                x2 = xp.x(i);
                y2 = y(i);
                if (zoom && !(x2 > 0 && runStartX < Wf)) continue;
                if (y2 >= T && !above) {
                    above = true;
                    runs.to(x2, T);
                } else if (y2 <= U && !below) {
                    below = true;
                    runs.to(x2, U);
                } else if (y2 < T && above) {
                    above = false;
                    runStartX = xp.x(i - 1);
                    runs.start(runStartX, T);
                    runs.to(x2, y2);
                } else if (y2 > U && below) {
                    below = false;
                    runStartX = xp.x(i - 1);
                    runs.start(runStartX, U);
                    runs.to(x2, y2);
                } else if (!above && !below) {
                    runs.to(x2, y2);
                }
            }
            runs.flush();
        }
        if (capture) capture->finish();
        if (kept) t.cache->keep(key, std::move(fresh));
    }

    if (!zoom) {
        // The 0 V marker from the area's left edge into the page margin, with
        // the label beside it; a logic channel marks its low level. A trace
        // without volts per count has no 0 V level.
        std::optional<float> y0;
        if (t.logic) {
            y0 = tf.low;
        } else if (r.dSignal_YIncrement != 0) {
            const double level = double(r.iSignal_YResolution) * r.dSignal_YPos + r.iSignal_YReference +
                                 (-r.dSignal_YOrigin / r.dSignal_YIncrement);
            y0 = float(double(tf.offset) + tf.base + level * double(tf.scale));
        }
        if (y0 && *y0 > 0 && *y0 <= 2047) {
            c.setDrawWidth(std::max<int>(ctx.bWidthGroundMarker, 1));
            c.Line(0, *y0, layout.sngPageLeft, *y0, color);
            c.setDrawWidth(std::max<int>(ctx.bWidthTrace, 1));
            c.setCurrentX(layout.sngPageLeft);
            c.setCurrentY(*y0);
            c.setForeColor(color);
            c.setFontSize(ctx.iFontSizeLabel > 0 ? ctx.iFontSizeLabel : 1);
            c.Print(t.label);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Fault> drawTrace(Canvas& hZiel, TraceForm form, const TraceView& trace,
                                    const PaintParams& context, PlotLayout& layout) {
    std::optional<Fault> fault;
    if (trace.record.boViewSignal) fault = drawApplication(hZiel, form, trace, context, layout);
    if (form == TraceForm::SignalArea) hZiel.setDrawWidth(std::max<int>(context.bWidthTrace, 1));
    return fault;
}

}  // namespace trevio
