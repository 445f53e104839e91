#include "display/columns/ColumnBoxes.h"

#include <algorithm>
#include <cmath>

namespace trevio {

ColumnBoxes::ColumnBoxes(Canvas& c, ColorValue color) : c_(c), color_(color), px_(c.boxPixels()) {
    if (px_) join_ = px_->lo + px_->hi + 1;
}

ColumnBoxes::~ColumnBoxes() { flush(); }

void ColumnBoxes::add(double x1, double y1, double x2, double y2) {
    if (!px_) {
        c_.FilledBox(x1, y1, x2, y2, color_);
        return;
    }
    added_ = true;
    lastX_ = x2;
    lastY_ = y2;
    const double tx1 = (x1 - px_->left) * px_->sx, tx2 = (x2 - px_->left) * px_->sx;
    const double ty1 = (y1 - px_->top) * px_->sy, ty2 = (y2 - px_->top) * px_->sy;
    // Most boxes of a long trace fall on the open columns and touch the one
    // span held there: it grows (a pixel p holds the values p <= v < p + 1).
    if (open_ && spans_.size() == 1) {
        const auto in = [](double v, double p) { return v >= p && v < p + 1; };
        if ((in(tx1, l_) && in(tx2, r_)) || (in(tx2, l_) && in(tx1, r_))) {
            Span& s = spans_.front();
            // Rows the span holds already.
            if (ty1 >= s.t && ty1 < s.b + 1 && ty2 >= s.t && ty2 < s.b + 1) return;
            const double ay = floorOf(ty1), by = floorOf(ty2);
            if (!std::isfinite(ay) || !std::isfinite(by)) return;
            const double t = std::min(ay, by), b = std::max(ay, by);
            if (s.b + join_ >= t && s.t <= b + join_) {
                s.t = std::min(s.t, t);
                s.b = std::max(s.b, b);
                return;
            }
        }
    }
    const double ax = floorOf(tx1), bx = floorOf(tx2);
    const double ay = floorOf(ty1), by = floorOf(ty2);
    // A box the target cannot place draws nothing.
    if (!std::isfinite(ax) || !std::isfinite(bx) || !std::isfinite(ay) || !std::isfinite(by)) return;
    const double l = std::min(ax, bx), r = std::max(ax, bx);
    if (!open_ || l != l_ || r != r_) {
        drawHeld();
        open_ = true;
        l_ = l;
        r_ = r;
    }
    insert(ay <= by ? Span{ay, by} : Span{by, ay});
}

void ColumnBoxes::insert(const Span& span) {
    Span n = span;
    // The spans are kept in order, apart from each other: the first that
    // may touch the new one, and all after it that do, become one.
    const auto first = std::lower_bound(spans_.begin(), spans_.end(), n.t,
                                        [&](const Span& s, double t) { return s.b + join_ < t; });
    auto end = first;
    for (; end != spans_.end() && end->t <= n.b + join_; ++end) {
        n.t = std::min(n.t, end->t);
        n.b = std::max(n.b, end->b);
    }
    if (first == end) {
        spans_.insert(first, n);
        return;
    }
    *first = n;
    spans_.erase(first + 1, end);
}

void ColumnBoxes::drawHeld() {
    const double lo = px_->lo, hi = px_->hi;
    for (const Span& s : spans_) ready_.push_back({l_ - lo, s.t - lo, r_ + hi, s.b + hi});
    spans_.clear();
    open_ = false;
    if (ready_.size() >= kBatch) drawReady();
}

void ColumnBoxes::drawReady() {
    c_.fillPixelBoxes(ready_, color_);
    ready_.clear();
}

void ColumnBoxes::flush() {
    if (!px_) return;
    drawHeld();
    drawReady();
    if (added_) {
        c_.setCurrentX(lastX_);
        c_.setCurrentY(lastY_);
    }
    added_ = false;
}

}  // namespace trevio
