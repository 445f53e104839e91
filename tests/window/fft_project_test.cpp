// The FFT windows of a project that is saved and opened again. A stored
// measurement's FFT window comes back showing the spectra of the
// measurement's traces, drawn as "View FFT" drew them before the project was
// closed. An instrument window comes back without traces: its FFT window is
// not opened empty, and its record stays for the next save and a later
// "View FFT". Real windows in the started workspace; the instrument is the
// simulator over loopback TCP.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidgetItem>

#include "core/Global.h"
#include "display/plot/PlotPicture.h"
#include "fft/frmFFTchart.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"

namespace trevio {
namespace {

constexpr int kSlot = 2;

class FftProjectTest : public test::WorkspaceWindowTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        registerInstrumentWindows();
        ASSERT_NO_FATAL_FAILURE(openTwoChannelWindow(kSlot, 4096));
        g().InstrumentList[kSlot].oWindow = &w();
        QDir(folder()).mkpath("files");
    }
    static void clickOn(QWidget* window, const char* button) {
        auto* w = qobject_cast<InstrumentWindow*>(window);
        ASSERT_NE(w, nullptr);
        w->control<QPushButton>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    }
    static frmFFTchart* fftOf(const ListEntryCommon& e) {
        return qobject_cast<frmFFTchart*>(e.FftWindowSlot.oWindow.data());
    }
    static bool plain(const QImage& picture) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != picture.pixel(0, 0)) return false;
        return true;
    }
};

TEST_F(FftProjectTest, AReopenedProjectShowsTheSpectraOfItsWindowsTraces) {
    // The window's traces as a stored measurement, opened on the
    // measurement root; "View FFT" in both windows.
    ui().answerFile(QDir(folder()).filePath("files/run.mes"));
    click("Command3");
    const QString mes = QDir(folder()).filePath("files/run_QVDarvo.mes");
    ASSERT_TRUE(QFile::exists(mes)) << test::reportedText(ui()).toStdString();
    ui().answerFile(mes);
    fw_->ctmOpen_Click();
    MeasListEntry& m = g().MeasurementList[1];
    ASSERT_FALSE(m.oWindow.isNull()) << test::reportedText(ui()).toStdString();
    ASSERT_NO_FATAL_FAILURE(clickOn(m.oWindow, "Command14"));
    ASSERT_NO_FATAL_FAILURE(click("Command14"));
    ASSERT_NE(fftOf(m), nullptr);
    ASSERT_NE(fftOf(g().InstrumentList[kSlot]), nullptr);
    const QImage viewed = fftOf(m)->Picture1->picture().copy();
    ASSERT_FALSE(plain(viewed));
    const QString instFftKey = g().InstrumentList[kSlot].FftWindowSlot.sKey.trimmed();

    const QString project = QDir(folder()).filePath("lab.prd");
    ui().answerFile(project);
    fw_->mnuprosaveas_Click();
    ui().answerMessage(vbNo);
    fw_->mnuproclose_Click();
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return fw_->findChildren<frmFFTchart*>().isEmpty();
    }));
    ui().clear();
    ui().answerFile(project);
    fw_->mnuproopen_Click();
    ASSERT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();

    // The measurement's FFT window, its spectra drawn as before.
    frmFFTchart* back = fftOf(g().MeasurementList[1]);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->parentWidget()->isVisible());
    EXPECT_TRUE(back->boFftComputed);
    EXPECT_TRUE(back->Picture1->picture() == viewed);
    QTreeWidgetItem* fftNode = fw_->findNode(g().MeasurementList[1].FftWindowSlot.sKey.trimmed());
    EXPECT_NE(fftNode, nullptr);
    if (fftNode) {
        EXPECT_EQ(fftNode->parent(), fw_->findNode(g().MeasurementList[1].sKey.trimmed()));
    }

    // The instrument window holds no traces: no FFT window, no node; the
    // record stays and a save writes it back.
    const InstListEntry& inst = g().InstrumentList[kSlot];
    ASSERT_FALSE(inst.oWindow.isNull());
    EXPECT_EQ(fftOf(inst), nullptr);
    EXPECT_EQ(inst.FftWindowSlot.sKey.trimmed(), instFftKey);
    EXPECT_EQ(fw_->findNode(instFftKey), nullptr);
    EXPECT_EQ(fw_->findChildren<frmFFTchart*>().size(), 1);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
}

}  // namespace
}  // namespace trevio
