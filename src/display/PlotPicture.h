// The plot picture box (Picture2): a widget that keeps its picture between
// screen refreshes and offers it as a canvas, whose scale, pens, font and
// current position stay from one drawing to the next as a picture box's do.
#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>

#include "display/PainterCanvas.h"

namespace trevio {

class PlotPicture;

// The screen target: the canvas on the plot box's picture; output asks the
// box for a repaint.
class ScreenCanvas : public RasterCanvas {
public:
    ScreenCanvas(PlotPicture& box, QImage& picture, ColorValue backColor);

protected:
    void touched() override;

private:
    PlotPicture& box_;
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
    // The box's outer size in twips.
    QSizeF sizeTwips() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage image_;
    ScreenCanvas canvas_;
};

}  // namespace trevio
