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
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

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
    QString project() const { return QDir(folder()).filePath("lab.prd"); }
    // The window's traces saved as a stored measurement, opened on the
    // measurement root, and "View FFT" pressed in its window.
    void viewStoredSpectrum() {
        ui().answerFile(QDir(folder()).filePath("files/run.mes"));
        click("Command3");
        const QString mes = QDir(folder()).filePath("files/run_QVDarvo.mes");
        ASSERT_TRUE(QFile::exists(mes)) << test::reportedText(ui()).toStdString();
        ui().answerFile(mes);
        fw_->ctmOpen_Click();
        MeasListEntry& m = g().MeasurementList[1];
        ASSERT_FALSE(m.oWindow.isNull()) << test::reportedText(ui()).toStdString();
        ASSERT_NO_FATAL_FAILURE(clickOn(m.oWindow, "Command14"));
        ASSERT_NE(fftOf(m), nullptr);
    }
    // The project saved as lab.prd and closed, its windows gone.
    void saveAndClose() {
        ui().answerFile(project());
        fw_->mnuprosaveas_Click();
        ASSERT_EQ(g().sProjectPath, project());
        ui().answerMessage(vbNo);
        fw_->mnuproclose_Click();
        ASSERT_TRUE(test::waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return fw_->findChildren<frmFFTchart*>().isEmpty();
        }));
        ui().clear();
    }
    // Chooses a menu item with the mouse in its shown menu, as a user does:
    // the command runs inside the menu's mouse event.
    static void chooseInMenu(QAction* item) {
        QMenu* menu = nullptr;
        for (QObject* o : item->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o)) menu = m;
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        ASSERT_FALSE(menu->isVisible());
    }
    // The tree's FFT nodes.
    int fftNodes() const {
        int n = 0;
        for (QTreeWidgetItemIterator it(fw_->tree()); *it; ++it)
            if ((*it)->text(0).endsWith(QStringLiteral(" FFT"))) ++n;
        return n;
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
    ASSERT_NO_FATAL_FAILURE(viewStoredSpectrum());
    MeasListEntry& m = g().MeasurementList[1];
    ASSERT_NO_FATAL_FAILURE(click("Command14"));
    ASSERT_NE(fftOf(m), nullptr);
    ASSERT_NE(fftOf(g().InstrumentList[kSlot]), nullptr);
    const QImage viewed = fftOf(m)->Picture1->picture().copy();
    ASSERT_FALSE(plain(viewed));
    const QString instFftKey = g().InstrumentList[kSlot].FftWindowSlot.sKey.trimmed();

    ASSERT_NO_FATAL_FAILURE(saveAndClose());
    ui().answerFile(project());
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

// A stored measurement with its spectrum ("View FFT"), the FFT window placed
// over its measurement window, saved in a project that is closed and opened
// again: the FFT window comes back at its place, in front of its owner, the
// spectrum visible where it lies.
TEST_F(FftProjectTest, AReopenedMeasurementsFftWindowComesBackInFrontWhereItWas) {
    ASSERT_NO_FATAL_FAILURE(viewStoredSpectrum());
    MeasListEntry& m = g().MeasurementList[1];
    QWidget* owner = m.oWindow->parentWidget();
    QWidget* fft = fftOf(m)->parentWidget();
    owner->setGeometry(20, 15, 760, 600);
    fft->setGeometry(60, 45, 650, 520);
    // The instrument window comes back minimised, out of the way.
    w().showMinimized();
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(saveAndClose());
    ui().answerFile(project());
    fw_->mnuproopen_Click();

    frmFFTchart* back = fftOf(g().MeasurementList[1]);
    ASSERT_NE(back, nullptr);
    QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(back->parentWidget());
    QMdiSubWindow* ownerFrame = qobject_cast<QMdiSubWindow*>(g().MeasurementList[1].oWindow->parentWidget());
    ASSERT_TRUE(frame && ownerFrame);
    EXPECT_EQ(frame->geometry(), QRect(60, 45, 650, 520));
    EXPECT_EQ(ownerFrame->geometry(), QRect(20, 15, 760, 600));
    const QList<QMdiSubWindow*> stack = fw_->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_GT(stack.indexOf(frame), stack.indexOf(ownerFrame));
    // What lies at the middle of the spectrum is the spectrum's box.
    QWidget* viewport = fw_->mdiArea()->viewport();
    const QPoint middle = back->Picture1->mapTo(viewport, back->Picture1->rect().center());
    QWidget* seen = viewport->childAt(middle);
    EXPECT_EQ(seen, back->Picture1) << (seen ? seen->objectName().toStdString() : "nothing") << " at the spectrum";
}

// The project opened again from the recent projects while its instrument
// window's FFT window is open: the FFT window closes with the project and
// leaves no node behind, and the instrument window, back without traces,
// comes back without an FFT window or node (its record kept); its next "Read
// scope" and "View FFT" open one, with its one node.
TEST_F(FftProjectTest, ARecentProjectOpenedWhileAnFftWindowIsOpenLeavesNoNodeWithoutAWindow) {
    click("Command14");
    ASSERT_NE(fftOf(g().InstrumentList[kSlot]), nullptr);
    ASSERT_NO_FATAL_FAILURE(saveAndClose());
    QAction* recent = fw_->menuItem(QStringLiteral("mnuhistory0"));
    ASSERT_EQ(recent->text(), QStringLiteral("&1 ") + project());
    ASSERT_NO_FATAL_FAILURE(chooseInMenu(recent));
    const InstListEntry& e = g().InstrumentList[kSlot];
    ASSERT_FALSE(e.oWindow.isNull());
    ASSERT_NO_FATAL_FAILURE(clickOn(e.oWindow, "Command6"));
    ASSERT_NO_FATAL_FAILURE(clickOn(e.oWindow, "Command14"));
    ASSERT_NE(fftOf(e), nullptr);
    const QString fftKey = e.FftWindowSlot.sKey.trimmed();
    ASSERT_NE(fw_->findNode(fftKey), nullptr);

    ui().clear();
    ui().answerMessage(vbNo);
    ASSERT_NO_FATAL_FAILURE(chooseInMenu(recent));
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return fw_->findChildren<frmFFTchart*>().isEmpty();
    }));
    ASSERT_EQ(g().sProjectPath, project());
    ASSERT_FALSE(e.oWindow.isNull());
    EXPECT_EQ(fftOf(e), nullptr);
    EXPECT_EQ(fw_->findNode(fftKey), nullptr);
    EXPECT_EQ(fftNodes(), 0);
    EXPECT_EQ(e.FftWindowSlot.sKey.trimmed(), fftKey);

    ASSERT_NO_FATAL_FAILURE(clickOn(e.oWindow, "Command6"));
    ASSERT_NO_FATAL_FAILURE(clickOn(e.oWindow, "Command14"));
    frmFFTchart* again = fftOf(e);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->boFftComputed);
    QTreeWidgetItem* node = fw_->findNode(fftKey);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), fw_->findNode(e.sKey.trimmed()));
    EXPECT_EQ(fftNodes(), 1);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    EXPECT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();  // the close question
}

}  // namespace
}  // namespace trevio
