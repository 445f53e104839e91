/*
 * Sorts each movement by the region it falls in: the zoom strip first, then the title strip, then
 * the cursors, and the first that claims it ends the call. The drag flags carry over between
 * calls, so a result depends on the movements before it: a press only starts a drag, the movements
 * after it act, and the release closes it. Cursor positions count along the record and x counts
 * plot units; the zoom scale converts between them.
 */
#include "display/plot/PlotMouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/plot/PlotCursors.h"

namespace trevio {

namespace {

// A cursor is taken within 0.5 % of the signal area's width (20 of the Y/T
// plot's 4000 units).
float reachOf(const PlotLayout& l) { return float(l.SignalArea.lWidth) / 200; }

// All four edges count as inside, so a point on an edge shared by two regions lies in both and the
// order of the tests in move() decides.
bool within(const PlotRegion& r, float x, float y) {
    return x >= float(r.lLeft) && x <= float(r.lLeft + r.lWidth) && y >= float(r.lTop) &&
           y <= float(r.lTop + r.lHeight);
}

bool withinHeight(const PlotRegion& r, float y) { return y >= float(r.lTop) && y <= float(r.lTop + r.lHeight); }

int32_t nearest(float v) { return int32_t(roundHalfEven(double(v))); }

MouseAction pointer(PlotPointer p) {
    MouseAction a{MouseAction::Pointer};
    a.pointer = p;
    return a;
}

MouseAction band(int32_t x1, int32_t x2) {
    MouseAction a{MouseAction::Band};
    a.x1 = x1;
    a.x2 = x2;
    return a;
}

}  // namespace

std::vector<MouseAction> PlotMouse::move(int button, float x, float y, const MouseWorld& w) {
    std::vector<MouseAction> out;
    // The mask must be the left button alone; with a second button down the movement counts as not
    // held.
    const bool held = button == kMouseLeft;
    const PlotLayout& l = w.layout;

    // The zoom scale and both cursors' x in the signal area, while cursors
    // are shown on a painted plot. A drag that cannot be followed ends.
    std::optional<float> k;
    int32_t screenA = 0, screenB = 0;
    if (w.boCursorOn && w.boGraphPainted) {
        const CursorAxis axis = CursorAxis::over(w.lZoom_Start, w.lZoom_Stop, l.SignalArea.lWidth);
        const auto a = axis.screenX(w.lCursorA_XPos);
        const auto b = axis.screenX(w.lCursorB_XPos);
        // One cursor without a screen position is enough to give up both for this movement.
        if (a && b) {
            k = axis.scale;
            screenA = *a;
            screenB = *b;
        } else {
            MouseAction f{MouseAction::Fault};
            f.fault = {11, QStringLiteral("the zoom window is empty")};
            out.push_back(f);
        }
    }
    // This also protects the scale: a drag flag left set would lead to the code below that reads k
    // while it is empty.
    if (!k) bDragCursorA = bDragCursorB = 0;

    boOverTitle = false;

    // Besides movements inside the strip, a release left or right of it at its height is taken, so
    // that a band pulled past an end still finishes.
    if (!w.boViewSignal_XY && w.boGraphPainted &&
        (within(l.ZoomStrip, x, y) || (bDragZoom == 1 && button == kMouseNone && withinHeight(l.ZoomStrip, y)))) {
        zoomStrip(out, held, x, w);
        return out;
    }
    if (within(l.TitleStrip, x, y) && w.boGraphPainted && !w.boViewOnly) {
        out.push_back(pointer(PlotPointer::TextBar));
        boOverTitle = true;
        return out;
    }

    const bool inSignalHeight = withinHeight(l.SignalArea, y);
    const float reach = reachOf(l);
    const bool reachA = k && inSignalHeight && std::fabs(x - float(screenA)) <= reach;
    const bool reachB = k && inSignalHeight && std::fabs(x - float(screenB)) <= reach;
    bool cursorB;
    // A drag under way wins over nearness, so a dragged cursor is not exchanged for the other when
    // they cross. With no drag and both in reach, A is taken.
    if (bDragCursorA == 1 || (bDragCursorB == 0 && reachA)) cursorB = false;
    else if (bDragCursorB == 1 || (bDragCursorA == 0 && reachB)) cursorB = true;
    else {
        out.push_back(pointer(PlotPointer::Arrow));
        return out;
    }

    uint8_t& flag = cursorB ? bDragCursorB : bDragCursorA;
    const int32_t position = cursorB ? w.lCursorB_XPos : w.lCursorA_XPos;
    const PlotRegion& sa = l.SignalArea;
    if (position >= sa.lLeft && position <= sa.lLeft + sa.lWidth) {
        out.push_back(pointer(PlotPointer::WestEast));
        // The press moves nothing. The second branch does not ask for the button, so the release
        // still moves the cursor to where it happened before the flag is cleared.
        if (held && flag == 0) {
            flag = 1;
        } else if (flag == 1) {
            // With a zoom start of 1000 and a scale of 2, x = 500 gives 1000 + 250 = 1250; x =
            // -300 gives 850, which is clamped to 1000. Clamping comes before the conversion to a
            // 32-bit integer.
            double next = double(w.lZoom_Start) + roundHalfEven(double(x) / double(*k));
            next = std::clamp(next, double(w.lZoom_Start), double(w.lZoom_Stop));
            MouseAction m{MouseAction::MoveCursor};
            m.cursorB = cursorB;
            m.position = int32_t(next);
            out.push_back(m);
        }
    }
    if (!held) flag = 0;
    return out;
}

void PlotMouse::zoomStrip(std::vector<MouseAction>& out, bool held, float x, const MouseWorld& w) {
    const PlotLayout& l = w.layout;
    out.push_back(pointer(PlotPointer::Own));
    if (held) {
        if (bDragZoom == 0) {
            bDragZoom = 1;
            // X1 stays fixed for the whole drag, while X2 = -1 keeps the next movement from taking
            // back a band that was never drawn.
            lZoomDragX1 = nearest(x);
            lZoomDragX2 = -1;
            return;
        }
        // The band is drawn to the whole unit it is kept at, so that taking
        // it back meets the same pixels.
        if (lZoomDragX2 != -1) out.push_back(band(lZoomDragX1, lZoomDragX2));
        lZoomDragX2 = nearest(x);
        out.push_back(band(lZoomDragX1, lZoomDragX2));
        return;
    }
    if (bDragZoom != 1) {
        bDragZoom = 0;
        return;
    }
    bDragZoom = 0;
    lZoomDragX2 = nearest(x);
    // For a strip and a signal area both 4000 wide, m is 400 and snap is 20.
    const int32_t m = int32_t(roundHalfEven(l.ZoomStrip.lWidth / 10.0));
    const double snap = l.SignalArea.lWidth / 200.0;
    int32_t start = std::min(lZoomDragX1, lZoomDragX2);
    int32_t stop = std::max(lZoomDragX1, lZoomDragX2);
    // A drag from 1000 to 1300 spans only 300, so the window becomes 1000 to 1400. The 64-bit
    // difference cannot overflow.
    if (std::abs(int64_t(lZoomDragX2) - int64_t(lZoomDragX1)) <= m) stop = start + m;
    const int32_t last = l.SignalArea.lWidth - 1;
    if (start < snap) start = 0;
    // At width 4000 a stop of 3985 becomes 3999. A click at 4000 has its stop of 4400 cut to 3999,
    // and its start then falls back to 3599.
    if (double(l.SignalArea.lWidth) - stop < snap || stop > last) stop = last;
    // A band beyond the record's end would leave no window: it keeps the
    // minimum width before the end.
    if (start >= stop) start = stop - m;
    MouseAction z{MouseAction::Zoom};
    z.x1 = start;
    z.x2 = stop;
    out.push_back(z);
}

}  // namespace trevio
