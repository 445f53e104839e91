// A canvas that draws nothing and keeps every call in logical units, for
// checking what a plot or a printed page asks of its target. Its text has a
// fixed pitch (each character 0.6 of the font size wide, each line 1.2 of it
// high) on a notional device, so that text positions do not depend on the
// fonts installed.
#pragma once

#include <QList>
#include <QPointF>
#include <QStringList>

#include <vector>

#include "display/canvas/Canvas.h"

namespace trevio {

// One call as the recording keeps it.
struct RecordedCall {
    CanvasOp op;
    // Scale, lines and boxes: the two points; Print: where the text went;
    // LineTo: the current position it started from, then its end point.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // DrawWidth, DrawStyle, DrawMode, FontSize, Orientation: the value; Print:
    // the font size.
    double value = 0;
    ColorValue color = 0;  // lines, boxes, runs; Print and ForeColor: the text colour
    QString text{};        // Print, FontName
    bool flag = false;     // FontBold, FontTransparent; Print: the line was ended
    bool bold = false;     // Print: the font was bold
    std::vector<QPointF> points{};  // PointRun
};

class RecordingCanvas : public Canvas {
public:
    // The notional device: its size in pixels and its dots per inch.
    explicit RecordingCanvas(QSizeF devicePixels = QSizeF(613, 444), double dpi = 96,
                             int orientation = kOrientationPortrait);
    QSizeF deviceSize() const override { return size_; }
    void setDeviceSize(QSizeF devicePixels) { size_ = devicePixels; }

    const QList<RecordedCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // The calls as text, one a line, for comparing with a table:
    //   "Scale -50 2533 4950 -26", "DrawWidth 4", "DrawMode 10",
    //   "ForeColor 255", "FontName Courier New", "FontSize 9", "FontBold 1",
    //   "Line 0 2047 4000 2047 #808080", "LineTo ...", "Box ...",
    //   "FilledBox ...", "PointRun 3 #0000ff", "Print 40 2508 'text' end",
    //   "Print ... stay", "Cls", "Orientation 2", "NewPage", "EndDoc",
    //   "BeginRasterRegion x1 y1 x2 y2", "EndRasterRegion".
    // Numbers have up to seven significant digits; colours are #rrggbb.
    static QString describe(const RecordedCall& call);
    QStringList describeAll() const;
    // Only the calls of these kinds.
    QStringList describe(std::initializer_list<CanvasOp> ops) const;

protected:
    void apply(const Call& call) override;
    QSizeF textExtent(const QString& line) const override;

private:
    QSizeF size_;
    double dpi_;
    QList<RecordedCall> calls_;
};

}  // namespace trevio
