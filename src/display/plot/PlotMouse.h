// The plot box's mouse as a state machine: each movement (button mask and
// position in plot units) becomes the actions the window carries out: the
// pointer shape, a cursor moved to a new record position, a rubber band
// drawn or taken back in the zoom strip, a zoom window chosen, the title
// strip offered for editing. The machine owns the drag state; it draws
// nothing and reads the window only through the picture of it it is given.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Fault.h"
#include "display/canvas/PaintParams.h"
#include "display/canvas/PlotLayout.h"
#include "display/plot/PlotPicture.h"

namespace trevio {

// What a movement reads of the window: the paint value of the plot box (the
// page as the last screen paint left it, the record's zoom window now) and
// the window's flags and cursor positions.
struct MouseWorld : PaintParams {
    bool boGraphPainted = false;
    bool boCursorOn = false;
    bool boViewOnly = false;
    bool boViewSignal_XY = false;
    int32_t lCursorA_XPos = 0, lCursorB_XPos = 0;
};

struct MouseAction {
    enum Kind {
        Pointer,     // pointer: the shape to show
        MoveCursor,  // cursorB, position: take the cursor away, move it, draw it
        Band,        // x1, x2: a zoom-strip band drawn with the not-xor pen
        Zoom,        // x1, x2: the new zoom window; the whole plot is repainted
        Fault,       // fault: a movement that could not be handled
    } kind;
    PlotPointer pointer = PlotPointer::Arrow;
    bool cursorB = false;
    int32_t position = 0;
    int32_t x1 = 0, x2 = 0;
    trevio::Fault fault{};
};

// Button masks: the left button alone, and no button.
constexpr int kMouseLeft = 1;
constexpr int kMouseNone = 0;

class PlotMouse {
public:
    // One movement over the plot box; a press and a release come as the
    // movements they end in (mask 1 and 0).
    std::vector<MouseAction> move(int button, float x, float y, const MouseWorld& world);

    // Whether a click now edits the title: the last movement was over the
    // editable title strip of a painted plot.
    bool clickEditsTitle() const { return boOverTitle; }

    // The window's load: no drag.
    void resetDrags() { bDragZoom = bDragCursorA = bDragCursorB = 0; }
    // A whole repaint of the plot box has taken away any band on it.
    void fullRepaint() { lZoomDragX2 = -1; }

    // The drag state (the window's members of the same names).
    bool boOverTitle = false;
    uint8_t bDragZoom = 0;
    uint8_t bDragCursorA = 0, bDragCursorB = 0;
    int32_t lZoomDragX1 = 0;
    int32_t lZoomDragX2 = 0;  // −1 while no band has been drawn

private:
    void zoomStrip(std::vector<MouseAction>& out, bool held, float x, const MouseWorld& w);
};

}  // namespace trevio
