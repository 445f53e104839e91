// Twips, the unit of the window design (1/1440 inch), and their conversion
// to pixels: 15 twips to a pixel at 96 dpi. Every design position and size of
// the instrument window passes through here.
#pragma once

#include <QtGlobal>

namespace trevio {

constexpr double kTwipsPerPixel = 15.0;

inline int twipsToPx(double twips) { return qRound(twips / kTwipsPerPixel); }
inline double pxToTwips(int px) { return px * kTwipsPerPixel; }

}  // namespace trevio
