// The plot box's own pointer over the zoom strip: a 32 x 32 two-colour
// magnifying glass, a ring with its handle towards the lower right, whose
// hot spot (column 9, row 8) is the centre of the ring. Windows whose model
// has no such pointer show the default arrow there.
#pragma once

#include <QCursor>
#include <QImage>

namespace trevio {

inline constexpr int kMagnifierHotX = 9;
inline constexpr int kMagnifierHotY = 8;

// The picture: black ring and handle, white glass and a white rim around the
// black, transparent elsewhere (ARGB, 32 x 32).
QImage magnifierImage();

// The pointer made from that picture, with its hot spot.
QCursor magnifierPointer();

}  // namespace trevio
