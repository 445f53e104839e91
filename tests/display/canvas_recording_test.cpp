// The recording target: every call in logical units, in order, with the
// current position and the text position as the drawing model moves them.
#include <gtest/gtest.h>

#include <vector>

#include "core/ErrorTrap.h"
#include "display/canvas/RecordingCanvas.h"

namespace trevio {
namespace {

// The screen scale of the plot page: (-50, 2533) top left to (4950, -26)
// bottom right, y growing upward.
void screenScale(Canvas& c) { c.Scale(-50, 2533, 4950, -26); }

TEST(RecordingCanvas, KeepsEveryCallInLogicalUnits) {
    RecordingCanvas c;
    screenScale(c);
    c.Cls();
    c.setDrawMode(13);
    c.setDrawStyle(0);
    c.setDrawWidth(1);
    c.FilledBox(0, 2047, 4000, 2444, 0x00C0C0C0);
    c.setDrawWidth(4);
    c.Line(400, 2047, 400, 2444, 0x00808080);
    c.LineTo(800, 2047, 0x000000FF);
    c.setDrawWidth(8);
    c.Box(0, 2047, 4000, 2444, 0x00FF0000);
    // A line on from the box's second corner.
    c.LineTo(4000, 0, 0x0000FF00);
    c.setDrawMode(10);
    c.FilledBox(1000, 2047, 3000, 2444, 0x00FF00FF);
    c.setDrawMode(13);
    c.setForeColor(0);
    c.setFontName(QStringLiteral("Courier New"));
    c.setFontSize(9);
    c.setFontBold(true);
    c.setFontTransparent(true);
    c.setOrientation(2);
    c.NewPage();
    c.EndDoc();
    EXPECT_EQ(c.describeAll(), QStringList({
                                   "Scale -50 2533 4950 -26",
                                   "Cls",
                                   "DrawMode 13",
                                   "DrawStyle 0",
                                   "DrawWidth 1",
                                   "FilledBox 0 2047 4000 2444 #c0c0c0",
                                   "DrawWidth 4",
                                   "Line 400 2047 400 2444 #808080",
                                   "LineTo 400 2444 800 2047 #ff0000",
                                   "DrawWidth 8",
                                   "Box 0 2047 4000 2444 #0000ff",
                                   "LineTo 4000 2444 4000 0 #00ff00",
                                   "DrawMode 10",
                                   "FilledBox 1000 2047 3000 2444 #ff00ff",
                                   "DrawMode 13",
                                   "ForeColor #000000",
                                   "FontName Courier New",
                                   "FontSize 9",
                                   "FontBold 1",
                                   "FontTransparent 1",
                                   "Orientation 2",
                                   "NewPage",
                                   "EndDoc",
                               }));
    EXPECT_EQ(c.CurrentX(), 3000);
    EXPECT_EQ(c.CurrentY(), 2444);
}

TEST(RecordingCanvas, PointRunKeepsEveryPointAndEndsAtTheLast) {
    RecordingCanvas c;
    screenScale(c);
    const std::vector<float> x{0, 2, 4, 6, 8};
    const std::vector<float> y{100, 2100, 2100, 100, 1023.5f};
    c.pointRun(x, y, 0x000000FF);
    c.LineTo(10, 0, 0);
    ASSERT_EQ(c.calls().size(), 3);
    const RecordedCall& run = c.calls()[1];
    EXPECT_EQ(c.describe(run), QStringLiteral("PointRun 5 #ff0000"));
    ASSERT_EQ(run.points.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(run.points[k], QPointF(x[k], y[k])) << k;
    EXPECT_EQ(c.describe(c.calls()[2]), QStringLiteral("LineTo 8 1023.5 10 0 #000000"));

    // Arrays of different lengths are refused; an empty run records nothing.
    const std::vector<float> shorter{0, 1};
    EXPECT_THROW(c.pointRun(x, shorter, 0), ProcError);
    c.pointRun(std::span<const float>(), std::span<const float>(), 0);
    EXPECT_EQ(c.calls().size(), 3);
}

// Text goes to the current position; a line end moves it one text line down
// (towards smaller y on a y-up scale) and back to the scale's left edge, a
// text that stays on the line leaves it right after the text.
TEST(RecordingCanvas, PrintMovesTheTextPosition) {
    // 5000 x 2559 units on 500 x 255.9 pixels: 10 units a pixel both ways.
    RecordingCanvas c(QSizeF(500, 255.9), 96);
    screenScale(c);
    c.setFontSize(10);  // 13.33 pixels an em: characters 8 pixels wide, lines 16 high
    const double charUnits = 80, lineUnits = 160;
    EXPECT_NEAR(c.TextWidth(QStringLiteral("CH1:")), 4 * charUnits, 1e-9);
    EXPECT_NEAR(c.TextHeight(QStringLiteral("CH1:")), lineUnits, 1e-9);
    EXPECT_NEAR(c.TextHeight(QStringLiteral("a\r\nb")), 2 * lineUnits, 1e-9);

    c.setCurrentX(4018);
    c.setCurrentY(2508);
    c.Print(QStringLiteral("CH1:200.0mV"), LineEnd::Stay);
    c.Print(QStringLiteral(" +DC"));
    c.setCurrentX(4018);
    c.Print(QStringLiteral("Probe:10"));
    c.Print(QString());
    c.setFontBold(true);
    c.Print(QStringLiteral("one\r\ntwo"), LineEnd::Stay);
    EXPECT_EQ(c.describe({CanvasOp::Print}), QStringList({
                                                 "Print 4018 2508 'CH1:200.0mV' stay",
                                                 "Print 4898 2508 ' +DC' end",
                                                 "Print 4018 2348 'Probe:10' end",
                                                 "Print -50 2188 '' end",
                                                 "Print -50 2028 'one' end",
                                                 "Print -50 1868 'two' stay",
                                             }));
    EXPECT_FALSE(c.calls()[3].bold);
    EXPECT_TRUE(c.calls().back().bold);
    EXPECT_NEAR(c.CurrentX(), -50 + 3 * charUnits, 1e-9);
    EXPECT_NEAR(c.CurrentY(), 1868, 1e-9);

    // Clearing puts the position back to (0, 0).
    c.Cls();
    EXPECT_EQ(c.CurrentX(), 0);
    EXPECT_EQ(c.CurrentY(), 0);
}

TEST(RecordingCanvas, RefusesInvalidValues) {
    RecordingCanvas c;
    const auto number = [](const auto& call) {
        try {
            call();
        } catch (const ProcError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { c.Scale(0, 10, 0, 20); }), 380);
    EXPECT_EQ(number([&] { c.Scale(0, 10, 5, 10); }), 380);
    EXPECT_EQ(number([&] { c.Scale(0, std::nan(""), 5, 10); }), 380);
    EXPECT_EQ(number([&] { c.setDrawWidth(0); }), 380);
    EXPECT_EQ(number([&] { c.setDrawMode(7); }), 380);
    EXPECT_EQ(number([&] { c.setDrawStyle(7); }), 380);
    EXPECT_EQ(number([&] { c.setFontSize(0); }), 380);
    EXPECT_EQ(number([&] { c.beginRasterRegion(0, 0, 1, 1); }), 0);
    EXPECT_EQ(number([&] { c.beginRasterRegion(0, 0, 1, 1); }), 5);
    c.endRasterRegion();
    EXPECT_FALSE(c.inRasterRegion());
    // Nothing refused was recorded, and the state kept its values.
    EXPECT_EQ(c.describeAll(), QStringList({"BeginRasterRegion 0 0 1 1", "EndRasterRegion"}));
    EXPECT_EQ(c.DrawWidth(), 1);
    EXPECT_EQ(c.DrawMode(), 13);
}

}  // namespace
}  // namespace trevio
