/*
 * Holds the plot in an image that the canvas draws on and paintEvent copies to the widget, so a
 * screen refresh needs no new plot paint. The canvas is flushed before the image is handed out,
 * resized or shown, so that output it still holds is not missed. New output only asks for an
 * update.
 */
#include "display/plot/PlotPicture.h"

#include <QPainter>

#include <algorithm>

#include "core/Twips.h"
#include "display/plot/MagnifierPointer.h"

namespace trevio {

namespace {

// The screen's 96 dots per inch (15 twips to a pixel), for the font sizes.
constexpr int kScreenDotsPerMeter = 3780;

// At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
QImage newPicture(QSize size, const QColor& background) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.setDotsPerMeterX(kScreenDotsPerMeter);
    image.setDotsPerMeterY(kScreenDotsPerMeter);
    image.fill(background);
    return image;
}

// Red is the low byte: red 255, green 128, blue 0 gives 255 + 32768 = 33023.
ColorValue colorValueOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace

ScreenCanvas::ScreenCanvas(PlotPicture& box, QImage& picture, ColorValue backColor)
    : RasterCanvas(picture, backColor), box_(box) {}

void ScreenCanvas::touched() { box_.update(); }

void ScreenCanvas::clearTarget() {
    RasterCanvas::clearTarget();
    ++clears_;
}

// The canvas keeps working on image_, so image_ must stay declared before canvas_.
PlotPicture::PlotPicture(QWidget* parent)
    : QWidget(parent),
      image_(newPicture(QSize(1, 1), palette().color(QPalette::Base))),
      canvas_(*this, image_, colorValueOf(palette().color(QPalette::Base))) {
    setObjectName(QStringLiteral("Picture2"));
    // Qt then erases no background, which relies on paintEvent covering the box with a picture of
    // its size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Movements without a button reach the plot's mouse too (pointer shapes).
    setMouseTracking(true);
}

QImage& PlotPicture::picture() {
    canvas_.flush();
    return image_;
}

void PlotPicture::clearPicture() { canvas_.Cls(); }

QSizeF PlotPicture::sizeTwips() const { return QSizeF(pxToTwips(width()), pxToTwips(height())); }

QPointF PlotPicture::toPlotUnits(QPointF pixel) const {
    // A box without width or height would otherwise divide by zero. In a box 800 pixels wide with
    // a scale from 0 to 4000, pixel 200 becomes 1000.
    const double w = std::max(1, width()), h = std::max(1, height());
    // A pixel stands for its top-left corner.
    return {canvas_.ScaleLeft() + pixel.x() * canvas_.ScaleWidth() / w,
            canvas_.ScaleTop() + pixel.y() * canvas_.ScaleHeight() / h};
}

void PlotPicture::setPointer(PlotPointer shape, bool ownImage) {
    if (shape == PlotPointer::Own && !ownImage) shape = PlotPointer::Arrow;
    if (shape == pointer_) return;
    pointer_ = shape;
    switch (shape) {
    case PlotPointer::Arrow: setCursor(Qt::ArrowCursor); break;
    case PlotPointer::TextBar: setCursor(Qt::IBeamCursor); break;
    case PlotPointer::WestEast: setCursor(Qt::SizeHorCursor); break;
    case PlotPointer::Own: setCursor(magnifierPointer()); break;
    }
}

void PlotPicture::resizeEvent(QResizeEvent*) { fitPictureToSize(); }

void PlotPicture::fitPictureToSize() {
    canvas_.flush();
    if (image_.size() == size()) return;
    QImage next = newPicture(size(), palette().color(QPalette::Base));
    QPainter p(&next);
    p.drawImage(0, 0, image_);
    p.end();
    // Assigned into the same object, so the canvas goes on drawing on the right image; the painter
    // on next has ended by then.
    image_ = next;
}

void PlotPicture::paintEvent(QPaintEvent*) {
    canvas_.flush();
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

}  // namespace trevio
