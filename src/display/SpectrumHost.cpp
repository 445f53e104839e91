#include "display/SpectrumHost.h"

#include <algorithm>

#include "display/PlotMouse.h"
#include "display/PlotPicture.h"

namespace trevio {

SpectrumHost::SpectrumHost(PlotPicture& box, SpectrumSource& source)
    : frame_(box, source), source_(source) {}

void SpectrumHost::paint(Canvas& hZiel, bool boprint) { paintView(view_, hZiel, boprint); }

void SpectrumHost::paintCursors(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    log(view_.paintCursors(hZiel, boprint, boPaintCurA, boPaintCurB));
}

void SpectrumHost::paintCursorText(Canvas& hZiel) { log(view_.paintCursorText(hZiel)); }

std::vector<FaultNote> SpectrumHost::cursorsInPaint(Canvas& hZiel, bool boprint) {
    return view_.paintCursors(hZiel, boprint, true, true);
}

void SpectrumHost::mouseMove(int button, float x, float y) {
    Canvas& c = frame_.box().canvas();
    const SpectrumParams page = frame_.currentParams(false);
    MouseWorld world;
    world.boGraphPainted = true;
    world.boCursorOn = true;
    world.layout = frame_.layout();
    world.lZoom_Start = page.lZoom_Start;
    world.lZoom_Stop = page.lZoom_Stop;
    world.lCursorA_XPos = page.cursorA;
    world.lCursorB_XPos = page.cursorB;
    for (const MouseAction& a : mouse().move(button, x, y, world)) {
        switch (a.kind) {
        case MouseAction::Pointer:
            frame_.box().setCursor(a.pointer == PlotPointer::Own        ? Qt::CrossCursor
                                   : a.pointer == PlotPointer::TextBar  ? Qt::IBeamCursor
                                   : a.pointer == PlotPointer::WestEast ? Qt::SizeHorCursor
                                                                        : Qt::ArrowCursor);
            break;
        case MouseAction::MoveCursor:
            paintCursors(c, false, !a.cursorB, a.cursorB);
            source_.moveCursor(a.cursorB, std::max(a.position, 1));
            paintCursors(c, false, !a.cursorB, a.cursorB);
            break;
        case MouseAction::Band:
            c.setDrawMode(kDrawModeNotXorPen);
            view_.zoomBand(c, a.x1, a.x2);
            c.setDrawMode(kDrawModeCopyPen);
            break;
        case MouseAction::Zoom:
            source_.zoomTo(a.x1, a.x2);
            paint(c, false);
            break;
        case MouseAction::Fault: break;  // the cursors wait for a zoom window that holds bins
        }
    }
}

}  // namespace trevio
