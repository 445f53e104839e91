// The placement of a child window of the workspace in twips, as the window
// lists keep it: read from and given to the window's frame in the
// multiple-document area (or the window itself when it has no frame).
#pragma once

#include <cstdint>

class QWidget;

namespace trevio {

// Placement of a child window in twips, as the window lists keep it.
struct WindowPlacement {
    int32_t lLeft = 0, lTop = 0, lWidth = 0, lHeight = 0;
    uint8_t bWindowState = 0;  // 0 normal, 1 minimised, 2 maximised
};
// The placement a window holds in the workspace (its frame in the
// multiple-document area; a window that is not there gives its own): its own
// state, and its left, top, width and height in twips. A value that a
// placement gave and that the window still shows stays the twip value given,
// not the pixel it was rounded to.
WindowPlacement fncWindowPlacement(const QWidget* window);
// Restores a placement: a state other than normal is set alone; otherwise
// the window is made normal and gets left, top, width and height.
void subApplyPlacement(QWidget* window, const WindowPlacement& placement);
// The frame of a window in the multiple-document area; nullptr when it has none.
QWidget* windowFrame(const QWidget* window);
// Moves the frame of a window in the multiple-document area (one neither
// minimised nor maximised) as little as needed to lie inside what the screen
// shows of the area; a frame wider or taller than that keeps its left or top
// edge at the area's. A workspace that reaches past the screen's edge does
// not take a window with it.
void keepInsideArea(QWidget* window);

}  // namespace trevio
