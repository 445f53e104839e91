// A USB window of a project, its device one of the test D2XX library's
// (given by a device file as TREVIO_D2XX_CONFIG names one), found by the
// program's own search at its start: Project > Open brings the window back
// with its device shown in its USB list, the device it reads from.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/Global.h"
#include "link/USB_Routines.h"
#include "support/TestD2xx.h"
#include "window/ConnectionPanel.h"
#include "window/InstrumentWindow.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

using test::TestD2xx;

class ProjectUsbTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        if (!d2xx().available()) GTEST_SKIP() << "test D2XX library not built";
        d2xx().reset();
        d2xx().setReadWaitCap(2);
        const QString devices = folder() + QStringLiteral("/devices.txt");
        test::writeFileBytes(devices, "QVFosca;FS000001;Bench A\n");
        ASSERT_EQ(d2xx().loadConfig(QFile::encodeName(devices).constData()), 1);
        ASSERT_TRUE(test::placeDriver(QStringLiteral("libQVD2XX.so")));
        registerInstrumentWindows();
        ASSERT_EQ(start(), StartResult::Running);
        fw->show();
    }
    void TearDown() override {
        WorkspaceTest::TearDown();
        fnc_USB_CloseDLL();
        if (d2xx().available()) d2xx().reset();
    }
    static TestD2xx& d2xx() { return TestD2xx::instance(); }
    static InstrumentWindow* window(int entry) {
        return qobject_cast<InstrumentWindow*>(g().InstrumentList[std::size_t(entry)].oWindow.data());
    }
};

TEST_F(ProjectUsbTest, TheReopenedWindowShowsTheDeviceItReadsFrom) {
    const QString shown = QStringLiteral("USB:  0 -> QVFOSCA  SN: FS000001");
    ASSERT_EQ(newWindow(QStringLiteral("QVFosca")), 1);
    InstrumentWindow* w = window(1);
    ASSERT_NE(w, nullptr);
    w->control<QRadioButton>(QStringLiteral("Option1(2)"))->click();
    ASSERT_EQ(g().InstrumentList[1].bInterfaceMode, kInterfaceUsb);
    EXPECT_EQ(ConnectionPanel::listText(w->control<QComboBox>(QStringLiteral("CoUSBPort"))), shown);
    const QString project = folder() + QStringLiteral("/usb.prd");
    ui().answerFile(project);
    fw->mnuprosaveas_Click();
    ASSERT_EQ(g().sProjectPath, project);

    ui().answerMessage(vbNo);
    ui().answerFile(project);
    fw->mnuproopen_Click();
    flush();
    ASSERT_EQ(g().sProjectPath, project);
    w = window(1);
    ASSERT_NE(w, nullptr);
    auto* list = w->control<QComboBox>(QStringLiteral("CoUSBPort"));
    EXPECT_EQ(ConnectionPanel::listText(list), shown);
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    EXPECT_EQ(items, QStringList{QStringLiteral("USB: 0 -> QVFOSCA  SN: FS000001")});
    // Its Test reads the identification from that device.
    w->control<QPushButton>(QStringLiteral("Command12"))->click();
    const QString answer = w->control<QLabel>(QStringLiteral("lbUSB_Test"))->text();
    EXPECT_TRUE(answer.startsWith(QStringLiteral("VORLAN,QVFosca,"))) << answer.toStdString();
    EXPECT_EQ(ui().messages().size(), 1) << messageTexts().join('\n').toStdString();  // the close question
}

}  // namespace
}  // namespace trevio
