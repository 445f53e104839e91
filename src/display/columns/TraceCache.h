// A long trace's signal-area drawing kept for the repaints that follow. What
// the drawing handed a raster target (the point runs of its device columns,
// its merged boxes in device pixels and the current position they left) is
// stored with the key of everything it was made from: the samples (their
// buffer, its size and the generation of the samples), where they lie along
// x, the stretch drawn, the vertical transform, the clip levels, the colour
// and how the target maps logical units to its device columns and boxes. A
// repaint under the same key hands the target the same calls again, without
// reading a sample; any change of samples, zoom window, size or settings
// gives another key and a new drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "display/canvas/Canvas.h"
#include "display/columns/TracePlacing.h"

namespace trevio {

// The generation of the samples of every trace set: it grows whenever
// samples change (the reduction after every read or load calls
// samplesChanged()), and no drawing kept for an older generation is used.
uint64_t samplesGeneration();
void samplesChanged();

// Everything a signal-area drawing depends on.
struct TraceDrawingKey {
    const void* samples = nullptr;
    int64_t size = 0;
    uint64_t generation = 0;
    // The placing along x and the stretch drawn.
    XPlacing placing;
    int64_t first = 0, end = 0, limit = 0;
    int stride = 1;
    bool minMax = false;
    // The vertical transform and the clip levels.
    TraceTransform transform;
    float top = 0, bottom = 0;
    ColorValue color = 0;
    // The target's device columns (lines) or box pixels (min/max).
    std::optional<Canvas::RunColumns> columns;
    std::optional<Canvas::BoxPixels> pixels;

    bool operator==(const TraceDrawingKey&) const = default;
};

// The calls one drawing made, in their order.
class TraceDrawing {
public:
    void pointRun(std::span<const float> xs, std::span<const float> ys);
    void pixelBoxes(std::span<const Canvas::PixelBox> boxes);
    void position(double x, double y);
    // More than a kept drawing may hold: it is not kept.
    bool tooLarge() const;
    // The same calls again, in the colour given.
    void replay(Canvas& c, ColorValue color) const;

private:
    enum class Kind : uint8_t { Run, Boxes, Position };
    struct Step {
        Kind kind;
        std::size_t from = 0, count = 0;
        double x = 0, y = 0;
    };
    std::vector<Step> steps_;
    std::vector<float> xs_, ys_;
    std::vector<Canvas::PixelBox> boxes_;
};

// The kept drawings of one trace: the latest few keys (the screen, and a
// print or image between two repaints of the screen).
class TraceCache {
public:
    // The drawing kept under the key, or nullptr.
    const TraceDrawing* find(const TraceDrawingKey& key);
    void keep(const TraceDrawingKey& key, TraceDrawing&& drawing);
    void clear() { entries_.clear(); }

private:
    static constexpr std::size_t kEntries = 2;
    struct Entry {
        TraceDrawingKey key;
        TraceDrawing drawing;
    };
    std::vector<Entry> entries_;  // the latest used first
};

// The caches of a plot's traces, one for each row of its trace list.
class TraceCaches {
public:
    TraceCache* of(std::size_t row);

private:
    std::vector<std::unique_ptr<TraceCache>> caches_;
};

// A stand-in target for the merged boxes of one drawing while it is kept:
// it places boxes as the target does, hands each batch on to it and keeps it
// in the drawing.
class BoxCapture final : public Canvas {
public:
    BoxCapture(Canvas& target, TraceDrawing& drawing);
    std::optional<BoxPixels> boxPixels() const override { return pixels_; }
    void fillPixelBoxes(std::span<const PixelBox> boxes, ColorValue color) override;
    // Gives the target (and the drawing) the current position the boxes
    // left, if they left one.
    void finish();
    QSizeF deviceSize() const override { return target_.deviceSize(); }

protected:
    void apply(const Call&) override {}
    QSizeF textExtent(const QString&) const override { return {}; }

private:
    Canvas& target_;
    TraceDrawing& drawing_;
    std::optional<BoxPixels> pixels_;
};

}  // namespace trevio
