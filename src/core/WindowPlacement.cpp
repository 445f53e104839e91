/*
 * Reads, applies and corrects the position of a window in the multiple-document area, working on
 * its frame. Applying a normal placement also stores its twip values as a property of the frame;
 * reading compares them with the current pixels, so repeated saving and restoring does not add up
 * rounding errors.
 */
#include "core/WindowPlacement.h"

#include <QMdiSubWindow>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include "core/Twips.h"

#include <algorithm>

namespace trevio {

namespace {

// The normal geometry in twips that the last placement gave a window; kept
// on its frame, so that it goes with the window.
constexpr char kPlacedTwips[] = "trevioPlacedTwips";

QWidget* frameOf(const QWidget* window) { return windowFrame(window); }

}  // namespace

// Only the direct parent counts: the cast gives nullptr when the window has no parent or one of
// another class.
QWidget* windowFrame(const QWidget* window) {
    if (!window) return nullptr;
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

void keepInsideArea(QWidget* window) {
    QWidget* frame = frameOf(window);
    QWidget* area = frame ? frame->parentWidget() : nullptr;
    if (!area || frame->isMinimized() || frame->isMaximized()) return;
    QRect visible = area->rect();
    if (QScreen* screen = area->screen()) {
        const QRect available = screen->availableGeometry();
        // The screen's free area in the area's own coordinates. When the two do not overlap, the
        // whole area remains the limit.
        const QRect shown = visible & QRect(area->mapFromGlobal(available.topLeft()), available.size());
        if (!shown.isEmpty()) visible = shown;
    }
    const QRect r = frame->geometry();
    // The far edge is applied first and the near edge last, so the near edge wins for a frame that
    // is too large: with 800 visible from 0 and a frame 1000 wide, min gives at most -200 and max
    // brings it to 0.
    const int x = std::max(visible.left(), std::min(r.x(), visible.left() + visible.width() - r.width()));
    const int y = std::max(visible.top(), std::min(r.y(), visible.top() + visible.height() - r.height()));
    if (x != r.x() || y != r.y()) frame->move(x, y);
}

WindowPlacement fncWindowPlacement(const QWidget* window) {
    WindowPlacement p;
    if (!window) return p;
    const QWidget* frame = frameOf(window);
    if (!frame) frame = window;
    if (frame->isMinimized()) p.bWindowState = 1;
    else if (frame->isMaximized()) p.bWindowState = 2;
    const QRect r = frame->geometry();
    // A twip value stays as given while the window still stands on the pixel
    // it was rounded to; a value the user changed is read from the pixels.
    const QVariantList placed = frame->property(kPlacedTwips).toList();
    // k is the place in the stored list. Each value is compared by itself, so a window that was
    // only moved keeps its given width and height.
    auto held = [&](int k, int px) {
        const int given = placed.size() == 4 ? placed[k].toInt() : 0;
        return placed.size() == 4 && twipsToPx(given) == px ? given : pxToTwips(px);
    };
    p.lLeft = held(0, r.x());
    p.lTop = held(1, r.y());
    p.lWidth = held(2, r.width());
    p.lHeight = held(3, r.height());
    return p;
}

void subApplyPlacement(QWidget* window, const WindowPlacement& placement) {
    if (!window) return;
    QWidget* frame = frameOf(window);
    if (!frame) frame = window;
    switch (placement.bWindowState) {
        case 0:
            // The state comes first, so that the geometry is given to a window that is already
            // normal.
            frame->setWindowState(Qt::WindowNoState);
            frame->setGeometry(twipsToPx(placement.lLeft), twipsToPx(placement.lTop),
                               twipsToPx(placement.lWidth), twipsToPx(placement.lHeight));
            // The order must match the places that fncWindowPlacement reads: left, top, width,
            // height.
            frame->setProperty(kPlacedTwips,
                               QVariantList{placement.lLeft, placement.lTop, placement.lWidth, placement.lHeight});
            break;
        case 1: frame->setWindowState(Qt::WindowMinimized); break;
        default: frame->setWindowState(Qt::WindowMaximized); break;
    }
}

}  // namespace trevio
