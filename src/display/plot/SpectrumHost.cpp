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

namespace {

// The FFT window's cursors, for one drawing: on the bins of the paint value
// given, marked on the drawn traces at their heights in the traces' colours,
// the readout of frequencies and levels.
class SpectrumCursors final : public CursorView {
public:
    SpectrumCursors(const SpectrumHost& host, const SpectrumParams& p) : host_(host), p_(p) {}

    CursorAxis cursorAxis() const override { return {p_.lZoom_Start, p_.lZoom_Stop, SpectrumPlot::binScale(p_)}; }
    QString cursorProcedure() const override { return QStringLiteral("subFFT_PaintCursor"); }
    QString readoutProcedure() const override { return QStringLiteral("subPaintCursText"); }
    CursorPens cursorPens() const override { return {.notXorOnPaper = true}; }
    void cursorMarks(bool, int32_t bin, int32_t, ColorValue,
                     const std::function<void(float y, ColorValue color)>& mark) override {
        host_.view().cursorMarks(p_, bin, mark);
    }
    void cursorReadout(ReadoutPen& pen) override {
        host_.view().cursorReadout(pen, p_, host_.cursors().position(false), host_.cursors().position(true));
    }

private:
    const SpectrumHost& host_;
    const SpectrumParams& p_;
};

}  // namespace

std::vector<FaultNote> SpectrumHost::drawCursors(Canvas& c, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    const SpectrumParams p = frame_.currentParams(boprint);
    SpectrumCursors view(*this, p);
    return cursors().paint(c, frame_, p.print, boPaintCurA, boPaintCurB, view);
}

void SpectrumHost::paintCursors(Canvas& hZiel, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    log(drawCursors(hZiel, boprint, boPaintCurA, boPaintCurB));
}

std::vector<FaultNote> SpectrumHost::cursorsInPaint(Canvas& hZiel, bool boprint) {
    return drawCursors(hZiel, boprint, true, true);
}

void SpectrumHost::paintCursorText(Canvas& hZiel) {
    std::vector<FaultNote> notes;
    const SpectrumParams p = frame_.currentParams(false);
    SpectrumCursors view(*this, p);
    cursors().paintReadout(hZiel, frame_, view, notes);
    log(notes);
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
