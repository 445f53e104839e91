// The screen target: the plot box keeps what its canvas drew, shows it, and
// keeps both the picture and the canvas's scale across a resize.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

#include "display/plot/PlotPicture.h"

namespace trevio {
namespace {

QRgb shown(PlotPicture& box, QPoint p) { return box.grab().toImage().pixel(p) & 0xFFFFFF; }

TEST(PlotPicture, ShowsWhatItsCanvasDrew) {
    PlotPicture box(nullptr);
    box.resize(400, 200);
    box.show();
    ScreenCanvas& c = box.canvas();
    c.Scale(0, 2000, 4000, 0);  // 10 units a pixel, y up
    c.FilledBox(0, 0, 1990, 1990, 0x000000FF);
    c.Line(2000, 0, 2000, 2000, 0x00FF0000);
    EXPECT_EQ(shown(box, QPoint(50, 150)), 0xFF0000u);
    EXPECT_EQ(shown(box, QPoint(200, 10)), 0x0000FFu);
    EXPECT_EQ(box.picture().pixel(50, 150) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(box.sizeTwips(), QSizeF(6000, 3000));

    // A larger box keeps the picture; the scale now spans the new size.
    box.resize(800, 200);
    QApplication::processEvents();
    EXPECT_EQ(shown(box, QPoint(50, 150)), 0xFF0000u);
    c.FilledBox(2010, 0, 4000, 2000, 0x0000FF00);
    EXPECT_EQ(shown(box, QPoint(700, 100)), 0x00FF00u);
    EXPECT_EQ(shown(box, QPoint(100, 100)), 0xFF0000u);
    EXPECT_EQ(shown(box, QPoint(200, 100)), 0x0000FFu);

    // Clearing leaves the box's background.
    box.clearPicture();
    EXPECT_EQ(shown(box, QPoint(50, 150)), box.palette().color(QPalette::Base).rgb() & 0xFFFFFF);
}

}  // namespace
}  // namespace trevio
