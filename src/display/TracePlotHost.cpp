/*
 * Runs the two views of a plot window, yt_ and xy_, and turns mouse movements and clicks into
 * cursor, zoom and title changes. Paint requests go to paintView with one of the views. Cursor
 * drawing first turns both positions into screen columns, then gathers a scene, draws the marks
 * and finally writes the readout, with errors collected as notes. A zoom made while an action runs
 * is only remembered in bandRepaintPending_, until a whole screen paint of yt_ or
 * afterWindowAction settles it.
 */
#include "display/TracePlotHost.h"

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/PlotPicture.h"

namespace trevio {

TracePlotHost::TracePlotHost(const PlotWindow& window) : TracePlotHost(window, plotProfile(window.model)) {}

TracePlotHost::TracePlotHost(const PlotWindow& window, const PlotProfile& profile)
    : frame_(window) {
    frame_.setProfile(profile);
}

// Paints yt_ whatever view the record selects; paintShownView is the one that follows the
// selection.
void TracePlotHost::paintScreen(const PlotPhases& phases) { subPaintGrafik(w_.Picture2.canvas(), false, phases); }

void TracePlotHost::subPaintGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases) {
    paintView(yt_, hZiel, boprint, phases);
}

void TracePlotHost::subPaintXYGrafik(Canvas& hZiel, bool boprint, const PlotPhases& phases) {
    paintView(xy_, hZiel, boprint, phases);
}

void TracePlotHost::paintShownView() {
    if (w_.record.boViewSignal_XY) subPaintXYGrafik(w_.Picture2.canvas(), false);
    else paintScreen();
}

// A print, a partial paint, the other view or another canvas does not bring the new zoom to the
// screen, so the pending flag then stays set.
void TracePlotHost::beforePaint(PlotView& view, Canvas& c, bool boprint, const PlotPhases& phases) {
    // A zoom window waiting for its repaint gets it now.
    if (&view == &yt_ && !boprint && phases.all() && &c == &w_.Picture2.canvas()) bandRepaintPending_ = false;
}

// The spectrum is fed by the time view alone; painting xy_ passes nothing on.
void TracePlotHost::afterScreenPaint(PlotView& view) {
    if (&view == &yt_) handOffToFft(false);
}

// Uses the screen columns as paintCursors last stored them, so they have to be current before a
// scene is made.
CursorScene TracePlotHost::cursorScene() const {
    CursorScene scene{w_.record, frame_.currentParams(), frame_.style(), {}, {}, lCursorA_ScreenX, lCursorB_ScreenX};
    for (const CursorRow& row : profile().cursors.marks)
        scene.marks.push_back({row, frame_.traceView(TraceRow{row.source})});
    for (const CursorRow& row : profile().cursors.lines)
        scene.lines.push_back({row, frame_.traceView(TraceRow{row.source})});
    return scene;
}

namespace {

// The notes of the traces of the rows: each one's fault (named by its
// label), or none.
void noteCursorFaults(std::vector<FaultNote>& notes, const QString& procedure, const std::vector<CursorTrace>& rows,
                      const CursorFaults& faults) {
    for (const CursorTrace& row : rows) {
        std::optional<Fault> fault;
        // Faults are looked up by label, so rows that share a label get the same one. A row
        // without a fault still adds its note, with none in it.
        if (const auto f = faults.constFind(row.row.label); f != faults.constEnd())
            fault = Fault{f->number, row.row.label + QStringLiteral(": ") + f->cause};
        notes.push_back({procedure, procedure + QLatin1Char('/') + row.row.label, fault});
    }
}

}  // namespace

std::vector<FaultNote> TracePlotHost::cursors(Canvas& c, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    std::vector<FaultNote> notes;
    // The readout needs the screen columns that paintCursors stores, so it is left out when that
    // failed.
    if (paintCursors(c, boprint, boPaintCurA, boPaintCurB, notes)) paintReadout(c, notes);
    return notes;
}

void TracePlotHost::subPaintCursor(Canvas& c, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    log(cursors(c, boprint, boPaintCurA, boPaintCurB));
}

// Hands the notes back instead of logging them, unlike subPaintCursor.
std::vector<FaultNote> TracePlotHost::cursorsInPaint(Canvas& c, bool boprint) {
    if (!w_.record.boCursorOn) return {};
    return cursors(c, boprint, true, true);
}

// A fault of a single trace ends up in the notes and still returns true; false means that an
// exception stopped the drawing.
bool TracePlotHost::paintCursors(Canvas& c, bool boprint, bool boPaintCurA, bool boPaintCurB,
                            std::vector<FaultNote>& notes) {
    const QString procedure = QStringLiteral("subPaintCursor");
    const SettingsRecord& r = w_.record;
    try {
        const auto a = cursorScreenX(r.lCursorA_XPos, r.lZoom_Start, r.lZoom_Stop);
        const auto b = cursorScreenX(r.lCursorB_XPos, r.lZoom_Start, r.lZoom_Stop);
        // Both positions are checked before either is stored, so a failure leaves the former
        // screen columns in place.
        if (!a || !b) {
            const bool empty = float(r.lZoom_Stop) == float(r.lZoom_Start);
            throw ProcError(empty ? 11 : 6, empty ? QStringLiteral("Division by zero") : QStringLiteral("Overflow"));
        }
        lCursorA_ScreenX = *a;
        lCursorB_ScreenX = *b;
        const CursorScene scene = cursorScene();
        CursorFaults faults;
        CursorPainter::paint(c, scene, boprint, boPaintCurA, boPaintCurB, &faults);
        noteCursorFaults(notes, procedure, scene.marks, faults);
        notes.push_back({procedure, procedure, std::nullopt});
    } catch (const std::exception& e) {
        const auto [number, text] = describeException(e);
        // The drawing may have stopped with another pen mode set. A second error while resetting
        // it is swallowed, so that the first one is still noted.
        try {
            c.setDrawMode(kDrawModeCopyPen);
        } catch (...) {
        }
        notes.push_back({procedure, procedure, Fault{number, text}});
        return false;
    }
    return true;
}

void TracePlotHost::subPaintCursText(Canvas& c) {
    std::vector<FaultNote> notes;
    paintReadout(c, notes);
    log(notes);
}

// Composes all lines before the first is written, so an exception while composing them leaves the
// old readout standing.
void TracePlotHost::paintReadout(Canvas& c, std::vector<FaultNote>& notes) {
    const QString procedure = QStringLiteral("subPaintCursText");
    try {
        const CursorScene scene = cursorScene();
        CursorFaults faults;
        const std::vector<ReadoutLine> lines = CursorReadout::lines(scene, &faults);
        CursorPainter::writeReadout(c, scene, lines);
        if (!painting()) {
            // The readout's box reaches the info column's lower frame line:
            // outside a paint (a cursor drag) the frame is drawn again, as the
            // paint draws it after the readout.
            const PlotRegion& ic = frame_.layout().InfoColumn;
            c.setDrawWidth(style().bWidthFrame);
            c.Box(ic.lLeft, ic.lTop, ic.lLeft + ic.lWidth, ic.lTop + ic.lHeight, style().lColor[kColorGrid2]);
            c.setDrawWidth(1);
        }
        noteCursorFaults(notes, procedure, scene.lines, faults);
        notes.push_back({procedure, procedure, std::nullopt});
    } catch (const std::exception& e) {
        const auto [number, text] = describeException(e);
        notes.push_back({procedure, procedure, Fault{number, text}});
    }
}

// Collects the state into world, lets mouse() decide what the movement means, and carries out the
// resulting actions in their order. One exception ends the remaining actions and becomes the fault
// that is noted.
void TracePlotHost::Picture2_MouseMove(int button, int shift, float x, float y, bool actionRunning) {
    (void)shift;
    const QString procedure = QStringLiteral("Picture2_MouseMove");
    SettingsRecord& r = w_.record;
    MouseWorld world;
    // Fills just the PaintParams part of world; the fields of MouseWorld itself follow one by one.
    static_cast<PaintParams&>(world) = frame_.currentParams();
    world.boGraphPainted = w_.boGraphPainted;
    world.boCursorOn = r.boCursorOn;
    world.boViewOnly = w_.boViewOnly;
    world.boViewSignal_XY = r.boViewSignal_XY;
    world.lCursorA_XPos = r.lCursorA_XPos;
    world.lCursorB_XPos = r.lCursorB_XPos;
    std::optional<Fault> fault;
    try {
        ScreenCanvas& c = w_.Picture2.canvas();
        // A band drawn by the mouse is gone once the picture was cleared by
        // a whole repaint (of either view) since the last movement.
        if (c.clears() != clearsSeen_) {
            clearsSeen_ = c.clears();
            mouse().fullRepaint();
        }
        for (const MouseAction& a : mouse().move(button, x, y, world)) {
            switch (a.kind) {
            case MouseAction::Pointer:
                w_.Picture2.setPointer(a.pointer, model(w_.model).magnifierPointer);
                break;
            case MouseAction::MoveCursor: {
                // The cursor is taken away and drawn at its new place; the
                // readout the second drawing writes replaces the first's.
                std::vector<FaultNote> notes;
                // Must run while the record still holds the old position, as that is where the
                // cursor is taken away. The two flags pick out the cursor being moved, so the
                // other stays untouched.
                const bool removed = paintCursors(c, false, !a.cursorB, a.cursorB, notes);
                log(notes);
                // Without the removal the record keeps the old position and no second cursor is
                // drawn.
                if (!removed) break;
                (a.cursorB ? r.lCursorB_XPos : r.lCursorA_XPos) = a.position;
                subPaintCursor(c, false, !a.cursorB, a.cursorB);
                break;
            }
            case MouseAction::Band: {
                const PlotRegion& z = frame_.layout().ZoomStrip;
                c.setDrawMode(kDrawModeNotXorPen);
                // One pen for drawing and taking back, whatever drew last.
                c.setDrawWidth(1);
                // Inverting the same rectangle twice restores the picture, so this one action
                // serves for drawing a band and for taking it back.
                c.FilledBox(a.x1, z.lTop, a.x2, z.lTop + z.lHeight, style().lColor[kColorZoomMask]);
                c.setDrawMode(kDrawModeCopyPen);
                break;
            }
            case MouseAction::Zoom:
                // The record takes the new zoom at once, even when the repaint has to wait for the
                // running action.
                r.lZoom_Start = a.x1;
                r.lZoom_Stop = a.x2;
                if (actionRunning) bandRepaintPending_ = true;
                else paintScreen();
                break;
            case MouseAction::Fault:
                fault = a.fault;
                break;
            }
        }
    } catch (const std::exception& e) {
        const auto [number, text] = describeException(e);
        fault = Fault{number, text};
    }
    if (fault) subBusyOff();
    // Noted after every movement, with an empty fault when all went well.
    note(procedure, fault);
}

void TracePlotHost::afterWindowAction() {
    if (!bandRepaintPending_) return;
    // Cleared before painting, so a paint that throws does not leave the request standing.
    bandRepaintPending_ = false;
    paintScreen();
}

void TracePlotHost::Picture2_Click(bool actionRunning) {
    // A modal box would stall a running action: the click then does nothing.
    if (!mouse().clickEditsTitle() || actionRunning) return;
    const std::optional<QString> answer = ui().inputBox(fncText(114), QString(), sTitle().trimmed());
    // Cancelling and confirming an empty text both keep the old title.
    if (!answer || answer->isEmpty()) return;
    sTitle() = fixedField(answer->left(80), 80);
    // Only the last of the four phases is asked for, so the curves are not painted again for a new
    // title.
    subPaintGrafik(w_.Picture2.canvas(), false, PlotPhases{false, false, false, true});
}

// Does nothing for a print, for a list index outside 1 .. kListEntries − 1, or for an entry whose
// FFT window slot has a blank key.
void TracePlotHost::handOffToFft(bool boprint) {
    if (boprint) return;
    const int idx = w_.iInstListIndex;
    if (idx < 1 || idx >= kListEntries) return;
    Global& gl = g();
    ListEntryCommon& entry = w_.boViewOnly ? static_cast<ListEntryCommon&>(gl.MeasurementList[std::size_t(idx)])
                                           : static_cast<ListEntryCommon&>(gl.InstrumentList[std::size_t(idx)]);
    if (entry.FftWindowSlot.sKey.trimmed().isEmpty()) return;
    const SettingsRecord& r = w_.record;
    if (r.boViewSignal_A || r.boViewSignal_B || r.boViewSignal_ADD1) {
        // Set before the data is sent, so the flag already holds during the call. Without fft_ the
        // flag alone is updated.
        entry.boFftDataValid = true;
        if (fft_) fft_->subSendDataFFT();
    } else {
        entry.boFftDataValid = false;
    }
}

}  // namespace trevio
