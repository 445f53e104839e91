// The FFT window's controls: its texts in both languages, the window
// shape on the settings tab, the choices kept in the owner's entry and
// applied on the return to the spectrum tab, the colour broadcast, the font
// sizes of the plot box, copy, and the pictures for looking at it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QTabWidget>

#include "FftChartFixture.h"
#include "core/Twips.h"

namespace trevio::test {
namespace {

TEST_F(FftChartTest, TextsOfBothLanguages) {
    struct Case {
        int16_t offset;
        const char* caption;
        QStringList modes;
        const char* tabs[2];
        const char* log;
        const char* frame;
        const char* print;
    };
    const Case cases[] = {
        {2000, "FFT Viewer - V1.00", {"A", "B", "A and B", "A -B (log: A / B)", "B - A (log: B / A)"},
         {"Measurement", "Settings"}, "Log -> 0dBV = 1V", "Window function", "Print"},
        {1000, "FFT Anzeige - V1.00", {"A", "B", "A und B", "A - B (log: A / B)", "B - A (log: B / A)"},
         {"Messung", "Einstellungen"}, "Log -> 0dBV = 1V", "Fensterfunktion", "Drucken"},
    };
    for (const Case& c : cases) {
        g().iLanguageOffset = c.offset;
        w().subChange_Language();
        EXPECT_EQ(w().windowTitle(), QLatin1String(c.caption));
        QStringList modes;
        for (auto* o : w().Option1) modes << o->text();
        EXPECT_EQ(modes, c.modes);
        EXPECT_EQ(w().SSTab1->tabText(0), QLatin1String(c.tabs[0]));
        EXPECT_EQ(w().SSTab1->tabText(1), QLatin1String(c.tabs[1]));
        EXPECT_EQ(w().Check1->text(), QLatin1String(c.log));
        EXPECT_EQ(w().F2->title(), QLatin1String(c.frame));
        EXPECT_EQ(w().Command8->toolTip(), QLatin1String(c.print));
        QStringList functions;
        for (auto* f : w().fenster) functions << f->text();
        EXPECT_EQ(functions, (QStringList{"Rectangle", "Hanning", "Welch", "Blackman"}));
    }
}

TEST_F(FftChartTest, ChoicesGoToTheEntryAndApplyOnTheSpectrumTab) {
    std::vector<double> a = cosineWithPeak(1000, 100, 1.0);  // padded: the windows differ
    w().subGetSignalData(handOff(a, {}, 1e-6, true, false));
    const double rectangle = w().dFftPeakA;
    // Welch and the log scale on the settings tab: stored at once, the
    // spectrum unchanged until the spectrum tab comes back.
    w().SSTab1->setCurrentIndex(1);
    w().fenster[2]->click();
    w().Check1->click();
    EXPECT_EQ(g().InstrumentList[1].bFftWindowFunction, 2);
    EXPECT_EQ(g().InstrumentList[1].bFftOption, 1);
    EXPECT_EQ(w().dFftPeakA, rectangle);
    w().SSTab1->setCurrentIndex(0);
    EXPECT_NE(w().dFftPeakA, rectangle);
    paint();
    EXPECT_TRUE(texts().contains("10dB/div"));
}

TEST_F(FftChartTest, WindowShapes) {
    // Rectangle: vertical edges at 0 and 100, a flat line at 1.0, drawn in
    // y from -0.1 to 1.1.
    w().SSTab1->setCurrentIndex(1);
    w().fenster[0]->click();
    const Canvas& c = w().Picture7->canvas();
    EXPECT_DOUBLE_EQ(c.ScaleLeft(), -2);
    EXPECT_DOUBLE_EQ(c.ScaleWidth(), 104);
    EXPECT_DOUBLE_EQ(c.ScaleTop(), 1.1);
    EXPECT_NEAR(c.ScaleTop() + c.ScaleHeight(), -0.1, 1e-12);
    const QImage shape = w().Picture7->picture();
    // Red at the middle of the flat line, light yellow under it.
    const int x = shape.width() / 2;
    const int yLine = int((1.1 - 1.0) / 1.2 * shape.height());
    bool red = false;
    for (int dy = -2; dy <= 2; ++dy) red |= shape.pixel(x, yLine + dy) == qRgb(255, 0, 0);
    EXPECT_TRUE(red);
    EXPECT_EQ(shape.pixel(x, shape.height() - 3), qRgb(255, 255, 192));
    // Hanning reaches 2 in the middle.
    w().fenster[1]->click();
    EXPECT_NEAR(c.ScaleTop(), 2.1, 1e-9);
}

TEST_F(FftChartTest, ColourBroadcastRepaintsOnlyAShownSpectrum) {
    // A user scheme: scheme 1 with another signal background.
    g().ColorSchemeTable[3] = g().ColorSchemeTable[1];
    g().ColorSchemeTable[3].sName = QStringLiteral("mine");
    g().ColorSchemeTable[3].lScreenColor[kColorSignalBackground] = 0x00FF00;
    const QImage empty = w().Picture1->picture().copy();
    g().iColorScheme = 3;
    w().subChange_Color();
    EXPECT_EQ(w().Picture1->picture(), empty);
    w().subGetSignalData(handOff(cosineWithPeak(1024, 64, 2.0), {}, 1e-6, true, false));
    g().iColorScheme = 1;
    w().subChange_Color();
    const QImage one = w().Picture1->picture().copy();
    g().iColorScheme = 3;
    w().subChange_Color();
    EXPECT_NE(w().Picture1->picture(), one);
    EXPECT_EQ(w().Picture1->picture().pixel(w().Picture1->width() / 3, w().Picture1->height() * 3 / 4),
              qRgb(0, 255, 0));
}

TEST_F(FftChartTest, FontSizesFollowThePlotBox) {
    w().subGetSignalData(handOff(cosineWithPeak(1024, 64, 2.0), {}, 1e-6, true, false));
    struct Case {
        int widthTwips, heightTwips;
        int fontSize;
    };
    for (const Case& c : {Case{7185, 4530, 7}, Case{16005, 14010, 14}  /* 16000 x 14000 in whole pixels */}) {
        w().Picture1->setFixedSize(twipsToPx(c.widthTwips), twipsToPx(c.heightTwips));
        QApplication::processEvents();
        paint();
        EXPECT_EQ(w().plot().style().iFontSizeInfo, c.fontSize);
        EXPECT_EQ(w().plot().style().iFontSizeLabel, c.fontSize);
    }
}

TEST_F(FftChartTest, CopyPutsThePictureOnTheClipboard) {
    w().subGetSignalData(handOff(cosineWithPeak(1024, 64, 2.0), {}, 1e-6, true, false));
    w().Command11->click();
    EXPECT_EQ(QGuiApplication::clipboard()->image(), w().Picture1->picture().convertToFormat(QImage::Format_RGB32));
}

// Pictures of the FFT window for looking at it: linear, logarithmic,
// zoomed with both cursors, and the settings tab, written as PNG files into
// the folder TREVIO_SHOTS_DIR names. Skipped when it is not set.
TEST_F(FftChartTest, Screenshots) {
    const QString dir = qEnvironmentVariable("TREVIO_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TREVIO_SHOTS_DIR not set";
    QDir().mkpath(dir);
    std::vector<double> a(2000), b(2000);
    for (int i = 0; i < 2000; ++i) {
        const double t = i * 1e-6;
        a[std::size_t(i)] = std::sin(2 * std::numbers::pi * 1e4 * t) + 0.1 * std::sin(2 * std::numbers::pi * 6.1e4 * t);
        b[std::size_t(i)] = (std::fmod(t * 5e3, 1.0) < 0.5 ? 1.0 : 0.0);
    }
    w().fenster[1]->click();
    w().subGetSignalData(handOff(a, b, 1e-6));
    w().resize(1000, 700);
    QApplication::processEvents();
    EXPECT_TRUE(w().grab().save(dir + "/fft_linear.png"));
    w().Check1->click();
    w().SSTab1->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(w().grab().save(dir + "/fft_shape_tab.png"));
    w().SSTab1->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_TRUE(w().grab().save(dir + "/fft_log.png"));
    w().Option1[3]->click();
    QApplication::processEvents();
    EXPECT_TRUE(w().grab().save(dir + "/fft_log_difference.png"));
}

}  // namespace
}  // namespace trevio::test
