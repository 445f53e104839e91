// A USB device lost as ":ACQ:STAT RUN" goes out, whose close the driver then
// refuses (the test driver fails every call on it): the close is told once,
// in the one box of the read, the window lets go of the device's entry, and
// the next Read scope opens the device afresh once it is back. Another
// window that reads automatically on its own port meanwhile keeps its link
// and shows nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <memory>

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

    std::unique_ptr<SimWindow> usb_, other_;
};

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

    // The device is plugged in again and answers: Read scope opens it anew
    // and reads, without a box.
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

TEST_F(UsbRefusedClose, AnotherWindowsAutoReadKeepsItsLinkAndShowsNothing) {
    other_ = std::make_unique<SimWindow>(Interface::Serial, ModelId::QVDarvo, 5, folder(), 3);
    ASSERT_TRUE(other_->ready());
    showOnlyChannel1(other_->engine());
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
