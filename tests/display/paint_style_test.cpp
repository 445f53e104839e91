// The paint style loader: pens, colours and fonts for the screen and the
// printer, the text scale from the plot box, the buttons it enables and its
// error report.
#include <gtest/gtest.h>

#include "core/Global.h"
#include "display/canvas/PaintStyle.h"
#include "support/ErrorLogFile.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

class PaintStyleTest : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        g().sProjectPath = QStringLiteral("/data/plots.trv");
        // Scheme 3 with colours that tell the slot and the list apart.
        g().iColorScheme = 3;
        ColorScheme& s = g().ColorSchemeTable[3];
        for (int k = 0; k < 20; ++k) {
            s.lScreenColor[std::size_t(k)] = 0x010000 + k;
            s.lPrinterColor[std::size_t(k)] = 0x020000 + k;
        }
    }
    static PaintSetWindow window(double widthTwips, double heightTwips, bool viewOnly = false) {
        return {QStringLiteral("frmQVDarvo_2"), QStringLiteral("QVDarvo_2 #1"), viewOnly,
                QSizeF(widthTwips, heightTwips)};
    }
};

TEST_F(PaintStyleTest, ScreenTextScaleFollowsThePlotBox) {
    struct Case {
        double width, height;
        double textScale;
        int fontSize;
    };
    const Case cases[] = {
        {8000, 7000, 1.0, 7},              // exactly the reference box: no enlargement
        {9600, 8000, 8000.0 / 7000, 8},    // the height gives the smaller scale
        {12000, 7500, 7500.0 / 7000, 7},   // 7.5 points, integer part 7
        {16000, 14000, 2.0, 14},
        {20000, 12000, 12000.0 / 7000, 12},
        {12000, 14000, 1.5, 10},           // the width gives the smaller scale
        {9200, 6665, 6665.0 / 7000, 7},    // the window's smallest size
        {9600, 6420, 6420.0 / 7000, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        PaintStyle style;
        subPaintSet(style, true, window(c.width, c.height));
        EXPECT_DOUBLE_EQ(style.dTextScale, c.textScale);
        EXPECT_EQ(style.iFontSizeLabel, c.fontSize);
        EXPECT_EQ(style.iFontSizeInfo, c.fontSize);
    }
}

TEST_F(PaintStyleTest, ScreenAndPrinterValues) {
    PaintStyle style;
    style.bPageHeightPercent = 100;
    style.bPageWidthPercent = 100;
    subPaintSet(style, true, window(12000, 14000));
    EXPECT_EQ(std::vector<int>({style.bWidthCentreLine, style.bWidthGrid, style.bWidthTrace, style.bWidthFrame,
                                style.bWidthGroundMarker, style.bWidthTriggerMarker}),
              std::vector<int>({1, 1, 1, 1, 3, 3}));
    EXPECT_EQ(style.sFontName, QStringLiteral("Courier New"));
    for (int k = 0; k < kColorSlotsUsed; ++k) EXPECT_EQ(style.lColor[std::size_t(k)], 0x010000 + k) << k;

    // The printer: its own pens, colours and sizes; the text scale of the
    // last screen load stays.
    subPaintSet(style, false, window(12000, 14000));
    EXPECT_EQ(std::vector<int>({style.bWidthCentreLine, style.bWidthGrid, style.bWidthTrace, style.bWidthFrame,
                                style.bWidthGroundMarker, style.bWidthTriggerMarker}),
              std::vector<int>({6, 4, 4, 8, 16, 16}));
    for (int k = 0; k < kColorSlotsUsed; ++k) EXPECT_EQ(style.lColor[std::size_t(k)], 0x020000 + k) << k;
    EXPECT_EQ(style.sFontName, QStringLiteral("Courier New"));
    EXPECT_EQ(style.iFontSizeLabel, 9);
    EXPECT_EQ(style.iFontSizeInfo, 10);
    EXPECT_DOUBLE_EQ(style.dTextScale, 1.5);
    // The page shares belong to the plot routines.
    EXPECT_EQ(style.bPageHeightPercent, 100);
    EXPECT_EQ(style.bPageWidthPercent, 100);

    // A printer load before any screen load leaves the text scale 0.
    PaintStyle fresh;
    subPaintSet(fresh, false, window(12000, 14000));
    EXPECT_EQ(fresh.dTextScale, 0.0);
    EXPECT_EQ(fresh.iFontSizeInfo, 10);
    EXPECT_TRUE(ui().messages().isEmpty());
}

// A changed scheme colour reaches the style at the next load, slot for slot,
// and only from its own list.
TEST_F(PaintStyleTest, ColoursComeFromTheCurrentSchemeAtEachLoad) {
    PaintStyle style;
    subPaintSet(style, true, window(9200, 6665));
    g().ColorSchemeTable[3].lScreenColor[kColorSignal3] = 0x00123456;
    EXPECT_EQ(style.lColor[kColorSignal3], 0x010000 + kColorSignal3);
    subPaintSet(style, true, window(9200, 6665));
    EXPECT_EQ(style.lColor[kColorSignal3], 0x00123456);
    subPaintSet(style, false, window(9200, 6665));
    EXPECT_EQ(style.lColor[kColorSignal3], 0x020000 + kColorSignal3);
    // Another scheme chosen meanwhile.
    g().iColorScheme = 1;
    g().ColorSchemeTable[1].lScreenColor[kColorZoomMask] = 0x00ABCDEF;
    subPaintSet(style, true, window(9200, 6665));
    EXPECT_EQ(style.lColor[kColorZoomMask], 0x00ABCDEF);
}

TEST_F(PaintStyleTest, ButtonsForAPaintedPlot) {
    PaintStyle style;
    const PlotButtonsEnabled instrument = subPaintSet(style, true, window(9200, 6665, false));
    EXPECT_TRUE(instrument.Command3);
    EXPECT_TRUE(instrument.Command8);
    EXPECT_TRUE(instrument.Command11);
    const PlotButtonsEnabled viewOnly = subPaintSet(style, false, window(9200, 6665, true));
    EXPECT_FALSE(viewOnly.Command3);
    EXPECT_TRUE(viewOnly.Command8);
    EXPECT_TRUE(viewOnly.Command11);
}

// A scheme index outside the table ends the load at the first colour: the
// buttons and the pens are set, the colours and fonts keep their values, and
// the error is logged and shown with the window's name.
TEST_F(PaintStyleTest, SchemeOutsideTheTableIsReported) {
    for (int16_t scheme : {int16_t(11), int16_t(-1)}) {
        SCOPED_TRACE(scheme);
        ui().clear();
        PaintStyle style;
        subPaintSet(style, true, window(16000, 14000));
        g().iColorScheme = scheme;
        const PlotButtonsEnabled buttons = subPaintSet(style, false, window(16000, 14000));
        g().iColorScheme = 3;
        EXPECT_TRUE(buttons.Command3 && buttons.Command8 && buttons.Command11);
        EXPECT_EQ(style.bWidthFrame, 8);
        EXPECT_EQ(style.bWidthTriggerMarker, 16);
        EXPECT_EQ(style.lColor[0], 0x010000);
        EXPECT_EQ(style.iFontSizeInfo, 14);
        const auto messages = ui().messages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("9 -> Subscript out of range")));
        const QString log = test::errorLogText();
        EXPECT_TRUE(log.contains(QStringLiteral(
            "Error in procedure subPaintSet of Formular frmQVDarvo_2 - Filename: /data/plots.trv")));
        EXPECT_TRUE(log.contains(QStringLiteral("9 -> Subscript out of range\tQVDarvo_2 #1")));
    }
}

}  // namespace
}  // namespace trevio
