#include "display/columns/TraceRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "display/columns/ColumnBoxes.h"
#include "display/columns/ColumnRuns.h"
#include "display/columns/LineRuns.h"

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

// One shown trace drawn in one form: where its samples lie along x, which
// of them the form takes, their y, and the steps of the drawing (the trace
// itself as boxes or as a polyline, or its kept drawing again; the 0 V
// marker of the signal area).
class ApplicationDrawing {
public:
    ApplicationDrawing(Canvas& c, TraceForm form, const TraceView& t, const PaintParams& ctx, PlotLayout& layout)
        : c_(c), form_(form), t_(t), r_(t.record), ctx_(ctx), layout_(layout), zoom_(form == TraceForm::ZoomStrip),
          s_(zoom_ ? t.display : t.raw), color_(t.color) {}

    std::optional<Fault> draw() {
        if (auto f = makeTraceTransform(t_, form_, layout_, tf_)) return f;
        if (zoom_ && !t_.logic) layout_.sngTraceScale = tf_.scale;
        if (auto f = placeAlongX()) return f;
        if (drawTraceItself_)
            if (auto f = checkBuffer()) return f;
        // The samples of most traces are bytes: their y is looked up.
        for (int v = 0; v < 256; ++v) byteY_[std::size_t(v)] = tf_.y(v);
        findKeptDrawing();
        if (drawTraceItself_) drawSamples();
        if (!zoom_) drawGroundMarker();
        return std::nullopt;
    }

private:
    // The span ratio, the first sample's x and the stretch of samples the
    // form takes.
    std::optional<Fault> placeAlongX() {
        const double tb = ctx_.dTimebase_A;
        const int64_t N = r_.lSignal_Datencount;
        const int64_t n = r_.lSignal_ZoomDatencount;
        // The span ratio of a math trace: the span of its N samples in
        // divisions of the time base, over ten. It is taken from the samples,
        // not from the display points, so that a reduced trace spans the same
        // record as the channels.
        float ratio = 1;
        if (t_.xRule == TraceXRule::Math) {
            if (tb == 0) return divisionFault(QStringLiteral("the time base is 0"));
            if (r_.dSignal_XIncrement == 0) return divisionFault(QStringLiteral("XIncrement is 0"));
            ratio = float(double(N) / (10.0 * tb / r_.dSignal_XIncrement));
            if (!(ratio != 0) || !std::isfinite(ratio)) return divisionFault(QStringLiteral("the sample count is 0"));
        }
        W_ = zoom_ ? double(layout_.ZoomStrip.lWidth) : 4000.0;
        const int64_t count = zoom_ ? n : N;
        if (count <= 0)
            return divisionFault(zoom_ ? QStringLiteral("the display count is 0")
                                       : QStringLiteral("the sample count is 0"));
        // x of the record's first sample.
        float x0 = 0;
        if (t_.xRule == TraceXRule::Reference) {
            x0 = float(4000.0 / double(count) * quietDMod(r_.dSignal_XOrigin, r_.dSignal_XIncrement));
        } else {
            if (tb == 0) return divisionFault(QStringLiteral("the time base is 0"));
            const auto x = round32(W_ / (10.0 * tb) * (5.0 * tb - ctx_.dTrigger_A_Delay_Time + r_.dSignal_XOrigin));
            if (!x) return Fault{kErrOverflow, QStringLiteral("the first sample lies beyond the 32-bit range")};
            x0 = float(*x);
        }
        return zoom_ ? placeZoomStrip(x0, ratio) : placeSignalArea(x0, ratio);
    }

    // The zoom strip: every display point from the first one right of x 0.
    std::optional<Fault> placeZoomStrip(float x0, float ratio) {
        const int64_t N = r_.lSignal_Datencount;
        const int64_t n = r_.lSignal_ZoomDatencount;
        minMax_ = N != n || r_.boSignal_DatenMinMax;
        float step = float(W_ / double(n));
        if (t_.xRule == TraceXRule::Math) step = float(double(step) / double(ratio));
        xp_ = {step, 0, x0};
        if (x0 < 0) {
            const auto first = round32(double(x0) * (double(n) / W_) * -1.0);
            if (!first) return Fault{kErrOverflow, QStringLiteral("the first index leaves the 32-bit range")};
            i_ = *first;
            if (minMax_) i_ = 2 * int64_t(std::floor(double(i_) / 2.0));
        }
        d_ = minMax_ ? 2 : 1;
        limit_ = minMax_ ? n - 4 : n - 3;
        end_ = minMax_ ? n - 2 : n - 1;
        T_ = layout_.sngZoomClipTop;
        U_ = layout_.sngZoomClipBottom;
        return std::nullopt;
    }

    // The signal area: the samples inside the zoom window.
    std::optional<Fault> placeSignalArea(float x0, float ratio) {
        const int64_t N = r_.lSignal_Datencount;
        minMax_ = r_.boSignal_DatenMinMax;
        const double zs = ctx_.lZoom_Start, ze = ctx_.lZoom_Stop;
        float step = float((4000.0 / (ze - zs)) * (4000.0 / double(N)));
        if (t_.xRule == TraceXRule::Math) step = float(double(step) / double(ratio));
        int64_t start, last;
        float shift = 0;
        if (t_.xRule == TraceXRule::Reference && !minMax_) {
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
            if (minMax_) start = 2 * int64_t(std::floor(double(start) / 2.0));
            last = std::min<int64_t>(int64_t(*b) - 1, N - 1);
            if (start < 0) {
                shift = float(double(step) * double(-start));
                start = 0;
            }
        }
        xp_ = {step, start, shift};
        i_ = start;
        if (start >= N - 1) drawTraceItself_ = false;
        d_ = minMax_ ? 2 : 1;
        limit_ = last - 2;
        end_ = last;
        T_ = layout_.sngSignalClipTop;
        U_ = layout_.sngSignalClipBottom;
        return std::nullopt;
    }

    // Every index the drawing reads must lie inside the buffer.
    std::optional<Fault> checkBuffer() const {
        const int64_t highest = std::max(i_ + 1, minMax_ ? end_ + 1 : end_);
        if (i_ < 0 || highest >= s_.size)
            return Fault{kErrSubscript, (zoom_ ? QStringLiteral("display point %1 lies outside its buffer of %2")
                                               : QStringLiteral("sample %1 lies outside its buffer of %2"))
                                            .arg(i_ < 0 ? i_ : highest)
                                            .arg(s_.size)};
        return std::nullopt;
    }

    // A long stretch of the signal area drawn on a raster target is kept
    // with its trace: a repaint under the same key draws it again from there.
    void findKeptDrawing() {
        if (!(drawTraceItself_ && !zoom_ && t_.cache && end_ - i_ >= kKeptFrom)) return;
        const std::optional<Canvas::RunColumns> columns = minMax_ ? std::nullopt : c_.runColumns();
        const std::optional<Canvas::BoxPixels> pixels = minMax_ ? c_.boxPixels() : std::nullopt;
        if (!columns && !pixels) return;
        key_ = {.samples = s_.i16 ? static_cast<const void*>(s_.i16) : static_cast<const void*>(s_.u8),
                .size = s_.size,
                .generation = samplesGeneration(),
                .placing = xp_,
                .first = i_,
                .end = end_,
                .limit = limit_,
                .stride = d_,
                .minMax = minMax_,
                .transform = tf_,
                .top = T_,
                .bottom = U_,
                .color = color_,
                .columns = columns,
                .pixels = pixels};
        if (const TraceDrawing* drawing = t_.cache->find(key_)) {
            drawing->replay(c_, color_);
            drawTraceItself_ = false;
        } else {
            kept_ = &fresh_;
        }
    }

    // The trace itself from its first point inside the clip levels, as boxes
    // or as a polyline; a long one also kept for the repaints that follow.
    void drawSamples() {
        float x1, y1;
        firstPoint(x1, y1);
        // The samples whose y lies below the upper clip level, above the
        // lower one, and between them.
        bands_ = !zoom_ && U_ < T_;
        const auto yOf = [this](int v) { return yOfValue(v); };
        const float T = T_, U = U_;
        const ValueBand belowTop = bands_ ? bandWhere(yOf, [&](float v) { return v < T; }) : ValueBand{};
        const ValueBand aboveBottom = bands_ ? bandWhere(yOf, [&](float v) { return v > U; }) : ValueBand{};
        clip_ = ClipBands{T_, U_, belowTop, aboveBottom,
                          ValueBand{std::max(belowTop.lo, aboveBottom.lo), std::min(belowTop.hi, aboveBottom.hi)}};

        // The merged boxes of a drawing that is kept reach the target
        // through the capture.
        std::optional<BoxCapture> capture;
        if (kept_ && minMax_) capture.emplace(c_, *kept_);
        if (minMax_) drawBoxes(capture ? static_cast<Canvas&>(*capture) : c_, x1, y1);
        else drawLines(x1, y1);
        if (capture) capture->finish();
        if (kept_) t_.cache->keep(key_, std::move(fresh_));
    }

    // First point: leading points at or outside a clip level are skipped
    // and the trace begins on that edge.
    void firstPoint(float& x1, float& y1) {
        bool above = false, below = false;
        for (;;) {
            x1 = xp_.x(i_);
            y1 = y(i_);
            if (i_ < limit_ && y1 >= T_) {
                above = true;
                i_ += d_;
            } else if (i_ < limit_ && y1 <= U_) {
                below = true;
                i_ += d_;
            } else {
                break;
            }
        }
        if (above) y1 = T_;
        else if (below) y1 = U_;
    }

    // The min/max variant: a box from each pair of samples.
    void drawBoxes(Canvas& target, float x1, float y1) {
        int64_t& i = i_;
        const int64_t end = end_;
        const float Wf = float(W_);
        // Many boxes share a device column: they reach the target merged.
        ColumnBoxes boxes(target, color_);
        float x2 = xp_.x(i + 2);
        float y2 = clampY(y(i + 1));
        if (!zoom_ || (x2 > 0 && x1 < Wf)) clippedBox(boxes, x1, y1, x2, y2, kXMin, kXMax);
        float pY1 = y1, pY2 = y2;
        // On a target that tells how boxes reach its device columns, the
        // boxes of the signal area that begin and end in one column and
        // whose ranges (held at the clip levels) join cover the rows of
        // their least and greatest sample: they go out as that one box
        // (ranges apart in value, as one box for each group that joins).
        // Logic boxes, each reaching its predecessor, join always.
        const std::optional<Canvas::BoxPixels> px = c_.boxPixels();
        const bool road = px && bands_ && xp_.step > 0 && std::isfinite(xp_.step);
        const auto txOf = [&](int64_t k) { return (double(xp_.x(k)) - px->left) * px->sx; };
        double perPair = 0;  // device columns per box
        int64_t roadFrom = i + 2;  // where the road may next be tried
        for (i += 2; i <= end; i += 2) {
            if (road && i >= roadFrom) {
                const int64_t j = ColumnRuns::pairsOfColumn(txOf, i, end, perPair);
                const int64_t m = (j - i) / 2;
                roadFrom = j;
                if (m >= kRoadBoxes && xp_.x(i) >= kXMin && xp_.x(j) <= kXMax &&
                    (t_.logic ? logicRoad(boxes, j, x2, pY1, pY2) : analogRoad(boxes, j, x2, pY1, pY2))) {
                    i = j - 2;
                    continue;
                }
            }
            // A box starts where the one before it ended.
            x1 = x2;
            x2 = xp_.x(i + 2);
            y1 = y(i);
            y2 = y(i + 1);
            if (t_.logic) {
                // Boxes touch their predecessor: a change of level shows
                // as a filled edge.
                if (y1 > pY2) y1 = pY2;
                if (y2 < pY1) y2 = pY1;
            }
            if (!zoom_ || (x2 > 0 && x1 < Wf)) {
                if (inside(y1) && inside(y2)) {
                    clippedBox(boxes, x1, y1, x2, y2, kXMin, kXMax);
                } else if (inside(y1) || inside(y2)) {
                    y1 = clampY(y1);
                    y2 = clampY(y2);
                    clippedBox(boxes, x1, y1, x2, y2, kXMin, kXMax);
                }
            }
            pY1 = y1;
            pY2 = y2;
        }
    }

    // The logic boxes i .. j − 1 of one device column as two boxes, when
    // every one reaches its predecessor and none meets a clip level:
    // together they cover the rows between the least and greatest y they
    // take; x2 and the previous box's y then stand where they end. False
    // (nothing drawn) otherwise.
    bool logicRoad(ColumnBoxes& boxes, int64_t j, float& x2, float& pY1, float& pY2) {
        const int64_t i = i_;
        if (!(inside(pY1) && inside(pY2))) return false;
        const ColumnRuns::Extremes e = ColumnRuns::extremes(s_, i, j);
        if (!(clip_.between.holds(e.least) && clip_.between.holds(e.greatest))) return false;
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
        x2 = xp_.x(j);
        boxes.add(xp_.x(i), lo, x2, hi);
        boxes.add(xp_.x(j - 2), a, x2, b);
        pY1 = a;
        pY2 = b;
        return true;
    }

    // The analog boxes i .. j − 1 of one device column as the ranges they
    // join through shared values, when the scan finds them so; x2 and the
    // previous box's y then stand where they end. False (nothing drawn)
    // otherwise.
    bool analogRoad(ColumnBoxes& boxes, int64_t j, float& x2, float& pY1, float& pY2) {
        const int64_t i = i_;
        const ColumnRuns::PairScan run = ColumnRuns::scanPairs(s_, i, j, clip_.between, &gaps_);
        if (!(!run.drawn || run.joined || run.gapsListed)) return false;
        // A value at the band's edge beyond it stands for the clip level
        // there.
        const auto yOfCode = [&](int v) { return clip_.between.holds(v) ? yOfValue(v) : clampY(yOfValue(v)); };
        x2 = xp_.x(j);
        // The ranges joined through shared values, one box each, apart in
        // value where a gap lies between them (the target merges those whose
        // rows touch).
        if (run.drawn) {
            int from = run.least;
            for (const ColumnRuns::ValueGap& g : gaps_) {
                boxes.add(xp_.x(i), yOfCode(from), x2, yOfCode(g.below));
                from = g.above;
            }
            boxes.add(xp_.x(i), yOfCode(from), x2, yOfCode(run.greatest));
        }
        // The last box drawn, inside that one, leaves the current position
        // where it ends.
        for (int64_t k = j - 2; k >= i; k -= 2) {
            const float a = y(k), b = y(k + 1);
            if (inside(a) || inside(b)) {
                boxes.add(xp_.x(k), clampY(a), xp_.x(k + 2), clampY(b));
                break;
            }
        }
        pY1 = y(j - 2);
        pY2 = y(j - 1);
        if (inside(pY1) || inside(pY2)) {
            pY1 = clampY(pY1);
            pY2 = clampY(pY2);
        }
        return true;
    }

    // The line variant: a polyline through the samples, drawn along the
    // clip level it reaches until it comes back between the levels.
    void drawLines(float x1, float y1) {
        int64_t& i = i_;
        const int64_t end = end_;
        const float T = T_, U = U_;
        const float Wf = float(W_);
        const bool bands = bands_;
        bool above = false, below = false;
        LineRuns runs(c_, color_, kXMin, kXMax, kept_);
        float x2 = xp_.x(i + 1);
        float y2 = clampY(y(i + 1));
        float runStartX = x1;
        runs.start(x1, y1);
        if (!zoom_ || (x2 > 0 && x1 < Wf)) runs.to(x2, y2);
        const auto yOf = [this](int v) { return yOfValue(v); };
        for (i += 2; i <= end; ++i) {
            // The stretches inside the area go on in one tight pass.
            if (bands && !above && !below) {
                i = runs.along(i, end, [&](int64_t k) { return xp_.x(k); }, s_, yOf, clip_);
                if (i > end) break;
            }
            // Samples that stay beyond the level the trace left by draw
            // nothing.
            if (bands && above != below) {
                i = findInBand(s_, i, end + 1, above ? clip_.belowTop : clip_.aboveBottom);
                if (i > end) break;
            }
            x2 = xp_.x(i);
            y2 = y(i);
            if (zoom_ && !(x2 > 0 && runStartX < Wf)) continue;
            if (y2 >= T && !above) {
                above = true;
                runs.to(x2, T);
            } else if (y2 <= U && !below) {
                below = true;
                runs.to(x2, U);
            } else if (y2 < T && above) {
                above = false;
                runStartX = xp_.x(i - 1);
                runs.start(runStartX, T);
                runs.to(x2, y2);
            } else if (y2 > U && below) {
                below = false;
                runStartX = xp_.x(i - 1);
                runs.start(runStartX, U);
                runs.to(x2, y2);
            } else if (!above && !below) {
                runs.to(x2, y2);
            }
        }
        runs.flush();
    }

    // The 0 V marker from the area's left edge into the page margin, with
    // the label beside it; a logic channel marks its low level. A trace
    // without volts per count has no 0 V level.
    void drawGroundMarker() {
        std::optional<float> y0;
        if (t_.logic) {
            y0 = tf_.low;
        } else if (r_.dSignal_YIncrement != 0) {
            const double level = double(r_.iSignal_YResolution) * r_.dSignal_YPos + r_.iSignal_YReference +
                                 (-r_.dSignal_YOrigin / r_.dSignal_YIncrement);
            y0 = float(double(tf_.offset) + tf_.base + level * double(tf_.scale));
        }
        if (y0 && *y0 > 0 && *y0 <= 2047) {
            c_.setDrawWidth(std::max<int>(ctx_.bWidthGroundMarker, 1));
            c_.Line(0, *y0, layout_.sngPageLeft, *y0, color_);
            c_.setDrawWidth(std::max<int>(ctx_.bWidthTrace, 1));
            c_.setCurrentX(layout_.sngPageLeft);
            c_.setCurrentY(*y0);
            c_.setForeColor(color_);
            c_.setFontSize(ctx_.iFontSizeLabel > 0 ? ctx_.iFontSizeLabel : 1);
            c_.Print(t_.label);
        }
    }

    float yOfValue(int v) const { return unsigned(v) < 256u ? byteY_[unsigned(v)] : tf_.y(v); }
    float y(int64_t k) const { return yOfValue(s_.at(k)); }
    bool inside(float v) const { return v > U_ && v < T_; }
    float clampY(float v) const { return v >= T_ ? T_ : (v <= U_ ? U_ : v); }

    // Traces are cut off at x 0 and x 4000.
    static constexpr float kXMin = 0;
    static constexpr float kXMax = 4000.f;

    Canvas& c_;
    const TraceForm form_;
    const TraceView& t_;
    const TraceRecord& r_;
    const PaintParams& ctx_;
    PlotLayout& layout_;
    const bool zoom_;
    const SampleView& s_;
    const ColorValue color_;
    TraceTransform tf_;
    std::array<float, 256> byteY_;
    // The region's width, and the stretch the form takes: samples (or
    // display points) i_ .. end_ placed by xp_, in pairs for the min/max
    // variant (stride d_), the leading ones skipped up to limit_, clipped at
    // the levels T_ (top) and U_ (bottom).
    double W_ = 0;
    bool minMax_ = false;
    int64_t i_ = 0, end_ = 0, limit_ = 0;
    int d_ = 1;
    XPlacing xp_;
    float T_ = 0, U_ = 0;
    bool drawTraceItself_ = true;
    bool bands_ = false;
    ClipBands clip_{};
    std::vector<ColumnRuns::ValueGap> gaps_;
    // The drawing being kept, and its key.
    TraceDrawing fresh_;
    TraceDrawing* kept_ = nullptr;
    TraceDrawingKey key_;
};

std::optional<Fault> drawApplication(Canvas& c, TraceForm form, const TraceView& t, const PaintParams& ctx,
                                     PlotLayout& layout) {
    return ApplicationDrawing(c, form, t, ctx, layout).draw();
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
