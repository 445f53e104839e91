// The canvas targets that paint with QPainter: a raster image (the plot box's
// persistent picture, or an image of its own for the clipboard and exports)
// and the printer or a PDF file. Logical coordinates go to whole device
// pixels before anything is drawn, pens and text are drawn without
// antialiasing, and a point run is drawn per device column.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

#include "display/canvas/Canvas.h"

class QPrinter;

namespace trevio {

class PainterCanvas : public Canvas {
public:
    ~PainterCanvas() override;
    // Background colour: what Cls fills with and what opaque text lies on.
    ColorValue BackColor() const { return backColor_; }
    void setBackColor(ColorValue color) { backColor_ = color; }

protected:
    PainterCanvas(int orientation, bool fontTransparent, ColorValue backColor);

    // The painter on the target itself, begun if need be (a printer starts
    // its job or its next page here).
    virtual QPainter& targetPainter() = 0;
    // True when the target's own painter has the not-xor raster operation.
    virtual bool targetHasRasterOps() const = 0;
    // Dots per inch of the target, for fonts and the region images.
    virtual int targetDpi() const = 0;
    // The paint device whose font metrics the text uses.
    virtual QPaintDevice* metricsDevice() const = 0;
    // Clears the whole target (Cls).
    virtual void clearTarget() = 0;
    // Page and document calls of the printer; the others ignore them.
    virtual void pageCall(CanvasOp op) { (void)op; }

    void apply(const Call& call) override;
    QSizeF textExtent(const QString& line) const override;

public:
    std::optional<RunColumns> runColumns() const override;
    std::optional<BoxPixels> boxPixels() const override;
    void fillPixelBoxes(std::span<const PixelBox> boxes, ColorValue color) override;

protected:
    // Draws the lines of point runs still held back (see pendingLines_).
    void drawPendingLines();
    // Fills the boxes straight into the target's pixels where it can (a
    // raster image with the copy pen, no region open); false when they are
    // to go through the painter.
    virtual bool fillPixels(std::span<const PixelBox> boxes, ColorValue color) {
        (void)boxes;
        (void)color;
        return false;
    }
    bool regionOpen() const { return region_ != nullptr; }

private:
    // One place pixels go to: the target, or an open raster region's image and
    // its coverage mask, each with its offset from the target's device pixels.
    struct Surface {
        QPainter* painter = nullptr;
        QPoint offset;
        bool rasterOps = false;
        bool coverage = false;  // draws every figure opaque with the copy pen
    };
    struct Region;

    void forEachSurface(const auto& draw);
    void preparePen(const Surface& s, ColorValue color, Qt::PenStyle style);
    // Sets the surface's mode; true when it draws with the not-xor pen.
    bool prepareMode(const Surface& s, bool copyPen);
    // The colour a figure is drawn with on the surface.
    QColor drawnColor(const Surface& s, ColorValue color, bool notXor) const;
    // Cuts a line in device pixels back to the reach of the target; false
    // when it has a coordinate that is not a finite number or nothing of it
    // is left.
    bool lineInReach(double& x1, double& y1, double& x2, double& y2) const;
    void drawDeviceLine(double x1, double y1, double x2, double y2, ColorValue color);
    // Fills the pixels left..right, top..bottom (inclusive); the text's box
    // always with the copy pen.
    void drawDeviceRect(double left, double top, double right, double bottom, ColorValue color,
                        bool copyPen = false);
    void drawLine(const Call& c);
    void drawBox(const Call& c, bool filled);
    void drawRun(const Call& c);
    void drawText(const Call& c);
    void beginRegion(const Call& c);
    void endRegion();
    const QFont& font() const;
    Qt::PenStyle penStyle() const;

    ColorValue backColor_;
    mutable std::optional<QFont> font_;
    std::unique_ptr<Region> region_;
    // The lines of point runs in one colour with the one-pixel copy pen on a
    // raster target, held back until another call or a flush so that
    // consecutive runs reach the painter in one call.
    std::vector<QLine> pendingLines_;
    std::vector<PixelBox> pendingSpans_;
    ColorValue pendingColor_ = 0;
};

// A canvas on a QImage that it does not own (the plot box keeps its picture
// between screen refreshes). Its painter stays open between calls; flush()
// ends it, and must run before anyone else reads or replaces the image.
class RasterCanvas : public PainterCanvas {
public:
    explicit RasterCanvas(QImage& image, ColorValue backColor = 0xFFFFFF);
    ~RasterCanvas() override;
    QSizeF deviceSize() const override;
    void flush();

protected:
    // Called when output reaches an image that was flushed: the screen asks
    // for a repaint here.
    virtual void touched() {}

    QPainter& targetPainter() override;
    bool targetHasRasterOps() const override { return true; }
    int targetDpi() const override;
    QPaintDevice* metricsDevice() const override { return &image_; }
    void clearTarget() override;
    bool fillPixels(std::span<const PixelBox> boxes, ColorValue color) override;

private:
    QImage& image_;
    QPainter painter_;
};

// The image an ImageCanvas owns; a base of its own so that it exists before
// the RasterCanvas that draws on it.
struct OwnedImage {
    QImage ownedImage;
};

// A canvas with an image of its own (RGB, 96 dots per inch, filled with the
// background colour): the plot for the clipboard or an image file.
class ImageCanvas : private OwnedImage, public RasterCanvas {
public:
    explicit ImageCanvas(QSize size, ColorValue backColor = 0xFFFFFF);
    // The picture as drawn so far (the painter is flushed first).
    const QImage& image();
};

// The printer, or a PDF file when the printer is set to PDF output. The job
// begins with the first output; EndDoc ends it (a printer's next output
// begins a new job, a PDF file's next output a new page of the same file),
// and the file is complete once the canvas finishes or is destroyed. Text is
// opaque until setFontTransparent(true), the counterpart of the platform's
// transparent background mode.
class PrinterCanvas : public PainterCanvas {
public:
    explicit PrinterCanvas(QPrinter& printer);
    ~PrinterCanvas() override;
    QSizeF deviceSize() const override;
    // Ends an open job (writes the PDF file); safe to call more than once.
    // True when the canvas's output ended whole: something was printed,
    // nothing of it was abandoned, and every end of a job succeeded.
    bool finish();
    // Abandons an open job: nothing more is printed from it, and finish()
    // tells that the output did not end whole.
    void abort();
    // Pages begun so far, across the documents of this canvas.
    int pagesBegun() const { return pagesBegun_; }

protected:
    QPainter& targetPainter() override;
    bool targetHasRasterOps() const override { return false; }
    int targetDpi() const override;
    QPaintDevice* metricsDevice() const override;
    void clearTarget() override {}
    void pageCall(CanvasOp op) override;

private:
    void applyOrientation();
    bool isPdf() const;
    bool betweenPages() const;

    QPrinter& printer_;
    QPainter painter_;
    bool pageHasOutput_ = false;
    bool pageEnded_ = false;
    bool failed_ = false;
    int pagesBegun_ = 0;
};

// A printer for PDF output into this file, at the printer resolution. Its
// engine opens and writes the file itself: a file of the program's own (a
// print to a file the user names goes through PrintTarget).
std::unique_ptr<QPrinter> makePdfPrinter(const QString& path);

}  // namespace trevio
