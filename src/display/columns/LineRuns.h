// The polyline of a trace's line variant as point runs on the canvas: the
// segments cut off at two x, the runs of a target that draws by columns
// thinned to the points each device column shows, long runs handed over in
// pieces, and a long trace's runs also kept for its repaints.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "display/canvas/Canvas.h"
#include "display/columns/ColumnRuns.h"
#include "display/columns/TraceCache.h"

namespace trevio {

// The polyline of the line variant, cut off at x a and b and handed to the
// canvas as point runs: start() begins a run at a point without drawing,
// to() draws on from the last point.
class LineRuns {
public:
    LineRuns(Canvas& c, ColorValue color, float a, float b, TraceDrawing* kept)
        : c_(c), color_(color), a_(a), b_(b), columns_(c.runColumns()), kept_(kept) {
        xs_.reserve(kChunk + 4);
        ys_.reserve(kChunk + 4);
    }
    ~LineRuns() = default;

    void start(float x, float y) {
        // A run that begins where the open one stands goes on as part of it:
        // the same line, without a break (a trace out of the region for one
        // sample comes back from the point where it left).
        if (!xs_.empty() && x == px_ && y == py_) return;
        // On a target that draws by columns, a run that begins at the level
        // where the open one ended, in the same device column, goes on too:
        // the step between them stays inside one pixel, which the open run
        // has drawn.
        if (columns_ && y == py_ && (xs_.size() >= 2 || pending_) && x >= a_ && x <= b_ && px_ >= a_ &&
            px_ <= b_ && floorOf((double(x) - columns_->left) * columns_->sx) ==
                             floorOf((double(px_) - columns_->left) * columns_->sx)) {
            to(x, y);
            return;
        }
        flush();
        px_ = x;
        py_ = y;
    }
    void to(float x, float y) {
        // Most segments lie between the cut-offs and continue an open run
        // that has room for them.
        if (px_ >= a_ && px_ <= b_ && x >= a_ && x <= b_ && !xs_.empty() && xs_.size() < kChunk) {
            px_ = x;
            py_ = y;
            if (columns_) {
                // A target that draws a run column by column gets the first,
                // least, greatest and last point of each of its columns.
                const double tx = (double(x) - columns_->left) * columns_->sx;
                if (tx >= column_ && tx < column_ + 1) {
                    if (y < least_.y) least_ = {x, y};
                    if (y > greatest_.y) greatest_ = {x, y};
                    last_ = {x, y};
                    pending_ = true;
                    return;
                }
                emitColumn();
                column_ = floorOf(tx);
                least_ = greatest_ = last_ = {x, y};
            }
            xs_.push_back(x);
            ys_.push_back(y);
            return;
        }
        cut(x, y);
    }
    // Draws on through the points k = i, i + 1, … end while each lies
    // strictly between the clip levels and inside the cut-offs, as to()
    // would one by one on a target that draws by columns, and through the
    // trips beyond one clip level that come back between them in the same
    // device column (the trace drawn along the level meanwhile, which within
    // one column is the level's pixel); returns the first point not taken.
    // x grows with k.
    template <typename XOf, typename YOfValue>
    int64_t along(int64_t i, int64_t end, const XOf& xOf, const SampleView& s, const YOfValue& yOfValue,
                  const ClipBands& clip) {
        const ValueBand& inside = clip.between;
        if (!columns_ || xs_.empty() || px_ < a_ || px_ > b_ || i > end) return i;
        const double left = columns_->left, sx = columns_->sx;
        const auto txOf = [&](int64_t k) { return (double(xOf(k)) - left) * sx; };
        // Device columns per sample over the whole stretch, for a first
        // guess at a column's end.
        if (perSample_ == 0) perSample_ = i < end ? (txOf(end) - txOf(i)) / double(end - i) : 1;
        const double perSample = perSample_;
        if (!(perSample > 0)) return i;
        const auto columnEnd = [&](int64_t from, int64_t guess, int64_t last, double hi) {
            return ColumnRuns::columnEnd(txOf, from, guess, last, hi);
        };
        // The open column is kept in locals while the pass runs.
        double lo = column_, hi = column_ + 1;
        Point least = least_, greatest = greatest_, last = last_;
        bool pending = pending_;
        // Each column adds at most four points to the run.
        const int64_t stop = std::min<int64_t>(end, i + (int64_t(kChunk) - int64_t(xs_.size())) / 4);
        while (i <= stop) {
            const float x = xOf(i);
            const double tx = (double(x) - left) * sx;
            if (!(tx >= lo && tx < hi)) {
                // Point i begins a new column.
                const float y = yOfValue(s.at(i));
                if (!inside.holds(s.at(i)) || x < a_ || x > b_) break;
                if (pending) {
                    for (const Point& p : {least, greatest, last}) {
                        xs_.push_back(p.x);
                        ys_.push_back(p.y);
                    }
                    pending = false;
                }
                lo = floorOf(tx);
                hi = lo + 1;
                least = greatest = last = {x, y};
                xs_.push_back(x);
                ys_.push_back(y);
                ++i;
                continue;
            }
            // The points i .. k − 1 of the open column.
            // A column's end, once found, serves every pass through it.
            if (!(endOf_ == lo && columnEnd_ > i)) {
                columnEnd_ = columnEnd(i, i + std::max<int64_t>(1, int64_t((hi - tx) / perSample)), end, hi);
                endOf_ = lo;
            }
            int64_t k = std::min(columnEnd_, stop + 1);
            if (xOf(k - 1) > b_) {
                // Up to the cut-off only.
                int64_t good = i, bad = k - 1;
                if (xOf(good) > b_) break;
                while (bad - good > 1) {
                    const int64_t mid = good + (bad - good) / 2;
                    (xOf(mid) > b_ ? bad : good) = mid;
                }
                k = good + 1;
            }
            bool leftColumn = false;
            while (i < k) {
                const ColumnRuns::BandScan scan = ColumnRuns::scanBand(s, i, k, inside);
                if (scan.stop > i) {
                    const float ya = yOfValue(scan.least), yb = yOfValue(scan.greatest);
                    const float yLeast = std::min(ya, yb), yGreatest = std::max(ya, yb);
                    if (yLeast < least.y) least = {x, yLeast};
                    if (yGreatest > greatest.y) greatest = {x, yGreatest};
                    last = {xOf(scan.stop - 1), yOfValue(s.at(scan.stop - 1))};
                    pending = true;
                    i = scan.stop;
                }
                if (i >= k) break;
                // The rest of a column whose trips beyond a level all come
                // back inside it is its samples held at the levels.
                int mn = 0, mx = 0;
                if (k - i >= 32 && ColumnRuns::wholeColumn(s, i, k, clip, mn, mx)) {
                    const auto held = [&](float y) {
                        return y >= clip.top ? clip.top : (y <= clip.bottom ? clip.bottom : y);
                    };
                    last = {xOf(k - 1), yOfValue(s.at(k - 1))};
                    for (const float y : {held(yOfValue(mn)), held(yOfValue(mx))}) {
                        if (y < least.y) least = {x, y};
                        if (y > greatest.y) greatest = {x, y};
                    }
                    pending = true;
                    i = k;
                    break;
                }
                // Sample i lies beyond a clip level: the trip counts here
                // when it comes back between the levels inside this column.
                const bool up = !clip.belowTop.holds(s.at(i));
                const int64_t back = ColumnRuns::findInBand(s, i, k, up ? clip.belowTop : clip.aboveBottom);
                if (back >= k || !inside.holds(s.at(back))) {
                    leftColumn = true;
                    break;
                }
                const float level = up ? clip.top : clip.bottom;
                last = {xOf(back), yOfValue(s.at(back))};
                for (const float y : {level, last.y}) {
                    if (y < least.y) least = {x, y};
                    if (y > greatest.y) greatest = {x, y};
                }
                pending = true;
                i = back + 1;
            }
            if (leftColumn || i < k) break;
        }
        column_ = lo;
        least_ = least;
        greatest_ = greatest;
        last_ = last;
        pending_ = pending;
        if (pending) {
            px_ = last.x;
            py_ = last.y;
        } else {
            px_ = xs_.back();
            py_ = ys_.back();
        }
        return i;
    }
    // Draws the open run (a run of one point draws nothing) and begins none.
    void flush();

private:
    struct Point {
        float x, y;
    };
    // The points of the open column after its first.
    void emitColumn() {
        if (!pending_) return;
        for (const Point& p : {least_, greatest_, last_}) {
            xs_.push_back(p.x);
            ys_.push_back(p.y);
        }
        pending_ = false;
    }
    // A segment that crosses a cut-off, leaves or enters the region, or
    // does not fit the open run.
    void cut(float x, float y);

    static constexpr std::size_t kChunk = 1 << 16;
    Canvas& c_;
    ColorValue color_;
    float a_, b_;
    float px_ = 0, py_ = 0;
    std::vector<float> xs_, ys_;
    std::optional<Canvas::RunColumns> columns_;
    TraceDrawing* kept_;
    // Device columns per sample of the trace (0: not yet known), and the
    // first sample past the column that begins at endOf_.
    double perSample_ = 0;
    int64_t columnEnd_ = 0;
    double endOf_ = std::numeric_limits<double>::quiet_NaN();
    double column_ = std::numeric_limits<double>::quiet_NaN();
    Point least_{}, greatest_{}, last_{};
    bool pending_ = false;
};

}  // namespace trevio
