// The two measuring cursors A and B of a plot, whatever its axis: record
// positions under the Y/T and X/Y plots, bins under the spectrum. The pair
// keeps the positions and the cursors' x in the signal area and draws both
// the same way on every view: a line in the zoom strip, which shows the
// whole axis, and, while a cursor lies inside the zoom window, its line
// through the signal area and a short mark on each trace the view shows
// there, all with the not-xor pen (a second identical drawing gives every
// pixel back); then the readout in the lower part of the info column. The
// plot's host gives what differs, for each drawing (CursorView, beside the
// host): the axis, the heights of the marks, the text of the readout and the
// names its faults are logged under.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "core/Global.h"
#include "display/canvas/Canvas.h"
#include "core/Fault.h"
#include "display/plot/PlotFrame.h"
#include "display/canvas/PlotLayout.h"

namespace trevio {

// The axis under the cursors: the positions start .. stop (the zoom window,
// both ends inside) stretched over the signal area at scale units each.
struct CursorAxis {
    int32_t start = 0, stop = 0;
    float scale = 1;

    // The zoom window over a signal area width units wide: width / (stop −
    // start), both ends taken to single precision first (an empty window
    // places no cursor).
    static CursorAxis over(int32_t start, int32_t stop, int32_t width);
    // Whether the position lies in the zoom window.
    bool holds(int32_t position) const { return start <= position && position <= stop; }
    // The x of a position in the signal area: scale × (position − start), to
    // single precision and then to the nearest integer; nullopt when it
    // leaves 32 bits (or the window is empty).
    std::optional<int32_t> screenX(int32_t position) const;
};

// How a view's cursors meet its target.
struct CursorPens {
    // Paper has no not-xor pen: the cursors are drawn there with the copy
    // pen, or with the not-xor pen all the same.
    bool notXorOnPaper = true;
    // The target is told the background under each line (the zoom strip's,
    // inside the zoom window as its mask leaves it, or the signal area's), so
    // that the not-xor pen shows the cursor's own colour over it.
    bool tellsBackgrounds = false;
    // A drawing that fails gives the target the copy pen back.
    bool copyPenAfterFault = false;
};

// The readout's lines, written one under the other at the left edge of the
// readout box (the lower 60 % of the info column, one percent in from its
// left edge). The box is cleared in the Signal background colour just before
// the first thing written, so a readout that fails before it leaves the last
// one in place.
class ReadoutPen {
public:
    ReadoutPen(Canvas& c, const PlotRegion& infoColumn, ColorValue background);
    void colour(ColorValue color);
    void fontSize(double points);
    // One text line (an empty one for an empty text).
    void line(const QString& text);

private:
    void open();

    Canvas& c_;
    const PlotRegion& box_;
    ColorValue background_;
    double x_, y_;
    bool open_ = false;
};

// What a plot's host gives its cursor pair for one drawing.
class CursorView {
public:
    virtual ~CursorView() = default;
    // The axis the cursors stand on now.
    virtual CursorAxis cursorAxis() const = 0;
    // The procedures the lines' and the readout's faults are noted under.
    virtual QString cursorProcedure() const = 0;
    virtual QString readoutProcedure() const = 0;
    virtual CursorPens cursorPens() const = 0;
    // The marks of a cursor inside the zoom window, at position (screen x
    // screenX) in its colour: each drawn through mark(y, colour), in order.
    virtual void cursorMarks(bool cursorB, int32_t position, int32_t screenX, ColorValue colour,
                             const std::function<void(float y, ColorValue color)>& mark) = 0;
    // After the lines and marks of the cursors asked for: the notes of the
    // marks' faults.
    virtual void marksDrawn(std::vector<FaultNote>& notes) { (void)notes; }
    // The readout written with the pen.
    virtual void cursorReadout(ReadoutPen& pen) = 0;
    // After the readout: what the view draws besides and the notes of its
    // lines' faults.
    virtual void readoutWritten(Canvas& c, std::vector<FaultNote>& notes) {
        (void)c;
        (void)notes;
    }
};

class PlotCursors {
public:
    // A pair over positions of its own, A at a and B at b.
    PlotCursors(int32_t a = 0, int32_t b = 0);
    PlotCursors(const PlotCursors&) = delete;
    PlotCursors& operator=(const PlotCursors&) = delete;

    // The positions kept in the fields given (the window's settings record,
    // stored with its measurements) instead of the pair's own.
    void keepPositionsIn(int32_t& a, int32_t& b);
    // A dragged cursor never goes below this position.
    void setLowest(int32_t lowest) { lowest_ = lowest; }

    // A cursor's position, read from where the pair keeps it.
    const int32_t& position(bool cursorB) const { return *position_[cursorB]; }
    void setPosition(bool cursorB, int32_t position) { *position_[cursorB] = position; }
    // A drag's new position, kept at the lowest.
    void moveTo(bool cursorB, int32_t position);
    // The cursors' x in the signal area, as their last drawing placed them.
    int32_t screenX(bool cursorB) const { return screenX_[cursorB]; }

    // Both cursors placed on the axis (whichever is drawn); a failure
    // (ProcError) when either cannot be: an empty zoom window divides by
    // zero, a position too far out overflows.
    void place(const CursorAxis& axis);

    // Cursor A and/or B drawn with their lines and marks, then the readout
    // rewritten; a drawing that fails writes no readout. The notes of both
    // steps come back.
    std::vector<FaultNote> paint(Canvas& c, const PlotFrame& frame, bool boprint, bool a, bool b, CursorView& view);
    // The lines and marks alone: false when they could not be drawn.
    bool paintLines(Canvas& c, const PlotFrame& frame, bool boprint, bool a, bool b, CursorView& view,
                    std::vector<FaultNote>& notes);
    // The readout alone.
    void paintReadout(Canvas& c, const PlotFrame& frame, CursorView& view, std::vector<FaultNote>& notes);

private:
    int32_t own_[2];
    int32_t* position_[2] = {&own_[0], &own_[1]};
    int32_t screenX_[2] = {0, 0};
    int32_t lowest_ = std::numeric_limits<int32_t>::min();
};

}  // namespace trevio
