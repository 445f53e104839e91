#include "display/plot/SpectrumHost.h"

#include "display/plot/PlotMouse.h"
#include "display/plot/PlotPicture.h"

namespace trevio {

SpectrumHost::SpectrumHost(PlotPicture& box, SpectrumSource& source)
    : frame_(box, source), source_(source) {
    cursors().setPosition(false, 50);
    cursors().setPosition(true, 100);
    // Bin 0 is the mean: no cursor is dragged onto it.
    cursors().setLowest(1);
}

void SpectrumHost::paint(Canvas& hZiel, bool boprint) { paintView(view_, hZiel, boprint); }

void SpectrumHost::paintCursors(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    log(view_.paintCursors(hZiel, boprint, boPaintCurA, boPaintCurB));
}

void SpectrumHost::paintCursorText(Canvas& hZiel) { log(view_.paintCursorText(hZiel)); }

std::vector<FaultNote> SpectrumHost::cursorsInPaint(Canvas& hZiel, bool boprint) {
    return view_.paintCursors(hZiel, boprint, true, true);
}

void SpectrumHost::mouseMove(int button, float x, float y) {
    const SpectrumParams page = frame_.currentParams(false);
    MouseWorld world;
    world.boGraphPainted = true;
    world.boCursorOn = true;
    world.layout = frame_.layout();
    world.lZoom_Start = page.lZoom_Start;
    world.lZoom_Stop = page.lZoom_Stop;
    // A movement the mouse cannot follow (zoomed bins that hold none) is no
    // fault here: the cursors wait for bins to stand on.
    mouseMoved(button, x, y, world);
}

void SpectrumHost::showPointer(PlotPointer pointer) {
    frame_.box().setCursor(pointer == PlotPointer::Own        ? Qt::CrossCursor
                           : pointer == PlotPointer::TextBar  ? Qt::IBeamCursor
                           : pointer == PlotPointer::WestEast ? Qt::SizeHorCursor
                                                              : Qt::ArrowCursor);
}

bool SpectrumHost::takeCursorAway(bool cursorB) {
    // The cursor moves whether or not its marks could be taken away.
    drawCursorsOnBox(!cursorB, cursorB);
    return true;
}

void SpectrumHost::drawCursorsOnBox(bool a, bool b) { paintCursors(frame_.box().canvas(), false, a, b); }

void SpectrumHost::zoomChosen(int32_t from, int32_t to) {
    source_.zoomTo(from, to);
    paint(frame_.box().canvas(), false);
}

}  // namespace trevio
