/*
 * Runs the spectrum chart on the shared plot host: it supplies the style and log names, passes
 * paints to the view and logs the faults that the cursor paints give back. A mouse move takes the
 * page from the source and the cursor positions from the host, turns them into a list of actions
 * and carries these out in order on the plot box's canvas. The zoom window belongs to the source,
 * the cursor positions to the host.
 */
#include "display/SpectrumHost.h"

#include "display/PlotMouse.h"
#include "display/PlotPicture.h"

namespace trevio {

TrapSite SpectrumFrame::trapSite(const QString& procedure) const {
    // The page is the FFT chart's; the cursors' steps are logged under the
    // form whose cursor procedures they share.
    QString owner = QStringLiteral("frmFFTchart");
    if (procedure == QLatin1String("subFFTPaintGrafik")) owner = QStringLiteral("frmFFTChart");
    else if (procedure == QLatin1String("subFFT_PaintCursor") || procedure == QLatin1String("subPaintCursText"))
        owner = QStringLiteral("frmQVDarvo");
    return TrapSite::form(procedure, owner, QStringLiteral("-"));
}

void SpectrumFrame::loadStyle(bool boScreen) {
    PaintSetWindow w;
    w.windowName = QStringLiteral("frmFFTChart");
    w.sInstrumentInfo = QStringLiteral("-");
    // The box size is read on each call, so a style loaded after a resize fits the new size.
    w.plotTwips = box().sizeTwips();
    w.pens = PaintSetWindow::Pens::Fft;
    subPaintSet(style(), boScreen, w);
}

SpectrumHost::SpectrumHost(PlotPicture& box, SpectrumSource& source)
    : frame_(box), source_(source) {
    // The flag names the cursor, false for A and true for B, so A starts at 50 and B at 100.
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

void SpectrumHost::mouseMove(int button, float x, float y) {
    Canvas& c = frame_.box().canvas();
    const SpectrumPage page = source_.spectrumPage(false);
    MouseWorld world;
    // Both flags are fixed at true, so the mouse logic treats the chart as painted with its
    // cursors on.
    world.boGraphPainted = true;
    world.boCursorOn = true;
    world.layout = frame_.layout();
    world.lZoom_Start = page.start;
    world.lZoom_Stop = page.stop;
    world.lCursorA_XPos = cursors().position(false);
    world.lCursorB_XPos = cursors().position(true);
    for (const MouseAction& a : mouse().move(button, x, y, world)) {
        switch (a.kind) {
        case MouseAction::Pointer:
            frame_.box().setCursor(a.pointer == PlotPointer::Own        ? Qt::CrossCursor
                                   : a.pointer == PlotPointer::TextBar  ? Qt::IBeamCursor
                                   : a.pointer == PlotPointer::WestEast ? Qt::SizeHorCursor
                                                                        : Qt::ArrowCursor);
            break;
        case MouseAction::MoveCursor:
            // The cursor is drawn with the not-xor pen, so painting it again at the old position
            // erases it. To drag A from 50 to 60, the first call removes the line at 50, then the
            // position changes, and the second draws at 60. Moving first would leave the old line
            // standing.
            paintCursors(c, false, !a.cursorB, a.cursorB);
            cursors().moveTo(a.cursorB, a.position);
            paintCursors(c, false, !a.cursorB, a.cursorB);
            break;
        case MouseAction::Band:
            c.setDrawMode(kDrawModeNotXorPen);
            view_.zoomBand(c, a.x1, a.x2);
            // The canvas keeps its draw mode between drawings, so the copy pen must be put back or
            // later painting would mix with the picture.
            c.setDrawMode(kDrawModeCopyPen);
            break;
        case MouseAction::Zoom:
            // The source gets the new window before the repaint, since the page is described by
            // the source.
            source_.zoomTo(a.x1, a.x2);
            paint(c, false);
            break;
        case MouseAction::Fault: break;  // the cursors wait for a zoom window that holds bins
        }
    }
}

}  // namespace trevio
