// The drawing surface under every plot and printed page: a picture box's
// drawing model in logical units set by a scale call (y may grow upward),
// pens in device pixels, the copy and not-xor drawing modes, lines, boxes and
// filled boxes, point runs for traces, and text at a current position. The
// targets (the plot box on screen, an image, the printer or a PDF file, and
// a recording of every call) derive from it.
#pragma once

#include <QString>
#include <QSizeF>

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "core/Global.h"

namespace trevio {

// floor(v), the same value in every case, without the library call where v
// is small enough for a whole number of 64 bits (the device mapping of every
// point of a long trace takes one).
inline double floorOf(double v) {
    if (!(std::abs(v) < 4503599627370496.0)) return std::floor(v);
    const double t = double(static_cast<long long>(v));
    return t > v ? t - 1 : t;
}

// Drawing modes: the plain copy pen, and the not-xor pen, with which every
// pixel becomes the inverse of (pen colour XOR pixel), so that drawing the
// same figure twice gives back the pixels that were there.
constexpr int kDrawModeNotXorPen = 10;
constexpr int kDrawModeCopyPen = 13;

// Line styles: solid, dash, dot, dash-dot, dash-dot-dot, transparent (lines
// and box outlines are not drawn), inside solid (drawn as solid). The
// broken styles apply to pens one pixel wide; wider pens draw solid.
enum DrawStyleValue : int {
    kDrawStyleSolid = 0, kDrawStyleDash, kDrawStyleDot, kDrawStyleDashDot, kDrawStyleDashDotDot,
    kDrawStyleTransparent, kDrawStyleInsideSolid
};

// Orientation of a printed page.
constexpr int kOrientationPortrait = 1;
constexpr int kOrientationLandscape = 2;

// Whether a text output ends its line (the position goes one text line down
// and back to the scale's left edge) or leaves the position right after the
// text.
enum class LineEnd { End, Stay };

// What a target draws with, and what a recording keeps of each call.
enum class CanvasOp {
    Scale, Cls, DrawWidth, DrawStyle, DrawMode, ForeColor, FontName, FontSize, FontBold,
    FontTransparent, Line, LineTo, Box, FilledBox, PointRun, Print, Orientation, NewPage, EndDoc,
    BeginRasterRegion, EndRasterRegion
};

class Canvas {
public:
    virtual ~Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The logical coordinate system: (x1, y1) becomes the target's top-left
    // corner and (x2, y2) its bottom-right corner; y1 > y2 makes y grow
    // upward. Until the first call the units are device pixels with y down.
    // Equal corners on either axis are refused (error 380).
    void Scale(double x1, double y1, double x2, double y2);
    double ScaleLeft() const;
    double ScaleTop() const;
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Clears the target to its background colour and sets the current
    // position to (0, 0). On the printer nothing is taken off the paper.
    void Cls();

    // Pen width in device pixels (1 or more; error 380 otherwise).
    int DrawWidth() const { return drawWidth_; }
    void setDrawWidth(int pixels);
    // Line style, 0..6 (DrawStyleValue).
    int DrawStyle() const { return drawStyle_; }
    void setDrawStyle(int style);
    // Drawing mode: 13 copy pen or 10 not-xor pen; any other value is refused
    // (error 380). Text is always drawn with the copy pen.
    int DrawMode() const { return drawMode_; }
    void setDrawMode(int mode);
    // The colour over which a figure of the not-xor pen shows in its own
    // colour (white unless set): a raster target turns the pen so that it
    // does, and drawing the figure twice still gives back the pixels.
    ColorValue NotXorBackground() const { return notXorBackground_; }
    void setNotXorBackground(ColorValue color) { notXorBackground_ = color & 0xFFFFFF; }
    // Text colour.
    ColorValue ForeColor() const { return foreColor_; }
    void setForeColor(ColorValue color);

    // Font of the text output: family, size in points (above 0; error 380
    // otherwise) and weight. Text is drawn without antialiasing.
    QString FontName() const { return fontName_; }
    void setFontName(const QString& name);
    double FontSize() const { return fontSize_; }
    void setFontSize(double points);
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool bold);
    // Transparent text leaves what is under a text's box; opaque text first
    // fills its box with the background colour. The printer starts opaque,
    // the other targets transparent.
    bool FontTransparent() const { return fontTransparent_; }
    void setFontTransparent(bool transparent);

    // The current position: where the next text goes (the top-left corner of
    // its first line) and where LineTo starts.
    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void setCurrentX(double x) { currentX_ = x; }
    void setCurrentY(double y) { currentY_ = y; }

    // A line from (x1, y1) to (x2, y2), both end points included; the current
    // position moves to (x2, y2).
    void Line(double x1, double y1, double x2, double y2, ColorValue color);
    // A line from the current position to (x, y).
    void LineTo(double x, double y, ColorValue color);
    // The outline of the box between two opposite corners, drawn with the
    // pen; the current position moves to the second corner.
    void Box(double x1, double y1, double x2, double y2, ColorValue color);
    // The box between two opposite corners filled in the colour, its edges
    // grown by the pen as the outline's are.
    void FilledBox(double x1, double y1, double x2, double y2, ColorValue color);

    // A polyline through the points (x[k], y[k]) in one colour: the same
    // drawing as a Line from each point to the next. A point with a
    // coordinate that is not a finite number draws nothing and breaks the
    // line there. Raster targets draw a run per device column (first, least,
    // greatest and last point), which gives the same pixels as every segment;
    // the recording keeps every point. The current position moves to the last
    // point. Both arrays must have the same length (error 5 otherwise).
    void pointRun(std::span<const float> x, std::span<const float> y, ColorValue color);
    // How point runs drawn now reach the device: when a target draws them one
    // device column at a time, the column of a logical x is
    // floor((x − left) × sx), and a drawer may give it only the first, least,
    // greatest and last point of each column for the same pixels. nullopt:
    // every point counts (the recording, the not-xor pen, broken lines).
    struct RunColumns {
        double left, sx;
        bool operator==(const RunColumns&) const = default;
    };
    virtual std::optional<RunColumns> runColumns() const { return std::nullopt; }
    // How filled boxes drawn now reach the device: a box covers the pixels
    // from floor((x − left) × sx) and floor((y − top) × sy) of its nearer
    // corner less lo to those of its farther corner plus hi, on both axes,
    // and boxes of one colour give the same pixels in any order and however
    // often a pixel is covered. nullopt: every box counts (the recording, the
    // not-xor pen).
    struct BoxPixels {
        double left, top, sx, sy;
        double lo, hi;
        bool operator==(const BoxPixels&) const = default;
    };
    virtual std::optional<BoxPixels> boxPixels() const { return std::nullopt; }
    // Filled boxes in one colour given in device pixels as boxPixels() places
    // them (columns l .. r and rows t .. b, both included, the pen's growth
    // taken), drawn in one call: the pixels of a FilledBox for each. Only
    // targets that tell boxPixels() take them; the current position stays.
    struct PixelBox {
        double l, t, r, b;
    };
    virtual void fillPixelBoxes(std::span<const PixelBox> boxes, ColorValue color) {
        (void)boxes;
        (void)color;
    }

    // Writes a text at the current position in the current font and text
    // colour; CR, LF or CR LF inside it end a line. With LineEnd::End the
    // position then moves one text line down and back to the scale's left
    // edge; with LineEnd::Stay it stands right after the text.
    void Print(const QString& text, LineEnd end = LineEnd::End);
    // Width and height of a text in the current font, in logical units (the
    // height is one text line per line of the text).
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    // Printed pages: the orientation of the pages begun from now on, the end
    // of a page and the end of the document. Without output since the last
    // page end they do nothing, so no empty page is ever made. Targets other
    // than the printer keep the orientation and ignore the rest.
    int Orientation() const { return orientation_; }
    void setOrientation(int orientation);
    void NewPage();
    void EndDoc();

    // A region drawn as an image at the target's resolution: from the begin
    // to the end every drawing lands in an image covering the box between the
    // two corners (with a margin for wide pens), which starts as white paper
    // and in which the not-xor pen works on what was drawn there before; the
    // end places the pixels drawn there on the target and leaves the others
    // as they were. What falls outside the region is cut off. The printer has
    // no not-xor pen of its own: outside a region it draws the not-xor pen as
    // the copy pen (the same over white paper). Regions do not nest.
    void beginRasterRegion(double x1, double y1, double x2, double y2);
    void endRasterRegion();
    bool inRasterRegion() const { return inRegion_; }

    // The target's drawing area in device pixels.
    virtual QSizeF deviceSize() const = 0;

protected:
    Canvas(int orientation, bool fontTransparent);

    // Logical point to device pixel coordinates: the pixel holding the point
    // (floor of the mapped coordinates, kept as doubles).
    struct DeviceMap {
        double left, top, sx, sy;
        double x(double v) const { return floorOf((v - left) * sx); }
        double y(double v) const { return floorOf((v - top) * sy); }
    };
    DeviceMap deviceMap() const;
    double deviceX(double x) const { return deviceMap().x(x); }
    double deviceY(double y) const { return deviceMap().y(y); }
    // Device pixels per logical unit along each axis (negative when the axis
    // runs against the device's).
    double pixelsPerUnitX() const;
    double pixelsPerUnitY() const;

    // What one call asks of the target, in logical units.
    struct Call {
        CanvasOp op;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double value = 0;
        ColorValue color = 0;
        QString text = {};
        bool flag = false;
        std::span<const float> xs = {}, ys = {};
    };
    // Every call, after the canvas's own state has taken it.
    virtual void apply(const Call& call) = 0;
    // Width and line height of one line of text in the current font, in
    // device pixels.
    virtual QSizeF textExtent(const QString& line) const = 0;

private:
    void checkFinite(double v) const;

    double scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 0, scaleHeight_ = 0;
    bool userScale_ = false;
    int drawWidth_ = 1;
    int drawStyle_ = kDrawStyleSolid;
    int drawMode_ = kDrawModeCopyPen;
    ColorValue notXorBackground_ = 0xFFFFFF;
    ColorValue foreColor_ = 0;
    QString fontName_ = QStringLiteral("Courier New");
    double fontSize_ = 8.25;
    bool fontBold_ = false;
    bool fontTransparent_ = true;
    double currentX_ = 0, currentY_ = 0;
    int orientation_ = kOrientationPortrait;
    bool inRegion_ = false;
};

// A Windows colour value (0x00BBGGRR) as red, green, blue.
struct Rgb {
    int r, g, b;
};
inline Rgb rgbOf(ColorValue c) { return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; }

}  // namespace trevio
