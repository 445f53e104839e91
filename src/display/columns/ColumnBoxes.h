// The filled boxes of a long trace or figure, all in one colour, handed to a
// canvas merged: on a target that tells how its boxes reach the device,
// boxes over the same device columns whose rows join go out as one box,
// with the corners of the boxes that reach furthest, which gives the pixels
// of every box drawn on its own, and the merged boxes reach it a batch at a
// time in device pixels; other targets get every box as it came.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "display/canvas/Canvas.h"

namespace trevio {

class ColumnBoxes {
public:
    ColumnBoxes(Canvas& c, ColorValue color);
    ~ColumnBoxes();
    ColumnBoxes(const ColumnBoxes&) = delete;
    ColumnBoxes& operator=(const ColumnBoxes&) = delete;

    // As Canvas::FilledBox(x1, y1, x2, y2, color).
    void add(double x1, double y1, double x2, double y2);
    // Draws what is held back; the current position is then the second
    // corner of the last box added.
    void flush();

private:
    // Rows t .. b of the open columns (before the pen's growth).
    struct Span {
        double t, b;
    };
    // Merged boxes waiting for the target, at most this many.
    static constexpr std::size_t kBatch = 4096;
    void insert(const Span& n);
    // Moves the open columns' spans to the ready boxes.
    void drawHeld();
    void drawReady();

    Canvas& c_;
    ColorValue color_;
    std::optional<Canvas::BoxPixels> px_;
    double join_ = 1;  // rows closer than this (after growth) touch
    bool open_ = false;
    double l_ = 0, r_ = 0;  // the open device columns
    std::vector<Span> spans_;
    std::vector<Canvas::PixelBox> ready_;
    bool added_ = false;
    double lastX_ = 0, lastY_ = 0;
};

}  // namespace trevio
