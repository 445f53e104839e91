/*
 * Paints the page of one or two spectra: a zoom strip with the bins from 0 to half, a signal area
 * with the zoomed bins, an info column, and the cursors with their readout. paint() opens the page
 * and lets page() draw the parts; both plots go through traceRuns to drawSpectrumRun, which thins
 * a run to a few points per device column where the canvas tells its columns, and otherwise draws
 * one point per bin. spectrumHeight defines the height of a bin for the curves and the cursor
 * marks alike, so the thinned path must give the same extremes. memo_ carries the columns found
 * from run to run within one paint and is emptied around it.
 */
#include "display/SpectrumPlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/ErrorTrap.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/Canvas.h"
#include "display/ColumnRuns.h"
#include "display/SpectrumFrame.h"

namespace trevio {

namespace {

// A negative bin or one past the end reads as 0, so two spectra of different length can still be
// subtracted bin by bin.
double at(std::span<const double> v, int64_t k) { return k >= 0 && std::size_t(k) < v.size() ? v[std::size_t(k)] : 0.0; }

// log10 of a value below 1e-10 counts as that of 1e-10, on a copy.
double log10Of(double v) {
    double copy = v;
    return fnclog10(copy);
}

// Full scale lies at fs and 50 dB below it at 0; deeper values come out negative and are cut by
// the caller. With fs = 5 and v = 0.5 the value is 20 dB down, so the height is 5 − 0.1 · 20 = 3.
double logHeight(double fs, double v) {
    const double a = 20 * log10Of(fs) - 20 * log10Of(v);
    return fs - fs / 50 * a;
}

// Values closer than this share of the column's extreme may be drawn in the
// opposite order of their own by the logarithm's last bit: each of them is
// drawn to find the column's extreme. A step of this share moves a height
// by far more than the rounding of the logarithmic heights.
constexpr double kLogCloseness = 1e-9;
// The least value the logarithmic scale tells apart.
constexpr double kLogFloor = 1e-10;

// The spectra of a run as plain arrays with the bins they hold.
struct Bins {
    // Borrowed from the spans and read without a bounds check: keyRange may run over them only
    // when complete_ holds.
    const double* a;
    const double* b;
};

// The value whose order is the order of a bin's height: the magnitude, the
// difference of both, or (logarithmic difference) the ratio of both held at
// the floor; and 0 for a bin that is a finite number (else NaN: the
// logarithm counts it as 0, the linear scale breaks the line there).
template <SpectrumTrace T, bool Log>
struct OrderKey {
    // The logarithmic difference grows with log(a / b), so the ratio sorts the bins without taking
    // a logarithm. The floor keeps the divisor above zero: a = 1e-12 and b = 0 both count as 1e-10
    // and give the ratio 1, as their equal heights do.
    static double key(const Bins& p, int64_t k) {
        if constexpr (T == SpectrumTrace::A) return Log ? std::max(p.a[k], kLogFloor) : p.a[k];
        else if constexpr (T == SpectrumTrace::B) return Log ? std::max(p.b[k], kLogFloor) : p.b[k];
        else if constexpr (T == SpectrumTrace::AminusB)
            return Log ? std::max(p.a[k], kLogFloor) / std::max(p.b[k], kLogFloor) : p.a[k] - p.b[k];
        else return Log ? std::max(p.b[k], kLogFloor) / std::max(p.a[k], kLogFloor) : p.b[k] - p.a[k];
    }
    // x − x is 0 for a finite x and NaN for an infinity or a NaN. The raw bins are tested as well
    // as the key, because the floor would turn a bin of minus infinity into an ordinary 1e-10.
    static double fault(const Bins& p, int64_t k) {
        double f = 0;
        if constexpr (T != SpectrumTrace::B) f += p.a[k] - p.a[k];
        if constexpr (T != SpectrumTrace::A) f += p.b[k] - p.b[k];
        return f;
    }
};

// The least and greatest key of bins i .. k − 1, and whether every bin and
// key is a finite number. Four lanes at a time: the comparisons of one lane
// do not wait for the others'.
template <typename Key>
bool keyRange(const Bins& p, int64_t i, int64_t k, double& least, double& greatest) {
    // Each lane starts with least = +infinity and greatest = −infinity, so the first finite key
    // replaces both.
    constexpr int kLanes = 4;
    double lo[kLanes], hi[kLanes], bad[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        lo[l] = std::numeric_limits<double>::infinity();
        hi[l] = -lo[l];
        bad[l] = 0;
    }
    int64_t j = i;
    for (; j + kLanes <= k; j += kLanes) {
        for (int l = 0; l < kLanes; ++l) {
            const double key = Key::key(p, j + l);
            // key − key also catches a key that overflows although its bins are finite, such as
            // 1e308 − (−1e308). Once a lane's sum is NaN it stays NaN, so no branch is needed
            // inside the loop.
            bad[l] += Key::fault(p, j + l) + (key - key);
            lo[l] = key < lo[l] ? key : lo[l];
            hi[l] = key > hi[l] ? key : hi[l];
        }
    }
    // The up to three bins left over go into lane 0: ten bins make two rounds of four and two
    // single steps.
    for (; j < k; ++j) {
        const double key = Key::key(p, j);
        bad[0] += Key::fault(p, j) + (key - key);
        lo[0] = key < lo[0] ? key : lo[0];
        hi[0] = key > hi[0] ? key : hi[0];
    }
    double b = 0;
    least = lo[0];
    greatest = hi[0];
    for (int l = 0; l < kLanes; ++l) {
        b += bad[l];
        least = std::min(least, lo[l]);
        greatest = std::max(greatest, hi[l]);
    }
    // NaN compares unequal to 0, so one bad bin in any lane makes the result false, and least and
    // greatest must then not be used.
    return b == 0;
}

// What does not depend on the trace or the scale, kept apart from the template. It holds
// references to the arguments of the run, so an object must not outlive the call that made it.
class ColumnRunBase {
public:
    ColumnRunBase(Canvas& c, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run,
                  const Canvas::RunColumns& columns)
        : c_(c), v_(v), h_(h), run_(run), columns_(columns) {
        // run.to is itself drawn, so a run up to bin 1023 needs 1024 values. The cast comes before
        // the addition, which therefore cannot overflow 32 bits.
        const std::size_t need = std::size_t(run.to) + 1;
        // A difference needs both spectra; a single trace does not care how long the other one is.
        const bool useA = h.trace != SpectrumTrace::B, useB = h.trace != SpectrumTrace::A;
        // A spectrum shorter than the run reads as zeros past its end: its
        // bins are then taken one by one.
        complete_ = (!useA || v.a.size() >= need) && (!useB || v.b.size() >= need);
        bins_ = {v.a.data(), v.b.data()};
    }

protected:
    float xOf(int64_t k) const { return float(run_.left + run_.s * (double(int32_t(k)) - run_.x0)); }
    float yOf(int64_t k) const { return float(run_.top + run_.f * spectrumHeight(v_, h_, int32_t(k))); }
    // Starts from x already rounded to float, so that a bin is counted to the device column of the
    // coordinate that is really drawn.
    double txOf(int64_t k) const { return (double(xOf(k)) - columns_.left) * columns_.sx; }
    void point(int64_t k) {
        xs_.push_back(xOf(k));
        ys_.push_back(yOf(k));
    }

    Canvas& c_;
    const SpectrumValues& v_;
    const SpectrumHeights& h_;
    const SpectrumRun& run_;
    Canvas::RunColumns columns_;
    Bins bins_{};
    bool complete_ = false;
    std::vector<float> xs_, ys_;
};

template <SpectrumTrace T, bool Log>
class ColumnRun : private ColumnRunBase {
    using Key = OrderKey<T, Log>;

public:
    using ColumnRunBase::ColumnRunBase;

    // Finds the columns first, then turns each into points and hands the canvas a single run. The
    // reserved room is an estimate: a column of two bins still makes four points, and one with a
    // bad value makes a point per bin, so the vectors may grow.
    void draw(SpectrumColumnMemo* memo) {
        const std::vector<SpectrumColumnMemo::Column>& columns = columnsOf(memo);
        std::size_t room = 0;
        for (const auto& col : columns) room += std::size_t(std::min<int64_t>(col.end - col.first, 4));
        xs_.reserve(room);
        ys_.reserve(room);
        for (const auto& col : columns) column(col);
        c_.pointRun(xs_, ys_, run_.color);
    }

private:
    // The device columns of the run's bins with their values' extremes, from
    // the memo when a run before found them.
    const std::vector<SpectrumColumnMemo::Column>& columnsOf(SpectrumColumnMemo* memo) {
        // Compares what decides the columns and their keys, but neither the spectrum values nor
        // run.top and run.f. Runs that differ just in y can therefore share an entry, while a
        // change of the values requires the memo to be emptied first.
        const auto same = [&](const SpectrumColumnMemo::Entry& e) {
            return e.trace == T && e.log == Log && e.from == run_.from && e.to == run_.to && e.left == run_.left &&
                   e.x0 == run_.x0 && e.s == run_.s && e.columnLeft == columns_.left && e.sx == columns_.sx;
        };
        if (memo)
            for (const auto& e : memo->entries)
                if (same(e)) return e.columns;
        SpectrumColumnMemo::Entry entry{T, Log, run_.from, run_.to, run_.left, run_.x0, run_.s, columns_.left,
                                        columns_.sx, {}};
        std::vector<SpectrumColumnMemo::Column>& out = entry.columns;
        const int64_t from = run_.from, to = run_.to;
        const auto tx = [&](int64_t k) { return txOf(k); };
        // The mean device width of a bin, used to estimate where a column ends. A run of a single
        // bin has no width to divide by and takes 1.
        const double perBin = to > from ? (txOf(to) - txOf(from)) / double(to - from) : 1;
        int64_t i = from;
        while (i <= to) {
            const double at = txOf(i);
            // hi is the device x at which the next column begins.
            const double hi = floorOf(at) + 1;
            int64_t k = i + 1;
            // The estimate is the rest of the column divided by the width of a bin: at = 12.25 and
            // perBin = 0.125 give 0.75 / 0.125 = 6 bins. It is capped at the bins left before the
            // conversion to an integer, since a tiny perBin could give a quotient too large for
            // one. The last bin, or an x that is not finite, forms a column of its own.
            if (std::isfinite(at) && perBin > 0 && i < to)
                k = ColumnRuns::columnEnd(tx, i, i + std::max<int64_t>(1, int64_t(std::min((hi - at) / perBin, double(to - i) + 1))),
                                          to, hi);
            SpectrumColumnMemo::Column col{i, k, false, 0, 0};
            // A column of one bin needs no extremes. If whole stays false for a longer one,
            // column() draws its bins one by one.
            if (k - i > 1 && complete_) col.whole = keyRange<Key>(bins_, i, k, col.lo, col.hi);
            out.push_back(col);
            i = k;
        }
        // Without a memo the columns move into own_, so the returned reference lives as long as
        // this object.
        if (!memo) {
            own_ = std::move(out);
            return own_;
        }
        // The reference returned points into the memo; draw() is done with it before another run
        // can add an entry.
        memo->entries.push_back(std::move(entry));
        return memo->entries.back().columns;
    }

    // Bins first .. end − 1 of one device column: the first, least,
    // greatest and last, or every bin where one is not a finite number.
    void column(const SpectrumColumnMemo::Column& col) {
        const int64_t i = col.first, k = col.end;
        // The first and last bin are drawn at their own places so that the lines to the
        // neighbouring columns keep their slope; the extremes between them fill the height the
        // dropped bins would have covered. A column of 70 sound bins thus becomes four points.
        point(i);
        if (k - i == 1) return;
        float least = 0, greatest = 0;
        if (!col.whole || !extremes(i, k, col.lo, col.hi, least, greatest)) {
            for (int64_t j = i + 1; j < k; ++j) point(j);
            return;
        }
        // Both extremes take the x of the first bin. Their true x may differ by a fraction of the
        // device column, which makes no other column light up.
        const float x = xs_.back();
        xs_.push_back(x);
        ys_.push_back(least);
        xs_.push_back(x);
        ys_.push_back(greatest);
        point(k - 1);
    }

    // Turns the key range into the least and greatest y. False means that no usable y came out,
    // and column() then falls back to every bin.
    bool extremes(int64_t i, int64_t k, double lo, double hi, float& least, float& greatest) {
        if constexpr (!Log) {
            // The height is the key (held at 0 for a difference): the bins of
            // the least and greatest key draw the least and greatest y.
            const auto y = [&](double key) {
                // Must match spectrumHeight: differences are cut at 0, single linear traces may go
                // below it.
                const double h = T == SpectrumTrace::A || T == SpectrumTrace::B ? key : std::max(key, 0.0);
                return float(run_.top + run_.f * h);
            };
            // A negative run_.f turns the order round, so the least key may give the greatest y;
            // both are compared.
            least = std::min(y(lo), y(hi));
            greatest = std::max(y(lo), y(hi));
            // A finite double can still become infinite as a float.
            return std::isfinite(least) && std::isfinite(greatest);
        } else {
            return closeToExtremes(i, k, lo, hi, least, greatest);
        }
    }

    // Filled only when a run is drawn without a memo.
    std::vector<SpectrumColumnMemo::Column> own_;

    // The logarithmic heights: each bin whose key lies close to the least or
    // the greatest is drawn, a value (or a pair) once.
    bool closeToExtremes(int64_t i, int64_t k, double lo, double hi, float& least, float& greatest) {
        constexpr bool byPair = T == SpectrumTrace::AminusB || T == SpectrumTrace::BminusA;
        // Logarithmic keys are positive, so the first factor widens upwards from the least and the
        // second downwards from the greatest: lo = 0.002 reaches to 0.002000000002. If the two
        // reaches overlap, as in a flat column, no bin is passed over.
        const double loReach = lo * (1 + kLogCloseness), hiReach = hi * (1 - kLogCloseness);
        least = std::numeric_limits<float>::infinity();
        greatest = -least;
        // NaN equals nothing, so the first bin is never mistaken for a repetition.
        double lastA = std::numeric_limits<double>::quiet_NaN(), lastB = lastA;
        // A first pass over each block of 16 merely asks whether a key is near an extreme, with |
        // instead of || to avoid branches. Blocks without one are skipped before a logarithm is
        // taken.
        constexpr int64_t kBlock = 16;
        for (int64_t j0 = i; j0 < k; j0 += kBlock) {
            const int64_t end = std::min(k, j0 + kBlock);
            bool any = false;
            for (int64_t j = j0; j < end; ++j) {
                const double key = Key::key(bins_, j);
                any |= (key <= loReach) | (key >= hiReach);
            }
            if (!any) continue;
            for (int64_t j = j0; j < end; ++j) {
                const double key = Key::key(bins_, j);
                if (key > loReach && key < hiReach) continue;
                // For a difference the pair is compared, not the ratio: 2 / 1 and 4 / 2 have the
                // same key, yet their logarithms may round differently. For a single trace the key
                // is enough, so a stretch of zeros costs one logarithm instead of one per bin.
                const double pa = byPair ? bins_.a[j] : key, pb = byPair ? bins_.b[j] : 0.0;
                if (pa == lastA && pb == lastB) continue;
                lastA = pa;
                lastB = pb;
                // Goes through spectrumHeight, so the extreme has the same rounding as a point of
                // the bin drawn by itself.
                const float y = yOf(j);
                if (!std::isfinite(y)) return false;
                least = std::min(least, y);
                greatest = std::max(greatest, y);
            }
        }
        return std::isfinite(least) && std::isfinite(greatest);
    }
};

// Turns the run-time scale into a template argument, so that the loops over the bins need not test
// it.
template <SpectrumTrace T>
void drawByColumns(Canvas& c, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run,
                   const Canvas::RunColumns& columns, SpectrumColumnMemo* memo) {
    if (h.log) ColumnRun<T, true>(c, v, h, run, columns).draw(memo);
    else ColumnRun<T, false>(c, v, h, run, columns).draw(memo);
}

}  // namespace

// The height in spectrum units, before the factor f of a plot. Linear single traces are returned
// as they are; the other cases are cut at 0. OrderKey and extremes() rely on these formulas, so a
// change here has to be made there too.
double spectrumHeight(const SpectrumValues& v, const SpectrumHeights& h, int32_t k) {
    const double a = at(v.a, k), b = at(v.b, k);
    double y = 0;
    if (!h.log) {
        switch (h.trace) {
        case SpectrumTrace::A: return a;
        case SpectrumTrace::B: return b;
        case SpectrumTrace::AminusB: y = a - b; break;
        default: y = b - a; break;
        }
    } else {
        const double fs = h.fullScale;
        switch (h.trace) {
        case SpectrumTrace::A: y = logHeight(fs, a); break;
        case SpectrumTrace::B: y = logHeight(fs, b); break;
        // Halving the difference and adding fs / 2 puts equal traces in the middle and ±50 dB at
        // the edges. With fs = 5, a ten times b gives 2.5 + 2 / 2 = 3.5.
        case SpectrumTrace::AminusB: y = (logHeight(fs, a) - logHeight(fs, b)) / 2 + fs / 2; break;
        default: y = (logHeight(fs, b) - logHeight(fs, a)) / 2 + fs / 2; break;
        }
    }
    // y has to be the first argument: a NaN compares false and is then passed on instead of
    // becoming 0.
    return std::max(y, 0.0);
}

// Draws bins from .. to, both included. The memo may be null; it just saves finding the columns
// again.
void drawSpectrumRun(Canvas& c, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run,
                     SpectrumColumnMemo* memo) {
    // An empty run still reaches the canvas, as a run without points.
    if (run.to < run.from) {
        c.pointRun({}, {}, run.color);
        return;
    }
    // The search for columns needs x to grow with the bin, so both scales must be positive;
    // otherwise the run is drawn bin by bin.
    if (const std::optional<Canvas::RunColumns> columns = c.runColumns(); columns && run.s > 0 && columns->sx > 0) {
        switch (h.trace) {
        case SpectrumTrace::A: drawByColumns<SpectrumTrace::A>(c, v, h, run, *columns, memo); break;
        case SpectrumTrace::B: drawByColumns<SpectrumTrace::B>(c, v, h, run, *columns, memo); break;
        case SpectrumTrace::AminusB: drawByColumns<SpectrumTrace::AminusB>(c, v, h, run, *columns, memo); break;
        case SpectrumTrace::BminusA: drawByColumns<SpectrumTrace::BminusA>(c, v, h, run, *columns, memo); break;
        }
        return;
    }
    // One point per bin: millions for a long record.
    const std::size_t n = std::size_t(int64_t(run.to) - run.from + 1);
    std::vector<float> xs(n), ys(n);
    for (int32_t k = run.from; k <= run.to; ++k) {
        // The arrays start at run.from, not at bin 0: bins 100 to 103 fill the places 0 to 3.
        xs[std::size_t(k - run.from)] = float(run.left + run.s * (k - run.x0));
        ys[std::size_t(k - run.from)] = float(run.top + run.f * spectrumHeight(v, h, k));
    }
    c.pointRun(xs, ys, run.color);
}

}  // namespace trevio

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

// Takes a period and shows the frequency belonging to it; a division by zero before the call ends
// here as "-".
QString periodText(double period) {
    if (!std::isfinite(period)) return QStringLiteral("-");
    return fncPeriodToFreqText(period);
}

QString voltText(double v) {
    if (!std::isfinite(v)) return QStringLiteral("-");
    return fncVoltToText(v);
}

// Indexed by the trace index of Drawn, which shares its numbers with the modes. Place 2 is a
// filler: mode 2 draws the traces 0 and 1 as two runs.
constexpr SpectrumTrace kTraces[] = {SpectrumTrace::A, SpectrumTrace::B, SpectrumTrace::A, SpectrumTrace::AminusB,
                                     SpectrumTrace::BminusA};

// The traces a mode draws: trace index (0 A, 1 B, 3 A − B, 4 B − A), colour
// and whether it is drawn.
struct Drawn {
    int which;
    ColorSlot color;
    bool on;
};
// A single trace needs its own spectrum, a difference needs both. The curves and the cursor marks
// both take this list, so a mark cannot appear for a curve that is not drawn. In mode 2 B comes
// after A and lies on top.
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
    // With lTop = 0, lHeight = 200 and first = 1 the lines lie at 40, 80, 120 and 160, and the
    // zero line of a difference at 2.5 · 40 = 100, where spectrumHeight puts equal traces.
    const float d = float(r.lHeight) / 5;
    std::vector<DivisionLine> rows;
    for (int k = first; k <= 4; ++k) rows.push_back({r.lTop + k * d, false});
    if (mode == kModeAminusB || mode == kModeBminusA) rows.push_back({r.lTop + 2.5 * d, true});
    return rows;
}

// The procedures of the steps: the page, the cursors' marks, their readout.
const QString kPaintProcedure = QStringLiteral("subFFTPaintGrafik");
const QString kCursorProcedure = QStringLiteral("subFFT_PaintCursor");
const QString kCursorTextProcedure = QStringLiteral("subPaintCursText");

}  // namespace

// Uses the same heights as traceRuns, so that a cursor mark meets its curve. An index outside 0 ..
// 4 is moved to the nearer end.
double SpectrumPlot::traceValue(const SpectrumParams& p, int which, int32_t k) {
    return spectrumHeight(p.values, {kTraces[std::clamp(which, 0, 4)], p.log, p.fullScale / p.units}, k);
}

// How far one bin is stretched in the signal area: half = 512 and a zoom from 128 to 256 give 4.
// An empty zoom gives 1 instead of a division by zero.
float SpectrumPlot::binScale(const SpectrumParams& p) {
    const float span = float(p.lZoom_Stop) - float(p.lZoom_Start);
    return span != 0 ? float(p.half) / span : 1.0f;
}

SpectrumPlot::SpectrumPlot(SpectrumFrame& frame, PlotCursors& cursors)
    : frame_(frame), cursors_(cursors), layout_(frame.layout()) {}

// The page is painted whole each time, whatever phases are asked for. A standard exception does
// not leave this method: it becomes result.failure, and pageOpen stays unset because it is set
// only after the last part was drawn.
PaintResult SpectrumPlot::paint(Canvas& c, bool boprint, const PlotPhases&) {
    PaintResult result{kPaintProcedure, {}, std::nullopt};
    // The memo does not compare values, so columns left by an earlier paint could belong to
    // another spectrum.
    memo_.entries.clear();
    try {
        frame_.openPage(c, boprint);
        page(c, frame_.spectrumParams());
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

// Bin x0 lies on the left edge of the region and each bin takes s units: with x0 = 100 and s = 4,
// bin 110 is drawn 40 units to the right. The factor f turns a height into y.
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
    // Maps full scale to the height of the strip: lHeight = 100, fullScale = 5000 and units = 100
    // give 100 / 50 = 2.
    const float f = float(Z.lHeight) / (float(p.fullScale) / float(p.units));
    traceRuns(c, p, style, Z, f, 0, p.half, 0, 1);
    frame_.outlineRegion(c, Z);
    // A zoom over the whole strip gets no band: at a width of 512, 0 .. 511 shows none and 0 ..
    // 510 does. A zoom outside the strip gets none either. The band comes last because it inverts
    // what is already drawn.
    if ((p.lZoom_Stop < Z.lWidth - 1 || p.lZoom_Start != 0) && p.lZoom_Start >= 0 && p.lZoom_Stop <= Z.lWidth) {
        c.setDrawMode(kDrawModeNotXorPen);
        zoomBand(c, p.lZoom_Start, p.lZoom_Stop);
        c.setDrawMode(kDrawModeCopyPen);
    }
}

void SpectrumPlot::signalArea(Canvas& c, const SpectrumParams& p, const PaintStyle& style) {
    const PlotRegion& S = layout_.SignalArea;
    c.setDrawMode(kDrawModeCopyPen);
    frame_.fillRegion(c, S, kColorSignalBackground);
    c.setDrawWidth(style.bWidthGrid);
    const float s = binScale(p);
    const double g = double(S.lWidth) / 10;
    const int jFirst = int(p.lZoom_Start / g) + 1;
    const int jLast = std::min(int((p.lZoom_Stop - p.lZoom_Start) / g) + jFirst, 9);
    std::vector<DivisionLine> columns;
    for (int j = jFirst; j <= jLast; ++j) columns.push_back({(j * double(S.lWidth) / 10 - p.lZoom_Start) * s, j == 5});
    frame_.verticalDivisions(c, S, columns);
    frame_.horizontalDivisions(c, S, levelLines(S, 0, p.mode));
    c.setDrawWidth(style.bWidthTrace);
    // Heights are in values of fullScale / units, so units as the factor brings full scale to
    // fullScale.
    traceRuns(c, p, style, S, p.units, p.lZoom_Start, p.lZoom_Stop, p.lZoom_Start, s);
    frame_.outlineRegion(c, S);
}

void SpectrumPlot::infoColumn(Canvas& c, const SpectrumParams& p, const PaintStyle& style) const {
    const PlotRegion& I = layout_.InfoColumn;
    c.setDrawMode(kDrawModeCopyPen);
    frame_.fillRegion(c, I, kColorInfoBackground);
    c.setFontSize(style.iFontSizeInfo);
    c.setCurrentY(I.lTop + I.lHeight);
    const double x = I.lLeft + roundHalfEven(0.02 * I.lWidth);
    // Sets x anew for each line; moving down to the next line is left to Print.
    auto line = [&](const QString& text) {
        c.setCurrentX(x);
        c.Print(text);
    };
    const double nfft = p.nfft;
    const double K = p.levelDivisor;
    // nfft · timestep is the length of the record, half / 10 the bins of a division. With nfft =
    // 1000, timestep = 0.001 and half = 500 this is 1 / 50 = 0.02, a frequency of 50 per division.
    line(QStringLiteral("f/div:") + periodText(nfft * p.timestep / (p.half / 10.0)));
    const int mode = p.mode;
    const double level = p.fullScale / (p.units * K);
    if (!p.log) {
        line(QStringLiteral("L/div:") + voltText(level));
    } else if (mode == kModeAminusB || mode == kModeBminusA) {
        // The halved difference spreads 100 dB over five divisions, hence 20 dB each; a single
        // trace spreads 50 dB, hence 10.
        line(QStringLiteral("Rl: 50dB"));
        line(QStringLiteral("20dB/div"));
    } else {
        line(QStringLiteral("Rl:") + dbText(20 * log10Of(level), QStringLiteral("0.0dBV")));
        line(QStringLiteral("10dB/div"));
    }
    auto block = [&](bool present, ColorSlot color, double dc, int32_t bin, double peak) {
        if (!present) return;
        line(QString());
        c.setForeColor(style.lColor[std::size_t(color)]);
        line(QStringLiteral("DC:") + voltText(dc));
        // Bin 0 has no period, so it shows "-" instead of being divided by.
        line(QStringLiteral("Mf:") + (bin > 0 ? periodText(nfft * p.timestep / bin) : QStringLiteral("-")));
        if (!p.log) line(QStringLiteral("Ml:") + voltText(peak / K));
        else line(QStringLiteral("Ml:") + dbText(20 * log10Of(peak / K), QStringLiteral("0.0dBV")));
    };
    // The blocks follow the spectra that are present, not the mode: B's figures are also shown
    // while only A is drawn.
    block(p.hasA, kColorSignal1, p.dcA, p.peakBinA, p.peakA);
    block(p.hasB, kColorSignal2, p.dcB, p.peakBinB, p.peakB);
}

// ---------------------------------------------------------------- cursors

namespace {

// The spectrum's cursors: on bins, their marks at the drawn traces' heights
// in the traces' colours, the readout of frequencies and levels.
class SpectrumCursors final : public CursorView {
public:
    // Refers to the parameters, the frame and the cursors without copying them, so it is made for
    // one call and dropped.
    SpectrumCursors(const SpectrumParams& p, const PlotFrame& frame, const PlotCursors& pair)
        : p_(p), frame_(frame), pair_(pair) {}

    // The same scale as the signal area's curves, so a cursor stands on the bin it reads.
    CursorAxis cursorAxis() const override { return {p_.lZoom_Start, p_.lZoom_Stop, SpectrumPlot::binScale(p_)}; }
    QString cursorProcedure() const override { return kCursorProcedure; }
    QString readoutProcedure() const override { return kCursorTextProcedure; }
    CursorPens cursorPens() const override { return {.notXorOnPaper = true}; }

    // The height times units plus lTop is the y of the curve in the signal area. A mark that would
    // lie below 0 is held at 0.
    void cursorMarks(bool, int32_t bin, int32_t, ColorValue,
                     const std::function<void(float y, ColorValue color)>& mark) override {
        const PlotRegion& S = frame_.layout().SignalArea;
        for (const Drawn& t : drawnTraces(p_)) {
            if (!t.on) continue;
            mark(std::max(float(SpectrumPlot::traceValue(p_, t.which, bin) * p_.units + S.lTop), 0.0f),
                 frame_.style().lColor[std::size_t(t.color)]);
        }
    }

    void cursorReadout(ReadoutPen& pen) override;

private:
    const SpectrumParams& p_;
    const PlotFrame& frame_;
    const PlotCursors& pair_;
};

// Writes a block for each cursor, then the differences of the values the blocks left in P, Q and
// f; the blocks must therefore run first.
void SpectrumCursors::cursorReadout(ReadoutPen& pen) {
    const SpectrumParams& p = p_;
    const PaintStyle& style = frame_.style();
    const double K = p.levelDivisor;
    const double nfft = p.nfft;
    const bool log = p.log;
    const int mode = p.mode;
    // 50 dB below full scale, the level at which the logarithmic curve reaches height 0. Levels of
    // single traces are not shown below it.
    const double floorDb = 20 * log10Of(p.fullScale / (K * p.units)) - 50;
    pen.colour(style.lColor[kColorCursorA]);
    pen.fontSize(style.iFontSizeInfo);
    auto levelDb = [&](double S) { return 20 * log10Of(S / K); };
    const bool both = p.hasA && p.hasB;
    // Index 0 is the first cursor, 1 the second. P keeps A's level or the difference of the
    // traces, Q keeps B's; what a mode does not fill stays 0.
    double P[2] = {0, 0}, Q[2] = {0, 0}, f[2] = {0, 0};
    auto block = [&](int k, int32_t b) {
        const double SA = at(p.values.a, b), SB = at(p.values.b, b);
        pen.line(k == 0 ? QStringLiteral("Cursor 1:") : QStringLiteral("Cursor 2:"));
        // Bin 0 gets the period 0 and, in the next line, the frequency 0, so df can be taken
        // against it.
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
                // Not held at floorDb, unlike the single levels; just the 1e-10 floor of log10Of
                // applies here.
                P[k] = sign * (levelDb(SA) - levelDb(SB));
                pen.line(dbText(P[k], QStringLiteral("0.0dB")));
            }
        }
    };
    block(0, pair_.position(false));
    pen.colour(style.lColor[kColorCursorB]);
    pen.fontSize(style.iFontSizeInfo);
    pen.line(QString());
    block(1, pair_.position(true));
    pen.colour(textColorOn(style.lColor[kColorSignalBackground]));
    pen.line(QString());
    pen.line(QStringLiteral("Cursor 1-2"));
    const bool aColoured = (mode == kModeB || mode == kModeAB || mode == kModeAminusB) && p.hasA;
    pen.colour(style.lColor[aColoured ? kColorSignal1 : kColorSignal3]);
    // The difference of two dBV levels is a ratio, hence plain dB: −10 dBV against −30 dBV shows
    // 20 dB.
    auto diff = [&](double v) { return log ? dbText(v, QStringLiteral("0.0dB")) : voltText(v).trimmed(); };
    pen.line(QStringLiteral("Div A:") + diff(P[0] - P[1]));
    if ((mode == kModeB || mode == kModeAB) && p.hasB) {
        pen.colour(style.lColor[kColorSignal2]);
        pen.line(QStringLiteral("Div B:") + diff(Q[0] - Q[1]));
    }
    pen.colour(textColorOn(style.lColor[kColorSignalBackground]));
    pen.line(QString());
    // Signed: negative when the second cursor stands at the higher frequency.
    pen.line(QStringLiteral("df:") + fncFreqToText(f[0] - f[1]));
}

}  // namespace

void SpectrumPlot::cursors(Canvas& c, const SpectrumParams& p, bool a, bool b, std::vector<FaultNote>& notes) {
    SpectrumCursors view(p, frame_, cursors_);
    for (FaultNote& note : cursors_.paint(c, frame_, p.print, a, b, view)) notes.push_back(std::move(note));
}

std::vector<FaultNote> SpectrumPlot::paintCursors(Canvas& c, bool boprint, bool a, bool b) {
    std::vector<FaultNote> notes;
    // The temporary parameters live until the call ends, which is as long as the view refers to
    // them.
    cursors(c, frame_.currentParams(boprint), a, b, notes);
    return notes;
}

std::vector<FaultNote> SpectrumPlot::paintCursorText(Canvas& c) {
    std::vector<FaultNote> notes;
    const SpectrumParams p = frame_.currentParams(false);
    SpectrumCursors view(p, frame_, cursors_);
    cursors_.paintReadout(c, frame_, view, notes);
    return notes;
}

// Bin numbers serve directly as x, as the strip draws one bin per unit. The draw mode is the
// caller's business: under the inverting pen a second call with the same bounds takes the band
// away again.
void SpectrumPlot::zoomBand(Canvas& c, int32_t from, int32_t to) const {
    const PlotRegion& Z = layout_.ZoomStrip;
    c.FilledBox(from, Z.lTop, to, Z.lTop + Z.lHeight, frame_.style().lColor[kColorZoomMask]);
}

}  // namespace trevio
