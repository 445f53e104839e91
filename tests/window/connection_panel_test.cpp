// The connection panel of the instrument windows: the interface choice and
// parameter fields written into the window's list entry, the USB and
// Ethernet lists, and the three Test buttons against the simulator over a
// pseudo-terminal, loopback TCP/UDP and the test D2XX library.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

#include "core/Global.h"
#include "core/Texts.h"
#include "link/Connection.h"
#include "link/EthDiscovery.h"
#include "link/EthSettings.h"
#include "link/TcpTransport.h"
#include "link/USB_Routines.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SimPort.h"
#include "support/TestD2xx.h"
#include "support/TestEnv.h"
#include "support/WindowSetup.h"
#include "TcpFrontend.h"
#include "UdpFrontend.h"
#include "window/ConnectionPanel.h"
#include "window/WindowActions.h"
#include "window/WindowLink.h"
#include "window/InstrumentWindow.h"
#include "workspace/InfoBox.h"

namespace trevio::test {
namespace {

using namespace std::chrono_literals;

// Drives the connection panel of real instrument windows through their widgets and compares three
// places: the window's list entry, the shared port and device tables, and what the widgets show. A
// test fills entry() first and then calls open(), which builds a window from that entry. The
// derived fixtures add an instrument on a simulated serial port, on loopback TCP and UDP or in the
// test D2XX library. Each fixture destroys the window before the simulator or driver behind it,
// because a closing link still talks to the instrument.
class PanelTest : public TrevioTest {
protected:
    static constexpr int kSlot = 1;

    void SetUp() override {
        TrevioTest::SetUp();
        // The entry starts as a serial one on port 2, which is why tests that choose no port of
        // their own look at ComPortTable[2].
        serialWindowEntry(kSlot, 2);
    }
    void TearDown() override {
        // The window goes first, so that a link it still holds is not left behind by the unloading
        // of the driver.
        window_.reset();
        if (driverLoaded_) fnc_USB_CloseDLL();
        // The discovery address is shared by the whole process, so a loopback address set by one
        // test must not reach the next.
        setEthDiscoveryAddress(QString());
        TrevioTest::TearDown();
    }

    // Loads the test D2XX driver: a window made afterwards offers its USB choice.
    void loadDriver() {
        // A failed ASSERT returns from this helper but not from the test calling it. driverLoaded_
        // then stays false, and the TearDown of this fixture does not unload the driver.
        ASSERT_TRUE(placeDriver(QStringLiteral("libQVD2XX.so")));
        ASSERT_TRUE(fnc_InitUSBFunctions());
        driverLoaded_ = true;
    }

    // A window of the model bound to slot 1, with its link and panel.
    void open(const QString& tag) {
        // The old window is destroyed before the new one is made, so two windows of this fixture
        // are never bound to slot 1 together. Until link_ is read again below, it still points
        // into the old window.
        window_.reset();
        const ModelDescription* p = findModel(tag);
        ASSERT_NE(p, nullptr);
        window_ = std::make_unique<InstrumentWindow>(*p);
        window_->subFormDataSetup(kSlot);
        link_ = window_->parts().link();
        ASSERT_NE(link_, nullptr);
    }

    // A reference into the global list, not a copy: writes made before open() are what the window
    // reads, and later reads see what the panel stored.
    InstListEntry& entry() { return g().InstrumentList[kSlot]; }
    InstrumentWindow& w() { return *window_; }
    // Goes through link_, so it may be called only after open().
    ConnectionPanel& panel() { return link_->panel(); }
    template <typename T> T* c(const char* name) { return w().control<T>(QString::fromLatin1(name)); }
    QString label(const char* name) { return c<QLabel>(name)->text(); }

    // A user's pick of item i of a combo box.
    void pick(const char* name, int i) {
        auto* box = c<QComboBox>(name);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // emitted by hand. The index must be set first, because the handlers read the box's
        // current item.
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    // The user types into a text box and leaves it.
    void typeAndLeave(const char* name, const QString& text) {
        auto* box = c<QLineEdit>(name);
        box->setText(text);
        // The focus event is sent straight to the box, so the window need not be shown and the box
        // need not hold the focus.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &out);
    }

    std::unique_ptr<InstrumentWindow> window_;
    // Belongs to the window, not to the fixture: it is valid only as long as window_ holds the
    // window it was read from.
    WindowLink* link_ = nullptr;
    // Set only after both loading steps succeeded, and read by TearDown to decide whether there is
    // a driver to unload.
    bool driverLoaded_ = false;
};

// ---------------------------------------------------------------- interface choice

class PanelEveryModel : public PanelTest, public ::testing::WithParamInterface<ModelId> {};

TEST_P(PanelEveryModel, InterfaceChoiceStoresModeAndSwitchesTheGroups) {
    // The widgets of the three interface groups. After a choice the chosen group must be enabled
    // and the other two disabled.
    const QStringList serial{"Frame3", "Label4", "Label5", "Label6", "Label9", "Label10",
                             "Combo1", "Combo2", "Check1", "Command2"};
    const QStringList usb{"Frame2", "lbUSB_Test", "Command12", "Command13", "CoUSBPort"};
    const QStringList eth{"Frame4", "Label2", "Label3", "Label8", "Text1", "Text2", "Command9", "coEthInfo", "Command15"};
    if (!TestD2xx::instance().available()) GTEST_SKIP() << "test D2XX library not built";
    loadDriver();  // the USB choice is offered
    const QString tag = model(GetParam()).tag;
    entry().bComPort = 4;
    entry().sIPAdress = fixedField("127.1.2.3", 80);
    open(tag);
    entry().lUSBIndex = 3;
    // Both refresh values start away from zero, so the zeros checked after the loop can only come
    // from the interface choices.
    w().settings().lAutoRefreshTime = -3;
    g().bMinAutoRefreshTime = 7;
    struct Case { int option; const QStringList* on; };
    // Option 0 is serial, 1 is Ethernet and 2 is USB. The entry starts as serial, so with the
    // order 1, 2, 0 every click changes the choice and none is a click on the button already
    // checked.
    for (const Case& k : {Case{1, &eth}, Case{2, &usb}, Case{0, &serial}}) {
        c<QRadioButton>(QStringLiteral("Option1(%1)").arg(k.option).toLatin1())->click();
        EXPECT_EQ(entry().bInterfaceMode, k.option);
        // The comparison group == k.on is one of addresses: it is true just for the list the case
        // points to, so one loop checks both the enabled group and the disabled ones.
        for (const QStringList* group : {&serial, &usb, &eth})
            for (const QString& n : *group)
                EXPECT_EQ(w().control(n)->isEnabled(), group == k.on) << n.toStdString() << " option " << k.option;
    }
    EXPECT_EQ(g().bMinAutoRefreshTime, 0);
    EXPECT_EQ(w().settings().lAutoRefreshTime, 0);
    EXPECT_EQ(c<QLineEdit>("txtAutoRefresh")->text(), "0");
    // The parameters of the other interfaces stay.
    EXPECT_EQ(entry().bComPort, 4);
    EXPECT_EQ(entry().lUSBIndex, 3);
    EXPECT_EQ(entry().sIPAdress.trimmed(), "127.1.2.3");
}

INSTANTIATE_TEST_SUITE_P(AllModels, PanelEveryModel, everyModel(), modelName);

TEST_F(PanelTest, PanelShowsTheEntryAndAttachingItChangesNothing) {
    entry().bInterfaceMode = kInterfaceEthernet;
    entry().bComPort = 4;
    entry().lBaudrate = 9600;
    entry().boCtsRts = true;
    entry().sIPAdress = fixedField("127.0.0.5", 80);
    entry().lIPPort = 5025;
    // Copied before the window exists. Filling the boxes changes their values, and a handler that
    // took such a change for user input would write to the entry and show up as a difference
    // below.
    const InstListEntry before = entry();
    open("QVDarvo_2");
    EXPECT_TRUE(c<QRadioButton>("Option1(1)")->isChecked());
    EXPECT_EQ(c<QComboBox>("Combo1")->currentText(), "4");
    EXPECT_EQ(c<QComboBox>("Combo2")->currentText(), "9600");
    EXPECT_TRUE(c<QCheckBox>("Check1")->isChecked());
    // The entry keeps the address padded to 80 characters, so the text is trimmed before it is
    // compared.
    EXPECT_EQ(c<QLineEdit>("Text1")->text().trimmed(), "127.0.0.5");
    EXPECT_EQ(c<QLineEdit>("Text2")->text(), "5025");
    // The Test buttons follow the stored interface right after opening, without a click on an
    // option: the Ethernet one is enabled and the serial one is not.
    EXPECT_TRUE(c<QPushButton>("Command9")->isEnabled());
    EXPECT_FALSE(c<QPushButton>("Command2")->isEnabled());
    EXPECT_EQ(entry().bInterfaceMode, before.bInterfaceMode);
    EXPECT_EQ(entry().bComPort, before.bComPort);
    EXPECT_EQ(entry().lBaudrate, before.lBaudrate);
    EXPECT_EQ(entry().sIPAdress, before.sIPAdress);
    EXPECT_EQ(entry().lIPPort, before.lIPPort);
    // A second set-up keeps the window's one link and its actions.
    WindowActions* actions = w().parts().actions();
    ASSERT_NE(actions, nullptr);
    w().subFormDataSetup(kSlot);
    EXPECT_EQ(w().parts().link(), link_);
    EXPECT_EQ(w().parts().actions(), actions);
}

// ---------------------------------------------------------------- serial parameters

TEST_F(PanelTest, ComPortPickMovesTheLineSettingsToTheNewPortsRow) {
    entry().lBaudrate = 9600;
    entry().boCtsRts = true;
    entry().bParity = 2;
    entry().bStopBits = 1;
    open("QVElsin_2");
    // Opening the window has copied the entry's rate into the row of its port, so there is
    // something to move away from row 2.
    ASSERT_EQ(g().ComPortTable[2].lBaudrate, 9600);
    // The items start at port 1, so item 2 is port 3.
    pick("Combo1", 2);  // "3"
    EXPECT_EQ(g().ComPortTable[2].lBaudrate, 0);
    EXPECT_EQ(entry().bComPort, 3);
    EXPECT_EQ(c<QComboBox>("Combo2")->currentText(), "9600");
    EXPECT_TRUE(c<QCheckBox>("Check1")->isChecked());
    // Rate and handshake move along with the window, but the line format does not: parity 2 and
    // stop bits 1 from the start become 0 and 0 with 8 data bits, in the row and in the entry
    // alike.
    const ComPortEntry& r = g().ComPortTable[3];
    EXPECT_EQ(r.lBaudrate, 9600);
    EXPECT_TRUE(r.boCtsRts);
    EXPECT_EQ(r.bDataBits, 8);
    EXPECT_EQ(r.bParity, 0);
    EXPECT_EQ(r.bStopBits, 0);
    EXPECT_FALSE(r.boXonXoff);
    EXPECT_EQ(entry().lBaudrate, 9600);
    EXPECT_EQ(entry().bDataBits, 8);
    EXPECT_EQ(entry().bParity, 0);
    EXPECT_EQ(entry().bStopBits, 0);
    EXPECT_FALSE(entry().boXonXoff);
    // Choosing a port does not claim it. The row is marked in use only while a link is open on it.
    EXPECT_FALSE(r.boInUse);
}

TEST_F(PanelTest, ComPortPickWithoutRateStores115200AndSamePortKeepsItsRow) {
    open("QVDarvo");
    entry().lBaudrate = 0;
    entry().boCtsRts = false;
    c<QCheckBox>("Check1")->setChecked(true);  // raises the handshake handler: entry on
    // The box stays checked while the entry is switched off behind its back. The pick below must
    // then follow the entry, which shows as a box that ends unchecked.
    entry().boCtsRts = false;
    pick("Combo1", 4);  // "5"
    // A rate of 0 counts as not set, and the pick puts 115200 into the box, the entry and the row
    // of the new port.
    EXPECT_EQ(c<QComboBox>("Combo2")->currentText(), "115200");
    EXPECT_EQ(entry().lBaudrate, 115200);
    EXPECT_EQ(g().ComPortTable[5].lBaudrate, 115200);
    EXPECT_FALSE(c<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(g().ComPortTable[5].boCtsRts);
    // Picking the chosen port again leaves its row with the entry's rate.
    panel().Combo1_Click();
    // Moving to another port zeroes the rate in the row left behind. With the old and the new port
    // the same, that step must not wipe the rate just stored.
    EXPECT_EQ(g().ComPortTable[5].lBaudrate, 115200);
}

TEST_F(PanelTest, BaudRateIsStoredOnlyWhenPicked) {
    entry().bParity = 1;
    open("QVDarvo_2");
    // The row gets a parity of its own, 3 against 1 in the entry, so that the two can be told
    // apart after the pick.
    g().ComPortTable[2].bParity = 3;
    auto* baud = c<QComboBox>("Combo2");
    // Changes the text without a pick, so no activated signal is raised and the entry keeps its
    // 115200.
    baud->setCurrentText("12345");
    EXPECT_EQ(entry().lBaudrate, 115200);
    pick("Combo2", baud->findText("19200"));
    EXPECT_EQ(entry().lBaudrate, 19200);
    EXPECT_EQ(g().ComPortTable[2].lBaudrate, 19200);
    // A picked rate resets the parity of the entry, here from 1 to 0.
    EXPECT_EQ(entry().bParity, 0);
    EXPECT_EQ(g().ComPortTable[2].bParity, 3);  // the row's format is not touched here
}

TEST_F(PanelTest, HandshakeBoxWritesEntryAndRow) {
    entry().boCtsRts = true;
    open("QVFosca");
    // The box must start checked for this to have an effect, since Qt signals a change only when
    // the state really differs. The entry was therefore set to true before opening.
    c<QCheckBox>("Check1")->setChecked(false);
    EXPECT_FALSE(entry().boCtsRts);
    EXPECT_FALSE(g().ComPortTable[2].boCtsRts);
    c<QCheckBox>("Check1")->setChecked(true);
    EXPECT_TRUE(entry().boCtsRts);
    EXPECT_TRUE(g().ComPortTable[2].boCtsRts);
}

TEST_F(PanelTest, StoredPortOutsideThePortTableCanBeReplacedByAPick) {
    open("QVBorla");
    // Set after opening, so the window was built with a usable port. There is no row 40 in the
    // port table, and a pick has to get past the old value without reading its row.
    entry().bComPort = 40;
    pick("Combo1", 2);
    EXPECT_EQ(entry().bComPort, 3);
    // The rate is taken from the entry, since the old port has no row that could supply it.
    EXPECT_EQ(g().ComPortTable[3].lBaudrate, 115200);
    EXPECT_TRUE(ui().messages().isEmpty());
    // The baud box with an unusable stored port is reported under the
    // window's error name (this window's texts name the window it was made from).
    entry().bComPort = 40;
    pick("Combo2", 0);
    EXPECT_TRUE(errorLogText().contains("Error in procedure Combo2_Click of Formular frmQVGaldo - Filename: "));
    EXPECT_TRUE(errorLogText().contains("9 -> Subscript out of range"));
    EXPECT_EQ(ui().messages().size(), 1);
}

TEST_F(PanelTest, ListOnlyBaudBoxShowsARateItDoesNotList) {
    entry().lBaudrate = 12345;
    open("QVBorla");
    auto* baud = c<QComboBox>("Combo2");
    ASSERT_FALSE(baud->isEditable());
    pick("Combo1", 2);
    // A box that is not editable cannot hold a text outside its list. It goes to index -1 and
    // shows the rate as placeholder text, while entry and row keep the real 12345.
    EXPECT_EQ(baud->currentIndex(), -1);
    EXPECT_EQ(baud->placeholderText(), "12345");
    EXPECT_EQ(g().ComPortTable[3].lBaudrate, 12345);
    EXPECT_EQ(entry().lBaudrate, 12345);
}

// ---------------------------------------------------------------- address fields

TEST_F(PanelTest, AddressBoxStoresTheTrimmedTextCutTo80) {
    open("QVArlen_2");
    typeAndLeave("Text1", "  127.0.1.7  ");
    EXPECT_EQ(entry().sIPAdress, fixedField("127.0.1.7", 80));
    EXPECT_EQ(c<QLineEdit>("Text1")->text(), "127.0.1.7");
    // With 100 characters the text is longer than the field, so exactly the first 80 are stored
    // and there is no padding. The box is rewritten to match what was kept.
    const QString longText(100, QLatin1Char('h'));
    typeAndLeave("Text1", longText);
    EXPECT_EQ(entry().sIPAdress, longText.left(80));
    EXPECT_EQ(c<QLineEdit>("Text1")->text(), longText.left(80));
}

TEST_F(PanelTest, PortBoxStoresTheRoundedNumberAndRefusesUnusablePorts) {
    open("QVCendo_2");
    struct Case { const char* typed; int32_t stored; };
    // Text after the number is ignored and blanks between digits are skipped, so "5 0 0" gives
    // 500. Halves round to the even neighbour: 50000.5 becomes 50000 and 50001.5 becomes 50002.
    // The last two cases are the ends of the accepted range, 1 and 65535.
    for (const Case& k : {Case{"5025abc", 5025}, Case{"50000.5", 50000}, Case{"50001.5", 50002},
                          Case{"5 0 0", 500}, Case{"65535", 65535}, Case{"1", 1}}) {
        typeAndLeave("Text2", k.typed);
        EXPECT_EQ(entry().lIPPort, k.stored) << k.typed;
        EXPECT_EQ(c<QLineEdit>("Text2")->text(), QString::number(k.stored)) << k.typed;
    }
    EXPECT_TRUE(ui().messages().isEmpty());
    // A known port for the refused inputs to fall back to.
    entry().lIPPort = 5025;
    struct Bad { const char* typed; const char* detail; };
    // An empty box and -7 are refused as values, 0.4 because it rounds to 0, and 65536 because it
    // is one above the range. The last number does not fit into 32 bits and fails earlier, in the
    // conversion, hence the other error.
    for (const Bad& k : {Bad{"", "380 -> Invalid property value"}, Bad{"-7", "380 -> Invalid property value"},
                         Bad{"0.4", "380 -> Invalid property value"}, Bad{"65536", "380 -> Invalid property value"},
                         Bad{"99999999999", "6 -> Overflow"}}) {
        ui().clear();
        typeAndLeave("Text2", k.typed);
        EXPECT_EQ(entry().lIPPort, 5025) << k.typed;
        // A refused port is not left standing in the box: the stored one is written back, so box
        // and entry agree again.
        EXPECT_EQ(c<QLineEdit>("Text2")->text(), "5025") << k.typed;
        ASSERT_EQ(ui().messages().size(), 1) << k.typed;
        EXPECT_TRUE(ui().messages()[0].text.startsWith(k.detail)) << k.typed;
    }
    EXPECT_TRUE(errorLogText().contains("Error in procedure Text2_LostFocus of Formular frmQVCendo_2 - Filename: "));
}

// ---------------------------------------------------------------- list picks

TEST_F(PanelTest, UsbPickReadsTheIndexFromTheItemAndTakesTheTableEntry) {
    open("QVDarvo");
    g().UsbDeviceTable[2].sInstrumentSN = "111";
    g().UsbDeviceTable[2].sInstrumentName = "QVDARVO";
    g().UsbDeviceTable[5].sInstrumentSN = "555";
    g().UsbDeviceTable[5].sInstrumentName = "QVDARVO";
    auto* list = c<QComboBox>("CoUSBPort");
    list->clear();
    list->addItem("USB: 2 -> QVDARVO  SN: 111");
    // The item at position 1 names index 5 and its text gives no serial number. A pick that went
    // by position, or that took the name from the text, would fail the checks below.
    list->addItem("USB: 5 -> anything else");
    pick("CoUSBPort", 1);
    EXPECT_EQ(entry().lUSBIndex, 5);
    // Serial number and name come from row 5 of the device table and are padded to the 40
    // characters of the entry's fields.
    EXPECT_EQ(entry().sSerialNo, fixedField("555", 40));
    EXPECT_EQ(entry().sDeviceName, fixedField("QVDARVO", 40));
    EXPECT_EQ(g().UsbDeviceTable[5].lOwnerToken, 0);  // only the QVFosca window takes the device
    // Nothing picked: nothing changes.
    list->setCurrentIndex(-1);
    panel().CoUSBPort_Click();
    EXPECT_EQ(entry().lUSBIndex, 5);
}

TEST_F(PanelTest, FoscaUsbPickTakesAFreeDeviceButNotOneAnotherWindowHoldsOpen) {
    open("QVFosca");
    for (int i : {0, 1}) {
        g().UsbDeviceTable[size_t(i)].sInstrumentSN = QString::number(100 + i);
        g().UsbDeviceTable[size_t(i)].sInstrumentName = "QVFOSCA";
    }
    // Device 1 is marked as open under a foreign owner token, while device 0 stays free.
    g().UsbDeviceTable[1].boUsed = true;
    g().UsbDeviceTable[1].lOwnerToken = 4711;
    auto* list = c<QComboBox>("CoUSBPort");
    list->clear();
    list->addItem("USB: 0 -> QVFOSCA  SN: 100");
    list->addItem("USB: 1 -> QVFOSCA  SN: 101");
    pick("CoUSBPort", 0);
    // Picking a free device already writes this window's token into its row, before a link is
    // opened.
    EXPECT_EQ(g().UsbDeviceTable[0].lOwnerToken, w().ownerToken());
    pick("CoUSBPort", 1);
    // The choice itself is stored although the device is held elsewhere. Only the ownership in the
    // table row is left as it was.
    EXPECT_EQ(entry().lUSBIndex, 1);
    EXPECT_EQ(g().UsbDeviceTable[1].lOwnerToken, 4711);
}

TEST_F(PanelTest, EthernetPickTakesTheDiscoveredEntryByPosition) {
    open("QVElsin_2");
    auto& list = link_->discovery().EthDeviceList;
    for (int i = 0; i < 3; ++i) {
        list[size_t(i)].sIPAdress = fixedField(QStringLiteral("127.0.0.%1").arg(i + 2), 80);
        list[size_t(i)].lIPPort = 5000 + i;
        list[size_t(i)].sSerialNo = QString::number(900 + i);
        list[size_t(i)].sDeviceName = "QVElsin-2";
        c<QComboBox>("coEthInfo")->addItem(QStringLiteral("item %1").arg(i));
    }
    // The count is 2 while the pick below is of position 2, the third item. The position alone
    // selects the row, here the one with port 5002 and serial number 902.
    link_->discovery().iEthDeviceCount = 2;
    pick("coEthInfo", 2);
    EXPECT_EQ(entry().sIPAdress, fixedField("127.0.0.4", 80));
    EXPECT_EQ(entry().lIPPort, 5002);
    EXPECT_EQ(entry().sSerialNo, fixedField("902", 40));
    EXPECT_EQ(entry().sDeviceName, fixedField("QVElsin-2", 40));
    EXPECT_EQ(c<QLineEdit>("Text1")->text(), "127.0.0.4");
    EXPECT_EQ(c<QLineEdit>("Text2")->text(), "5002");
}

// ---------------------------------------------------------------- serial Test over a pty

class SerialPanelTest : public PanelTest {
protected:
    // To be called before open(), because the entry gets its port here and the window is built
    // from it. It creates the simulated port 3 and leaves the instrument's engine reachable for
    // the checks.
    void startSim(sim::ModelTag model) {
        sim_ = simPort(3, model);
        ASSERT_TRUE(sim_->isReady());
        engine_ = &sim_->engine();
        entry().bComPort = 3;
    }
    void TearDown() override {
        // A window with an open link sends closing lines such as :SYST:LOCK OFF, so it has to go
        // while the simulator is still there to receive them.
        window_.reset();
        sim_.reset();
        PanelTest::TearDown();
    }
    QStringList lines() const {
        QStringList out;
        for (const QByteArray& l : engine_->receivedLines()) out << QString::fromLatin1(l);
        return out;
    }
    std::unique_ptr<SimPort> sim_;
    // Belongs to sim_ and is valid only until that is reset or replaced.
    sim::SimEngine* engine_ = nullptr;
};

TEST_F(SerialPanelTest, SerialTestShowsTheReplyAndLeavesTheLinkClosed) {
    startSim(sim::ModelTag::QVElsin_2);
    open("QVElsin_2");
    c<QPushButton>("Command2")->click();
    const QString idn = QString::fromLatin1(engine_->identification());
    EXPECT_EQ(label("Label4"), idn);
    EXPECT_EQ(w().sInstrumentInfo, idn);
    EXPECT_EQ(link_->identity().sInstrumentInfo, idn);
    // The first three lines are the opening of the link, the second *idn? is the query of the Test
    // itself, and the last two are the closing.
    EXPECT_EQ(lines(), (QStringList{"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?", "*idn?", ":SYST:LOCK OFF", ":SYST:ELIST?"}));
    // The Test ends its query with two carriage returns. The second one does not appear among the
    // received lines, so it is looked for in the raw bytes.
    EXPECT_TRUE(engine_->receivedBytes().contains("*idn?\r\r"));
    EXPECT_FALSE(link_->connection().boLinkOpen);
    EXPECT_FALSE(g().ComPortTable[3].boInUse);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_FALSE(ui().busy());
}

TEST_F(SerialPanelTest, ALongReplyIsShownWholeAndKeptAsItsFirst160Characters) {
    startSim(sim::ModelTag::QVElsin_2);
    // Blanks at both ends tell the two results apart: the label shows them, while the kept text is
    // first trimmed and then cut. The 200 added characters make sure that the limit of 160 is
    // passed.
    const QByteArray reply = "  " + engine_->identification() + ',' + QByteArray(200, 'x') + "  ";
    // Replaces the answer to each *idn?, so the opening gets the long text too and must still
    // recognise the model from its beginning.
    engine_->addCommand("*idn?", [reply](sim::SimEngine&, const sim::SimCommand&) -> std::optional<sim::SimReply> {
        return sim::SimReply(reply);
    });
    open("QVElsin_2");
    c<QPushButton>("Command2")->click();
    EXPECT_EQ(label("Label4"), QString::fromLatin1(reply));
    EXPECT_EQ(w().sInstrumentInfo, QString::fromLatin1(reply.trimmed().left(160)));
    EXPECT_FALSE(link_->connection().boLinkOpen);
}

TEST_F(SerialPanelTest, TestOnAnOpenLinkSendsNoOpeningAndClosesIt) {
    startSim(sim::ModelTag::QVDarvo);
    open("QVDarvo");
    ASSERT_TRUE(link_->connection().fnc_Communication_open());
    // Drops the lines of the opening above, so that the log holds only what the Test sends.
    engine_->clearLog();
    c<QPushButton>("Command2")->click();
    // One *idn? instead of two and no :SYST:LOCK ON: an open link is used as it is. The Test still
    // closes it afterwards, and for this model the closing includes :ACQ:STAT RUN.
    EXPECT_EQ(lines(), (QStringList{"*idn?", ":SYST:LOCK OFF", ":ACQ:STAT RUN", ":SYST:ELIST?"}));
    EXPECT_FALSE(link_->connection().boLinkOpen);
    EXPECT_EQ(label("Label4"), QString::fromLatin1(engine_->identification()));
}

TEST_F(SerialPanelTest, ASecondClickDuringATestIsRefusedWithAMessage) {
    startSim(sim::ModelTag::QVElsin_2);
    open("QVElsin_2");
    // Delivered while the Test lets pending events run before it opens the link.
    QTimer::singleShot(0, c<QPushButton>("Command2"), &QPushButton::click);
    c<QPushButton>("Command2")->click();
    QCoreApplication::processEvents();
    // These are the lines of a single Test, so the refused click sent nothing and did not disturb
    // the one running.
    EXPECT_EQ(lines(), (QStringList{"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?", "*idn?", ":SYST:LOCK OFF", ":SYST:ELIST?"}));
    EXPECT_FALSE(g().boCommBusy);
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_EQ(ui().messages()[0].text,
              "The connection of this window is in use. Try again when its running instrument action has ended.");
}

TEST_F(SerialPanelTest, InterfaceChangeWhileTheLinkIsOpenClosesItThroughTheInterfaceItWasOpenedOn) {
    startSim(sim::ModelTag::QVElsin_2);
    open("QVElsin_2");
    ASSERT_TRUE(link_->connection().fnc_Communication_open());
    ASSERT_TRUE(g().ComPortTable[3].boInUse);
    // While an instrument action uses the link the choice is refused.
    g().boCommBusy = true;
    c<QRadioButton>("Option1(1)")->click();
    EXPECT_EQ(entry().bInterfaceMode, kInterfaceSerial);
    // The refused click had already moved the radio button, so the panel has to set it back to the
    // stored interface.
    EXPECT_TRUE(c<QRadioButton>("Option1(0)")->isChecked());
    EXPECT_TRUE(link_->connection().boLinkOpen);
    g().boCommBusy = false;
    c<QRadioButton>("Option1(1)")->click();
    EXPECT_EQ(entry().bInterfaceMode, kInterfaceEthernet);
    EXPECT_FALSE(link_->connection().boLinkOpen);
    EXPECT_FALSE(g().ComPortTable[3].boInUse);
    // The first three lines belong to the opening. The closing lines arrive at the serial
    // simulator, so the link was closed on the port it was opened on and not on the newly chosen
    // interface.
    EXPECT_EQ(lines().mid(3), (QStringList{":SYST:LOCK OFF", ":SYST:ELIST?"}));
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(SerialPanelTest, ClosingTheWindowReleasesTheLinkAndDetachesThePanel) {
    startSim(sim::ModelTag::QVElsin_2);
    open("QVElsin_2");
    // The window is really shown and the box focused, so that closing takes the focus away from a
    // box holding a port outside the range.
    w().show();
    auto* port = c<QLineEdit>("Text2");
    w().activateWindow();
    port->setFocus();
    port->setText("70000");  // would be refused with a message if the panel still listened
    ASSERT_TRUE(link_->connection().fnc_Communication_open());
    // The window deletes itself after closing, so the fixture has to give up ownership first or it
    // would be deleted twice. The QPointer becomes null when that has happened.
    QPointer<InstrumentWindow> gone(window_.release());
    gone->close();
    // The deferred deletion is delivered explicitly, because processEvents alone does not reliably
    // carry it out outside a running event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(gone.isNull());
    EXPECT_FALSE(g().ComPortTable[3].boInUse);
    EXPECT_TRUE(lines().contains(":SYST:LOCK OFF"));
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(SerialPanelTest, InstrumentOfAnotherModelIsReportedAndTheLabelKeepsItsDashes) {
    startSim(sim::ModelTag::QVDarvo);
    sim::SimFaults f;
    f.wrongModel = true;
    engine_->setFaults(f);
    open("QVBorla_2");
    // Replaces the initial text, so the dashes below must have been written by this Test.
    c<QLabel>("Label4")->setText("old");
    c<QPushButton>("Command2")->click();
    EXPECT_EQ(label("Label4"), " --- ");
    ASSERT_EQ(ui().messages().size(), 1);
    // What answered and what the window supports, without the padding of
    // the window's identification text.
    EXPECT_EQ(ui().messages()[0].text,
              "The instrument connected is not supported by this window.\r\n"
              "The instrument answered: " + QString::fromLatin1(engine_->identification()).replace(",", ", ") +
                  "\r\nThis window supports: QVBorla-2 (DEVELOP)");
    EXPECT_EQ(lines(), QStringList{"*idn?"});  // nothing after the failed opening
    EXPECT_FALSE(g().ComPortTable[3].boInUse);
    EXPECT_FALSE(link_->connection().boLinkOpen);
}

// A reply that is no identification, and an instrument of another model,
// through Test and Read scope in both languages: the box says which query
// was not understood, what the instrument answered and what the window
// expected or supports; Error.log keeps the run-time error's own text.
TEST_F(SerialPanelTest, AGarbageReplyAndAnotherModelAreToldInTheInterfacesLanguage) {
    struct Case {
        int offset;
        const char* button;
        bool garbage;
        QString expected;  // the box's first lines
    };
    const QString idn = "VORLAN, QVZento, ";  // the start of what the simulator then answers
    // Each kind of failure is met once in English (offset 2000) and once in German (offset 1000),
    // and once through the Test button (Command2) and once through Command6.
    const QList<Case> cases = {
        {2000, "Command2", true,
         "The instrument's reply to the query \"*idn?\" was not understood.\r\nThe instrument answered: "},
        {1000, "Command6", true,
         QString::fromUtf8(u8"Die Antwort des Geräts auf die Abfrage \"*idn?\" wurde nicht verstanden.\r\n"
                           u8"Das Gerät antwortete: ")},
        {2000, "Command6", false,
         "The instrument connected is not supported by this window.\r\nThe instrument answered: " + idn},
        {1000, "Command2", false,
         QString::fromUtf8(u8"Das angeschlossene Gerät wird von diesem Fenster nicht unterstützt.\r\n"
                           u8"Das Gerät antwortete: ") + idn},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.button) + (k.garbage ? " garbage " : " other model ") + std::to_string(k.offset));
        test::clearErrorLog();
        ui().clear();
        g().iLanguageOffset = int16_t(k.offset);
        startSim(sim::ModelTag::QVDarvo);
        sim::SimFaults f;
        // Exactly one fault is active in a case: either a well-formed answer from another model or
        // an unreadable one.
        f.wrongModel = !k.garbage;
        if (k.garbage) f.reply = sim::ReplyFault::Garbage;
        engine_->setFaults(f);
        open("QVDarvo");
        c<QPushButton>(k.button)->click();
        ASSERT_EQ(ui().messages().size(), 1);
        const QString box = ui().messages()[0].text;
        EXPECT_TRUE(box.startsWith(k.expected)) << box.toStdString();
        // The run-time error behind the garbage case is "Subscript out of range". That text
        // belongs in Error.log, as checked below, and must not reach the user.
        EXPECT_FALSE(box.contains("Subscript")) << box.toStdString();
        if (k.garbage) {
            // The garbage bytes quoted as the log writes them, and the window's model.
            EXPECT_TRUE(box.contains("<00>")) << box.toStdString();
            EXPECT_TRUE(box.contains(k.offset == 2000 ? "Expected was the identification of a QVDarvo: "
                                                      : "Erwartet war die Kennung eines QVDarvo: "))
                << box.toStdString();
            const QStringList entries = test::errorLogEntries();
            ASSERT_EQ(entries.size(), 1);
            EXPECT_TRUE(entries[0].contains("Error in procedure fnc_Com_open of Formular frmQVDarvo"));
            EXPECT_TRUE(entries[0].contains("\t9 -> Subscript out of range\t")) << entries[0].toStdString();
        } else {
            EXPECT_FALSE(box.contains("#")) << box.toStdString();
            EXPECT_TRUE(box.endsWith(k.offset == 2000 ? QString("This window supports: QVDarvo (DEVELOP)")
                                                      : QString::fromUtf8(u8"Dieses Fenster unterstützt: QVDarvo (DEVELOP)")))
                << box.toStdString();
        }
        EXPECT_FALSE(link_->connection().boLinkOpen);
        // The next pass starts another simulator on the same port. The window must be gone before
        // that, as its link refers to the port of this pass.
        window_.reset();
        sim_.reset();
    }
    g().iLanguageOffset = 2000;
}

// A Test does not wait for a busy flag it finds already set, unlike an interface change on an open
// link, which is refused meanwhile. It must also leave the flag set, as it was not the one to
// raise it.
TEST_F(SerialPanelTest, TestRunsWhileAnotherWindowsActionHoldsTheBusyFlag) {
    startSim(sim::ModelTag::QVDarvo);
    open("QVDarvo");
    g().boCommBusy = true;  // another window's auto-read
    c<QPushButton>("Command2")->click();
    EXPECT_EQ(lines(), (QStringList{"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?", "*idn?", ":SYST:LOCK OFF",
                                    ":ACQ:STAT RUN", ":SYST:ELIST?"}));
    EXPECT_EQ(label("Label4"), QString::fromLatin1(engine_->identification()));
    EXPECT_TRUE(g().boCommBusy);  // still the other window's
    EXPECT_TRUE(ui().messages().isEmpty());
    // The flag is global state, so the test that raised it also takes it back.
    g().boCommBusy = false;
}

// ---------------------------------------------------------------- Ethernet over loopback

class EthPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Puts real TCP in place for Ethernet links. registerTransport hands back the factory used
        // so far, which is kept so that TearDown can restore it.
        previous_ = registerTransport(TransportKind::Ethernet, [](Connection& c) -> std::unique_ptr<Transport> {
            return std::make_unique<TcpTransport>(c);
        });
    }
    void TearDown() override {
        window_.reset();
        // Both front ends work on the engine by reference, so they are destroyed before it.
        udp_.reset();
        tcp_.reset();
        engine_.reset();
        // Without this, later tests in the same process would keep using the TCP factory.
        registerTransport(TransportKind::Ethernet, std::move(previous_));
        PanelTest::TearDown();
    }
    TransportFactory previous_;
    std::unique_ptr<sim::SimEngine> engine_;
    std::unique_ptr<sim::TcpFrontend> tcp_;
    std::unique_ptr<sim::UdpFrontend> udp_;
};

TEST_F(EthPanelTest, EthernetTestShowsTheReplyOverTcp) {
    engine_ = std::make_unique<sim::SimEngine>(sim::ModelTag::QVArlen_2);
    // Port 0 lets the system choose a free port, so the real number is known only after start()
    // and is read from port() for the entry.
    tcp_ = std::make_unique<sim::TcpFrontend>(*engine_, "127.0.0.1", 0);
    ASSERT_TRUE(tcp_->start()) << tcp_->errorString().toStdString();
    entry().bInterfaceMode = kInterfaceEthernet;
    entry().sIPAdress = fixedField("127.0.0.1", 80);
    entry().lIPPort = tcp_->port();
    entry().sDeviceName = fixedField("QVArlen-2", 40);
    entry().sSerialNo = fixedField("041600006", 40);
    open("QVArlen_2");
    c<QLabel>("Label2")->setText("old");
    c<QPushButton>("Command9")->click();
    const QString idn = QString::fromLatin1(engine_->identification());
    EXPECT_EQ(label("Label2"), idn);
    EXPECT_EQ(w().sInstrumentInfo, idn);
    QStringList got;
    for (const QByteArray& l : engine_->receivedLines()) got << QString::fromLatin1(l);
    EXPECT_EQ(got, (QStringList{"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?", "*idn?", ":SYST:LOCK OFF", ":SYST:ELIST?"}));
    EXPECT_FALSE(link_->connection().boLinkOpen);
    // The streamed text is evaluated only when the expectation fails, so the first message is not
    // read from an empty list.
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages()[0].text.toStdString();
    EXPECT_FALSE(g().boCommBusy);
}

TEST_F(EthPanelTest, EthernetTestFindsAMovedInstrumentAndShowsItOnThePanel) {
    engine_ = std::make_unique<sim::SimEngine>(sim::ModelTag::QVDarvo);
    tcp_ = std::make_unique<sim::TcpFrontend>(*engine_, "127.0.0.1", 0);
    ASSERT_TRUE(tcp_->start()) << tcp_->errorString().toStdString();
    // The UDP side takes the same number as the TCP side, since the entry has one port for both.
    // The two protocols count their ports separately, but the number may be in use for UDP, and
    // then the test is skipped.
    udp_ = std::make_unique<sim::UdpFrontend>(*engine_, "127.0.0.1", tcp_->port());
    if (!udp_->start()) GTEST_SKIP() << "discovery port taken: " << udp_->errorString().toStdString();
    setEthDiscoveryAddress("127.0.0.1");
    entry().bInterfaceMode = kInterfaceEthernet;
    entry().sIPAdress = fixedField("127.0.0.9", 80);  // the instrument is no longer there
    entry().lIPPort = tcp_->port();
    entry().sDeviceName = fixedField("QVDarvo", 40);
    entry().sSerialNo = fixedField("041100001", 40);
    open("QVDarvo");
    c<QPushButton>("Command9")->click();
    EXPECT_EQ(label("Label2"), QString::fromLatin1(engine_->identification()));
    EXPECT_EQ(entry().sIPAdress, fixedField("127.0.0.1", 80));
    EXPECT_EQ(c<QLineEdit>("Text1")->text(), "127.0.0.1");
    EXPECT_EQ(c<QLineEdit>("Text2")->text(), QString::number(tcp_->port()));
    auto* list = c<QComboBox>("coEthInfo");
    // The search made within the Test fills the list on the panel as well, and the found item is
    // shown as the chosen one.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(ConnectionPanel::listText(list), list->itemText(0));
    EXPECT_FALSE(link_->connection().boLinkOpen);
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(EthPanelTest, NetworkSearchListsTheAnswersAndAdoptsTheRecordedInstrument) {
    engine_ = std::make_unique<sim::SimEngine>(sim::ModelTag::QVDarvo);
    udp_ = std::make_unique<sim::UdpFrontend>(*engine_, "127.0.0.1", 0);
    ASSERT_TRUE(udp_->start()) << udp_->errorString().toStdString();
    // The answers differ only in their serial numbers, and the recorded 222 is the middle one.
    // Adopting simply the first or the last answer would fail.
    udp_->setAnswers({"VORLAN,QVDarvo,111,A2,05.108-02.012\n", "VORLAN,QVDarvo,222,A2,05.108-02.012\n",
                      "VORLAN,QVDarvo,333,A2,05.108-02.012\n"});
    setEthDiscoveryAddress("127.0.0.1");
    entry().bInterfaceMode = kInterfaceEthernet;
    entry().sSerialNo = fixedField("222", 40);
    entry().sIPAdress = fixedField("127.0.0.9", 80);
    open("QVDarvo");
    // The search asks on the port standing in the box, so typing it there is enough here.
    c<QLineEdit>("Text2")->setText(QString::number(udp_->port()));
    c<QPushButton>("Command15")->click();
    auto* list = c<QComboBox>("coEthInfo");
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(list->itemText(1).startsWith("127.0.0.1;")) << list->itemText(1).toStdString();
    EXPECT_TRUE(list->itemText(1).contains("QVDarvo,222"));
    EXPECT_EQ(ConnectionPanel::listText(list), list->itemText(1));
    EXPECT_EQ(entry().sIPAdress, fixedField("127.0.0.1", 80));
    EXPECT_EQ(entry().lIPPort, udp_->port());
    EXPECT_EQ(entry().sDeviceName.trimmed(), "QVDarvo");
    EXPECT_EQ(entry().sSerialNo, fixedField("222", 40));
    EXPECT_EQ(c<QLineEdit>("Text1")->text(), "127.0.0.1");

    // None of them is the recorded one: all listed, the entry stays.
    entry().sSerialNo = fixedField("999", 40);
    entry().sIPAdress = fixedField("127.0.0.9", 80);
    c<QPushButton>("Command15")->click();
    EXPECT_EQ(list->count(), 3);
    // Answers without the recorded instrument leave the list filled but nothing chosen, which the
    // box shows with this text. An empty list is shown as dashes instead, as below.
    EXPECT_EQ(ConnectionPanel::listText(list), "->  Not set");
    EXPECT_EQ(entry().sIPAdress, fixedField("127.0.0.9", 80));

    // Nothing answers.
    udp_->setSilent(true);
    c<QPushButton>("Command15")->click();
    // A search without answers also removes the items of the search before it.
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(ConnectionPanel::listText(list), "   ---");
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(EthPanelTest, NetworkSearchOnAnUnusablePortIsRefusedBeforeSending) {
    engine_ = std::make_unique<sim::SimEngine>(sim::ModelTag::QVDarvo);
    udp_ = std::make_unique<sim::UdpFrontend>(*engine_, "127.0.0.1", 0);
    ASSERT_TRUE(udp_->start());
    setEthDiscoveryAddress("127.0.0.1");
    entry().bInterfaceMode = kInterfaceEthernet;
    open("QVDarvo_2");
    auto* list = c<QComboBox>("coEthInfo");
    // An item from before, to show that a refused search leaves the list as it was.
    list->addItem("kept");
    c<QLineEdit>("Text2")->setText("70000");
    c<QPushButton>("Command15")->click();
    EXPECT_EQ(udp_->queriesReceived(), 0);
    EXPECT_EQ(list->count(), 1);
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_TRUE(ui().messages()[0].text.startsWith("380 -> Invalid property value"));
    EXPECT_TRUE(errorLogText().contains("Error in procedure Command15_Click of Formular frmQVDarvo_2"));
    // The error path must also leave the busy flag down, or later instrument actions would be held
    // up.
    EXPECT_FALSE(g().boCommBusy);
}

// ---------------------------------------------------------------- USB over the test D2XX library

class UsbPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        if (!d2xx().available()) GTEST_SKIP() << "test D2XX library not built";
        // The test library is one shared instance, so devices added by an earlier test are removed
        // first.
        d2xx().reset();
        d2xx().setReadWaitCap(2);
        entry().bInterfaceMode = kInterfaceUsb;
    }
    void TearDown() override {
        window_.reset();
        // Also runs after SetUp skipped the test, and PanelTest::TearDown closes again when
        // loadDriver() succeeded. The call therefore has to tolerate both a missing driver and a
        // second closing.
        fnc_USB_CloseDLL();
        setUsbWaitLimitMs(5000);
        PanelTest::TearDown();
    }
    TestD2xx& d2xx() { return TestD2xx::instance(); }
};

TEST_F(UsbPanelTest, UsbSearchListsFittingDevicesAndKeepsTheRecordedOne) {
    loadDriver();
    // Devices are numbered in the order they are added, from 0. This one takes index 0 but is of
    // another model, so the first item of the list shows index 1: position and device index
    // differ.
    d2xx().add("QVBorla", "B0001");
    d2xx().add("QVDarvo", "1001");
    d2xx().add("QVDarvo", "1002");
    // The recorded serial number is that of the second fitting device, so the search must keep
    // index 2 and not take the first match.
    entry().sSerialNo = fixedField("1002", 40);
    open("QVDarvo");
    c<QPushButton>("Command13")->click();
    auto* list = c<QComboBox>("CoUSBPort");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "USB: 1 -> QVDARVO  SN: 1001");
    EXPECT_EQ(list->itemText(1), "USB: 2 -> QVDARVO  SN: 1002");
    EXPECT_EQ(entry().lUSBIndex, 2);
    EXPECT_EQ(entry().sDeviceName, fixedField("QVDARVO", 40));
    // This model writes the index as a signed field: two blanks after "USB:".
    EXPECT_EQ(ConnectionPanel::listText(list), "USB:  2 -> QVDARVO  SN: 1002");
    EXPECT_FALSE(ui().busy());
    EXPECT_FALSE(g().boCommBusy);
}

TEST_F(UsbPanelTest, UsbSearchAdoptsTheFirstFittingDeviceOrClearsTheEntry) {
    loadDriver();
    d2xx().add("QVElsin-2", "2001");
    d2xx().add("QVElsin-2", "2002");
    // No device has this serial number, so the search falls back to the first fitting one, index
    // 0.
    entry().sSerialNo = fixedField("7777", 40);
    open("QVElsin_2");
    c<QPushButton>("Command13")->click();
    auto* list = c<QComboBox>("CoUSBPort");
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(entry().lUSBIndex, 0);
    EXPECT_EQ(entry().sSerialNo, fixedField("2001", 40));
    EXPECT_EQ(ConnectionPanel::listText(list), "USB: 0 -> QVELSIN-2  SN: 2001");

    // Now only a device of another model is present, so the search runs but finds nothing fitting.
    d2xx().reset();
    d2xx().add("QVBorla", "3001");
    c<QPushButton>("Command13")->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(entry().lUSBIndex, 0);
    // Index 0 is also a real device, as above. What marks the cleared entry is the serial number
    // "0" together with the empty name.
    EXPECT_EQ(entry().sSerialNo.trimmed(), "0");
    EXPECT_EQ(entry().sDeviceName.trimmed(), "");
    EXPECT_EQ(ConnectionPanel::listText(list), "   ---");
}

TEST_F(UsbPanelTest, UsbSearchDebugLinesFollowTheModel) {
    loadDriver();
    d2xx().add("QVBorla", "4001");
    struct Case { const char* model; const char* line; };
    // The two expected lines differ in the blanks before the index, two for QVDarvo and one for
    // QVElsin_2. The null pointer stands for a model that must not write such a line at all.
    for (const Case& k : {Case{"QVDarvo", "Device:  0Name: QVBORLA  ->  \r\n"},
                          Case{"QVElsin_2", "Device: 0Name: QVBORLA  ->  \r\n"}, Case{"QVBorla", nullptr}}) {
        SCOPED_TRACE(k.model);
        open(k.model);
        g().boDebugInfo = true;
        c<QPushButton>("Command13")->click();
        // There may be no info box when nothing was written to it, and its log then counts as
        // empty.
        const QString log = infoBox() ? infoBox()->logText() : QString();
        if (k.line) EXPECT_TRUE(log.contains(QString::fromLatin1(k.line))) << log.toStdString();
        else EXPECT_FALSE(log.contains("0Name: QVBORLA")) << log.toStdString();
        // The box is closed and its deletion carried out before the next model, or that pass could
        // find the lines of this one.
        if (InfoBox* box = infoBox()) {
            box->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        g().boDebugInfo = false;
    }
}

TEST_F(UsbPanelTest, UsbSearchWithoutTheDriverKeepsTheRecordedDevice) {
    open("QVDarvo");
    entry().sSerialNo = fixedField("1002", 40);
    entry().sDeviceName = fixedField("QVDARVO", 40);
    entry().lUSBIndex = 4;
    c<QPushButton>("Command13")->click();
    // A search that runs and finds nothing fitting clears the entry. Without the driver nothing is
    // known about the devices, so the recorded one stays and only the list shows dashes.
    EXPECT_EQ(entry().sSerialNo, fixedField("1002", 40));
    EXPECT_EQ(entry().lUSBIndex, 4);
    EXPECT_EQ(ConnectionPanel::listText(c<QComboBox>("CoUSBPort")), "   ---");
}

TEST_F(UsbPanelTest, UsbTestOpensTheRecordedDeviceThroughTheConnectionLayer) {
    loadDriver();
    const int dev = d2xx().add("QVFosca", "5001");
    entry().bInterfaceMode = kInterfaceUsb;
    open("QVFosca");
    c<QPushButton>("Command13")->click();
    ASSERT_EQ(entry().sSerialNo.trimmed(), "5001");
    // Drops the bytes the search may have sent, so the comparison below covers the Test alone.
    d2xx().clearWritten(dev);
    c<QPushButton>("Command12")->click();
    EXPECT_TRUE(label("lbUSB_Test").startsWith("VORLAN,QVFosca,")) << label("lbUSB_Test").toStdString();
    EXPECT_EQ(w().sInstrumentInfo, label("lbUSB_Test"));
    // The order is the same as on the serial line: opening, the query of the Test with its two
    // carriage returns, closing. The closing of this model includes :ACQ:STAT RUN.
    EXPECT_EQ(d2xx().written(dev), QByteArray("*idn?\r:SYST:LOCK ON\r:SYST:ELIST?\r*idn?\r\r:SYST:LOCK OFF\r"
                                              ":ACQ:STAT RUN\r:SYST:ELIST?\r"));
    EXPECT_FALSE(link_->connection().boLinkOpen);
    EXPECT_FALSE(g().UsbDeviceTable[0].boUsed);
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_FALSE(ui().busy());
}

TEST_F(UsbPanelTest, UsbTestWithoutARecordedDeviceSaysSoAndKeepsItsDashes) {
    loadDriver();
    open("QVFosca");
    // No device was added and no search was made, so the entry names none. The Test reports this
    // and opens nothing.
    c<QPushButton>("Command12")->click();
    EXPECT_EQ(label("lbUSB_Test"), " --- ");
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_TRUE(ui().messages()[0].text.contains("No valid instrument selected")) << ui().messages()[0].text.toStdString();
    EXPECT_FALSE(link_->connection().boLinkOpen);
}

TEST_F(PanelTest, BorlaNamesItsSerialTestAfterTheOldWindowAndItsUsbButtonsAfterItself) {
    const ModelDescription* p = findModel("QVBorla");
    ASSERT_NE(p, nullptr);
    // The name under which an error is reported depends on the procedure as well as on the model.
    // For QVBorla the serial Test uses the older window name, while the two USB buttons use its
    // own.
    EXPECT_EQ(p->errorName("Com Test"), "frmQVGaldo");
    EXPECT_EQ(p->errorName("Command12_Click"), "frmQVBorla");
    EXPECT_EQ(p->errorName("Command13_Click"), "frmQVBorla");
    // Matches the debug line test above, in which a QVBorla search writes no line for the device
    // it passes over.
    EXPECT_FALSE(p->panel.usbSearchTrace);
    EXPECT_EQ(findModel("QVFosca")->errorName("Com Test"), "frmQVFosca");
}

}  // namespace
}  // namespace trevio::test
