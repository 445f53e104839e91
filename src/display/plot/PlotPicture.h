// The plot picture box (Picture2): a widget that keeps its picture between
// screen refreshes and offers it as a canvas, whose scale, pens, font and
// current position stay from one drawing to the next as a picture box's do.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include "display/canvas/PainterCanvas.h"

namespace trevio {

class PlotPicture;

// The pointer shapes over the plot box: the arrow, the text bar over the
// title, the west-east arrows over a cursor, and the box's own.
enum class PlotPointer { Arrow, TextBar, WestEast, Own };

// The screen target: the canvas on the plot box's picture; output asks the
// box for a repaint.
class ScreenCanvas : public RasterCanvas {
public:
    ScreenCanvas(PlotPicture& box, QImage& picture, ColorValue backColor);
    // How often the picture was cleared: a whole repaint starts with a clear,
    // and takes away whatever was drawn over the picture before.
    uint64_t clears() const { return clears_; }

protected:
    void touched() override;
    void clearTarget() override;

private:
    PlotPicture& box_;
    uint64_t clears_ = 0;
};

class PlotPicture : public QWidget {
public:
    explicit PlotPicture(QWidget* parent);
    // The picture as drawn so far.
    QImage& picture();
    // The canvas on the picture.
    ScreenCanvas& canvas() { return canvas_; }
    // Clears the picture to the box's background (Cls).
    void clearPicture();
    // Gives the picture the box's present size, keeping what it shows; a
    // resize does it, and so may whoever paints on the resize before the box
    // has seen it.
    void fitPictureToSize();
    // The box's outer size in twips.
    QSizeF sizeTwips() const;
    // A point of the box (in pixels) in the logical units of the last scale
    // its canvas was given: the plot units of the last paint.
    QPointF toPlotUnits(QPointF pixel) const;
    // The pointer over the box; the box's own pointer is the magnifying glass
    // when it has one (ownImage), else the arrow.
    void setPointer(PlotPointer shape, bool ownImage);
    PlotPointer pointer() const { return pointer_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage image_;
    ScreenCanvas canvas_;
    PlotPointer pointer_ = PlotPointer::Arrow;
};

}  // namespace trevio
