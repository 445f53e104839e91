// "View FFT" of a long record, over loopback TCP in a running workspace: the
// transform runs while the workspace goes on (a timer fires), with the
// window's commands held as during a Save ("Read scope" disabled and sending
// nothing, the busy pointer on); the FFT window resized meanwhile and a
// second click are taken up after it. Afterwards the spectrum is the
// one the transform gives in place. Closing the FFT window or the instrument
// window while it runs leaves no box, no error and no window behind; closed
// while it runs, the FFT window's transform stops. Another window function
// chosen in the FFT window is transformed in the same way when its spectrum
// tab comes to the front: with the workspace going on and the busy pointer
// on, the instrument window's commands free; another function chosen
// meanwhile is the one shown, a read meanwhile is transformed after it, and
// the FFT window closed meanwhile is gone without a box or an error.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "core/Global.h"
#include "core/WindowPlacement.h"
#include "fft/FftChartFixture.h"
#include "fft/Transform.h"
#include "fft/frmFFTchart.h"
#include "SimEngine.h"
#include "SimTraces.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/Workspace.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

namespace trevio {
namespace {

constexpr int kSlot = 4;
// Past 2^20 samples: a transform of 2^21 points.
constexpr int kLength = 1100000;
// Past 2^21 samples: transforms of 2^22 points, long beside the close itself.
constexpr int kCloseLength = 2200000;
constexpr int32_t kCloseTransform = 1 << 22;

enum class Meanwhile { ClickAgain, CloseFftWindow, CloseInstrumentWindow };

struct SeenWhileComputing {
    bool seen = false;
    bool busyPointer = false;
    bool commBusy = false;
    bool readEnabled = true;
};

// The processor time of the whole process in seconds, all its threads
// together: the work it did, however busy the machine is with other work.
double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class FftWorkerFixture : public test::WorkspaceWindowTest {
protected:
    void open(int length) {
        TrevioTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openTwoChannelWindow(kSlot, length));
        window_ = &sim_->window();
        ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        engine().clearLog();
    }
    WindowSlot& slot() { return g().InstrumentList[kSlot].FftWindowSlot; }
    frmFFTchart* fft() { return qobject_cast<frmFFTchart*>(slot().oWindow.data()); }
    QPushButton* button(const char* name) { return window_->control<QPushButton>(QString::fromLatin1(name)); }

    // Clicks "View FFT" with a timer running; on the first tick that finds
    // the FFT window computing, what the user sees is noted and then runs.
    SeenWhileComputing viewFftWith(const std::function<void()>& then) {
        SeenWhileComputing seen;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            frmFFTchart* f = fft();
            if (seen.seen || !f || !f->computing()) return;
            seen.seen = true;
            seen.busyPointer = ui().busy();
            seen.commBusy = g().boCommBusy;
            seen.readEnabled = button("Command6")->isEnabled();
            // The FFT window is made larger: its spectrum follows at the new size.
            if (QWidget* frame = windowFrame(f)) frame->resize(frame->width() + 60, frame->height() + 40);
            QApplication::processEvents();
            // "Read scope" sends nothing meanwhile.
            button("Command6")->click();
            then();
        });
        timer.start();
        button("Command14")->click();
        timer.stop();
        return seen;
    }

    QPointer<InstrumentWindow> window_;
};

class FftWorkerTest : public FftWorkerFixture, public ::testing::WithParamInterface<Meanwhile> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(kLength)); }
};

class FftCloseTest : public FftWorkerFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(kCloseLength)); }
};

TEST_P(FftWorkerTest, ALongTransformRunsWithTheEventLoopAndTheCommandsHeld) {
    QPointer<frmFFTchart> chart;
    const SeenWhileComputing seen = viewFftWith([&] {
        chart = fft();
        switch (GetParam()) {
        case Meanwhile::ClickAgain: button("Command14")->click(); break;
        case Meanwhile::CloseFftWindow:
            if (QWidget* frame = windowFrame(chart)) frame->close();
            break;
        case Meanwhile::CloseInstrumentWindow: windowFrame(window_) ? windowFrame(window_)->close() : window_->close(); break;
        }
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(seen.seen);
    EXPECT_TRUE(seen.busyPointer);
    EXPECT_TRUE(seen.commBusy);
    EXPECT_FALSE(seen.readEnabled);
    EXPECT_EQ(engine().receivedLineCount(), 0u);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogText().toStdString();
    EXPECT_FALSE(ui().busy());
    EXPECT_FALSE(g().boCommBusy);

    if (GetParam() == Meanwhile::CloseInstrumentWindow) {
        EXPECT_TRUE(window_.isNull());
        EXPECT_TRUE(chart.isNull());
        EXPECT_TRUE(slot().sKey.isEmpty());
        return;
    }
    ASSERT_FALSE(window_.isNull());
    EXPECT_TRUE(button("Command6")->isEnabled());
    if (GetParam() == Meanwhile::CloseFftWindow) {
        EXPECT_TRUE(chart.isNull());
        EXPECT_TRUE(slot().sKey.isEmpty());
        EXPECT_FALSE(fw_->findNode(QStringLiteral("%1 FFT-Inst").arg(kSlot)));
        return;
    }
    // The spectra the transform gives in place, bin for bin.
    frmFFTchart* f = fft();
    ASSERT_EQ(f, chart.data());
    ASSERT_TRUE(f->boFftComputed);
    EXPECT_FALSE(f->computing());
    ASSERT_EQ(f->lFftMaxIndex + 1, 1 << 21);
    ASSERT_EQ(f->dFftSignalA.size(), std::size_t(kLength));
    fft::Spectrum a, b;
    ASSERT_TRUE(fft::applyWindowFunctionAndFft(fft::WindowFunction::Hanning, f->dFftSignalA, f->dFftSignalA_DC,
                                               f->lFftMaxIndex + 1, a));
    ASSERT_TRUE(fft::applyWindowFunctionAndFft(fft::WindowFunction::Hanning, f->dFftSignalB, f->dFftSignalB_DC,
                                               f->lFftMaxIndex + 1, b));
    EXPECT_TRUE(f->dFftSpectrumA == a.magnitude);
    EXPECT_TRUE(f->dFftSpectrumB == b.magnitude);
    EXPECT_EQ(f->dFftPeakA, a.peak);
    EXPECT_EQ(f->lFftPeakBinA, a.peakBin);
    EXPECT_EQ(f->dFftPeakB, b.peak);
    EXPECT_EQ(f->lFftPeakBinB, b.peakBin);
    EXPECT_GT(f->dFftPeakA, 0);
    // The spectrum shown is the one painted now, at the box's size.
    const QImage shown = f->Picture1->picture().copy();
    ASSERT_EQ(shown.size(), f->Picture1->size());
    f->subFFT_PaintGrafik(f->Picture1->canvas(), false);
    EXPECT_TRUE(shown == f->Picture1->picture());
}

// The FFT window closed as its transforms start: they stop, and "View FFT"
// ends with the window's commands back and the arrow pointer. What the
// program does from the close on is measured in processor time against one
// transform of the record's length: the window had two to do and gives
// them up within a pass over the values.
TEST_F(FftCloseTest, AClosedFftWindowsTransformStops) {
    std::vector<double> record(kCloseLength);
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = std::sin(double(i) * 0.01);
    fft::Spectrum one;
    const double started = processorSeconds();
    ASSERT_TRUE(fft::applyWindowFunctionAndFft(fft::WindowFunction::Hanning, record, 0, kCloseTransform, one));
    const double oneTransform = processorSeconds() - started;

    QPointer<frmFFTchart> chart;
    double closedAt = 0;
    const SeenWhileComputing seen = viewFftWith([&] {
        chart = fft();
        ASSERT_EQ(chart->lFftMaxIndex + 1, kCloseTransform);
        closedAt = processorSeconds();
        if (QWidget* frame = windowFrame(chart)) frame->close();
    });
    const double afterClose = processorSeconds() - closedAt;
    ASSERT_TRUE(seen.seen);
    EXPECT_TRUE(seen.busyPointer);
    EXPECT_FALSE(seen.readEnabled);
    EXPECT_TRUE(button("Command6")->isEnabled());
    EXPECT_FALSE(ui().busy());
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_LT(afterClose, oneTransform) << "one transform: " << oneTransform << " s";

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chart.isNull());
    EXPECT_TRUE(slot().sKey.isEmpty());
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogText().toStdString();
    // "Read scope" works again.
    button("Command6")->click();
    EXPECT_GT(engine().receivedLineCount(), 0u);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

enum class WhileChanging { Nothing, AnotherFunction, FftWindowClosed, NewRead };

// The record the instrument gives a read made meanwhile: past 2^20 samples
// too, of another length.
constexpr int kNewLength = 1200000;

class FftFunctionChangeTest : public FftWorkerFixture, public ::testing::WithParamInterface<WhileChanging> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open(kLength));
        button("Command14")->click();
        ASSERT_NE(fft(), nullptr);
        ASSERT_TRUE(fft()->boFftComputed);
        ASSERT_EQ(fft()->windowFunction(), fft::WindowFunction::Hanning);
        engine().clearLog();
    }
};

// Blackman chosen on the FFT window's settings tab, then its spectrum tab
// brought to the front: on the first tick of a timer that finds the window
// computing, what the user sees is noted and then runs.
TEST_P(FftFunctionChangeTest, ANewWindowFunctionIsTransformedWithTheEventLoop) {
    const QPointer<frmFFTchart> f = fft();
    test::clickFftTab(*f, 1);
    QTest::mouseClick(f->fenster[3], Qt::LeftButton);
    ASSERT_EQ(f->windowFunction(), fft::WindowFunction::Blackman);
    SeenWhileComputing seen;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (seen.seen || !f || !f->computing()) return;
        seen.seen = true;
        seen.busyPointer = ui().busy();
        seen.commBusy = g().boCommBusy;
        seen.readEnabled = button("Command6")->isEnabled();
        switch (GetParam()) {
        case WhileChanging::Nothing: break;
        case WhileChanging::AnotherFunction:
            test::clickFftTab(*f, 1);
            QTest::mouseClick(f->fenster[2], Qt::LeftButton);
            test::clickFftTab(*f, 0);
            break;
        case WhileChanging::FftWindowClosed:
            if (QWidget* frame = windowFrame(f)) frame->close();
            break;
        case WhileChanging::NewRead:
            engine().traces().setRecordLength(kNewLength);
            button("Command6")->click();
            break;
        }
    });
    timer.start();
    test::clickFftTab(*f, 0);
    // Until the window has gone, or shows the spectra of the traces its
    // instrument window holds under the function chosen last.
    const bool ended = test::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f.isNull() || f->showsSpectraOf(window_->settings(), window_->parts().traces(), false, kSlot);
    });
    timer.stop();

    ASSERT_TRUE(ended);
    ASSERT_TRUE(seen.seen);
    EXPECT_TRUE(seen.busyPointer);
    EXPECT_FALSE(seen.commBusy);
    EXPECT_TRUE(seen.readEnabled);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogText().toStdString();
    EXPECT_FALSE(ui().busy());
    if (GetParam() == WhileChanging::FftWindowClosed) {
        EXPECT_TRUE(f.isNull());
        EXPECT_TRUE(slot().sKey.isEmpty());
        EXPECT_FALSE(fw_->findNode(QStringLiteral("%1 FFT-Inst").arg(kSlot)));
        return;
    }
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f->SSTab1->currentIndex(), 0);
    ASSERT_TRUE(f->boFftComputed);
    EXPECT_FALSE(f->computing());
    const fft::WindowFunction shown =
        GetParam() == WhileChanging::AnotherFunction ? fft::WindowFunction::Welch : fft::WindowFunction::Blackman;
    EXPECT_EQ(f->windowFunction(), shown);
    if (GetParam() == WhileChanging::NewRead) {
        EXPECT_GT(engine().receivedLineCount(), 0u);
        ASSERT_EQ(window_->settings().lSignal_A_Datencount, kNewLength);
        EXPECT_EQ(f->lFftValueQuantity, kNewLength - 1);
    }
    // The spectra the transform gives in place, bin for bin.
    ASSERT_EQ(f->lFftMaxIndex + 1, 1 << 21);
    fft::Spectrum a, b;
    ASSERT_TRUE(fft::applyWindowFunctionAndFft(shown, f->dFftSignalA, f->dFftSignalA_DC, f->lFftMaxIndex + 1, a));
    ASSERT_TRUE(fft::applyWindowFunctionAndFft(shown, f->dFftSignalB, f->dFftSignalB_DC, f->lFftMaxIndex + 1, b));
    EXPECT_TRUE(f->dFftSpectrumA == a.magnitude);
    EXPECT_TRUE(f->dFftSpectrumB == b.magnitude);
    EXPECT_EQ(f->dFftPeakA, a.peak);
    EXPECT_EQ(f->lFftPeakBinA, a.peakBin);
    EXPECT_GT(f->dFftPeakA, 0);
    // The spectrum shown is the one painted now.
    const QImage shownPicture = f->Picture1->picture().copy();
    f->subFFT_PaintGrafik(f->Picture1->canvas(), false);
    EXPECT_TRUE(shownPicture == f->Picture1->picture());
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, FftFunctionChangeTest,
                         ::testing::Values(WhileChanging::Nothing, WhileChanging::AnotherFunction,
                                           WhileChanging::FftWindowClosed, WhileChanging::NewRead),
                         [](const ::testing::TestParamInfo<WhileChanging>& p) {
                             switch (p.param) {
                             case WhileChanging::Nothing: return std::string("NothingElse");
                             case WhileChanging::AnotherFunction: return std::string("AnotherFunctionChosen");
                             case WhileChanging::FftWindowClosed: return std::string("FftWindowClosed");
                             case WhileChanging::NewRead: return std::string("ReadScopeClicked");
                             }
                             return std::string();
                         });

INSTANTIATE_TEST_SUITE_P(Meanwhile, FftWorkerTest,
                         ::testing::Values(Meanwhile::ClickAgain, Meanwhile::CloseFftWindow,
                                           Meanwhile::CloseInstrumentWindow),
                         [](const ::testing::TestParamInfo<Meanwhile>& p) {
                             switch (p.param) {
                             case Meanwhile::ClickAgain: return std::string("ViewFftClickedAgain");
                             case Meanwhile::CloseFftWindow: return std::string("FftWindowClosed");
                             case Meanwhile::CloseInstrumentWindow: return std::string("InstrumentWindowClosed");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace trevio
