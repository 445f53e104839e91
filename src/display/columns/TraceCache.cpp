/*
 * Records the calls that draw one trace and plays them back while their key still matches.
 * BoxCapture forwards merged boxes to the real target and copies them into a TraceDrawing, whose
 * steps index shared point and box arrays. TraceCache holds such drawings under their keys, and a
 * global counter in those keys makes drawings of older samples unusable.
 */
#include "display/columns/TraceCache.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace trevio {

namespace {

// Starts at 1, so a key left at its default generation 0 doesn't match a freshly read count.
std::atomic<uint64_t> generation{1};

// The most points and boxes a kept drawing holds (a few per device column
// as a rule; a trace that crosses a clip level at most of its samples may
// give many more, and is drawn afresh).
constexpr std::size_t kMostKept = std::size_t(1) << 20;

}  // namespace

uint64_t samplesGeneration() { return generation.load(std::memory_order_acquire); }

// Call after the samples are written: the release here pairs with the acquire in
// samplesGeneration(), so a thread that reads the new number also sees those writes.
void samplesChanged() { generation.fetch_add(1, std::memory_order_acq_rel); }

void TraceDrawing::pointRun(std::span<const float> xs, std::span<const float> ys) {
    // Tested before appending, so one batch may overshoot the limit; later batches are dropped,
    // and keep() refuses the incomplete drawing.
    if (tooLarge()) return;
    steps_.push_back({Kind::Run, xs_.size(), xs.size()});
    xs_.insert(xs_.end(), xs.begin(), xs.end());
    ys_.insert(ys_.end(), ys.begin(), ys.end());
}

void TraceDrawing::pixelBoxes(std::span<const Canvas::PixelBox> boxes) {
    if (tooLarge()) return;
    steps_.push_back({Kind::Boxes, boxes_.size(), boxes.size()});
    boxes_.insert(boxes_.end(), boxes.begin(), boxes.end());
}

void TraceDrawing::position(double x, double y) {
    Step s{Kind::Position};
    s.x = x;
    s.y = y;
    steps_.push_back(s);
}

bool TraceDrawing::tooLarge() const { return xs_.size() + boxes_.size() > kMostKept || steps_.size() > kMostKept; }

void TraceDrawing::replay(Canvas& c, ColorValue color) const {
    for (const Step& s : steps_) {
        switch (s.kind) {
        case Kind::Run:
            c.pointRun(std::span(xs_).subspan(s.from, s.count), std::span(ys_).subspan(s.from, s.count), color);
            break;
        case Kind::Boxes: c.fillPixelBoxes(std::span(boxes_).subspan(s.from, s.count), color); break;
        case Kind::Position:
            c.setCurrentX(s.x);
            c.setCurrentY(s.y);
            break;
        }
    }
}

const TraceDrawing* TraceCache::find(const TraceDrawingKey& key) {
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == entries_.end()) return nullptr;
    // Moves the hit to the front, so keep() evicts the least recently used. The returned pointer
    // holds only until the next find(), keep() or clear().
    std::rotate(entries_.begin(), it, it + 1);
    return &entries_.front().drawing;
}

void TraceCache::keep(const TraceDrawingKey& key, TraceDrawing&& drawing) {
    if (drawing.tooLarge()) return;
    // A drawing of older samples serves no longer.
    std::erase_if(entries_, [&](const Entry& e) { return e.key.generation != key.generation || e.key == key; });
    if (entries_.size() >= kEntries) entries_.pop_back();
    entries_.insert(entries_.begin(), Entry{key, std::move(drawing)});
}

TraceCache* TraceCaches::of(std::size_t row) {
    if (caches_.size() <= row) caches_.resize(row + 1);
    if (!caches_[row]) caches_[row] = std::make_unique<TraceCache>();
    return caches_[row].get();
}

BoxCapture::BoxCapture(Canvas& target, TraceDrawing& drawing)
    : Canvas(kOrientationPortrait, true), target_(target), drawing_(drawing), pixels_(target.boxPixels()) {
    // NaN marks a position not yet set; finish() passes one on only if it changed, then resets the
    // mark so a repeated call adds nothing.
    setCurrentX(std::nan(""));
    setCurrentY(std::nan(""));
}

void BoxCapture::fillPixelBoxes(std::span<const PixelBox> boxes, ColorValue color) {
    target_.fillPixelBoxes(boxes, color);
    drawing_.pixelBoxes(boxes);
}

void BoxCapture::finish() {
    if (std::isnan(CurrentX()) && std::isnan(CurrentY())) return;
    target_.setCurrentX(CurrentX());
    target_.setCurrentY(CurrentY());
    drawing_.position(CurrentX(), CurrentY());
    setCurrentX(std::nan(""));
    setCurrentY(std::nan(""));
}

}  // namespace trevio
