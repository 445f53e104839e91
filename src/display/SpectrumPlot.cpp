#include "display/SpectrumPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/ValueText.h"
#include "display/Canvas.h"
#include "display/ColumnRuns.h"

namespace trevio {

namespace {

double at(std::span<const double> v, int64_t k) { return k >= 0 && std::size_t(k) < v.size() ? v[std::size_t(k)] : 0.0; }

// log10 of a value below 1e-10 counts as that of 1e-10, on a copy.
double log10Of(double v) {
    double copy = v;
    return fnclog10(copy);
}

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
    const double* a;
    const double* b;
};

// The value whose order is the order of a bin's height: the magnitude, the
// difference of both, or (logarithmic difference) the ratio of both held at
// the floor.
struct OrderKey {
    SpectrumTrace trace;
    bool log;
    double operator()(const Bins& p, int64_t k) const {
        const double a = p.a ? p.a[k] : 0.0, b = p.b ? p.b[k] : 0.0;
        switch (trace) {
        case SpectrumTrace::A: return log ? std::max(a, kLogFloor) : a;
        case SpectrumTrace::B: return log ? std::max(b, kLogFloor) : b;
        case SpectrumTrace::AminusB: return log ? std::max(a, kLogFloor) / std::max(b, kLogFloor) : a - b;
        default: return log ? std::max(b, kLogFloor) / std::max(a, kLogFloor) : b - a;
        }
    }
};

class ColumnRun {
public:
    ColumnRun(Canvas& c, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run,
              const Canvas::RunColumns& columns)
        : c_(c), v_(v), h_(h), run_(run), columns_(columns), key_{h.trace, h.log} {
        const std::size_t need = std::size_t(run.to) + 1;
        const bool useA = h.trace != SpectrumTrace::B, useB = h.trace != SpectrumTrace::A;
        bins_.a = useA && v.a.size() >= need ? v.a.data() : nullptr;
        bins_.b = useB && v.b.size() >= need ? v.b.data() : nullptr;
        // A spectrum shorter than the run reads as zeros past its end: the
        // bins are then taken one by one.
        complete_ = (!useA || bins_.a || v.a.empty()) && (!useB || bins_.b || v.b.empty());
    }

    void draw() {
        const int64_t from = run_.from, to = run_.to;
        if (to < from) return;
        xs_.reserve(std::size_t(std::min<int64_t>(to - from + 1, 4 * int64_t(columnsSpanned()) + 64)));
        ys_.reserve(xs_.capacity());
        const auto txOf = [&](int64_t k) { return (double(xOf(k)) - columns_.left) * columns_.sx; };
        const double perBin = to > from ? (txOf(to) - txOf(from)) / double(to - from) : 1;
        int64_t i = from;
        while (i <= to) {
            const double tx = txOf(i);
            const double hi = floorOf(tx) + 1;
            int64_t k = i + 1;
            if (std::isfinite(tx) && perBin > 0 && i < to)
                k = ColumnRuns::columnEnd(txOf, i, i + std::max<int64_t>(1, int64_t((hi - tx) / perBin)), to, hi);
            column(i, k);
            i = k;
        }
        c_.pointRun(xs_, ys_, run_.color);
    }

private:
    float xOf(int64_t k) const { return float(run_.left + run_.s * (double(int32_t(k)) - run_.x0)); }
    float yOf(int64_t k) const { return float(run_.top + run_.f * spectrumHeight(v_, h_, int32_t(k))); }
    double columnsSpanned() const {
        const double a = (double(xOf(run_.from)) - columns_.left) * columns_.sx;
        const double b = (double(xOf(run_.to)) - columns_.left) * columns_.sx;
        const double n = std::abs(b - a) + 2;
        return std::isfinite(n) ? std::min(n, 1e7) : 1e7;
    }
    void point(int64_t k) {
        xs_.push_back(xOf(k));
        ys_.push_back(yOf(k));
    }

    // Bins i .. k − 1 of one device column.
    void column(int64_t i, int64_t k) {
        point(i);
        if (k - i == 1) return;
        if (!complete_ || !wholeColumn(i, k)) {
            for (int64_t j = i + 1; j < k; ++j) point(j);
            return;
        }
        const float x = xs_.back();
        xs_.push_back(x);
        ys_.push_back(least_);
        xs_.push_back(x);
        ys_.push_back(greatest_);
        point(k - 1);
    }

    // The least and greatest height of bins i .. k − 1 (into least_ and
    // greatest_); false when a bin or a height is not a finite number: the
    // bins are then drawn one by one.
    bool wholeColumn(int64_t i, int64_t k) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        double bad = 0;
        for (int64_t j = i; j < k; ++j) {
            const double key = key_(bins_, j);
            // NaN for a bin that is not a finite number: the logarithm
            // counts it as 0, the linear scale breaks the line there.
            const double a = bins_.a ? bins_.a[j] : 0.0, b = bins_.b ? bins_.b[j] : 0.0;
            bad += (a - a) + (b - b) + (key - key);
            lo = key < lo ? key : lo;
            hi = key > hi ? key : hi;
        }
        if (bad != 0 || std::isnan(bad)) return false;
        // The bins whose height may be the column's least or greatest.
        const double loReach = h_.log ? lo * (1 + kLogCloseness) : lo;
        const double hiReach = h_.log ? hi * (1 - kLogCloseness) : hi;
        float least = std::numeric_limits<float>::infinity(), greatest = -least;
        double lastLo = std::numeric_limits<double>::quiet_NaN(), lastHi = lastLo;
        double lastLoB = lastLo, lastHiB = lastLo;
        const bool byPair = h_.log && (h_.trace == SpectrumTrace::AminusB || h_.trace == SpectrumTrace::BminusA);
        for (int64_t j = i; j < k; ++j) {
            const double key = key_(bins_, j);
            if (key > loReach && key < hiReach) continue;
            // Bins of the same value (a difference of logarithms: the same
            // pair) have the same height.
            const double pa = byPair ? (bins_.a ? bins_.a[j] : 0.0) : key;
            const double pb = byPair ? (bins_.b ? bins_.b[j] : 0.0) : 0.0;
            const bool low = key <= loReach, high = key >= hiReach;
            if (low && high) {
                if (pa == lastLo && pb == lastLoB && pa == lastHi && pb == lastHiB) continue;
            } else if (low) {
                if (pa == lastLo && pb == lastLoB) continue;
            } else if (pa == lastHi && pb == lastHiB) {
                continue;
            }
            if (low) {
                lastLo = pa;
                lastLoB = pb;
            }
            if (high) {
                lastHi = pa;
                lastHiB = pb;
            }
            const float y = yOf(j);
            if (!std::isfinite(y)) return false;
            least = std::min(least, y);
            greatest = std::max(greatest, y);
        }
        least_ = least;
        greatest_ = greatest;
        return std::isfinite(least) && std::isfinite(greatest);
    }

    Canvas& c_;
    const SpectrumValues& v_;
    const SpectrumHeights& h_;
    const SpectrumRun& run_;
    Canvas::RunColumns columns_;
    OrderKey key_;
    Bins bins_{};
    bool complete_ = false;
    float least_ = 0, greatest_ = 0;
    std::vector<float> xs_, ys_;
};

}  // namespace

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
        case SpectrumTrace::AminusB: y = (logHeight(fs, a) - logHeight(fs, b)) / 2 + fs / 2; break;
        default: y = (logHeight(fs, b) - logHeight(fs, a)) / 2 + fs / 2; break;
        }
    }
    return std::max(y, 0.0);
}

void drawSpectrumRun(Canvas& c, const SpectrumValues& v, const SpectrumHeights& h, const SpectrumRun& run) {
    if (run.to < run.from) {
        c.pointRun({}, {}, run.color);
        return;
    }
    if (const std::optional<Canvas::RunColumns> columns = c.runColumns(); columns && run.s > 0) {
        ColumnRun(c, v, h, run, *columns).draw();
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
