/*
 * Joins a window's Y/T and X/Y views to one frame, one pair of cursors and one mouse. Both views
 * are painted through paintView, and the overrides here add the cursors, settle a waiting zoom
 * repaint and hand the traces to the FFT window. A mouse movement is packed with the window's
 * state into a value for mouseMoved, and the resulting actions are carried out by overrides such
 * as zoomChosen and takeCursorAway. Cursor drawing gathers its faults as notes, which are logged
 * here outside a paint and returned to the caller within one.
 */
#include "display/plot/TracePlotHost.h"

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "display/plot/PlotPicture.h"

namespace trevio {

TracePlotHost::TracePlotHost(const PlotWindow& window) : TracePlotHost(window, plotProfile(window.model)) {}

TracePlotHost::TracePlotHost(const PlotWindow& window, const PlotProfile& profile)
    : frame_(window) {
    frame_.setProfile(profile);
    // The cursors stand where the record has them: its files keep them.
    cursors().keepPositionsIn(w_.record.lCursorA_XPos, w_.record.lCursorB_XPos);
}

// Paints the Y/T plot even while the record shows X/Y; paintShownView is the call that follows
// boViewSignal_XY.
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

// A partial paint, a printout, another canvas or the X/Y view leaves the flag set, since none of
// them shows the new zoom window on the whole Y/T plot box.
void TracePlotHost::beforePaint(PlotView& view, Canvas& c, bool boprint, const PlotPhases& phases) {
    // A zoom window waiting for its repaint gets it now.
    if (&view == &yt_ && !boprint && phases.all() && &c == &w_.Picture2.canvas()) bandRepaintPending_ = false;
}

void TracePlotHost::afterScreenPaint(PlotView& view) {
    if (&view == &yt_) handOffToFft(false);
}

CursorScene TracePlotHost::cursorScene() const {
    CursorScene scene{w_.record,           frame_.currentParams(),   frame_.style(), {}, {},
                      cursors().screenX(false), cursors().screenX(true)};
    // The trace row is built from the source alone, so its other fields keep their defaults; the
    // label used for faults comes from the cursor row stored beside it.
    for (const CursorRow& row : profile().cursors.marks)
        scene.marks.push_back({row, frame_.traceView(TraceRow{row.source})});
    for (const CursorRow& row : profile().cursors.lines)
        scene.lines.push_back({row, frame_.traceView(TraceRow{row.source})});
    return scene;
}

namespace {

// The notes of the traces of the rows: each one's fault (named by its
// label), or none.
void noteCursorFaults(std::vector<FaultNote>& notes, const QString& procedure, const std::vector<CursorRow>& rows,
                      const CursorFaults& faults) {
    for (const CursorRow& row : rows) {
        std::optional<Fault> fault;
        // Faults are found by label, so rows sharing a label get the same fault. A row labelled A
        // in subPaintCursor is noted under "subPaintCursor/A", with "A: " before the cause.
        if (const auto f = faults.constFind(row.label); f != faults.constEnd())
            fault = Fault{f->number, row.label + QStringLiteral(": ") + f->cause};
        notes.push_back({procedure, procedure + QLatin1Char('/') + row.label, fault});
    }
}

// The instrument window's cursors, for one drawing: on the record's zoom
// window, marked on the shown traces at the samples the readout reads.
class TraceCursors final : public CursorView {
public:
    explicit TraceCursors(const TracePlotHost& host) : host_(host) {}

    CursorAxis cursorAxis() const override {
        const SettingsRecord& r = host_.frame().window().record;
        return CursorAxis::over(r.lZoom_Start, r.lZoom_Stop, 4000);
    }
    QString cursorProcedure() const override { return QStringLiteral("subPaintCursor"); }
    QString readoutProcedure() const override { return QStringLiteral("subPaintCursText"); }
    CursorPens cursorPens() const override {
        return {.notXorOnPaper = false, .tellsBackgrounds = true, .copyPenAfterFault = true};
    }
    void cursorMarks(bool, int32_t, int32_t x, ColorValue colour,
                     const std::function<void(float y, ColorValue color)>& mark) override {
        // One scene for the marks of both cursors, as they were placed.
        if (!scene_) scene_.emplace(host_.cursorScene());
        // The namespace is needed: the plain name would find this method instead of the free
        // function. Faults gather in markFaults_ until marksDrawn turns them into notes.
        trevio::cursorMarks(*scene_, x, colour, mark, &markFaults_);
    }
    void marksDrawn(std::vector<FaultNote>& notes) override {
        noteCursorFaults(notes, cursorProcedure(), host_.profile().cursors.marks, markFaults_);
    }
    // Builds a new scene instead of reusing the one of the marks, so the text follows the cursor
    // positions and samples of this moment. It fills lineFaults_, so readoutWritten has to come
    // after it.
    void cursorReadout(ReadoutPen& pen) override {
        const CursorScene scene = host_.cursorScene();
        const std::vector<ReadoutLine> lines = CursorReadout::lines(scene, &lineFaults_);
        CursorReadout::write(pen, host_.style(), lines);
    }
    void readoutWritten(Canvas& c, std::vector<FaultNote>& notes) override {
        if (!host_.painting()) {
            // The readout's box reaches the info column's lower frame line:
            // outside a paint (a cursor drag) the frame is drawn again, as the
            // paint draws it after the readout.
            const PlotRegion& ic = host_.layout().InfoColumn;
            c.setDrawWidth(host_.style().bWidthFrame);
            c.Box(ic.lLeft, ic.lTop, ic.lLeft + ic.lWidth, ic.lTop + ic.lHeight, host_.style().lColor[kColorGrid2]);
            c.setDrawWidth(1);
        }
        noteCursorFaults(notes, readoutProcedure(), host_.profile().cursors.lines, lineFaults_);
    }

private:
    const TracePlotHost& host_;
    std::optional<CursorScene> scene_;
    CursorFaults markFaults_, lineFaults_;
};

}  // namespace

// A new view for each drawing keeps the scene and the faults of one drawing out of the next.
std::vector<FaultNote> TracePlotHost::drawCursors(Canvas& c, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    TraceCursors view(*this);
    return cursors().paint(c, frame_, boprint, boPaintCurA, boPaintCurB, view);
}

void TracePlotHost::subPaintCursor(Canvas& c, bool boprint, bool boPaintCurA, bool boPaintCurB) {
    log(drawCursors(c, boprint, boPaintCurA, boPaintCurB));
}

// Hands the notes back instead of logging them as subPaintCursor does, so the paint under way can
// deal with them.
std::vector<FaultNote> TracePlotHost::cursorsInPaint(Canvas& c, bool boprint) {
    if (!w_.record.boCursorOn) return {};
    return drawCursors(c, boprint, true, true);
}

void TracePlotHost::subPaintCursText(Canvas& c) {
    std::vector<FaultNote> notes;
    TraceCursors view(*this);
    cursors().paintReadout(c, frame_, view, notes);
    log(notes);
}

void TracePlotHost::Picture2_MouseMove(int button, int shift, float x, float y, bool actionRunning) {
    (void)shift;
    const QString procedure = QStringLiteral("Picture2_MouseMove");
    const SettingsRecord& r = w_.record;
    MouseWorld world;
    static_cast<PaintParams&>(world) = frame_.currentParams();
    world.boGraphPainted = w_.boGraphPainted;
    world.boCursorOn = r.boCursorOn;
    world.boViewOnly = w_.boViewOnly;
    world.boViewSignal_XY = r.boViewSignal_XY;
    std::optional<Fault> fault;
    // Set around mouseMoved because zoomChosen, reached from inside it, reads it to choose between
    // repainting now and waiting. Exceptions are caught below, so the reset is reached after a
    // fault as well.
    actionRunning_ = actionRunning;
    try {
        const ScreenCanvas& c = w_.Picture2.canvas();
        // A band drawn by the mouse is gone once the picture was cleared by
        // a whole repaint (of either view) since the last movement.
        if (c.clears() != clearsSeen_) {
            // The count is remembered before the mouse is told, so each clear is reported once.
            // Without this the mouse would try to take back a band that is no longer on the
            // picture.
            clearsSeen_ = c.clears();
            mouse().fullRepaint();
        }
        fault = mouseMoved(button, x, y, world);
    } catch (const std::exception& e) {
        const auto [number, text] = describeException(e);
        fault = Fault{number, text};
    }
    actionRunning_ = false;
    // A paint started by the movement raises the busy pointer in openPage and may stop before
    // taking it down.
    if (fault) subBusyOff();
    note(procedure, fault);
}

void TracePlotHost::showPointer(PlotPointer pointer) {
    w_.Picture2.setPointer(pointer, model(w_.model).magnifierPointer);
}

// Draws the lines and marks of one cursor a second time, which removes them under the not-xor pen.
// That works only while the zoom window and samples are those of the first drawing.
bool TracePlotHost::takeCursorAway(bool cursorB) {
    std::vector<FaultNote> notes;
    TraceCursors view(*this);
    const bool removed = cursors().paintLines(w_.Picture2.canvas(), frame_, false, !cursorB, cursorB, view, notes);
    log(notes);
    return removed;
}

void TracePlotHost::drawCursorsOnBox(bool a, bool b) { subPaintCursor(w_.Picture2.canvas(), false, a, b); }

// The record is written first, so the repaint uses the new window whether it runs now or after the
// action.
void TracePlotHost::zoomChosen(int32_t from, int32_t to) {
    w_.record.lZoom_Start = from;
    w_.record.lZoom_Stop = to;
    if (actionRunning_) bandRepaintPending_ = true;
    else paintScreen();
}

// Does nothing if a whole Y/T paint during the action has already shown the zoom window, as
// beforePaint then cleared the flag. Clearing it before painting keeps a failed paint from being
// repeated by the next call.
void TracePlotHost::afterWindowAction() {
    if (!bandRepaintPending_) return;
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
    // Only the title phase is on, so openPage does not clear the plot box and a waiting zoom
    // repaint stays waiting.
    subPaintGrafik(w_.Picture2.canvas(), false, PlotPhases{false, false, false, true});
}

void TracePlotHost::handOffToFft(bool boprint) {
    if (boprint) return;
    const int idx = w_.iInstListIndex;
    if (idx < 1 || idx >= kListEntries) return;
    Global& gl = g();
    // One index serves both lists; boViewOnly decides which is meant. The casts give both branches
    // the same base type, so entry refers to the list's own element and the flag set below lands
    // there.
    ListEntryCommon& entry = w_.boViewOnly ? static_cast<ListEntryCommon&>(gl.MeasurementList[std::size_t(idx)])
                                           : static_cast<ListEntryCommon&>(gl.InstrumentList[std::size_t(idx)]);
    // An entry with a blank key has no FFT window: its valid flag stays as it was and nothing is
    // sent.
    if (entry.FftWindowSlot.sKey.trimmed().isEmpty()) return;
    const SettingsRecord& r = w_.record;
    if (r.boViewSignal_A || r.boViewSignal_B || r.boViewSignal_ADD1) {
        // Set before sending, so the entry is already marked when the sender runs. It is set
        // without a sender too; with none of the three traces shown, the data is marked invalid
        // and nothing is sent.
        entry.boFftDataValid = true;
        if (fft_) fft_->subSendDataFFT();
    } else {
        entry.boFftDataValid = false;
    }
}

}  // namespace trevio
