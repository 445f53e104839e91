/*
 * Keeps the drawing state of a plot target (scale, pen, font, current point) and turns each
 * drawing call into a CanvasOp record handed to apply(). Coordinates stay in user units;
 * deviceMap() gives the origin and the pixels per unit for converting them. Setters that check a
 * value do so before storing it, so a refused value throws and leaves the state as it was. State
 * is stored before apply() runs, except in Print and beginRasterRegion, which update it
 * afterwards. LineTo and Print start at the current point, so the order of drawing calls matters.
 */
#include "display/canvas/Canvas.h"

#include <QStringList>

#include <cmath>

#include "core/ErrorTrap.h"

namespace trevio {

namespace {

[[noreturn]] void invalidValue() { throw ProcError(380, QStringLiteral("Invalid property value")); }

// The lines of a text: CR LF, a CR or an LF each end one.
QStringList textLines(const QString& text) {
    // CR LF has to be replaced first, or each pair would become two line breaks. An empty text
    // still yields one empty line, and a trailing break adds an empty last line.
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normal.split(QLatin1Char('\n'));
}

}  // namespace

Canvas::Canvas(int orientation, bool fontTransparent)
    : fontTransparent_(fontTransparent), orientation_(orientation) {}

// Stops NaN as well as infinity. The equality test in Scale would let NaN through, since NaN
// compares unequal to everything.
void Canvas::checkFinite(double v) const {
    if (!std::isfinite(v)) invalidValue();
}

void Canvas::Scale(double x1, double y1, double x2, double y2) {
    for (double v : {x1, y1, x2, y2}) checkFinite(v);
    if (x1 == x2 || y1 == y2) invalidValue();
    scaleLeft_ = x1;
    scaleTop_ = y1;
    // The sign is kept, so an axis may run backwards: Scale(0, 100, 200, 0) stores height -100.
    scaleWidth_ = x2 - x1;
    scaleHeight_ = y2 - y1;
    userScale_ = true;
    apply({.op = CanvasOp::Scale, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2});
}

// Until Scale has been called, one unit is one pixel and the origin is 0, 0.
double Canvas::ScaleLeft() const { return userScale_ ? scaleLeft_ : 0.0; }
double Canvas::ScaleTop() const { return userScale_ ? scaleTop_ : 0.0; }
double Canvas::ScaleWidth() const { return userScale_ ? scaleWidth_ : deviceSize().width(); }
double Canvas::ScaleHeight() const { return userScale_ ? scaleHeight_ : deviceSize().height(); }

// Negative on a reversed axis. Scale(0, 100, 200, 0) on 400 by 50 pixels gives 2 here and -0.5 for
// y. Scale refuses equal edges, so the divisor is not zero.
double Canvas::pixelsPerUnitX() const {
    return userScale_ ? deviceSize().width() / scaleWidth_ : 1.0;
}
double Canvas::pixelsPerUnitY() const {
    return userScale_ ? deviceSize().height() / scaleHeight_ : 1.0;
}

Canvas::DeviceMap Canvas::deviceMap() const {
    return {ScaleLeft(), ScaleTop(), pixelsPerUnitX(), pixelsPerUnitY()};
}

void Canvas::Cls() {
    // This is 0, 0 in user units, which under a user scale need not be the top left corner.
    currentX_ = 0;
    currentY_ = 0;
    apply({.op = CanvasOp::Cls});
}

void Canvas::setDrawWidth(int pixels) {
    if (pixels < 1) invalidValue();
    drawWidth_ = pixels;
    apply({.op = CanvasOp::DrawWidth, .value = double(pixels)});
}

void Canvas::setDrawStyle(int style) {
    if (style < kDrawStyleSolid || style > kDrawStyleInsideSolid) invalidValue();
    drawStyle_ = style;
    apply({.op = CanvasOp::DrawStyle, .value = double(style)});
}

void Canvas::setDrawMode(int mode) {
    if (mode != kDrawModeCopyPen && mode != kDrawModeNotXorPen) invalidValue();
    drawMode_ = mode;
    apply({.op = CanvasOp::DrawMode, .value = double(mode)});
}

void Canvas::setForeColor(ColorValue color) {
    foreColor_ = color;
    apply({.op = CanvasOp::ForeColor, .color = color});
}

void Canvas::setFontName(const QString& name) {
    fontName_ = name;
    apply({.op = CanvasOp::FontName, .text = name});
}

void Canvas::setFontSize(double points) {
    // The negated comparison also refuses NaN.
    if (!(points > 0) || !std::isfinite(points)) invalidValue();
    fontSize_ = points;
    apply({.op = CanvasOp::FontSize, .value = points});
}

void Canvas::setFontBold(bool bold) {
    fontBold_ = bold;
    apply({.op = CanvasOp::FontBold, .flag = bold});
}

void Canvas::setFontTransparent(bool transparent) {
    fontTransparent_ = transparent;
    apply({.op = CanvasOp::FontTransparent, .flag = transparent});
}

void Canvas::Line(double x1, double y1, double x2, double y2, ColorValue color) {
    currentX_ = x2;
    currentY_ = y2;
    apply({.op = CanvasOp::Line, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .color = color});
}

void Canvas::LineTo(double x, double y, ColorValue color) {
    // The start point must be saved before the current point is overwritten with the end.
    const double x1 = currentX_, y1 = currentY_;
    currentX_ = x;
    currentY_ = y;
    apply({.op = CanvasOp::LineTo, .x1 = x1, .y1 = y1, .x2 = x, .y2 = y, .color = color});
}

void Canvas::Box(double x1, double y1, double x2, double y2, ColorValue color) {
    currentX_ = x2;
    currentY_ = y2;
    apply({.op = CanvasOp::Box, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .color = color});
}

void Canvas::FilledBox(double x1, double y1, double x2, double y2, ColorValue color) {
    currentX_ = x2;
    currentY_ = y2;
    apply({.op = CanvasOp::FilledBox, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .color = color});
}

void Canvas::pointRun(std::span<const float> x, std::span<const float> y, ColorValue color) {
    // Checked before the empty test, so one empty span beside a filled one throws; two empty spans
    // leave the current point alone.
    if (x.size() != y.size()) throw ProcError(5, QStringLiteral("Invalid procedure call or argument"));
    if (x.empty()) return;
    currentX_ = x.back();
    currentY_ = y.back();
    apply({.op = CanvasOp::PointRun, .color = color, .xs = x, .ys = y});
}

void Canvas::Print(const QString& text, LineEnd end) {
    const QStringList lines = textLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Every line but the last always ends; the last one follows the caller's choice, so a
        // later Print can continue beside it.
        const bool endsLine = i + 1 < lines.size() || end == LineEnd::End;
        const QSizeF extent = textExtent(lines[i]);
        apply({.op = CanvasOp::Print, .x1 = currentX_, .y1 = currentY_, .value = fontSize_,
               .color = foreColor_, .text = lines[i], .flag = endsLine});
        if (endsLine) {
            currentX_ = ScaleLeft();
            // The signed factor keeps the step going down the target: 10 pixels at -0.5 pixels per
            // unit changes y by -20.
            currentY_ += extent.height() / pixelsPerUnitY();
        } else {
            currentX_ += extent.width() / pixelsPerUnitX();
        }
    }
}

double Canvas::TextWidth(const QString& text) const {
    double widest = 0;
    for (const QString& line : textLines(text))
        widest = std::max(widest, textExtent(line).width());
    // The magnitude is used so that a reversed axis still gives a positive size.
    return widest / std::abs(pixelsPerUnitX());
}

double Canvas::TextHeight(const QString& text) const {
    return double(textLines(text).size()) * textExtent(QString()).height() / std::abs(pixelsPerUnitY());
}

void Canvas::setOrientation(int orientation) {
    orientation_ = orientation;
    apply({.op = CanvasOp::Orientation, .value = double(orientation)});
}

void Canvas::NewPage() { apply({.op = CanvasOp::NewPage}); }

void Canvas::EndDoc() { apply({.op = CanvasOp::EndDoc}); }

void Canvas::beginRasterRegion(double x1, double y1, double x2, double y2) {
    for (double v : {x1, y1, x2, y2}) checkFinite(v);
    if (inRegion_) throw ProcError(5, QStringLiteral("Invalid procedure call or argument"));
    apply({.op = CanvasOp::BeginRasterRegion, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2});
    // Set only after apply() returns, so a begin that throws leaves no region open.
    inRegion_ = true;
}

void Canvas::endRasterRegion() {
    if (!inRegion_) return;
    inRegion_ = false;
    apply({.op = CanvasOp::EndRasterRegion});
}

}  // namespace trevio
