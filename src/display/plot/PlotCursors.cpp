/*
 * Places the cursor pair on an axis, draws its lines and marks, and rewrites the readout beside
 * them. PlotCursors::paint runs paintLines, which asks the CursorView for the axis, places both
 * cursors and draws, and goes on to paintReadout only if that succeeded. The readout reaches the
 * canvas through a ReadoutPen, which clears its box at the first write. Standard exceptions thrown
 * while drawing become fault notes instead of reaching the caller, and a step that succeeds leaves
 * a note without a fault.
 */
#include "display/plot/PlotCursors.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ErrorTrap.h"
#include "display/canvas/PaintStyle.h"

namespace trevio {

namespace {

bool fits32(double v) {
    return std::isfinite(v) && v >= double(std::numeric_limits<int32_t>::min()) &&
           v <= double(std::numeric_limits<int32_t>::max());
}

}  // namespace

// With start 1000, stop 2000 and width 4000 the scale is 4. Large ends can merge in single
// precision: 16777216 and 16777217 become the same float, and the window counts as empty.
CursorAxis CursorAxis::over(int32_t start, int32_t stop, int32_t width) {
    // An empty window gives no finite scale, and with it no screen x.
    return {start, stop, float(width) / (float(stop) - float(start))};
}

// At start 1000 and scale 4, position 1250 gives x = 1000. The scale of an empty window makes the
// product infinite or NaN, which fits32 turns down before the conversion to an integer.
std::optional<int32_t> CursorAxis::screenX(int32_t position) const {
    const double x = roundHalfEven(double(float(double(scale) * (double(position) - double(start)))));
    if (!fits32(x)) return std::nullopt;
    return int32_t(x);
}

// y grows upwards and lTop is the lower edge, so writing starts at 60 % of the height and runs
// down. A column at left 4000, width 1000, lTop 0 and height 5000 gives x_ = 4010 and y_ = 3000.
// box_ is a reference, so the column must outlive the pen.
ReadoutPen::ReadoutPen(Canvas& c, const PlotRegion& infoColumn, ColorValue background)
    : c_(c),
      box_(infoColumn),
      background_(background),
      x_(roundHalfEven(infoColumn.lLeft + 0.01 * infoColumn.lWidth)),
      y_(infoColumn.lTop + roundHalfEven(0.6 * infoColumn.lHeight)) {}

void ReadoutPen::open() {
    // The box is cleared once per pen; clearing it again would wipe out the lines already written.
    if (open_) return;
    open_ = true;
    c_.setDrawMode(kDrawModeCopyPen);
    c_.setDrawWidth(1);
    c_.FilledBox(x_, y_, x_ + roundHalfEven(0.98 * box_.lWidth), box_.lTop + 1, background_);
    c_.setCurrentX(x_);
    c_.setCurrentY(y_);
}

void ReadoutPen::colour(ColorValue color) {
    open();
    c_.setForeColor(color);
}

void ReadoutPen::fontSize(double points) {
    open();
    c_.setFontSize(points);
}

void ReadoutPen::line(const QString& text) {
    open();
    // Only x is set back to the left edge; y stays where the last Print left it.
    c_.setCurrentX(x_);
    c_.Print(text);
}

PlotCursors::PlotCursors(int32_t a, int32_t b) : own_{a, b} {}

// The values in own_ are not carried over: from here on the pair reads and writes the given
// fields, which must outlive it.
void PlotCursors::keepPositionsIn(int32_t& a, int32_t& b) {
    position_[0] = &a;
    position_[1] = &b;
}

// Only a drag is held at the lowest position; setPosition stores any value. With a lowest of 1, a
// drag to -5 ends at 1.
void PlotCursors::moveTo(bool cursorB, int32_t position) { setPosition(cursorB, std::max(position, lowest_)); }

void PlotCursors::place(const CursorAxis& axis) {
    const auto a = axis.screenX(position(false));
    const auto b = axis.screenX(position(true));
    if (!a || !b) {
        const bool empty = float(axis.stop) == float(axis.start);
        throw ProcError(empty ? 11 : 6, empty ? QStringLiteral("Division by zero") : QStringLiteral("Overflow"));
    }
    // Stored only after both cursors could be placed, so a failure leaves the x values of the last
    // placement as they were.
    screenX_[0] = *a;
    screenX_[1] = *b;
}

std::vector<FaultNote> PlotCursors::paint(Canvas& c, const PlotFrame& frame, bool boprint, bool a, bool b,
                                          CursorView& view) {
    std::vector<FaultNote> notes;
    if (paintLines(c, frame, boprint, a, b, view, notes)) paintReadout(c, frame, view, notes);
    return notes;
}

bool PlotCursors::paintLines(Canvas& c, const PlotFrame& frame, bool boprint, bool a, bool b, CursorView& view,
                             std::vector<FaultNote>& notes) {
    // Fetched before the try block because the handler below needs both the name and the pens.
    const QString procedure = view.cursorProcedure();
    const CursorPens pens = view.cursorPens();
    try {
        const CursorAxis axis = view.cursorAxis();
        place(axis);
        const PlotLayout& l = frame.layout();
        const PaintStyle& style = frame.style();
        const auto& col = style.lColor;
        const PlotRegion& sa = l.SignalArea;
        const PlotRegion& zs = l.ZoomStrip;
        const double top = sa.lTop + sa.lHeight;
        const float width = float(sa.lWidth);

        c.setDrawMode(boprint && !pens.notXorOnPaper ? kDrawModeCopyPen : kDrawModeNotXorPen);
        c.setDrawWidth(style.bWidthGroundMarker);
        // Inside the zoom window the zoom strip shows through its mask.
        const bool masked = !(axis.stop >= zs.lWidth - 1 && axis.start == 0) && axis.start >= 0 &&
                            axis.stop <= zs.lWidth;
        // The masked test mirrors PlotFrame::zoomWindowMask and must stay in step with it. The
        // colour is the not-xor of mask and background: mask 0xC0C0C0 over white 0xFFFFFF gives
        // 0xC0C0C0.
        const auto zoomBackground = [&](int32_t pos) {
            const ColorValue bg = col[kColorZoomBackground];
            return masked && axis.holds(pos) ? ~(col[kColorZoomMask] ^ bg) & 0xFFFFFF : bg;
        };
        const auto cursor = [&](bool cursorB) {
            const ColorValue colour = col[cursorB ? kColorCursorB : kColorCursorA];
            const int32_t pos = position(cursorB);
            const int32_t X = screenX_[cursorB];
            if (pens.tellsBackgrounds) c.setNotXorBackground(zoomBackground(pos));
            // The zoom strip takes the position itself as x; only the signal area uses the scaled
            // X.
            c.Line(pos, zs.lTop, pos, zs.lTop + zs.lHeight, colour);
            if (pens.tellsBackgrounds) c.setNotXorBackground(col[kColorSignalBackground]);
            // Outside the zoom window a cursor has just its line in the strip.
            if (!axis.holds(pos)) return;
            if (!cursorB) {
                // Cursor A's line runs on through the bottom margin.
                c.Line(X, l.sngPageBottom, X, top, colour);
            } else {
                // Cursor B's stops at the signal area and shows as a pair of
                // short lines in the bottom margin.
                const float w = 0.25f / 100 * width;
                c.Line(X, sa.lTop, X, top, colour);
                c.Line(X - w, sa.lTop, X - w, l.sngPageBottom, colour);
                c.Line(X + w, sa.lTop, X + w, l.sngPageBottom, colour);
            }
            // The marks reach 2 % of the signal area's width to each side of
            // the cursor, not beyond the area.
            float x1 = float(X) - 2.0f / 100 * width;
            float x2 = float(X) + 2.0f / 100 * width;
            // With a width of 4000 a mark reaches 80 units to each side; at X = 30 in an area
            // starting at 0, its left end moves from -50 to 0.
            if (x1 < float(sa.lLeft)) x1 = float(sa.lLeft);
            if (x2 > float(sa.lLeft + sa.lWidth)) x2 = float(sa.lLeft + sa.lWidth);
            view.cursorMarks(cursorB, pos, X, colour, [&](float y, ColorValue color) { c.Line(x1, y, x2, y, color); });
        };
        if (a) cursor(false);
        if (b) cursor(true);
        c.setDrawMode(kDrawModeCopyPen);
        if (pens.tellsBackgrounds) c.setNotXorBackground(0xFFFFFF);
        view.marksDrawn(notes);
        notes.push_back({procedure, procedure, std::nullopt});
    } catch (const std::exception& e) {
        const auto [number, text] = describeException(e);
        // A failure while restoring the pen is swallowed so that the first fault is the one noted.
        if (pens.copyPenAfterFault) {
            try {
                c.setDrawMode(kDrawModeCopyPen);
            } catch (...) {
            }
        }
        notes.push_back({procedure, procedure, Fault{number, text}});
        return false;
    }
    return true;
}

void PlotCursors::paintReadout(Canvas& c, const PlotFrame& frame, CursorView& view, std::vector<FaultNote>& notes) {
    const QString procedure = view.readoutProcedure();
    try {
        // Creating the pen draws nothing yet.
        ReadoutPen pen(c, frame.layout().InfoColumn, frame.style().lColor[kColorSignalBackground]);
        view.cursorReadout(pen);
        view.readoutWritten(c, notes);
        notes.push_back({procedure, procedure, std::nullopt});
    } catch (const std::exception& e) {
        const auto [number, text] = describeException(e);
        notes.push_back({procedure, procedure, Fault{number, text}});
    }
}

}  // namespace trevio
