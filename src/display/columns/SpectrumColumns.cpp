#include "display/columns/SpectrumColumns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/ValueText.h"
#include "display/canvas/Canvas.h"
#include "display/columns/ColumnRuns.h"

namespace trevio {

namespace {

double logHeight(double fs, double v) {
    const double a = 20 * spectrumLog10(fs) - 20 * spectrumLog10(v);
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
    const double* a;
    const double* b;
};

// The value whose order is the order of a bin's height: the magnitude, the
// difference of both, or (logarithmic difference) the ratio of both held at
// the floor; and 0 for a bin that is a finite number (else NaN: the
// logarithm counts it as 0, the linear scale breaks the line there).
template <SpectrumTrace T, bool Log>
struct OrderKey {
    static double key(const Bins& p, int64_t k) {
        if constexpr (T == SpectrumTrace::A) return Log ? std::max(p.a[k], kLogFloor) : p.a[k];
        else if constexpr (T == SpectrumTrace::B) return Log ? std::max(p.b[k], kLogFloor) : p.b[k];
        else if constexpr (T == SpectrumTrace::AminusB)
            return Log ? std::max(p.a[k], kLogFloor) / std::max(p.b[k], kLogFloor) : p.a[k] - p.b[k];
        else return Log ? std::max(p.b[k], kLogFloor) / std::max(p.a[k], kLogFloor) : p.b[k] - p.a[k];
    }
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
            bad[l] += Key::fault(p, j + l) + (key - key);
            lo[l] = key < lo[l] ? key : lo[l];
            hi[l] = key > hi[l] ? key : hi[l];
        }
    }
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
    return b == 0;
}

class ColumnRunBase {
public:
    ColumnRunBase(Canvas& c, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run,
                  const Canvas::RunColumns& columns)
        : c_(c), v_(v), h_(h), run_(run), columns_(columns) {
        const std::size_t need = std::size_t(run.to) + 1;
        const bool useA = h.trace != SpectrumTrace::B, useB = h.trace != SpectrumTrace::A;
        // A spectrum shorter than the run reads as zeros past its end: its
        // bins are then taken one by one.
        complete_ = (!useA || v.a.size() >= need) && (!useB || v.b.size() >= need);
        bins_ = {v.a.data(), v.b.data()};
    }

protected:
    float xOf(int64_t k) const { return float(run_.left + run_.s * (double(int32_t(k)) - run_.x0)); }
    float yOf(int64_t k) const { return float(run_.top + run_.f * spectrumHeight(v_, h_, int32_t(k))); }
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
        const double perBin = to > from ? (txOf(to) - txOf(from)) / double(to - from) : 1;
        int64_t i = from;
        while (i <= to) {
            const double at = txOf(i);
            const double hi = floorOf(at) + 1;
            int64_t k = i + 1;
            if (std::isfinite(at) && perBin > 0 && i < to)
                k = ColumnRuns::columnEnd(tx, i, i + std::max<int64_t>(1, int64_t(std::min((hi - at) / perBin, double(to - i) + 1))),
                                          to, hi);
            SpectrumColumnMemo::Column col{i, k, false, 0, 0};
            if (k - i > 1 && complete_) col.whole = keyRange<Key>(bins_, i, k, col.lo, col.hi);
            out.push_back(col);
            i = k;
        }
        if (!memo) {
            own_ = std::move(out);
            return own_;
        }
        memo->entries.push_back(std::move(entry));
        return memo->entries.back().columns;
    }

    // Bins first .. end − 1 of one device column: the first, least,
    // greatest and last, or every bin where one is not a finite number.
    void column(const SpectrumColumnMemo::Column& col) {
        const int64_t i = col.first, k = col.end;
        point(i);
        if (k - i == 1) return;
        float least = 0, greatest = 0;
        if (!col.whole || !extremes(i, k, col.lo, col.hi, least, greatest)) {
            for (int64_t j = i + 1; j < k; ++j) point(j);
            return;
        }
        const float x = xs_.back();
        xs_.push_back(x);
        ys_.push_back(least);
        xs_.push_back(x);
        ys_.push_back(greatest);
        point(k - 1);
    }

    bool extremes(int64_t i, int64_t k, double lo, double hi, float& least, float& greatest) {
        if constexpr (!Log) {
            // The height is the key (held at 0 for a difference): the bins of
            // the least and greatest key draw the least and greatest y.
            const auto y = [&](double key) {
                const double h = T == SpectrumTrace::A || T == SpectrumTrace::B ? key : std::max(key, 0.0);
                return float(run_.top + run_.f * h);
            };
            least = std::min(y(lo), y(hi));
            greatest = std::max(y(lo), y(hi));
            return std::isfinite(least) && std::isfinite(greatest);
        } else {
            return closeToExtremes(i, k, lo, hi, least, greatest);
        }
    }

    std::vector<SpectrumColumnMemo::Column> own_;

    // The logarithmic heights: each bin whose key lies close to the least or
    // the greatest is drawn, a value (or a pair) once.
    bool closeToExtremes(int64_t i, int64_t k, double lo, double hi, float& least, float& greatest) {
        constexpr bool byPair = T == SpectrumTrace::AminusB || T == SpectrumTrace::BminusA;
        const double loReach = lo * (1 + kLogCloseness), hiReach = hi * (1 - kLogCloseness);
        least = std::numeric_limits<float>::infinity();
        greatest = -least;
        double lastA = std::numeric_limits<double>::quiet_NaN(), lastB = lastA;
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
                const double pa = byPair ? bins_.a[j] : key, pb = byPair ? bins_.b[j] : 0.0;
                if (pa == lastA && pb == lastB) continue;
                lastA = pa;
                lastB = pb;
                const float y = yOf(j);
                if (!std::isfinite(y)) return false;
                least = std::min(least, y);
                greatest = std::max(greatest, y);
            }
        }
        return std::isfinite(least) && std::isfinite(greatest);
    }
};

template <SpectrumTrace T>
void drawByColumns(Canvas& c, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run,
                   const Canvas::RunColumns& columns, SpectrumColumnMemo* memo) {
    if (h.log) ColumnRun<T, true>(c, v, h, run, columns).draw(memo);
    else ColumnRun<T, false>(c, v, h, run, columns).draw(memo);
}

}  // namespace

double binValue(std::span<const double> v, int64_t k) {
    return k >= 0 && std::size_t(k) < v.size() ? v[std::size_t(k)] : 0.0;
}

double spectrumLog10(double v) {
    double copy = v;
    return fnclog10(copy);
}

double spectrumHeight(const SpectrumValues& v, const SpectrumHeights& h, int32_t k) {
    const double a = binValue(v.a, k), b = binValue(v.b, k);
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
        case SpectrumTrace::AminusB: y = (logHeight(fs, a) - logHeight(fs, b)) / 2 + fs / 2; break;
        default: y = (logHeight(fs, b) - logHeight(fs, a)) / 2 + fs / 2; break;
        }
    }
    return std::max(y, 0.0);
}

void drawSpectrumRun(Canvas& c, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run,
                     SpectrumColumnMemo* memo) {
    if (run.to < run.from) {
        c.pointRun({}, {}, run.color);
        return;
    }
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
        xs[std::size_t(k - run.from)] = float(run.left + run.s * (k - run.x0));
        ys[std::size_t(k - run.from)] = float(run.top + run.f * spectrumHeight(v, h, k));
    }
    c.pointRun(xs, ys, run.color);
}

}  // namespace trevio
