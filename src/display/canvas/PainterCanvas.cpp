#include "display/canvas/PainterCanvas.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "core/ErrorTrap.h"
#include "core/Texts.h"

namespace trevio {

namespace {

// How far beyond the target a line may reach before it is cut back to that
// distance; the painter itself clips the rest exactly.
constexpr double kLineReach = 1 << 21;
// Extra pixels around a raster region for pens that reach over its edges.
constexpr int kRegionMargin = 32;
// Largest raster region, in pixels.
constexpr qint64 kRegionPixelLimit = qint64(1) << 28;

QColor qcolor(ColorValue c) {
    const Rgb v = rgbOf(c);
    return QColor(v.r, v.g, v.b);
}

int dotsPerMeter(int dpi) { return qRound(dpi / 0.0254); }

// Cuts the segment back to the box [lo, hi] on both axes (Liang-Barsky);
// false when nothing of it lies inside.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double loX, double loY, double hiX,
                 double hiY) {
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - loX, hiX - x1, y1 - loY, hiY - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
    const double nx2 = x1 + t1 * dx, ny2 = y1 + t1 * dy;
    x1 = std::round(nx1);
    y1 = std::round(ny1);
    x2 = std::round(nx2);
    y2 = std::round(ny2);
    return true;
}

}  // namespace

// An open raster region: its image, the mask of what was drawn on it, and
// where its top-left pixel lies on the target.
struct PainterCanvas::Region {
    QImage image;
    QImage mask;
    QPainter painter;
    QPainter maskPainter;
    QPoint offset;
};

PainterCanvas::PainterCanvas(int orientation, bool fontTransparent, ColorValue backColor)
    : Canvas(orientation, fontTransparent), backColor_(backColor) {}

PainterCanvas::~PainterCanvas() = default;

void PainterCanvas::forEachSurface(const auto& draw) {
    if (region_) {
        draw(Surface{&region_->painter, region_->offset, true, false});
        draw(Surface{&region_->maskPainter, region_->offset, true, true});
    } else {
        draw(Surface{&targetPainter(), QPoint(), targetHasRasterOps(), false});
    }
}

bool PainterCanvas::prepareMode(const Surface& s, bool copyPen) {
    const bool notXor = !copyPen && DrawMode() == kDrawModeNotXorPen && s.rasterOps && !s.coverage;
    s.painter->setCompositionMode(notXor ? QPainter::RasterOp_NotSourceXorDestination
                                         : QPainter::CompositionMode_SourceOver);
    return notXor;
}

QColor PainterCanvas::drawnColor(const Surface& s, ColorValue color, bool notXor) const {
    if (s.coverage) return QColor(Qt::black);
    // The not-xor pen shows not(pen xor pixel): over its background the
    // figure is to show its own colour.
    if (notXor) color = (color ^ ~NotXorBackground()) & 0xFFFFFF;
    return qcolor(color);
}

void PainterCanvas::preparePen(const Surface& s, ColorValue color, Qt::PenStyle style) {
    const bool notXor = prepareMode(s, false);
    QPen pen(drawnColor(s, color, notXor), DrawWidth(), style, Qt::SquareCap, Qt::MiterJoin);
    s.painter->setPen(pen);
}

Qt::PenStyle PainterCanvas::penStyle() const {
    if (DrawWidth() > 1) return Qt::SolidLine;
    switch (DrawStyle()) {
    case kDrawStyleDash: return Qt::DashLine;
    case kDrawStyleDot: return Qt::DotLine;
    case kDrawStyleDashDot: return Qt::DashDotLine;
    case kDrawStyleDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

bool PainterCanvas::lineInReach(double& x1, double& y1, double& x2, double& y2) const {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
    const QSizeF size = deviceSize();
    const double loX = -kLineReach, loY = -kLineReach;
    const double hiX = size.width() + kLineReach, hiY = size.height() + kLineReach;
    const bool inside = x1 >= loX && x1 <= hiX && x2 >= loX && x2 <= hiX && y1 >= loY && y1 <= hiY &&
                        y2 >= loY && y2 <= hiY;
    return inside || clipSegment(x1, y1, x2, y2, loX, loY, hiX, hiY);
}

void PainterCanvas::drawDeviceLine(double x1, double y1, double x2, double y2, ColorValue color) {
    if (!lineInReach(x1, y1, x2, y2)) return;
    const Qt::PenStyle style = penStyle();
    forEachSurface([&](const Surface& s) {
        preparePen(s, color, style);
        s.painter->drawLine(int(x1) - s.offset.x(), int(y1) - s.offset.y(), int(x2) - s.offset.x(),
                            int(y2) - s.offset.y());
    });
}

void PainterCanvas::drawDeviceRect(double left, double top, double right, double bottom, ColorValue color,
                                   bool copyPen) {
    // Nothing is drawn further out than a raster region reaches.
    const QSizeF size = deviceSize();
    left = std::max(left, -double(kRegionMargin) - 1);
    top = std::max(top, -double(kRegionMargin) - 1);
    right = std::min(right, size.width() + kRegionMargin);
    bottom = std::min(bottom, size.height() + kRegionMargin);
    if (left > right || top > bottom) return;
    forEachSurface([&](const Surface& s) {
        const bool notXor = prepareMode(s, copyPen);
        const QRect r(QPoint(int(left), int(top)) - s.offset, QPoint(int(right), int(bottom)) - s.offset);
        s.painter->fillRect(r, drawnColor(s, color, notXor));
    });
}

void PainterCanvas::drawLine(const Call& c) {
    if (DrawStyle() == kDrawStyleTransparent) return;
    const DeviceMap map = deviceMap();
    drawDeviceLine(map.x(c.x1), map.y(c.y1), map.x(c.x2), map.y(c.y2), c.color);
}

void PainterCanvas::drawBox(const Call& c, bool filled) {
    const DeviceMap map = deviceMap();
    const double ax = map.x(c.x1), ay = map.y(c.y1), bx = map.x(c.x2), by = map.y(c.y2);
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) return;
    const double l = std::min(ax, bx), r = std::max(ax, bx), t = std::min(ay, by), b = std::max(ay, by);
    const bool noPen = DrawStyle() == kDrawStyleTransparent;
    if (filled && noPen) {
        drawDeviceRect(l, t, r, b, c.color);
        return;
    }
    if (noPen) return;
    // A pen of width w covers w pixels across each edge: lo pixels before the
    // edge's own pixel and hi after it.
    const double lo = (DrawWidth() - 1) / 2, hi = DrawWidth() / 2;
    if (!filled && penStyle() != Qt::SolidLine) {
        drawDeviceLine(l, t, r, t, c.color);
        drawDeviceLine(r, t, r, b, c.color);
        drawDeviceLine(r, b, l, b, c.color);
        drawDeviceLine(l, b, l, t, c.color);
        return;
    }
    // The outline as four bands that do not overlap, so that the not-xor pen
    // touches each pixel once; a box too small for a hole is one rectangle.
    if (filled || b - lo <= t + hi + 1 || r - lo <= l + hi + 1) {
        drawDeviceRect(l - lo, t - lo, r + hi, b + hi, c.color);
        return;
    }
    drawDeviceRect(l - lo, t - lo, r + hi, t + hi, c.color);
    drawDeviceRect(l - lo, b - lo, r + hi, b + hi, c.color);
    drawDeviceRect(l - lo, t + hi + 1, l + hi, b - lo - 1, c.color);
    drawDeviceRect(r - lo, t + hi + 1, r + hi, b - lo - 1, c.color);
}

std::optional<Canvas::RunColumns> PainterCanvas::runColumns() const {
    if (DrawStyle() == kDrawStyleTransparent || DrawMode() == kDrawModeNotXorPen || penStyle() != Qt::SolidLine)
        return std::nullopt;
    const DeviceMap map = deviceMap();
    return RunColumns{map.left, map.sx};
}

std::optional<Canvas::BoxPixels> PainterCanvas::boxPixels() const {
    if (DrawMode() == kDrawModeNotXorPen) return std::nullopt;
    const DeviceMap map = deviceMap();
    // As drawBox grows a filled box: by the pen, unless it is transparent.
    const bool noPen = DrawStyle() == kDrawStyleTransparent;
    const double lo = noPen ? 0 : (DrawWidth() - 1) / 2, hi = noPen ? 0 : DrawWidth() / 2;
    return BoxPixels{map.left, map.top, map.sx, map.sy, lo, hi};
}

void PainterCanvas::fillPixelBoxes(std::span<const PixelBox> boxes, ColorValue color) {
    if (boxes.empty()) return;
    drawPendingLines();
    if (DrawMode() != kDrawModeNotXorPen && fillPixels(boxes, color)) return;
    for (const PixelBox& b : boxes) drawDeviceRect(b.l, b.t, b.r, b.b, color);
}

void PainterCanvas::drawRun(const Call& c) {
    if (DrawStyle() == kDrawStyleTransparent) return;
    const std::size_t n = c.xs.size();
    // The not-xor pen and the broken line styles depend on every segment
    // being drawn on its own.
    const DeviceMap map = deviceMap();
    if (DrawMode() == kDrawModeNotXorPen || penStyle() != Qt::SolidLine) {
        for (std::size_t k = 1; k < n; ++k)
            drawDeviceLine(map.x(c.xs[k - 1]), map.y(c.ys[k - 1]), map.x(c.xs[k]), map.y(c.ys[k]), c.color);
        return;
    }
    // The points of one device column, in order: the segments between them
    // are vertical and together cover the column from the least to the
    // greatest; the segment into the next column starts at the last. The
    // column's y values are kept unrounded (the pixel is their floor, and the
    // floor keeps the order), so a point of the same column costs two
    // comparisons.
    struct Column {
        double x, least, greatest, last;
        std::size_t points;
    };
    // With the one-pixel pen on a raster target the lines wait for the next
    // call and go to the painter together: the same pixels, as each line
    // covers its own whatever the order.
    const bool holdBack = DrawWidth() == 1 && targetHasRasterOps() && !region_;
    if (holdBack) pendingColor_ = c.color;
    const auto line = [&](double x1, double y1, double x2, double y2) {
        if (!holdBack) {
            drawDeviceLine(x1, y1, x2, y2, c.color);
        } else if (lineInReach(x1, y1, x2, y2)) {
            pendingLines_.emplace_back(int(x1), int(y1), int(x2), int(y2));
        }
    };
    Column col{};
    bool open = false;
    const auto closeColumn = [&] {
        if (open && col.points > 1) line(col.x, floorOf(col.least), col.x, floorOf(col.greatest));
        open = false;
    };
    for (std::size_t k = 0; k < n; ++k) {
        const double tx = (double(c.xs[k]) - map.left) * map.sx;
        const double ty = (double(c.ys[k]) - map.top) * map.sy;
        if (open && tx >= col.x && tx < col.x + 1 && std::isfinite(ty)) {
            col.least = std::min(col.least, ty);
            col.greatest = std::max(col.greatest, ty);
            col.last = ty;
            ++col.points;
            continue;
        }
        const double x = floorOf(tx), y = floorOf(ty);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            closeColumn();
            continue;
        }
        if (open) {
            closeColumn();
            line(col.x, floorOf(col.last), x, y);
        }
        col = Column{x, ty, ty, ty, 1};
        open = true;
    }
    closeColumn();
}

const QFont& PainterCanvas::font() const {
    if (!font_) {
        QFont f(FontName());
        f.setPointSizeF(FontSize());
        f.setBold(FontBold());
        f.setStyleStrategy(QFont::NoAntialias);
        font_ = f;
    }
    return *font_;
}

QSizeF PainterCanvas::textExtent(const QString& line) const {
    const QFontMetricsF fm(font(), metricsDevice());
    return QSizeF(fm.horizontalAdvance(line), fm.lineSpacing());
}

void PainterCanvas::drawText(const Call& c) {
    if (c.text.isEmpty()) return;
    const double x = deviceX(c.x1), y = deviceY(c.y1);
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kLineReach || std::abs(y) > kLineReach) return;
    const QFontMetricsF fm(font(), metricsDevice());
    if (!FontTransparent()) {
        const double w = std::ceil(fm.horizontalAdvance(c.text)), h = std::ceil(fm.lineSpacing());
        drawDeviceRect(x, y, x + w - 1, y + h - 1, backColor_, true);
    }
    const int baseline = int(y) + qRound(fm.ascent());
    forEachSurface([&](const Surface& s) {
        s.painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        s.painter->setFont(font());
        s.painter->setPen(s.coverage ? QColor(Qt::black) : qcolor(c.color));
        s.painter->drawText(QPoint(int(x), baseline) - s.offset, c.text);
    });
}

void PainterCanvas::beginRegion(const Call& c) {
    const QSizeF size = deviceSize();
    const DeviceMap map = deviceMap();
    const double ax = map.x(c.x1), ay = map.y(c.y1), bx = map.x(c.x2), by = map.y(c.y2);
    const double l = std::max(std::min(ax, bx), 0.0) - kRegionMargin;
    const double t = std::max(std::min(ay, by), 0.0) - kRegionMargin;
    const double r = std::min(std::max(ax, bx), size.width()) + kRegionMargin;
    const double b = std::min(std::max(ay, by), size.height()) + kRegionMargin;
    const qint64 w = qint64(r - l) + 1, h = qint64(b - t) + 1;
    if (w <= 0 || h <= 0 || w * h > kRegionPixelLimit) throw ProcError(7, QStringLiteral("Out of memory"));
    auto region = std::make_unique<Region>();
    region->offset = QPoint(int(l), int(t));
    region->image = QImage(QSize(int(w), int(h)), QImage::Format_RGB32);
    region->mask = QImage(QSize(int(w), int(h)), QImage::Format_ARGB32_Premultiplied);
    if (region->image.isNull() || region->mask.isNull()) throw ProcError(7, QStringLiteral("Out of memory"));
    region->image.fill(Qt::white);
    region->mask.fill(Qt::transparent);
    const int dpm = dotsPerMeter(targetDpi());
    for (QImage* im : {&region->image, &region->mask}) {
        im->setDotsPerMeterX(dpm);
        im->setDotsPerMeterY(dpm);
    }
    region->painter.begin(&region->image);
    region->maskPainter.begin(&region->mask);
    region_ = std::move(region);
}

void PainterCanvas::endRegion() {
    if (!region_) return;
    std::unique_ptr<Region> region = std::move(region_);
    region->painter.end();
    region->maskPainter.end();
    // The drawn pixels keep their colour; the others stay as the target has them.
    QImage placed = region->image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < placed.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(placed.scanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(region->mask.constScanLine(y));
        for (int x = 0; x < placed.width(); ++x) px[x] = qAlpha(m[x]) ? (px[x] | 0xFF000000u) : 0u;
    }
    QPainter& p = targetPainter();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Kept pixel for pixel: a PDF file would otherwise store the region as a
    // JPEG, which blurs thin traces and shifts their colours.
    const bool lossless = p.testRenderHint(QPainter::LosslessImageRendering);
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    p.drawImage(region->offset, placed);
    p.setRenderHint(QPainter::LosslessImageRendering, lossless);
}

void PainterCanvas::drawPendingLines() {
    if (pendingLines_.empty()) return;
    std::vector<QLine> lines;
    lines.swap(pendingLines_);
    // A vertical line of the one-pixel pen covers the pixels of its column
    // from one end to the other, both ends included: those of a long trace's
    // columns go straight into the target's pixels where it takes them.
    pendingSpans_.clear();
    std::size_t kept = 0;
    for (const QLine& l : lines) {
        if (l.x1() == l.x2())
            pendingSpans_.push_back({double(l.x1()), double(std::min(l.y1(), l.y2())), double(l.x1()),
                                     double(std::max(l.y1(), l.y2()))});
        else
            lines[kept++] = l;
    }
    lines.resize(kept);
    if (!pendingSpans_.empty() && !fillPixels(pendingSpans_, pendingColor_)) {
        for (const PixelBox& b : pendingSpans_) lines.emplace_back(int(b.l), int(b.t), int(b.r), int(b.b));
    }
    if (!lines.empty()) {
        QPainter& p = targetPainter();
        p.setPen(QPen(qcolor(pendingColor_), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawLines(lines.data(), int(lines.size()));
    }
    // The buffer is kept for the next runs.
    lines.clear();
    pendingLines_.swap(lines);
}

void PainterCanvas::apply(const Call& c) {
    if (!pendingLines_.empty() && (c.op != CanvasOp::PointRun || c.color != pendingColor_)) drawPendingLines();
    switch (c.op) {
    case CanvasOp::FontName:
    case CanvasOp::FontSize:
    case CanvasOp::FontBold: font_.reset(); break;
    case CanvasOp::Cls: clearTarget(); break;
    case CanvasOp::Line:
    case CanvasOp::LineTo: drawLine(c); break;
    case CanvasOp::Box: drawBox(c, false); break;
    case CanvasOp::FilledBox: drawBox(c, true); break;
    case CanvasOp::PointRun: drawRun(c); break;
    case CanvasOp::Print: drawText(c); break;
    case CanvasOp::BeginRasterRegion: beginRegion(c); break;
    case CanvasOp::EndRasterRegion: endRegion(); break;
    case CanvasOp::Orientation:
    case CanvasOp::NewPage:
    case CanvasOp::EndDoc: pageCall(c.op); break;
    default: break;
    }
}

// ---------------------------------------------------------------- RasterCanvas

RasterCanvas::RasterCanvas(QImage& image, ColorValue backColor)
    : PainterCanvas(kOrientationPortrait, true, backColor), image_(image) {}

RasterCanvas::~RasterCanvas() { flush(); }

QSizeF RasterCanvas::deviceSize() const { return QSizeF(image_.size()); }

void RasterCanvas::flush() {
    drawPendingLines();
    if (painter_.isActive()) painter_.end();
}

QPainter& RasterCanvas::targetPainter() {
    if (!painter_.isActive()) {
        touched();
        if (!painter_.begin(&image_)) throw ProcError(481, QStringLiteral("Invalid picture"));
    }
    return painter_;
}

bool RasterCanvas::fillPixels(std::span<const PixelBox> boxes, ColorValue color) {
    // The painter draws on the image's own pixels, which are written here as
    // its fill would write them: an opaque colour, cut to the image.
    const QImage::Format f = image_.format();
    if (regionOpen() || image_.devicePixelRatio() != 1 ||
        (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied))
        return false;
    targetPainter();
    if (!image_.isDetached()) return false;
    const double w = image_.width(), h = image_.height();
    const QRgb px = qcolor(color).rgb();
    uchar* bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (const PixelBox& b : boxes) {
        const double l = std::max(b.l, 0.0), r = std::min(b.r, w - 1);
        const double t = std::max(b.t, 0.0), bottom = std::min(b.b, h - 1);
        if (l > r || t > bottom) continue;
        const int x0 = int(l), n = int(r) - x0 + 1;
        for (int y = int(t); y <= int(bottom); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + x0, n, px);
    }
    return true;
}

int RasterCanvas::targetDpi() const { return qRound(image_.dotsPerMeterX() * 0.0254); }

void RasterCanvas::clearTarget() {
    flush();
    touched();
    image_.fill(qcolor(BackColor()));
}

// ---------------------------------------------------------------- ImageCanvas

ImageCanvas::ImageCanvas(QSize size, ColorValue backColor)
    : OwnedImage{QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32)}, RasterCanvas(ownedImage, backColor) {
    if (ownedImage.isNull()) throw ProcError(7, QStringLiteral("Out of memory"));
    ownedImage.setDotsPerMeterX(dotsPerMeter(96));
    ownedImage.setDotsPerMeterY(dotsPerMeter(96));
    ownedImage.fill(qcolor(backColor));
}

const QImage& ImageCanvas::image() {
    flush();
    return ownedImage;
}

// ---------------------------------------------------------------- PrinterCanvas

PrinterCanvas::PrinterCanvas(QPrinter& printer)
    : PainterCanvas(printer.pageLayout().orientation() == QPageLayout::Landscape ? kOrientationLandscape
                                                                                : kOrientationPortrait,
                    false, 0xFFFFFF),
      printer_(printer) {}

PrinterCanvas::~PrinterCanvas() { finish(); }

bool PrinterCanvas::isPdf() const { return printer_.outputFormat() == QPrinter::PdfFormat; }

bool PrinterCanvas::betweenPages() const { return !painter_.isActive() || pageEnded_; }

QSizeF PrinterCanvas::deviceSize() const { return QSizeF(printer_.width(), printer_.height()); }

int PrinterCanvas::targetDpi() const { return printer_.resolution(); }

QPaintDevice* PrinterCanvas::metricsDevice() const { return &printer_; }

void PrinterCanvas::applyOrientation() {
    printer_.setPageOrientation(Orientation() == kOrientationPortrait ? QPageLayout::Portrait
                                                                      : QPageLayout::Landscape);
}

QPainter& PrinterCanvas::targetPainter() {
    if (!painter_.isActive()) {
        applyOrientation();
        if (!painter_.begin(&printer_)) throw ProcError(482, QStringLiteral("Printer error"));
        ++pagesBegun_;
        pageEnded_ = false;
    } else if (pageEnded_) {
        applyOrientation();
        if (!printer_.newPage()) throw ProcError(482, QStringLiteral("Printer error"));
        ++pagesBegun_;
        pageEnded_ = false;
    }
    pageHasOutput_ = true;
    return painter_;
}

void PrinterCanvas::pageCall(CanvasOp op) {
    switch (op) {
    case CanvasOp::Orientation:
        // A page already begun keeps its orientation; the next one takes it.
        if (betweenPages()) applyOrientation();
        break;
    case CanvasOp::NewPage:
        if (pageHasOutput_) pageEnded_ = true;
        pageHasOutput_ = false;
        break;
    case CanvasOp::EndDoc:
        if (isPdf()) {
            if (pageHasOutput_) pageEnded_ = true;
        } else if (painter_.isActive() && !painter_.end()) {
            failed_ = true;
        }
        pageHasOutput_ = false;
        break;
    default: break;
    }
}

bool PrinterCanvas::finish() {
    if (painter_.isActive() && !painter_.end()) failed_ = true;
    pageHasOutput_ = false;
    pageEnded_ = false;
    return pagesBegun_ > 0 && !failed_;
}

void PrinterCanvas::abort() {
    // A PDF engine cannot abandon its file: it ends it with what it has,
    // and the output counts as not whole.
    failed_ = true;
    if (painter_.isActive()) {
        printer_.abort();
        if (painter_.isActive()) painter_.end();
    }
    pageHasOutput_ = false;
    pageEnded_ = false;
}

std::unique_ptr<QPrinter> makePdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

}  // namespace trevio
