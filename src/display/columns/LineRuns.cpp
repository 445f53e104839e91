/*
 * Hands the line to the canvas as point runs; segments that to() cannot simply append are clipped
 * to a_ .. b_ here.
 */
#include "display/columns/LineRuns.h"

namespace trevio {

void LineRuns::flush() {
    emitColumn();
    // NaN fails both range tests in to(), so the next point opens a new column.
    column_ = std::numeric_limits<double>::quiet_NaN();
    if (xs_.size() >= 2) {
        c_.pointRun(xs_, ys_, color_);
        if (kept_) kept_->pointRun(xs_, ys_);
    }
    xs_.clear();
    ys_.clear();
}

void LineRuns::cut(float x, float y) {
    emitColumn();
    column_ = std::numeric_limits<double>::quiet_NaN();
    float x0 = px_, y0 = py_, x1 = x, y1 = y;
    px_ = x;
    py_ = y;
    if ((x0 < a_ && x1 < a_) || (x0 > b_ && x1 > b_) || std::isnan(x0) || std::isnan(x1)) {
        flush();
        return;
    }
    bool entered = false, left = false;
    if (x0 < a_ || x0 > b_) {
        const float edge = x0 < a_ ? a_ : b_;
        y0 = y0 + (y1 - y0) * ((edge - x0) / (x1 - x0));
        x0 = edge;
        entered = true;
    }
    // With cut-offs 0 and 10, (-5, 0) to (15, 20) now starts at (0, 5) and gets its end at (10,
    // 15).
    if (x1 < a_ || x1 > b_) {
        const float edge = x1 < a_ ? a_ : b_;
        y1 = y0 + (y1 - y0) * ((edge - x0) / (x1 - x0));
        x1 = edge;
        left = true;
    }
    // start() only notes its point, so an empty run receives it here.
    if (entered || xs_.empty()) {
        flush();
        xs_.push_back(x0);
        ys_.push_back(y0);
    }
    xs_.push_back(x1);
    ys_.push_back(y1);
    if (left) {
        flush();
    } else if (xs_.size() > kChunk) {
        // Long runs go out in pieces that share their end points.
        const float lx = xs_.back(), ly = ys_.back();
        flush();
        xs_.push_back(lx);
        ys_.push_back(ly);
    }
}

}  // namespace trevio
