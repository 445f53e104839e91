#include "display/plot/MagnifierPointer.h"

#include <QBitmap>

#include <algorithm>
#include <cmath>

namespace trevio {

namespace {

constexpr int kSize = 32;

enum class Ink { None, Black, White };

// Distance of (x, y) from the handle's axis, from the ring's lower right
// towards the picture's corner.
double handleDistance(double x, double y) {
    const double ax = 14, ay = 13, bx = 25, by = 24;
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

bool black(int x, int y) {
    const double d = std::hypot(x - kMagnifierHotX, y - kMagnifierHotY);
    return (d >= 5.5 && d <= 7.5) || handleDistance(x, y) <= 1.6;
}

Ink inkAt(int x, int y) {
    if (black(x, y)) return Ink::Black;
    if (std::hypot(x - kMagnifierHotX, y - kMagnifierHotY) < 5.5) return Ink::White;
    // A white rim keeps the glass visible on dark plots.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && black(nx, ny)) return Ink::White;
        }
    return Ink::None;
}

}  // namespace

QImage magnifierImage() {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Ink ink = inkAt(x, y);
            image.setPixel(x, y, ink == Ink::Black   ? qRgba(0, 0, 0, 255)
                                 : ink == Ink::White ? qRgba(255, 255, 255, 255)
                                                     : qRgba(0, 0, 0, 0));
        }
    return image;
}

QCursor magnifierPointer() {
    // Bitmap 1 is black, 0 white; the mask leaves the rest transparent.
    QImage bits(kSize, kSize, QImage::Format_Mono), mask(kSize, kSize, QImage::Format_Mono);
    // Index 0 white (clear), 1 black (set), as bitmaps read them.
    for (QImage* m : {&bits, &mask}) {
        m->setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        m->fill(0);
    }
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Ink ink = inkAt(x, y);
            bits.setPixel(x, y, ink == Ink::Black ? 1 : 0);
            mask.setPixel(x, y, ink == Ink::None ? 0 : 1);
        }
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), kMagnifierHotX, kMagnifierHotY);
}

}  // namespace trevio
