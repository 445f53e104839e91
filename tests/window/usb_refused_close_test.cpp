// A USB device lost as ":ACQ:STAT RUN" goes out, whose close the driver then
// refuses (the test driver fails every call on it): the close is told once,
// in the one box of the read, the window lets go of the device's entry, and
// the next Read scope opens the device afresh once it is back. Another
// window that reads automatically on its own port meanwhile keeps its link
// and shows nothing. A device that goes under the very write of a read's
// command (the driver fails that write), in a Read scope or an auto-read
// tick, is told in the one box that names the loss; the refused close that
// follows is logged alone. A close refused with no loss before it is told in
// its own box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <ostream>

#include "core/Global.h"
#include "link/Connection.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestD2xx.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/InstrumentWindow.h"

namespace trevio::test {
namespace {

// The one device of the test driver.
constexpr int kDevice = 0;

void showOnlyChannel1(sim::SimEngine& engine) {
    engine.setSetting(":CHAN1:STAT", "ON");
    for (const char* key : {":CHAN2:STAT", ":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"})
        engine.setSetting(key, "OFF");
}

class UsbRefusedClose : public TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        usb_ = std::make_unique<SimWindow>(Interface::Usb, ModelId::QVDarvo, 2, folder());
        ASSERT_TRUE(usb_->ready());
        showOnlyChannel1(usb_->engine());
    }
    void TearDown() override {
        other_.reset();
        usb_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return usb_->window(); }
    const UsbDeviceEntry& device() { return g().UsbDeviceTable[std::size_t(usb_->connection().entry().lUSBIndex)]; }
    // Another window, on COM3 (list entry 5), whose instrument shows channel 1.
    void openOther() {
        other_ = std::make_unique<SimWindow>(Interface::Serial, ModelId::QVDarvo, 5, folder(), 3);
        ASSERT_TRUE(other_->ready());
        showOnlyChannel1(other_->engine());
    }
    int timesAskedData() { return timesAsked(other_->engine(), ":TRAC:DATA?"); }
    int opens() { return TestD2xx::instance().info(kDevice, int(TREVIO_D2XX_INFO_CALLS_BASE) + int(TREVIO_D2XX_OPEN)); }
    // The instrument goes away as the restart of the acquisition reaches it,
    // and the driver refuses every close of the device from then on.
    void loseTheDeviceAtTheRestart() {
        sim::SimFaults f;
        f.reply = sim::ReplyFault::Gone;
        f.replyFaultFor = ":ACQ:STAT";
        faultsAfterSources(usb_->engine(), 0, f);
        TestD2xx::instance().failCall(kDevice, TREVIO_D2XX_CLOSE, 4, 0, -1);
    }

    // The instrument goes away as the first line that `pattern` names reaches
    // it (from the first trace source selected on, or from now on): the
    // driver fails the write of that line with status 4, and it refuses
    // every close of the device from then on.
    void loseTheDeviceUnderTheWriteOf(const QByteArray& pattern, bool afterSources) {
        sim::SimFaults f;
        f.reply = sim::ReplyFault::Gone;
        f.replyFaultFor = pattern;
        f.replyFaultCount = 1;
        if (afterSources) faultsAfterSources(usb_->engine(), 0, f);
        else usb_->engine().setFaults(f);
        TestD2xx::instance().failGoneWrite(kDevice, 4);
        TestD2xx::instance().failCall(kDevice, TREVIO_D2XX_CLOSE, 4, 0, -1);
    }
    // Error.log's entries of a close the driver refused.
    int closeEntries() {
        return int(errorLogText().count("Error in procedure fnc_Com_USB_close of Modul USB Global Nr.:4"));
    }
    // The device is plugged in again and answers: Read scope opens it anew
    // and reads, without a box.
    void readAfresh() {
        TestD2xx::instance().replug(kDevice);
        usb_->engine().setFaults({});
        ui().clear();
        const int before = opens();
        w().control<QPushButton>("Command6")->click();
        EXPECT_EQ(opens(), before + 1);
        EXPECT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
        EXPECT_GT(w().settings().lSignal_A_Datencount, 0);
        EXPECT_FALSE(device().boUsed);
        EXPECT_FALSE(usb_->connection().boLinkOpen);
    }

    std::unique_ptr<SimWindow> usb_, other_;
};

const QString kLogged = "\r\n\r\nError logged in File: ";

// The command of a read under whose write the device goes.
struct GoneWrite {
    const char* name;
    QByteArray pattern;   // the simulator's pattern of the line
    bool afterSources;    // the line after the traces (the restart), not the first of its kind
    QByteArray line;      // the line as the program sends it
    const char* logged;   // what Error.log keeps of that write
};
void PrintTo(const GoneWrite& k, std::ostream* os) { *os << k.name; }
const GoneWrite kGoneWrites[] = {
    {"Restart", ":ACQ:STAT", true, ":ACQ:STAT RUN", "Error in procedure fnc_USB_Sendtxt of Modul QVDarvo Nr.: 4"},
    {"StatusQuery", ":ACQ:STAT?", false, ":ACQ:STAT?",
     "Write Error in procedure fnc_usb_Sendcmd of Modul QVDarvo Nr.: 4"},
};

class UsbGoneUnderAWrite : public UsbRefusedClose, public ::testing::WithParamInterface<GoneWrite> {
protected:
    // The one box of the loss, naming the device, the driver's status and
    // the command without its CR; Error.log keeps the failed write and the
    // refused close, each in an entry of its own; nothing went out after the
    // line, and the window let go of the device's entry.
    void expectTheLossToldOnce() {
        const GoneWrite& k = GetParam();
        const auto m = ui().messages();
        ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
        EXPECT_TRUE(m[0].text.startsWith("The instrument of this window on USB-ID:0 is no longer reached: the port "
                                         "failed (driver status 4) as " + QString::fromLatin1(k.line) + " was sent." +
                                         kLogged))
            << m[0].text.toStdString();
        const QString log = errorLogText();
        EXPECT_TRUE(log.contains(QLatin1String(k.logged))) << log.toStdString();
        EXPECT_EQ(closeEntries(), 1) << log.toStdString();
        EXPECT_TRUE(TestD2xx::instance().written(kDevice).endsWith(k.line + "\r"));
        EXPECT_FALSE(device().boUsed);
        EXPECT_FALSE(usb_->connection().boLinkOpen);
    }
};

TEST_P(UsbGoneUnderAWrite, ReadScopeShowsTheLossAloneAndTheNextReadOpensAfresh) {
    loseTheDeviceUnderTheWriteOf(GetParam().pattern, GetParam().afterSources);
    w().control<QPushButton>("Command6")->click();
    ASSERT_NO_FATAL_FAILURE(expectTheLossToldOnce());
    EXPECT_EQ(w().settings().lSignal_A_Datencount, 0);
    readAfresh();
}

// An auto-read tick: its one box, and none for the ticks after it, which
// find the device gone.
TEST_P(UsbGoneUnderAWrite, AnAutoReadTickShowsTheLossAloneAndTheTicksAfterItNothing) {
    ASSERT_NO_FATAL_FAILURE(startAutoRead(w()));
    clearErrorLog();
    loseTheDeviceUnderTheWriteOf(GetParam().pattern, GetParam().afterSources);
    ASSERT_TRUE(waitFor([&] { return !ui().messages().isEmpty(); }, 60000));
    int ticks = 0;
    QObject::connect(w().AutoReadTimer(), &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(waitFor([&] { return ticks >= 3; }, 60000));
    ASSERT_NO_FATAL_FAILURE(expectTheLossToldOnce());
    w().control<QCheckBox>("ckAutoRead")->click();
    ASSERT_TRUE(waitFor([&] { return !w().AutoReadTimer()->isActive(); }, 60000));
    EXPECT_EQ(ui().messages().size(), 1) << reportedText(ui()).toStdString();
    EXPECT_FALSE(g().boCommBusy);
    readAfresh();
}

INSTANTIATE_TEST_SUITE_P(Commands, UsbGoneUnderAWrite, ::testing::ValuesIn(kGoneWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// The device goes under the write of the open's error list, which the open
// then drops: the same one box.
TEST_F(UsbRefusedClose, TheOpensErrorListShowsTheLossAlone) {
    loseTheDeviceUnderTheWriteOf(":SYST:ELIST?", false);
    w().control<QPushButton>("Command6")->click();
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
    EXPECT_TRUE(m[0].text.startsWith("The instrument of this window on USB-ID:0 is no longer reached: the port failed "
                                     "(driver status 4) as :SYST:ELIST? was sent." + kLogged))
        << m[0].text.toStdString();
    EXPECT_EQ(closeEntries(), 1);
    EXPECT_TRUE(TestD2xx::instance().written(kDevice).endsWith(":SYST:LOCK ON\r:SYST:ELIST?\r"));
    EXPECT_FALSE(device().boUsed);
    EXPECT_FALSE(usb_->connection().boLinkOpen);
    readAfresh();
}

// As the window's auto-read tick reads the trace it is about to lose the
// device under, another window's Read scope fails (a trace without data):
// that box shows, and the lost tick and the ticks after it add one box, the
// loss's.
TEST_F(UsbRefusedClose, AnotherWindowsFailureShowsItsBoxBesideTheLoss) {
    ASSERT_NO_FATAL_FAILURE(openOther());
    ASSERT_NO_FATAL_FAILURE(startAutoRead(w()));
    loseTheDeviceUnderTheWriteOf(":ACQ:STAT", true);
    When reading(asked(usb_->engine(), ":TRAC:DATA?"), [&] {
        spoilBlocks(other_->engine(), "header=zero,for=CH1,count=1");
        other_->window().control<QPushButton>("Command6")->click();
    });
    ASSERT_TRUE(waitFor([&] { return ui().messages().size() >= 2; }, 60000)) << reportedText(ui()).toStdString();
    int ticks = 0;
    QObject::connect(w().AutoReadTimer(), &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(waitFor([&] { return ticks >= 2; }, 60000));
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 2) << reportedText(ui()).toStdString();
    // The two windows' reads run into each other: either box may come first.
    const bool otherFirst = m[0].text == "Read signal data";
    const RecordedDialog& others = m[otherFirst ? 0 : 1];
    const RecordedDialog& loss = m[otherFirst ? 1 : 0];
    EXPECT_EQ(others.text, "Read signal data");
    EXPECT_EQ(others.title, "No valid data received");
    EXPECT_TRUE(loss.text.startsWith("The instrument of this window on USB-ID:0 is no longer reached: the port failed "
                                     "(driver status 4) as :ACQ:STAT RUN was sent." + kLogged))
        << loss.text.toStdString();
    EXPECT_EQ(closeEntries(), 1);
    w().control<QCheckBox>("ckAutoRead")->click();
    ASSERT_TRUE(waitFor([&] { return !w().AutoReadTimer()->isActive(); }, 60000));
}

// A close the driver refuses while the device is there (no loss before
// it), after a "Set scope" whose exchanges all went through: its own box.
TEST_F(UsbRefusedClose, ARefusedCloseWithoutALossShowsItsBox) {
    w().control<QPushButton>("Command6")->click();
    ASSERT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
    clearErrorLog();
    TestD2xx::instance().failCall(kDevice, TREVIO_D2XX_CLOSE, 4, 0, 1);
    w().control<QPushButton>("Command7")->click();
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
    EXPECT_TRUE(m[0].text.startsWith("Can't close port" + kLogged)) << m[0].text.toStdString();
    EXPECT_EQ(closeEntries(), 1);
    EXPECT_FALSE(device().boUsed);
    EXPECT_FALSE(usb_->connection().boLinkOpen);
    EXPECT_TRUE(TestD2xx::instance().written(kDevice).endsWith(":SYST:ELIST?\r"));
}

TEST_F(UsbRefusedClose, TheCloseIsToldOnceAndTheNextReadOpensTheDeviceAfresh) {
    loseTheDeviceAtTheRestart();
    w().control<QPushButton>("Command6")->click();
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
    EXPECT_TRUE(m[0].text.startsWith("The traces and settings were read from USB-ID:0 and are shown, but the close "
                                     "of the link that followed failed: "))
        << m[0].text.toStdString();
    EXPECT_TRUE(m[0].text.contains("the link could not be closed")) << m[0].text.toStdString();
    EXPECT_TRUE(errorLogText().contains("Error in procedure fnc_Com_USB_close of Modul USB Global Nr.:4"));
    EXPECT_FALSE(device().boUsed);
    EXPECT_FALSE(usb_->connection().boLinkOpen);
    readAfresh();
}

TEST_F(UsbRefusedClose, AnotherWindowsAutoReadKeepsItsLinkAndShowsNothing) {
    ASSERT_NO_FATAL_FAILURE(openOther());
    ASSERT_NO_FATAL_FAILURE(startAutoRead(other_->window()));
    const int port = g().InstrumentList[5].bComPort;
    loseTheDeviceAtTheRestart();
    w().control<QPushButton>("Command6")->click();
    EXPECT_EQ(ui().messages().size(), 1) << reportedText(ui()).toStdString();
    EXPECT_FALSE(device().boUsed);
    // The other window reads on: its port is its own, and its ticks read.
    const auto read = [&, n = timesAskedData()] { return timesAskedData() >= n + 2; };
    ASSERT_TRUE(waitFor(read, 60000));
    EXPECT_TRUE(other_->connection().boLinkOpen);
    EXPECT_TRUE(g().ComPortTable[std::size_t(port)].boInUse);
    EXPECT_EQ(g().ComPortTable[std::size_t(port)].lOwnerToken, other_->window().ownerToken());
    EXPECT_EQ(ui().messages().size(), 1) << reportedText(ui()).toStdString();
    other_->window().control<QCheckBox>("ckAutoRead")->click();
    ASSERT_TRUE(waitFor([&] { return !other_->window().AutoReadTimer()->isActive(); }, 60000));
}

}  // namespace
}  // namespace trevio::test
