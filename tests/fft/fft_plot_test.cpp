// The spectrum plot on a recording: the page of a paint, the info column,
// the linear, logarithmic and difference heights, the modes the traces
// allow, the printed margins and pages, and the cursor readout.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QTemporaryDir>

#include "FftChartFixture.h"
#include "support/ErrorLogFile.h"
#include "support/PdfPages.h"

namespace trevio::test {
namespace {

constexpr double kMicro = 1e-6;

// lFftHalf 511 with peaks 2.0 (A, bin 64) and 1.0 (B, bin 128), 1 µs apart.
fft::FftInput example() { return handOff(cosineWithPeak(1024, 64, 2.0), cosineWithPeak(1024, 128, 1.0), kMicro); }

TEST_F(FftChartTest, PageOfTheExample) {
    w().subGetSignalData(example());
    paint();
    EXPECT_EQ(w().lFftHalf, 511);
    EXPECT_EQ(w().lFftFullScale, 220);
    const PlotLayout& L = w().plot().layout();
    EXPECT_EQ(L.lPageHeight, 275);
    EXPECT_EQ(L.lPageWidth, 639);
    EXPECT_EQ(L.lPageTop, 272);
    EXPECT_EQ(L.lMarginX, 6);
    EXPECT_EQ(L.ZoomStrip.lTop, 220);
    EXPECT_EQ(L.ZoomStrip.lHeight, 43);
    EXPECT_EQ(L.InfoColumn.lLeft, 511);
    EXPECT_EQ(L.InfoColumn.lWidth, 115);
    EXPECT_EQ(L.InfoColumn.lHeight, 270);
    EXPECT_EQ(L.TitleStrip.lTop, 263);
    EXPECT_EQ(L.TitleStrip.lHeight, 7);
    EXPECT_EQ(rec_->describe({CanvasOp::Scale}), QStringList{"Scale -6 272 633 -3"});
    // Screen pens: trace 1, cursor 2, and the page cleared first.
    EXPECT_TRUE(rec_->describeAll().contains("Cls"));
}

TEST_F(FftChartTest, InfoColumnOfTheExample) {
    w().subGetSignalData(example());
    paint();
    const QStringList t = texts();
    for (const char* want : {"f/div:49.902kHz", "L/div:4.297mV", "DC:0V", "Mf:62.5kHz", "Ml:3.906mV",
                             "Mf:125.0kHz", "Ml:1.953mV"})
        EXPECT_TRUE(t.contains(QLatin1String(want))) << want << "\n" << t.join('|').toStdString();
    EXPECT_EQ(t.count(QStringLiteral("DC:0V")), 2);
    // The title: "FFT " and the date.
    EXPECT_TRUE(t.first().startsWith(QStringLiteral("FFT ")));
    // Logarithmic: the full scale's level and 10 dB a division.
    w().Check1->click();
    paint();
    const QStringList log = texts();
    for (const char* want : {"Rl:-47.3dBV", "10dB/div", "Ml:-48.2dBV", "Ml:-54.2dBV"})
        EXPECT_TRUE(log.contains(QLatin1String(want))) << want << "\n" << log.join('|').toStdString();
}

TEST_F(FftChartTest, LinearAndLogarithmicHeights) {
    std::vector<double> a = cosineWithPeak(1024, 64, 2.0);
    addCosine(a, 100, 0.22);  // a tenth of the full height
    w().subGetSignalData(handOff(a, cosineWithPeak(1024, 128, 1.0), kMicro));
    chooseMode(0);
    paint();
    // Zoom strip A, then signal area A.
    auto r = runs();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(yAt(*r[1], 64), 200, 1e-3);   // 2.0 in hundredths
    EXPECT_NEAR(yAt(*r[1], 100), 22, 1e-3);
    EXPECT_NEAR(yAt(*r[0], 64), 220 + 43 * 2.0 / 2.2, 1e-3);
    w().Check1->click();
    paint();
    r = runs();
    ASSERT_EQ(r.size(), 2u);
    // A tenth of the full scale, 20 dB below it, at 60 % of the height; a
    // bin of magnitude 0 on the lower edge.
    EXPECT_NEAR(yAt(*r[1], 100), 0.6 * 220, 1e-3);
    EXPECT_NEAR(yAt(*r[1], 10), 0, 1e-9);
    EXPECT_NEAR(yAt(*r[0], 100), 220 + 0.6 * 43, 1e-3);
    // The logarithmic paint leaves the spectrum as it was: bin 0 still 0,
    // not raised to 1e-10.
    EXPECT_EQ(w().dFftSpectrumA[0], 0.0);
}

TEST_F(FftChartTest, DifferenceHeights) {
    std::vector<double> a = cosineWithPeak(1024, 64, 2.0), b = cosineWithPeak(1024, 64, 2.0);
    addCosine(a, 100, 1.0);
    addCosine(b, 100, 0.1);  // A 20 dB above B
    addCosine(b, 200, 0.5);  // B above A
    w().subGetSignalData(handOff(a, b, kMicro));
    struct Case {
        int mode;
        bool log;
        int bin;
        double y;
    };
    const Case cases[] = {
        {3, true, 64, 110},  {3, true, 100, 154}, {4, true, 100, 66}, {4, true, 64, 110},
        {3, false, 100, 90}, {3, false, 200, 0},  {4, false, 200, 50}, {4, false, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.log ? " log " : " lin ") << c.bin);
        if (w().Check1->isChecked() != c.log) w().Check1->click();
        chooseMode(c.mode);
        paint();
        const auto r = runs();
        ASSERT_EQ(r.size(), 2u);  // the difference in each area
        EXPECT_EQ(r[1]->color, g().ColorSchemeTable[1].lScreenColor[kColorSignal3]);
        EXPECT_NEAR(yAt(*r[1], c.bin), c.y, 1e-3);
    }
    // The centre line and the scale texts of a logarithmic difference.
    if (!w().Check1->isChecked()) w().Check1->click();
    chooseMode(3);
    paint();
    EXPECT_TRUE(rec_->describe({CanvasOp::Line}).contains(
        QStringLiteral("Line 0 110 511 110 ") + RecordingCanvas::describe({CanvasOp::Line, 0, 0, 0, 0, 0,
                                                                           g().ColorSchemeTable[1].lScreenColor[kColorGrid2]})
                                                     .section(' ', 5)));
    EXPECT_TRUE(texts().contains("Rl: 50dB"));
    EXPECT_TRUE(texts().contains("20dB/div"));
}

TEST_F(FftChartTest, ModesFollowThePresentTraces) {
    chooseMode(2);
    w().subGetSignalData(handOff({}, cosineWithPeak(1024, 128, 1.0), kMicro, false, true));
    EXPECT_TRUE(w().Option1[1]->isChecked());
    for (int i : {0, 2, 3, 4}) EXPECT_FALSE(w().Option1[std::size_t(i)]->isEnabled()) << i;
    paint();
    const auto r = runs();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->color, g().ColorSchemeTable[1].lScreenColor[kColorSignal2]);
    EXPECT_EQ(texts().filter(QStringLiteral("Mf:")), QStringList{"Mf:125.0kHz"});
    // Only A: mode A alone. Both again: all five, the choice kept.
    w().subGetSignalData(handOff(cosineWithPeak(1024, 64, 2.0), {}, kMicro, true, false));
    EXPECT_TRUE(w().Option1[0]->isChecked());
    EXPECT_FALSE(w().Option1[1]->isEnabled());
    w().subGetSignalData(example());
    for (auto* o : w().Option1) EXPECT_TRUE(o->isEnabled());
    EXPECT_TRUE(w().Option1[0]->isChecked());
}

TEST_F(FftChartTest, SmallAndMissingPeaks) {
    // A peak of 1 mV: the full scale is refined until it holds 100 units.
    w().subGetSignalData(handOff(cosineWithPeak(1024, 64, 0.001), {}, kMicro, true, false));
    paint();
    EXPECT_GE(w().lFftFullScale, 100);
    EXPECT_EQ(w().plot().layout().SignalArea.lHeight, w().lFftFullScale);
    EXPECT_TRUE(texts().contains("Ml:1.953uV"));
    // A DC trace: no peak at all; frame and texts over an empty signal, no
    // peak frequency.
    w().fenster[1]->click();  // Hanning takes the mean off
    w().subGetSignalData(handOff(std::vector<double>(100, 0.5), {}, 0, true, false));
    paint();
    EXPECT_EQ(w().lFftPeakBinA, 0);
    const QStringList t = texts();
    EXPECT_TRUE(t.contains("DC:500.0mV")) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains("Mf:-"));
    EXPECT_TRUE(t.contains("f/div:-"));
    for (const QString& s : t) EXPECT_FALSE(s.contains("nan") || s.contains("inf")) << s.toStdString();
    for (const RecordedCall& c : rec_->calls())
        for (double v : {c.x1, c.y1, c.x2, c.y2}) ASSERT_TRUE(std::isfinite(v)) << RecordingCanvas::describe(c).toStdString();
}

TEST_F(FftChartTest, ShortestAndLongestRecordsPaintWithoutAFault) {
    struct Case {
        int n;
        int32_t half;
    };
    for (const Case& c : {Case{3, 1}, Case{5, 3}, Case{1 << 20, (1 << 19) - 1}}) {
        SCOPED_TRACE(c.n);
        std::vector<double> a(static_cast<std::size_t>(c.n));
        for (int i = 0; i < c.n; ++i) a[std::size_t(i)] = (i % 2) ? 1.0 : -0.5;
        w().subGetSignalData(handOff(a, {}, 1e-6, true, false));
        paint();
        EXPECT_TRUE(w().boFftComputed);
        EXPECT_EQ(w().lFftHalf, c.half);
        EXPECT_LE(w().plot().cursors().position(false), c.half);
        EXPECT_GE(w().plot().cursors().position(false), 1);
        EXPECT_TRUE(texts().contains("Cursor 1:"));
        EXPECT_TRUE(texts().filter("df:").size() == 1);
    }
    EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogEntries().join('|').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(FftChartTest, SineOf100kHzAt1Microsecond) {
    w().fenster[1]->click();  // Hanning
    std::vector<double> s(1500);
    for (int i = 0; i < 1500; ++i) s[std::size_t(i)] = std::sin(2 * std::numbers::pi * 1e5 * i * kMicro);
    w().subGetSignalData(handOff(s, {}, kMicro, true, false));
    paint();
    EXPECT_EQ(w().lFftMaxIndex, 2047);
    const QStringList t = texts();
    const QString mf = t.filter(QStringLiteral("Mf:")).value(0);
    const QString ml = t.filter(QStringLiteral("Ml:")).value(0);
    ASSERT_TRUE(mf.endsWith("kHz")) << mf.toStdString();
    ASSERT_TRUE(ml.endsWith("mV")) << ml.toStdString();
    EXPECT_NEAR(mf.mid(3).chopped(3).toDouble(), 100, 1 / 2.048);  // one bin: 1 / (2048 µs)
    EXPECT_NEAR(ml.mid(3).chopped(2).toDouble(), 707, 707 * 0.02);
}

TEST_F(FftChartTest, PrintedMarginsPensAndPages) {
    w().subGetSignalData(example());
    g().bPrnOrientation = 2;
    paint(true);
    EXPECT_EQ(rec_->describe({CanvasOp::Scale}), QStringList{"Scale -6 285.75 633 -3"});
    QStringList all = rec_->describeAll();
    EXPECT_TRUE(all.contains("Orientation 2"));
    EXPECT_TRUE(all.contains("EndDoc"));
    EXPECT_TRUE(all.contains("DrawWidth 8"));  // the frame and the cursor pen
    EXPECT_FALSE(all.contains("Cls"));
    g().bPrnOrientation = 1;
    paint(true);
    EXPECT_EQ(rec_->describe({CanvasOp::Scale}), QStringList{"Scale -37.95 272 633 -3"});
    // The screen style is back after a print.
    paint();
    EXPECT_TRUE(rec_->describe({CanvasOp::DrawWidth}).contains("DrawWidth 2"));
    EXPECT_FALSE(rec_->describe({CanvasOp::DrawWidth}).contains("DrawWidth 8"));

    // Print without a printer: one PDF page.
    const QString pdf = folder() + QStringLiteral("/spectrum.pdf");
    ui().answerFile(pdf);
    w().Command8->click();
    EXPECT_EQ(pdfPages(pdf).size(), 1u);
    EXPECT_FALSE(ui().busy());
}

TEST_F(FftChartTest, CursorReadout) {
    std::vector<double> a(2048, 0.0), b(2048, 0.0);
    addCosine(a, 50, 2.0);
    addCosine(b, 100, 1.0);
    w().subGetSignalData(handOff(a, b, kMicro));
    chooseMode(2);
    paint();
    const QStringList t = texts();
    const qsizetype c1 = t.indexOf("Cursor 1:");
    ASSERT_GE(c1, 0);
    // Levels: the magnitude over half the samples (1024).
    EXPECT_EQ(t.mid(c1, 4), (QStringList{"Cursor 1:", "24.414kHz", "A: 1.953mV", "B: 0V"}));
    const qsizetype c2 = t.indexOf("Cursor 2:");
    EXPECT_EQ(t.mid(c2, 4), (QStringList{"Cursor 2:", "48.828kHz", "A: 0V", "B: 976.563uV"}));
    const QStringList tail = t.mid(c2 + 4);
    ASSERT_EQ(tail.size(), 6);
    EXPECT_EQ(tail.mid(0, 3), (QStringList{"", "Cursor 1-2", "Div A:1.953mV"}));
    EXPECT_TRUE(tail[3].startsWith("Div B:-976.56")) << tail[3].toStdString();
    EXPECT_EQ(tail.mid(4), (QStringList{"", "df:-24.414kHz"}));
    // Mode A: no B lines, "Div A:" in Signal 3.
    chooseMode(0);
    paint();
    const QStringList ta = texts();
    EXPECT_TRUE(ta.filter(QStringLiteral("B: ")).isEmpty());
    EXPECT_TRUE(ta.filter(QStringLiteral("Div B:")).isEmpty());
    for (const RecordedCall& c : rec_->calls()) {
        if (c.op == CanvasOp::Print && c.text.startsWith("Div A:")) {
            EXPECT_EQ(c.color, g().ColorSchemeTable[1].lScreenColor[kColorSignal3]);
        }
    }
    // Logarithmic: a bin of magnitude 0 shows the floor, 50 dB under the
    // full scale's level: 20·log10(2.2 / 1024) − 50.
    w().Check1->click();
    chooseMode(2);
    paint();
    EXPECT_TRUE(texts().contains("B: -103.4dBV")) << texts().join('|').toStdString();
}

TEST_F(FftChartTest, CursorDrawnTwiceGivesThePixelsBack) {
    w().subGetSignalData(example());
    const QImage before = w().Picture1->picture().copy();
    w().subFFT_PaintCursor(w().Picture1->canvas(), false, true, false);
    EXPECT_NE(w().Picture1->picture(), before);
    w().subFFT_PaintCursor(w().Picture1->canvas(), false, true, false);
    EXPECT_EQ(w().Picture1->picture(), before);
    w().subFFT_PaintCursor(w().Picture1->canvas(), false, false, true);
    w().subFFT_PaintCursor(w().Picture1->canvas(), false, false, true);
    EXPECT_EQ(w().Picture1->picture(), before);
}

}  // namespace
}  // namespace trevio::test
