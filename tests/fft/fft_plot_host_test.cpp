// The FFT window's plot as a view of its plot host: a display mode chosen
// while the spectrum is being painted is painted once after that paint, and
// the spectrum's faults are logged once while they last, a failed page once
// per paint with its box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <functional>
#include <vector>

#include "FftChartFixture.h"
#include "core/ErrorTrap.h"
#include "support/ErrorLogFile.h"

namespace trevio::test {
namespace {

// A recording that runs a step of the test at its first text, or fails
// every text that begins with the given words, or its end of document.
class HookedRecording : public RecordingCanvas {
public:
    std::function<void()> atFirstText;
    QString failingText;
    bool failEndDoc = false;

protected:
    void apply(const Call& call) override {
        RecordingCanvas::apply(call);
        if (call.op == CanvasOp::Print) {
            if (atFirstText) std::exchange(atFirstText, nullptr)();
            if (!failingText.isEmpty() && call.text.startsWith(failingText))
                throw ProcError(5, QStringLiteral("Invalid procedure call or argument"));
        }
        if (call.op == CanvasOp::EndDoc && failEndDoc) throw ProcError(482, QStringLiteral("Printer error"));
    }
};

class FftPlotHostTest : public FftChartTest {
protected:
    void SetUp() override {
        FftChartTest::SetUp();
        std::vector<double> a = cosineWithPeak(1024, 64, 2.0);
        addCosine(a, 200, 1.0);
        w().subGetSignalData(handOff(a, cosineWithPeak(1024, 300, 1.5), 1e-6));
        QApplication::processEvents();
        ASSERT_EQ(w().displayMode(), 2);
        clearErrorLog();
    }
};

TEST_F(FftPlotHostTest, AModeChosenDuringAPaintIsPaintedOnceAfterIt) {
    const QImage both = w().Picture1->picture().copy();
    const uint64_t clears = w().Picture1->canvas().clears();
    // A printout under way when the user picks "A" alone.
    HookedRecording paper;
    paper.atFirstText = [&] {
        w().Option1[0]->click();
        EXPECT_EQ(w().Picture1->canvas().clears(), clears);  // not in the middle of the printout
    };
    w().subFFT_PaintGrafik(paper, true);
    EXPECT_FALSE(paper.atFirstText);
    EXPECT_EQ(w().Picture1->canvas().clears(), clears + 1);
    const QImage shown = w().Picture1->picture().copy();
    EXPECT_NE(shown, both);
    // The picture of "A" alone, as a click on it outside a paint gives it.
    w().Option1[0]->click();
    EXPECT_EQ(w().Picture1->canvas().clears(), clears + 2);
    EXPECT_EQ(w().Picture1->picture(), shown);
    EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogEntries().join('|').toStdString();
}

TEST_F(FftPlotHostTest, AFaultIsLoggedOnceWhileItLastsAndAFailedPageOncePerPaint) {
    const auto paintOn = [&](HookedRecording& c, bool boprint) { w().subFFT_PaintGrafik(c, boprint); };
    // The cursors' readout cannot be written: the page is drawn all the same,
    // and the fault is logged once, without a box, for as long as it lasts.
    for (int k = 0; k < 3; ++k) {
        HookedRecording c;
        c.failingText = QStringLiteral("Cursor 1:");
        paintOn(c, false);
        EXPECT_TRUE(c.describe({CanvasOp::Print}).join('|').contains(QStringLiteral("'DC:")));
    }
    QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << entries.join('|').toStdString();
    EXPECT_TRUE(entries[0].contains(QLatin1String("Error in procedure subPaintCursText of Formular frmQVDarvo")));
    EXPECT_TRUE(ui().messages().isEmpty());
    // Written again, then failing again: logged again.
    HookedRecording fine;
    paintOn(fine, false);
    HookedRecording again;
    again.failingText = QStringLiteral("Cursor 1:");
    paintOn(again, false);
    EXPECT_EQ(errorLogEntries().size(), 2);
    EXPECT_TRUE(ui().messages().isEmpty());

    // A printout whose document cannot be ended: the page fails, once per
    // paint in the log and in a box.
    for (int k = 0; k < 2; ++k) {
        HookedRecording paper;
        paper.failEndDoc = true;
        paintOn(paper, true);
    }
    entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 4) << entries.join('|').toStdString();
    for (int k : {2, 3})
        EXPECT_TRUE(entries[k].contains(QLatin1String("Error in procedure subFFTPaintGrafik of Formular frmFFTChart")))
            << entries[k].toStdString();
    EXPECT_EQ(ui().messages().size(), 2);
}

}  // namespace
}  // namespace trevio::test
