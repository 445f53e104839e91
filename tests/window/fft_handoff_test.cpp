// "View FFT" after "Read scope" against the simulator over a pseudo-terminal,
// in a running workspace: the FFT window of the entry opens below the
// window's node with the simulator's volts, a second click reuses it, the Y/T
// plot's screen paints and auto-read ticks hand new traces over, closing and
// opening again keeps its place and choices, closing the owner takes it
// away; in the windows without the button, an FFT window opened as a project
// opens it fills after "Read scope".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "core/Global.h"
#include "display/plot/PlotPicture.h"
#include "fft/frmFFTchart.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/Workspace.h"
#include "window/FftHandOff.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

namespace trevio {
namespace {

constexpr int kSlot = 4;

class FftHandOffTest : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        fw_ = test::startWorkspace(folder(), QSize(1200, 900));
        ASSERT_TRUE(fw_);
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        // The window's own node, as the workspace gives it.
        ownerKey_ = QStringLiteral("%1inst%2").arg(kSlot).arg(model(GetParam()).tag);
        g().InstrumentList[kSlot].sKey = ownerKey_;
        g().InstrumentList[kSlot].bFftWindowFunction = 1;  // a free entry's FFT choices
        g().InstrumentList[kSlot].bFftOption = 0;
        fw_->addTreeNode(kInstrumentRootKey, ownerKey_, QStringLiteral("%1 scope").arg(kSlot), kPicWindow);
        engine().setSetting(":CHAN1:STAT", "ON");
        engine().setSetting(":CHAN2:STAT", "ON");
        for (const char* key : {":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"}) engine().setSetting(key, "OFF");
    }
    void TearDown() override {
        sim_.reset();
        test::endWorkspace(fw_);
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    sim::SimEngine& engine() { return sim_->engine(); }
    // "View FFT" is hidden in the QVArlen_2, QVCendo_2 and QVElsin_2 windows.
    bool hasButton() const {
        return !QStringList{"QVArlen_2", "QVCendo_2", "QVElsin_2"}.contains(model(GetParam()).tag);
    }
    void readScope() { w().control<QPushButton>(QStringLiteral("Command6"))->click(); }
    void viewFft() { w().control<QPushButton>(QStringLiteral("Command14"))->click(); }
    WindowSlot& slot() { return g().InstrumentList[kSlot].FftWindowSlot; }
    frmFFTchart* fft() { return qobject_cast<frmFFTchart*>(slot().oWindow.data()); }
    QTreeWidgetItem* node(const QString& key) const { return fw_->findNode(key); }
    int frames() const { return int(fw_->mdiArea()->subWindowList().size()); }
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Opens the FFT window as the workspace does for a project's record.
    void openAsAProjectDoes() {
        slot().sKey = QStringLiteral("%1 FFT-Inst").arg(kSlot);
        slot().sNodeText = QStringLiteral("%1 FFT").arg(kSlot);
        fw_->openFftWindow(false, kSlot);
    }
    // The hand-off's volts of channel n's sample i on a grid of N samples.
    double volts(int channel, int i, int N) {
        const SettingsRecord& r = w().settings();
        const TraceData& t = w().parts().traces();
        const bool a = channel == 1;
        const int L = a ? r.lSignal_A_Datencount : r.lSignal_B_Datencount;
        const int j = int(std::nearbyint(double(L - 1) / double(N - 1) * i));
        const double s = (a ? t.iInstData_Signal_A : t.iInstData_Signal_B)[std::size_t(j)];
        if (a) return ((s - r.iSignal_A_YResolution * r.dSignal_A_YPos) - r.iSignal_A_YReference) * r.dSignal_A_YIncrement + r.dSignal_A_YOrigin;
        return ((s - r.iSignal_B_YResolution * r.dSignal_B_YPos) - r.iSignal_B_YReference) * r.dSignal_B_YIncrement + r.dSignal_B_YOrigin;
    }
    void expectTheWindowsTraces(frmFFTchart& f) {
        const SettingsRecord& r = w().settings();
        const int N = std::max(r.lSignal_A_Datencount, r.lSignal_B_Datencount);
        ASSERT_GE(N, 3);
        EXPECT_EQ(f.lFftValueQuantity, N - 1);
        EXPECT_EQ(f.lFftMaxIndex + 1, int(std::bit_ceil(unsigned(N))));
        EXPECT_EQ(f.lFftHalf, (f.lFftMaxIndex + 1) / 2 - 1);
        const double tb = r.boTimebaseAOn ? r.dTimebase_A : r.dTimebase_B;
        EXPECT_DOUBLE_EQ(f.dFftTimestep, tb * 10 / N);
        EXPECT_TRUE(f.boFftViewSignalA);
        EXPECT_TRUE(f.boFftViewSignalB);
        double sumA = 0, sumB = 0;
        for (int i = 0; i < N; ++i) {
            ASSERT_DOUBLE_EQ(f.dFftSignalA[std::size_t(i)], volts(1, i, N)) << i;
            ASSERT_DOUBLE_EQ(f.dFftSignalB[std::size_t(i)], volts(2, i, N)) << i;
            sumA += f.dFftSignalA[std::size_t(i)];
            sumB += f.dFftSignalB[std::size_t(i)];
        }
        EXPECT_NEAR(f.dFftSignalA_DC, sumA / N, 1e-12);
        EXPECT_NEAR(f.dFftSignalB_DC, sumB / N, 1e-12);
        EXPECT_GT(f.dFftPeakA, 0);  // channel 1 is a sine
        EXPECT_TRUE(f.boFftComputed);
    }

    std::unique_ptr<Framework> fw_;
    std::unique_ptr<test::SimWindow> sim_;
    QString ownerKey_;
};

TEST_P(FftHandOffTest, ViewFftOpensTheEntrysFftWindowWithTheTraces) {
    EXPECT_EQ(w().control(QStringLiteral("Command14"))->isVisibleTo(&w()), hasButton());
    if (hasButton()) {
        // Before a plot: nothing at all.
        viewFft();
        EXPECT_EQ(fft(), nullptr);
        EXPECT_TRUE(ui().messages().isEmpty());
    }
    readScope();
    ASSERT_TRUE(w().boSignalPainted);
    if (hasButton()) {
        EXPECT_EQ(fft(), nullptr);  // a paint opens none
        viewFft();
    } else {
        // The button is hidden: the window fills an FFT window opened as a
        // project opens it at its next read.
        openAsAProjectDoes();
        ASSERT_NE(fft(), nullptr);
        EXPECT_FALSE(fft()->boFftComputed);
        readScope();
    }
    frmFFTchart* f = fft();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(slot().sKey, QStringLiteral("4 FFT-Inst"));
    EXPECT_EQ(slot().sNodeText, QStringLiteral("4 FFT"));
    ASSERT_NE(node(QStringLiteral("4 FFT-Inst")), nullptr);
    EXPECT_EQ(node(QStringLiteral("4 FFT-Inst"))->parent(), node(ownerKey_));
    EXPECT_EQ(node(QStringLiteral("4 FFT-Inst"))->text(0), QStringLiteral("4 FFT"));
    EXPECT_TRUE(node(ownerKey_)->isExpanded());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("4 FFT"));
    EXPECT_FALSE(f->boFftIsMeasurement);
    EXPECT_EQ(f->iFftListIndex, kSlot);
    EXPECT_TRUE(f->parentWidget()->isVisible());
    expectTheWindowsTraces(*f);
    EXPECT_FALSE(ui().busy());

    // The next screen paint hands over again and marks the entry's data valid.
    w().parts().plot().paintScreen();
    EXPECT_TRUE(g().InstrumentList[kSlot].boFftDataValid);
    if (hasButton()) {
        // A second click reuses the window: no second window or node.
        const int before = frames();
        viewFft();
        EXPECT_EQ(fft(), f);
        EXPECT_EQ(frames(), before);
        EXPECT_EQ(node(ownerKey_)->childCount(), 1);
    }
}

TEST_P(FftHandOffTest, ClosingAndOpeningAgainKeepsPlaceAndChoices) {
    if (!hasButton()) GTEST_SKIP() << "no View FFT button";
    readScope();
    viewFft();
    frmFFTchart* f = fft();
    ASSERT_NE(f, nullptr);
    // A first window: 8000 × 7000 twips at the top left, Hanning, linear,
    // cursors on 50 and 100.
    QWidget* frame = f->parentWidget();
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 533, 467));
    EXPECT_TRUE(f->fenster[1]->isChecked());
    EXPECT_FALSE(f->Check1->isChecked());
    EXPECT_EQ(f->plot().cursors().position(false), 50);
    EXPECT_EQ(f->plot().cursors().position(true), 100);
    // The user moves it, makes it larger, picks Welch and the log scale.
    frame->setGeometry(40, 30, 700, 600);
    QApplication::processEvents();
    f->fenster[2]->click();
    f->Check1->click();
    EXPECT_EQ(g().InstrumentList[kSlot].bFftWindowFunction, 2);
    EXPECT_EQ(g().InstrumentList[kSlot].bFftOption, 1);
    // Smaller than 8000 × 7000 twips snaps back, each side on its own.
    frame->resize(300, 600);
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), QSize(533, 600));
    frame->resize(700, 600);
    QApplication::processEvents();
    frame->close();
    settle();
    EXPECT_TRUE(slot().sKey.isEmpty());
    EXPECT_TRUE(slot().sNodeText.isEmpty());
    EXPECT_EQ(node(QStringLiteral("4 FFT-Inst")), nullptr);
    EXPECT_EQ(slot().lLeft, 600);
    EXPECT_EQ(slot().lTop, 450);
    EXPECT_EQ(slot().lWidth, 10500);
    EXPECT_EQ(slot().lHeight, 9000);

    viewFft();
    frmFFTchart* again = fft();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parentWidget()->geometry(), QRect(40, 30, 700, 600));
    EXPECT_TRUE(again->fenster[2]->isChecked());
    EXPECT_TRUE(again->Check1->isChecked());
    EXPECT_NE(node(QStringLiteral("4 FFT-Inst")), nullptr);
    EXPECT_EQ(node(ownerKey_)->childCount(), 1);
}

TEST_P(FftHandOffTest, ClosingTheOwnerTakesTheFftWindowAway) {
    readScope();
    if (hasButton()) viewFft();
    else openAsAProjectDoes();
    ASSERT_NE(fft(), nullptr);
    EXPECT_EQ(frames(), 1);
    w().close();
    settle();
    EXPECT_EQ(fft(), nullptr);
    EXPECT_EQ(frames(), 0);
    EXPECT_EQ(node(QStringLiteral("4 FFT-Inst")), nullptr);
    EXPECT_TRUE(slot().sKey.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(AllModels, FftHandOffTest, test::everyModel(), test::modelName);

class FftHandOffBorla : public FftHandOffTest {};

TEST_P(FftHandOffBorla, AKeyWhoseWindowIsGoneCountsAsBlank) {
    readScope();
    viewFft();
    ASSERT_NE(fft(), nullptr);
    // The window goes without its unload: the slot keeps its key.
    delete fft();
    settle();
    ASSERT_FALSE(slot().sKey.isEmpty());
    viewFft();
    ASSERT_NE(fft(), nullptr);
    EXPECT_TRUE(fft()->boFftComputed);
    EXPECT_EQ(node(ownerKey_)->childCount(), 1);
    EXPECT_EQ(slot().sKey, QStringLiteral("4 FFT-Inst"));
}

TEST_P(FftHandOffBorla, LanguageBroadcastReachesTheFftWindow) {
    readScope();
    viewFft();
    ASSERT_NE(fft(), nullptr);
    EXPECT_EQ(fft()->windowTitle(), QStringLiteral("4 FFT"));
    fw_->mnul_deutsch_Click();
    EXPECT_EQ(fft()->windowTitle(), QStringLiteral("FFT Anzeige - V1.00"));
    EXPECT_EQ(fft()->Option1[2]->text(), QStringLiteral("A und B"));
    fw_->mnul_english_Click();
    EXPECT_EQ(fft()->windowTitle(), QStringLiteral("FFT Viewer - V1.00"));
}

// "View FFT" and the frame's close button, many times over: each window
// closed leaves nothing behind (objects, widgets, tree nodes), and every
// window shows the same toolbar pictures as the first one, drawn once for the
// run: a picture drawn for each window would stay in the style's caches after
// the window has gone.
TEST_P(FftHandOffBorla, OpeningAndClosingManyTimesKeepsNothing) {
    readScope();
    ASSERT_TRUE(w().boSignalPainted);
    std::optional<std::pair<qint64, qint64>> firstPictures;
    auto cycle = [&] {
        viewFft();
        frmFFTchart* f = fft();
        ASSERT_NE(f, nullptr);
        ASSERT_FALSE(f->Command8->icon().isNull());
        ASSERT_FALSE(f->Command11->icon().isNull());
        const std::pair pictures{f->Command8->icon().cacheKey(), f->Command11->icon().cacheKey()};
        if (!firstPictures) firstPictures = pictures;
        ASSERT_EQ(pictures, *firstPictures) << "this window drew its own toolbar pictures";
        f->parentWidget()->close();
        settle();
        ASSERT_EQ(fft(), nullptr);
    };
    struct Count {
        qsizetype appObjects, workspaceObjects, widgets, nodes;
        bool operator==(const Count&) const = default;
    };
    auto count = [&] {
        settle();
        return Count{qApp->findChildren<QObject*>().size(), fw_->findChildren<QObject*>().size(),
                     QApplication::allWidgets().size(), node(ownerKey_)->childCount()};
    };
    // The first window sets up what Qt keeps for the run (fonts, style data).
    ASSERT_NO_FATAL_FAILURE(cycle());
    const Count before = count();
    for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(cycle());
    const Count after = count();
    EXPECT_TRUE(after == before) << "objects " << before.appObjects << " -> " << after.appObjects
                                 << ", workspace objects " << before.workspaceObjects << " -> "
                                 << after.workspaceObjects << ", widgets " << before.widgets << " -> "
                                 << after.widgets << ", nodes " << before.nodes << " -> " << after.nodes;
}

// Pictures of the FFT window on the simulator's traces, linear and
// logarithmic, into the folder TREVIO_SHOTS_DIR names; skipped without it.
TEST_P(FftHandOffBorla, Screenshots) {
    const QString dir = qEnvironmentVariable("TREVIO_SHOTS_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TREVIO_SHOTS_DIR not set";
    QDir().mkpath(dir);
    readScope();
    viewFft();
    ASSERT_NE(fft(), nullptr);
    fft()->parentWidget()->setGeometry(0, 0, 1000, 700);
    QApplication::processEvents();
    EXPECT_TRUE(fw_->grab().save(dir + "/sim_fft_linear.png"));
    fft()->Check1->click();
    fft()->SSTab1->setCurrentIndex(1);
    fft()->SSTab1->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_TRUE(fft()->grab().save(dir + "/sim_fft_log.png"));
}

// A resize of the FFT window's frame in the workspace, larger or smaller,
// and its maximise paint the spectrum at the plot box's new size: the
// picture is the one a paint at that size draws.
TEST_P(FftHandOffBorla, AResizeOrMaximisePaintsTheSpectrumAtTheNewSize) {
    readScope();
    viewFft();
    frmFFTchart* f = fft();
    ASSERT_NE(f, nullptr);
    QWidget* frame = f->parentWidget();
    auto expectPaintedAtItsSize = [&] {
        const QImage shown = f->Picture1->picture().copy();
        ASSERT_EQ(shown.size(), f->Picture1->size());
        f->subFFT_PaintGrafik(f->Picture1->canvas(), false);
        EXPECT_TRUE(shown == f->Picture1->picture());
    };
    for (const QSize size : {QSize(900, 700), QSize(640, 520)}) {
        SCOPED_TRACE(size.width());
        frame->resize(size);
        QApplication::processEvents();
        expectPaintedAtItsSize();
    }
    frame->showMaximized();
    QApplication::processEvents();
    expectPaintedAtItsSize();
    EXPECT_TRUE(ui().messages().isEmpty());
}

// The FFT window's frame has no maximise button: a double click on its
// title bar leaves it as it is. Its minimise and close buttons stay: a
// double click on the minimised window's title brings it back, and closing
// takes it away with its node.
TEST_P(FftHandOffBorla, TheFftWindowHasNoMaximiseButton) {
    readScope();
    viewFft();
    ASSERT_NE(fft(), nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(fft()->parentWidget());
    ASSERT_NE(frame, nullptr);
    const Qt::WindowFlags flags = frame->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    const QRect placed = frame->geometry();
    // Through the workspace's window, as the window system delivers a user's
    // double click (press, release, press, double click, release).
    const auto doubleClickTitle = [&] {
        const int bar = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
        QTest::mouseDClick(fw_->windowHandle(), Qt::LeftButton, {},
                           frame->mapTo(fw_.get(), QPoint(frame->width() / 2, bar / 2)));
    };
    doubleClickTitle();
    QApplication::processEvents();
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), placed);

    frame->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(frame->isMinimized());
    doubleClickTitle();
    QApplication::processEvents();
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_EQ(frame->geometry(), placed);
    frame->close();
    settle();
    EXPECT_EQ(fft(), nullptr);
    EXPECT_EQ(node(QStringLiteral("4 FFT-Inst")), nullptr);
}

TEST_P(FftHandOffBorla, RecordsTooShortGiveMessage909) {
    // Records of two samples hold no spectrum.
    engine().traces().setRecordLength(2);
    readScope();
    ASSERT_TRUE(w().boSignalPainted);
    ASSERT_EQ(w().settings().lSignal_A_Datencount, 2);
    ui().clear();
    viewFft();
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_EQ(ui().messages()[0].text, QStringLiteral("There are no valid data for FFT selected"));
    EXPECT_EQ(ui().messages()[0].style, vbOKOnly);
    EXPECT_EQ(fft(), nullptr);
    EXPECT_EQ(frames(), 0);
    EXPECT_TRUE(slot().sKey.isEmpty());
    EXPECT_FALSE(ui().busy());
}

TEST_P(FftHandOffBorla, AutoReadTicksUpdateTheSpectrum) {
    readScope();
    viewFft();
    frmFFTchart* f = fft();
    ASSERT_NE(f, nullptr);
    const double peak = f->dFftPeakA;
    ASSERT_GT(peak, 0);
    // Channel 1 grounded: the next tick's spectrum of A is flat.
    engine().setSetting(":CHAN1:COUP", "GND");
    auto* period = w().control<QLineEdit>(QStringLiteral("txtAutoRefresh"));
    period->setText(QStringLiteral("0"));
    QTest::keyClick(period, Qt::Key_Return);
    auto* box = w().control<QCheckBox>(QStringLiteral("ckAutoRead"));
    box->click();
    int fired = 0;
    const auto c = QObject::connect(w().AutoReadTimer(), &QTimer::timeout, [&] { ++fired; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 2; }, 30000));
    QObject::disconnect(c);
    box->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w().AutoReadTimer()->isActive(); }, 30000));
    ASSERT_EQ(fft(), f);
    EXPECT_LT(f->dFftPeakA, peak / 100);
}

// A view-only window's hand-off, its traces as plain data: the FFT window
// of its MeasurementList entry opens below the measurement's node.
class FftHandOffViewOnly : public test::TrevioTest {};

TEST_F(FftHandOffViewOnly, OpensTheMeasurementEntrysFftWindow) {
    auto fw = test::startWorkspace(folder());
    ASSERT_TRUE(fw);
    MeasListEntry& e = g().MeasurementList[3];
    e.sKey = QStringLiteral("3instMeasure");
    e.bFftWindowFunction = 1;
    fw->addTreeNode(kMeasurementRootKey, e.sKey, QStringLiteral("3 stored"), kPicWindow);

    SettingsRecord r;
    TraceData t;
    r.boViewSignal_A = true;
    r.lSignal_A_Datencount = 64;
    r.dSignal_A_YIncrement = 0.01;
    r.boTimebaseAOn = true;
    r.dTimebase_A = 1e-5;
    t.iInstData_Signal_A.assign(67, 0);
    for (int i = 0; i < 64; ++i) t.iInstData_Signal_A[std::size_t(i)] = int16_t(i % 8 < 4 ? 100 : 0);
    const bool painted = true, viewOnly = true;
    const int16_t index = 3;
    FftHandOff handOff(FftHandOffWindow{painted, viewOnly, index, r, t});
    handOff.subSendDataFFT();

    auto* f = qobject_cast<frmFFTchart*>(e.FftWindowSlot.oWindow.data());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(e.FftWindowSlot.sKey, QStringLiteral("3 FFT-Meas"));
    EXPECT_EQ(e.FftWindowSlot.sNodeText, QStringLiteral("3 FFT"));
    ASSERT_NE(fw->findNode(QStringLiteral("3 FFT-Meas")), nullptr);
    EXPECT_EQ(fw->findNode(QStringLiteral("3 FFT-Meas"))->parent(), fw->findNode(e.sKey));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("3 FFT"));
    EXPECT_TRUE(f->boFftIsMeasurement);
    EXPECT_EQ(f->iFftListIndex, 3);
    EXPECT_EQ(f->lFftValueQuantity, 63);
    EXPECT_DOUBLE_EQ(f->dFftSignalA_DC, 0.5);
    EXPECT_DOUBLE_EQ(f->dFftTimestep, 1e-5 * 10 / 64);
    // A square of period 8 samples: its peak on bin 64 / 8.
    EXPECT_EQ(f->lFftPeakBinA, 8);
    EXPECT_TRUE(g().InstrumentList[3].FftWindowSlot.sKey.isEmpty());
    // The window's choices went to the measurement entry.
    const uint8_t instrumentChoice = g().InstrumentList[3].bFftWindowFunction;
    f->fenster[2]->click();
    EXPECT_EQ(e.bFftWindowFunction, 2);
    EXPECT_EQ(g().InstrumentList[3].bFftWindowFunction, instrumentChoice);
    test::endWorkspace(fw);
}

INSTANTIATE_TEST_SUITE_P(Borla, FftHandOffBorla, ::testing::Values(ModelId::QVBorla), test::modelName);

}  // namespace
}  // namespace trevio
