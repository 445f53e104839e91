#include "display/plot/PlotHost.h"

#include "core/ErrorTrap.h"
#include "core/Waits.h"
#include "display/plot/PlotPicture.h"

namespace trevio {

void PlotHost::beforePaint(PlotView&, Canvas&, bool, const PlotPhases&) {}

void PlotHost::afterScreenPaint(PlotView&) {}

PaintResult PlotHost::paintPage(PlotView& view, Canvas& c, bool boprint, const PlotPhases& phases) {
    PaintResult result = view.paint(c, boprint, phases);
    if (result.failure || !result.pageOpen) return result;
    try {
        if (phases.info) {
            // The cursors after the info text and before its frame.
            for (FaultNote& note : cursorsInPaint(c, boprint)) result.notes.push_back(std::move(note));
            frame().outlineRegion(c, frame().layout().InfoColumn);
        }
        if (boprint) frame().finishPrint(c);
        else afterScreenPaint(view);
        subBusyOff();
    } catch (const std::exception& e) {
        // The pointer, the printer and the pens are given back on every way
        // out: an open printout is abandoned, the screen style reloaded.
        const auto [number, text] = describeException(e);
        frame().recover(c, boprint);
        result.failure = Fault{number, text};
    }
    return result;
}

void PlotHost::paintView(PlotView& view, Canvas& hZiel, bool boprint, const PlotPhases& phases) {
    Canvas& screen = frame().box().canvas();
    if (painting_) {
        // A repaint asked for meanwhile (a resize, a colour change) runs once
        // the paint in progress has ended, in the view asked for last; a
        // printout is not repeated.
        if (!boprint && &hZiel == &screen) {
            PlotPhases p = pendingScreen_.value_or(PlotPhases{false, false, false, false});
            p.zoom |= phases.zoom;
            p.signal |= phases.signal;
            p.info |= phases.info;
            p.title |= phases.title;
            pendingScreen_ = p;
            pendingView_ = &view;
        }
        return;
    }
    painting_ = true;
    const auto run = [this](PlotView& v, Canvas& c, bool print, const PlotPhases& p) {
        beforePaint(v, c, print, p);
        log(paintPage(v, c, print, p));
    };
    run(view, hZiel, boprint, phases);
    while (pendingScreen_) {
        const PlotPhases p = *pendingScreen_;
        pendingScreen_.reset();
        run(*pendingView_, screen, false, p);
    }
    painting_ = false;
}

std::optional<Fault> PlotHost::mouseMoved(int button, float x, float y, MouseWorld world) {
    world.lCursorA_XPos = cursors_.position(false);
    world.lCursorB_XPos = cursors_.position(true);
    Canvas& c = frame().box().canvas();
    std::optional<Fault> fault;
    for (const MouseAction& a : mouse_.move(button, x, y, world)) {
        switch (a.kind) {
        case MouseAction::Pointer:
            showPointer(a.pointer);
            break;
        case MouseAction::MoveCursor:
            // The cursor is taken away and drawn at its new place; the
            // readout the second drawing writes replaces the first's.
            if (!takeCursorAway(a.cursorB)) break;
            cursors_.moveTo(a.cursorB, a.position);
            drawCursorsOnBox(!a.cursorB, a.cursorB);
            break;
        case MouseAction::Band:
            frame().zoomMask(c, a.x1, a.x2, bandPenWidth());
            break;
        case MouseAction::Zoom:
            zoomChosen(a.x1, a.x2);
            break;
        case MouseAction::Fault:
            fault = a.fault;
            break;
        }
    }
    return fault;
}

void PlotHost::log(const std::vector<FaultNote>& notes) {
    for (const FaultNote& n : notes) log_.note(frame().trapSite(n.procedure), n.key, n.fault);
}

void PlotHost::log(const PaintResult& result) {
    log(result.notes);
    if (result.failure) logTrappedError(frame().trapSite(result.procedure), result.failure->number, result.failure->cause);
}

void PlotHost::note(const QString& procedure, const std::optional<Fault>& fault) {
    log_.note(frame().trapSite(procedure), procedure, fault);
}

}  // namespace trevio
