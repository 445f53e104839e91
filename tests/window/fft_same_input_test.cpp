// "View FFT" of a long record (a transform of 2^18 points, made off the
// event loop) in a running workspace over loopback TCP; afterwards what
// leaves the traces and the FFT window's choices as they were transforms
// nothing again and, where the window does nothing else, shows no busy
// pointer: a "Read scope" of the same samples, a zoom window chosen with the
// rubber band, a resize of the instrument window, a Load of the record just
// saved. A window function chosen in the FFT window, or samples that differ
// (a read or a Load of other samples under the same settings), are
// transformed once at the next hand-off. The transform's table lives as long as the
// FFT window that needs it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

#include "core/Global.h"
#include "core/WindowPlacement.h"
#include "display/plot/PlotPicture.h"
#include "fft/Transform.h"
#include "fft/frmFFTchart.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"

namespace trevio {
namespace {

constexpr int kSlot = 6;
// Past 2^17 samples: a transform of 2^18 points, the shortest made off the
// event loop.
constexpr int kLength = 140000;
constexpr int32_t kTransform = 1 << 18;
// The zoom strip's height in plot units; the page runs from x = -50 to
// 4950 and from y = 2533 down to -26.
constexpr double kStripY = 2200;

// Counts, as the event loop that goes on meanwhile sees them, the
// transforms the FFT window runs off the event loop and the times the
// program's commands are held (a read, a load, a long hand-off).
class FftWorkSeen {
public:
    explicit FftWorkSeen(std::function<frmFFTchart*()> chart) {
        QObject::connect(&poll_, &QTimer::timeout, [this, chart] {
            const frmFFTchart* f = chart();
            const bool computing = f && f->computing();
            transforms_ += computing && !computing_;
            holds_ += g().boCommBusy && !held_;
            computing_ = computing;
            held_ = g().boCommBusy;
        });
        poll_.start(0);
    }
    int transforms() const { return transforms_; }
    int holds() const { return holds_; }

private:
    QTimer poll_;
    bool computing_ = false, held_ = false;
    int transforms_ = 0, holds_ = 0;
};

class FftSameInputTest : public test::WorkspaceWindowTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openTwoChannelWindow(kSlot, kLength));
        QDir(folder()).mkpath(QStringLiteral("files"));
        const FftWorkSeen seen([this] { return fft(); });
        click("Command14");
        ASSERT_NE(fft(), nullptr);
        ASSERT_TRUE(fft()->boFftComputed);
        ASSERT_EQ(fft()->lFftMaxIndex + 1, kTransform);
        ASSERT_EQ(seen.transforms(), 1);
        ASSERT_EQ(seen.holds(), 1);
        ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    }
    void TearDown() override {
        ui().showFileDialogs(false);
        WorkspaceWindowTest::TearDown();
    }
    frmFFTchart* fft() {
        return qobject_cast<frmFFTchart*>(g().InstrumentList[kSlot].FftWindowSlot.oWindow.data());
    }
    // A rubber band across the zoom strip, from x to x + 1000 plot units.
    void zoomFrom(double x) {
        PlotPicture* box = w().plot();
        auto at = [box](double px, double py) {
            return QPoint(int(std::floor((px + 50) * box->width() / 5000)),
                          int(std::floor((2533 - py) * box->height() / 2559)));
        };
        QTest::mouseMove(box, at(4850, 0));
        QTest::mousePress(box, Qt::LeftButton, {}, at(x, kStripY));
        QTest::mouseMove(box, at(x + 500, kStripY));
        QTest::mouseMove(box, at(x + 1000, kStripY));
        QTest::mouseRelease(box, Qt::LeftButton, {}, at(x + 1000, kStripY));
        QApplication::processEvents();
    }
    void resizeWindow(int dw, int dh) {
        QWidget* frame = windowFrame(&w());
        QWidget* outer = frame ? frame : &w();
        outer->resize(outer->width() + dw, outer->height() + dh);
        QApplication::processEvents();
    }
    QString saved() const { return QDir(folder()).filePath(QStringLiteral("files/fft1_QVDarvo.mes")); }
};

TEST_F(FftSameInputTest, WhatLeavesTheInputAsItWasTransformsNothingAgain) {
    // Saved before the cases, for the Load among them.
    ui().showFileDialogs(true);
    ASSERT_TRUE(test::driveFileDialog([this] { click("Command3"); },
                                      QDir(folder()).filePath(QStringLiteral("files/fft1.mes")), QStringLiteral("mes"))
                    .shown);
    ASSERT_TRUE(QFile::exists(saved())) << test::reportedText(ui()).toStdString();

    struct Case {
        const char* name;
        std::function<void()> action;
        bool holdsOnItsOwn;  // the action holds the commands itself
    };
    const Case cases[] = {
        {"Read scope of the same samples", [this] { click("Command6"); }, true},
        {"a zoom window chosen with the rubber band", [this] { zoomFrom(1000); }, false},
        {"the instrument window made larger", [this] { resizeWindow(80, 60); }, false},
        {"Load of the record just saved",
         [this] { test::driveFileDialog([this] { click("Command1"); }, saved(), QStringLiteral("mes")); }, true},
    };
    const QPointer<frmFFTchart> f = fft();
    const double peakA = f->dFftPeakA, peakB = f->dFftPeakB;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FftWorkSeen seen([this] { return fft(); });
        c.action();
        EXPECT_EQ(seen.transforms(), 0);
        if (!c.holdsOnItsOwn) {
            EXPECT_EQ(seen.holds(), 0);
        }
        ASSERT_EQ(fft(), f.data());
        EXPECT_TRUE(f->boFftComputed);
        EXPECT_EQ(f->dFftPeakA, peakA);
        EXPECT_EQ(f->dFftPeakB, peakB);
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogText().toStdString();
}

TEST_F(FftSameInputTest, ANewWindowFunctionOrNewSamplesAreTransformedOnce) {
    frmFFTchart* f = fft();
    const double peakA = f->dFftPeakA;
    ASSERT_GT(peakA, 0);
    struct Case {
        const char* name;
        std::function<void()> action;
        int transforms;
    };
    const Case cases[] = {
        // Chosen on the FFT window's settings tab, taken up by the next
        // hand-off: the instrument window's repaint after a resize.
        {"Welch chosen, then the instrument window resized",
         [&] {
             f->SSTab1->setCurrentIndex(1);
             QTest::mouseClick(f->fenster[2], Qt::LeftButton);
             resizeWindow(60, 40);
         },
         1},
        {"the instrument window resized again", [&] { resizeWindow(-60, -40); }, 0},
        {"Read scope of channel 1 grounded",
         [&] {
             engine().setSetting(":CHAN1:COUP", "GND");
             click("Command6");
         },
         1},
        {"Read scope of the same once more", [&] { click("Command6"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FftWorkSeen seen([this] { return fft(); });
        c.action();
        EXPECT_EQ(seen.transforms(), c.transforms);
        ASSERT_EQ(fft(), f);
        EXPECT_TRUE(f->boFftComputed);
    }
    EXPECT_EQ(f->windowFunction(), fft::WindowFunction::Welch);
    EXPECT_LT(f->dFftPeakA, peakA / 100);  // a grounded channel has no spectrum
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogText().toStdString();
}

// Samples that change while everything else the FFT window goes by stays
// (the record length, the preamble, the time base): a read of channel 1
// grounded on the instrument, then a Load of the record saved before it.
// Each is transformed once, and the spectra follow the samples.
TEST_F(FftSameInputTest, OtherSamplesOfTheSameRecordAreTransformedOnce) {
    frmFFTchart* f = fft();
    const double peakA = f->dFftPeakA;
    ASSERT_GT(peakA, 0);
    ui().showFileDialogs(true);
    ASSERT_TRUE(test::driveFileDialog([this] { click("Command3"); },
                                      QDir(folder()).filePath(QStringLiteral("files/fft2.mes")), QStringLiteral("mes"))
                    .shown);
    const QString sineFile = QDir(folder()).filePath(QStringLiteral("files/fft2_QVDarvo.mes"));
    ASSERT_TRUE(QFile::exists(sineFile)) << test::reportedText(ui()).toStdString();

    struct Case {
        const char* name;
        std::function<void()> action;
        bool sine;  // channel 1's spectrum afterwards: the sine's, else none
    };
    const Case cases[] = {
        {"Read scope of channel 1 grounded",
         [this] {
             engine().setSetting(":CHAN1:COUP", "GND");
             click("Command6");
         },
         false},
        {"Load of the record read before channel 1 was grounded",
         [&] { test::driveFileDialog([this] { click("Command1"); }, sineFile, QStringLiteral("mes")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FftWorkSeen seen([this] { return fft(); });
        c.action();
        EXPECT_EQ(seen.transforms(), 1);
        ASSERT_EQ(fft(), f);
        EXPECT_TRUE(f->boFftComputed);
        if (c.sine) {
            // The samples loaded are those the first spectra were made of.
            EXPECT_EQ(f->dFftPeakA, peakA);
        } else {
            EXPECT_LT(f->dFftPeakA, peakA / 100);
        }
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    }
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogText().toStdString();
}

TEST_F(FftSameInputTest, TheTransformsTableGoesWithTheFftWindow) {
    EXPECT_EQ(fft::keptTableLength(), kTransform);
    QWidget* frame = windowFrame(fft());
    ASSERT_NE(frame, nullptr);
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_EQ(fft(), nullptr);
    EXPECT_EQ(fft::keptTableLength(), 0);

    // Opened again, the window makes the table anew.
    click("Command14");
    ASSERT_NE(fft(), nullptr);
    EXPECT_TRUE(fft()->boFftComputed);
    EXPECT_EQ(fft::keptTableLength(), kTransform);
}

}  // namespace
}  // namespace trevio
