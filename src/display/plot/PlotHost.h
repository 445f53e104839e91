// The host of a window's plot: what every view of the plot shares, whichever
// it paints. It owns the paint queue (one paint at a time; a screen repaint
// asked for during a paint is made once after it, in the view asked for
// last), the steps around a view's page (the cursors and their readout, the
// info column's frame, the end of a printout, the hand-off after a screen
// paint), the measuring cursor pair, the plot box's mouse with the carrying
// out of its actions on the plot box, and one log-once memory of every
// fault its views give back; the frame (PlotFrame: the plot box, the pens
// and colours, the page, the paint value, the title) is its window's. An
// instrument window's host (TracePlotHost) adds the Y/T and X/Y views, the
// cursors over the traces and the hand-off to the FFT window; the FFT
// window's (SpectrumHost) the spectrum view with the cursors on its bins.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "display/canvas/Canvas.h"
#include "core/Fault.h"
#include "display/canvas/PaintStyle.h"
#include "display/plot/PlotCursors.h"
#include "display/plot/PlotFrame.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/PlotMouse.h"
#include "display/plot/PlotView.h"

namespace trevio {

class PlotHost {
public:
    PlotHost() = default;
    virtual ~PlotHost() = default;
    PlotHost(const PlotHost&) = delete;
    PlotHost& operator=(const PlotHost&) = delete;

    // One paint of a view of this host: the view's page (zoom strip, signal
    // area, title strip, info text), then, with the info column, the cursors
    // and their readout and the column's frame; a printout ended with the
    // settings block, a screen paint handed on. A paint of any view asked for
    // while one runs is made once after it, in the view asked for last; a
    // printout is not repeated. The faults are logged once while they last,
    // a failure logged and shown.
    void paintView(PlotView& view, Canvas& hZiel, bool boprint, const PlotPhases& phases = {});
    // Whether a paint is in progress.
    bool painting() const { return painting_; }

    // The frame every view paints in (the window's host owns it), and the
    // page of the last paint.
    virtual PlotFrame& frame() = 0;
    virtual const PlotFrame& frame() const = 0;
    const PlotLayout& layout() const { return frame().layout(); }
    PaintStyle& style() { return frame().style(); }
    const PaintStyle& style() const { return frame().style(); }
    // The plot title.
    void setTitle(QString* title) { frame().setTitle(title); }
    QString& sTitle() { return frame().title(); }

    // The measuring cursors A and B.
    PlotCursors& cursors() { return cursors_; }
    const PlotCursors& cursors() const { return cursors_; }

    // The plot box's mouse.
    PlotMouse& mouse() { return mouse_; }
    const PlotMouse& mouse() const { return mouse_; }

    // The faults of a step outside a paint: logged once while they last.
    void log(const std::vector<FaultNote>& notes);
    // A paint's faults, and its failure logged and shown.
    void log(const PaintResult& result);
    // The fault of a procedure, remembered under its name.
    void note(const QString& procedure, const std::optional<Fault>& fault);

protected:
    // Before each paint the queue makes of a view.
    virtual void beforePaint(PlotView& view, Canvas& hZiel, bool boprint, const PlotPhases& phases);
    // The cursors and their readout drawn into the info column of a paint,
    // after its text and before its frame; their faults come back for the
    // paint's result.
    virtual std::vector<FaultNote> cursorsInPaint(Canvas& hZiel, bool boprint) = 0;
    // After a screen paint of a view, before the pointer comes back: what the
    // window hands on from it.
    virtual void afterScreenPaint(PlotView& view);

    // One movement of the mouse over the plot box (button mask, position in
    // plot units) in the world given, with the cursors where the pair holds
    // them: the mouse's actions carried out on the plot box. A cursor is
    // taken away, moved and drawn again; a band is drawn with the not-xor
    // pen; a chosen zoom window goes to the window. The fault of a movement
    // the mouse could not follow comes back.
    std::optional<Fault> mouseMoved(int button, float x, float y, MouseWorld world);
    // What the hosts do differently with the mouse's actions: the pointer
    // shown over the plot box; taking a cursor away before it moves (false:
    // it could not be, and stays); the cursors drawn on the plot box outside
    // a paint, their faults logged; the zoom window chosen; the pen width the
    // band is drawn with (none: the pen as it stands).
    virtual void showPointer(PlotPointer pointer) = 0;
    virtual bool takeCursorAway(bool cursorB) = 0;
    virtual void drawCursorsOnBox(bool a, bool b) = 0;
    virtual void zoomChosen(int32_t from, int32_t to) = 0;
    virtual std::optional<int> bandPenWidth() const { return std::nullopt; }

private:
    // The view's page and the steps around it; a failure ends the paint with
    // the pointer, the printer and the pens given back.
    PaintResult paintPage(PlotView& view, Canvas& hZiel, bool boprint, const PlotPhases& phases);

    PlotCursors cursors_;
    PlotMouse mouse_;
    OnceLog log_;  // every fault of the plot, logged once while it lasts
    bool painting_ = false;
    // The screen repaint asked for while a paint ran: its view and parts.
    std::optional<PlotPhases> pendingScreen_;
    PlotView* pendingView_ = nullptr;
};

}  // namespace trevio
