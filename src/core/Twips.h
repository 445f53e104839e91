// Twips, the unit of the window design and of the stored window geometry
// (1/1440 inch), and their conversion to pixels: 15 twips to a pixel at
// 96 dpi. Every design position and size, and every stored geometry, passes
// through here; a twip value between two pixels goes to the nearer one.
#pragma once

#include <QtGlobal>

namespace trevio {

constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPx(double twips) { return qRound(twips / kTwipsPerPixel); }
constexpr int pxToTwips(int px) { return px * kTwipsPerPixel; }

}  // namespace trevio
