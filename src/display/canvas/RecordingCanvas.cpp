/*
 * Keeps each canvas call as a plain record and turns the records into text lines that can be
 * compared with an expected table. Calls come in through apply(), which copies the operands into a
 * list in order of arrival. The describe functions only read that list, formatting one record or a
 * selection of them. Text is measured by arithmetic instead of font metrics, so results repeat on
 * any machine.
 */
#include "display/canvas/RecordingCanvas.h"

#include <algorithm>

namespace trevio {

namespace {

// Trailing zeros are dropped (-50 gives "-50"), and values too large for seven digits turn to
// exponent form: 12345678 gives "1.234568e+07".
QString num(double v) { return QString::number(v, 'g', 7); }

// Each channel is padded to two hex digits, so 0, 0, 255 gives "#0000ff" and not "#00ff".
QString colour(ColorValue c) {
    const Rgb v = rgbOf(c);
    return QStringLiteral("#%1%2%3")
        .arg(v.r, 2, 16, QLatin1Char('0'))
        .arg(v.g, 2, 16, QLatin1Char('0'))
        .arg(v.b, 2, 16, QLatin1Char('0'));
}

const char* opName(CanvasOp op) {
    switch (op) {
    case CanvasOp::Scale: return "Scale";
    case CanvasOp::Cls: return "Cls";
    case CanvasOp::DrawWidth: return "DrawWidth";
    case CanvasOp::DrawStyle: return "DrawStyle";
    case CanvasOp::DrawMode: return "DrawMode";
    case CanvasOp::ForeColor: return "ForeColor";
    case CanvasOp::FontName: return "FontName";
    case CanvasOp::FontSize: return "FontSize";
    case CanvasOp::FontBold: return "FontBold";
    case CanvasOp::FontTransparent: return "FontTransparent";
    case CanvasOp::Line: return "Line";
    case CanvasOp::LineTo: return "LineTo";
    case CanvasOp::Box: return "Box";
    case CanvasOp::FilledBox: return "FilledBox";
    case CanvasOp::PointRun: return "PointRun";
    case CanvasOp::Print: return "Print";
    case CanvasOp::Orientation: return "Orientation";
    case CanvasOp::NewPage: return "NewPage";
    case CanvasOp::EndDoc: return "EndDoc";
    case CanvasOp::BeginRasterRegion: return "BeginRasterRegion";
    case CanvasOp::EndRasterRegion: return "EndRasterRegion";
    }
    return "?";
}

}  // namespace

RecordingCanvas::RecordingCanvas(QSizeF devicePixels, double dpi, int orientation)
    : Canvas(orientation, true), size_(devicePixels), dpi_(dpi) {}

// Points become pixels at 72 to the inch: size 9 at 96 dpi gives an em of 12, so five characters
// measure 36 by 14.4. The length counts UTF-16 units, so a surrogate pair is two wide.
QSizeF RecordingCanvas::textExtent(const QString& line) const {
    const double em = FontSize() * dpi_ / 72.0;
    return QSizeF(0.6 * em * double(line.size()), 1.2 * em);
}

void RecordingCanvas::apply(const Call& c) {
    RecordedCall r{c.op, c.x1, c.y1, c.x2, c.y2, c.value, c.color, c.text, c.flag, false, {}};
    // Taken from the font state now, because a later FontBold would change it.
    if (c.op == CanvasOp::Print) r.bold = FontBold();
    if (c.op == CanvasOp::PointRun) {
        r.points.reserve(c.xs.size());
        // The coordinates come as parallel arrays, so ys must be at least as long as xs.
        for (std::size_t k = 0; k < c.xs.size(); ++k) r.points.emplace_back(c.xs[k], c.ys[k]);
    }
    calls_.append(std::move(r));
}

// The text is a digest: a run shows its point count but no coordinates, and a Print leaves out
// size, colour and boldness. Checks on those must read calls().
QString RecordingCanvas::describe(const RecordedCall& c) {
    const QString name = QLatin1String(opName(c.op));
    const QString corners = num(c.x1) + QLatin1Char(' ') + num(c.y1) + QLatin1Char(' ') + num(c.x2) +
                            QLatin1Char(' ') + num(c.y2);
    switch (c.op) {
    case CanvasOp::Scale:
    case CanvasOp::BeginRasterRegion: return name + QLatin1Char(' ') + corners;
    case CanvasOp::Line:
    case CanvasOp::LineTo:
    case CanvasOp::Box:
    case CanvasOp::FilledBox: return name + QLatin1Char(' ') + corners + QLatin1Char(' ') + colour(c.color);
    case CanvasOp::DrawWidth:
    case CanvasOp::DrawStyle:
    case CanvasOp::DrawMode:
    case CanvasOp::FontSize:
    case CanvasOp::Orientation: return name + QLatin1Char(' ') + num(c.value);
    case CanvasOp::ForeColor: return name + QLatin1Char(' ') + colour(c.color);
    case CanvasOp::FontName: return name + QLatin1Char(' ') + c.text;
    case CanvasOp::FontBold:
    case CanvasOp::FontTransparent: return name + (c.flag ? QStringLiteral(" 1") : QStringLiteral(" 0"));
    case CanvasOp::PointRun:
        return name + QLatin1Char(' ') + QString::number(c.points.size()) + QLatin1Char(' ') + colour(c.color);
    case CanvasOp::Print:
        return name + QLatin1Char(' ') + num(c.x1) + QLatin1Char(' ') + num(c.y1) + QStringLiteral(" '") + c.text +
               (c.flag ? QStringLiteral("' end") : QStringLiteral("' stay"));
    // Operations without operands end here; one with operands needs its own case, or they vanish
    // from the text.
    default: return name;
    }
}

QStringList RecordingCanvas::describeAll() const {
    QStringList out;
    for (const RecordedCall& c : calls_) out << describe(c);
    return out;
}

// Results follow the recorded order, whatever the order of ops; an empty ops gives an empty list.
QStringList RecordingCanvas::describe(std::initializer_list<CanvasOp> ops) const {
    QStringList out;
    for (const RecordedCall& c : calls_) {
        if (std::find(ops.begin(), ops.end(), c.op) != ops.end()) out << describe(c);
    }
    return out;
}

}  // namespace trevio
