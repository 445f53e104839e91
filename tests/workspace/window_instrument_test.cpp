// Which instrument a window takes. An instrument of a model the window does
// not support gets nothing but its identification query and one box, however
// the window reaches it: its serial line, an address typed into its panel, or
// a list entry that a window of that instrument's model left behind, over
// Ethernet or USB. An Ethernet window takes the instrument its own network
// road recorded, also while a USB instrument of its model is attached: when
// it comes back from its saved project, when a new window opens in the entry
// it left, and after a turn to USB and back. Real windows in the started
// workspace, against the simulator over a pseudo-terminal, loopback TCP and
// UDP and the test D2XX library.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <ostream>
#include <vector>

#include "core/Global.h"
#include "link/Connection.h"
#include "link/EthDiscovery.h"
#include "link/EthSettings.h"
#include "link/SerialPort.h"
#include "link/TcpTransport.h"
#include "link/USB_Routines.h"
#include "SimEngine.h"
#include "SimSerialInstrument.h"
#include "support/TestD2xx.h"
#include "TcpFrontend.h"
#include "UdpFrontend.h"
#include "window/InstrumentWindow.h"
#include "window/WindowLink.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<QByteArray>;

class WindowInstrumentTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        registerInstrumentWindows();
        registerTcpTransport();
        setSerialSettleMs(10);
        // A search, should one start, stays on loopback.
        setEthDiscoveryAddress(QStringLiteral("127.0.0.1"));
    }
    void TearDown() override {
        // The windows go before their instruments.
        fw.reset();
        flush();
        serial_.reset();
        udp_.reset();
        tcp_.reset();
        net_.reset();
        if (usb_) {
            fnc_USB_CloseDLL();
            d2xx().reset();
        }
        setEthDiscoveryAddress(QString());
        setSerialSettleMs(300);
        WorkspaceTest::TearDown();
    }

    static test::TestD2xx& d2xx() { return test::TestD2xx::instance(); }

    // The instrument on the serial line of COM port 2, where a new window looks.
    sim::SimEngine& onSerialLine(sim::ModelTag model) {
        serial_ = std::make_unique<sim::SimSerialInstrument>(model, folder(), 2);
        EXPECT_TRUE(serial_->isReady()) << serial_->errorString().toStdString();
        return serial_->engine();
    }
    // The instrument on the network: its TCP server and its answer to the
    // network search on 127.0.0.1, both on one port number.
    sim::SimEngine& onNetwork(sim::ModelTag model) {
        net_ = std::make_unique<sim::SimEngine>(model);
        tcp_ = std::make_unique<sim::TcpFrontend>(*net_, QStringLiteral("127.0.0.1"), 0);
        EXPECT_TRUE(tcp_->start()) << tcp_->errorString().toStdString();
        udp_ = std::make_unique<sim::UdpFrontend>(*net_, QStringLiteral("127.0.0.1"), tcp_->port());
        EXPECT_TRUE(udp_->start()) << udp_->errorString().toStdString();
        return *net_;
    }
    // A USB instrument: a device of the test D2XX library, which the
    // workspace's start finds.
    sim::SimEngine* onUsb(const char* model, const QByteArray& chipSerial) {
        if (!d2xx().available()) return nullptr;
        if (!usb_) {
            d2xx().reset();
            d2xx().setReadWaitCap(2);
            if (!test::placeDriver(QStringLiteral("libQVD2XX.so"))) return nullptr;
            usb_ = true;
        }
        return static_cast<sim::SimEngine*>(d2xx().engine(d2xx().add(model, chipSerial)));
    }

    void startWorkspace() {
        ASSERT_EQ(start(), StartResult::Running);
        fw->resize(1200, 800);
        fw->show();
        fw->activateWindow();
        fw->subProNew();
    }

    // The tree's New command of the model: its window, with the settings tab in front.
    InstrumentWindow* openNew(const QString& tag) {
        const int entry = newWindow(tag);
        auto* w = entry > 0 ? qobject_cast<InstrumentWindow*>(g().InstrumentList[entry].oWindow.data()) : nullptr;
        if (w) ready(*w);
        return w;
    }
    // The program's own link limits, which no test here waits out.
    static void ready(InstrumentWindow& w) {
        w.tabs()->setCurrentIndex(w.profile().tabs.settings);
        WindowLink* link = w.parts().link();
        ASSERT_NE(link, nullptr);
        link->connection().setPollIntervalMs(10);
        QApplication::processEvents();
    }
    void closeWindow(InstrumentWindow& w) {
        qobject_cast<QMdiSubWindow*>(w.parentWidget())->close();
        flush();
    }

    static void click(InstrumentWindow& w, const char* name) {
        QWidget* c = w.control(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        QTest::mouseClick(c, Qt::LeftButton);
        QApplication::processEvents();
    }
    // The interface option of the panel: 0 serial, 1 Ethernet, 2 USB.
    static void choose(InstrumentWindow& w, int mode) {
        auto* option = w.control<QRadioButton>(QStringLiteral("Option1(%1)").arg(mode));
        ASSERT_NE(option, nullptr);
        // On its round mark.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(option->height() / 2, option->height() / 2));
        QApplication::processEvents();
        ASSERT_TRUE(option->isChecked());
    }
    // Types over one of the panel's boxes and leaves it.
    static void typeInto(InstrumentWindow& w, const char* name, const QString& text) {
        auto* box = w.control<QLineEdit>(QString::fromLatin1(name));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // The port box: a new window shows the workspace's port 50000, where the
    // simulator does not listen.
    static void typePort(InstrumentWindow& w, int port) {
        typeInto(w, "Text2", QString::number(port));
        ASSERT_EQ(g().InstrumentList[size_t(w.iInstListIndex)].lIPPort, port);
    }
    static void typeAddress(InstrumentWindow& w, const QString& address, int port) {
        typeInto(w, "Text1", address);
        ASSERT_EQ(g().InstrumentList[size_t(w.iInstListIndex)].sIPAdress.trimmed(), address);
        typePort(w, port);
    }
    // "Set scope", enabled as after the window's first read.
    static void setScope(InstrumentWindow& w) {
        w.control<QPushButton>(QStringLiteral("Command7"))->setEnabled(true);
        click(w, "Command7");
    }

    QString boxes() {
        QStringList texts;
        for (const auto& m : ui().messages()) texts << m.text;
        return texts.join(QStringLiteral(" | "));
    }

    std::unique_ptr<sim::SimSerialInstrument> serial_;
    std::unique_ptr<sim::SimEngine> net_;
    std::unique_ptr<sim::TcpFrontend> tcp_;
    std::unique_ptr<sim::UdpFrontend> udp_;
    bool usb_ = false;
};

// ---------------------------------------------------------------- another model

// How the QVDarvo window comes to a QVBorla.
enum class Way {
    SerialLine,                    // the serial line its new window looks at
    TypedAddress,                  // an address typed into its panel
    EthernetEntryOfAQVBorlaWindow, // the entry a QVBorla window left, recording it at its address
    UsbEntryOfAQVBorlaWindow,      // the entry a QVBorla window left, bound to its USB device
};

const char* wayName(Way w) {
    switch (w) {
        case Way::SerialLine: return "SerialLine";
        case Way::TypedAddress: return "TypedAddress";
        case Way::EthernetEntryOfAQVBorlaWindow: return "EthernetEntryOfAQVBorlaWindow";
        case Way::UsbEntryOfAQVBorlaWindow: return "UsbEntryOfAQVBorlaWindow";
    }
    return "?";
}

void PrintTo(Way w, std::ostream* os) { *os << wayName(w); }

class AnotherModel : public WindowInstrumentTest, public ::testing::WithParamInterface<Way> {};

TEST_P(AnotherModel, GetsNothingButTheIdentificationQueryAndOneBox) {
    sim::SimEngine* instrument = nullptr;
    InstrumentWindow* w = nullptr;
    switch (GetParam()) {
        case Way::SerialLine:
            instrument = &onSerialLine(sim::ModelTag::QVBorla);
            ASSERT_NO_FATAL_FAILURE(startWorkspace());
            w = openNew(QStringLiteral("QVDarvo"));
            ASSERT_NE(w, nullptr);
            break;
        case Way::TypedAddress:
            instrument = &onNetwork(sim::ModelTag::QVBorla);
            ASSERT_NO_FATAL_FAILURE(startWorkspace());
            w = openNew(QStringLiteral("QVDarvo"));
            ASSERT_NE(w, nullptr);
            ASSERT_NO_FATAL_FAILURE(choose(*w, 1));
            ASSERT_NO_FATAL_FAILURE(typeAddress(*w, QStringLiteral("127.0.0.1"), tcp_->port()));
            break;
        case Way::EthernetEntryOfAQVBorlaWindow:
        case Way::UsbEntryOfAQVBorlaWindow: {
            const bool usb = GetParam() == Way::UsbEntryOfAQVBorlaWindow;
            instrument = usb ? onUsb("QVBorla", "FTB00017") : &onNetwork(sim::ModelTag::QVBorla);
            if (!instrument) GTEST_SKIP() << "test D2XX library not built";
            ASSERT_NO_FATAL_FAILURE(startWorkspace());
            // A QVBorla window reaches it and passes its Test.
            InstrumentWindow* borla = openNew(QStringLiteral("QVBorla"));
            ASSERT_NE(borla, nullptr);
            const int entry = borla->iInstListIndex;
            ASSERT_NO_FATAL_FAILURE(choose(*borla, usb ? 2 : 1));
            if (!usb) {
                ASSERT_NO_FATAL_FAILURE(typeAddress(*borla, QStringLiteral("127.0.0.1"), tcp_->port()));
            }
            click(*borla, usb ? "Command12" : "Command9");
            ASSERT_EQ(borla->control<QLabel>(QLatin1String(usb ? "lbUSB_Test" : "Label2"))->text(),
                      QString::fromLatin1(instrument->identification()))
                << boxes().toStdString();
            ASSERT_TRUE(ui().messages().isEmpty()) << boxes().toStdString();
            // It is closed; the QVDarvo window opens in the entry it left.
            closeWindow(*borla);
            w = openNew(QStringLiteral("QVDarvo"));
            ASSERT_NE(w, nullptr);
            ASSERT_EQ(w->iInstListIndex, entry);
            if (!usb) {
                ASSERT_NO_FATAL_FAILURE(typePort(*w, tcp_->port()));
            }
            break;
        }
    }
    instrument->clearLog();
    ui().clear();
    setScope(*w);

    EXPECT_EQ(instrument->receivedLines(), (Lines{"*idn?"}));
    ASSERT_EQ(ui().messages().size(), 1) << boxes().toStdString();
    QStringList answered;
    for (const QByteArray& f : instrument->identification().split(',')) answered << QString::fromLatin1(f);
    EXPECT_EQ(ui().messages()[0].text, QStringLiteral("The instrument connected is not supported by this window.\r\n"
                                                      "The instrument answered: ") +
                                           answered.join(QStringLiteral(", ")) +
                                           QStringLiteral("\r\nThis window supports: QVDarvo (DEVELOP)"));
    // Nobody searched the network for it either.
    if (udp_) {
        EXPECT_EQ(udp_->queriesReceived(), 0);
    }
    EXPECT_FALSE(w->boLinkOpen());
    EXPECT_FALSE(w->boSettingsSent);
    EXPECT_FALSE(g().boCommBusy);
}

INSTANTIATE_TEST_SUITE_P(QVDarvoWindow, AnotherModel,
                         ::testing::Values(Way::SerialLine, Way::TypedAddress, Way::EthernetEntryOfAQVBorlaWindow,
                                           Way::UsbEntryOfAQVBorlaWindow),
                         [](const auto& info) { return std::string(wayName(info.param)); });

// ---------------------------------------------------------------- an Ethernet window of its own

TEST_F(WindowInstrumentTest, AnEthernetWindowTakesItsOwnInstrumentWhileAUsbInstrumentOfItsModelIsAttached) {
    if (!onUsb("QVDarvo", "FTD00042")) GTEST_SKIP() << "test D2XX library not built";
    sim::SimEngine& net = onNetwork(sim::ModelTag::QVDarvo);
    const QString serial = QString::fromLatin1(net.identification().split(',').value(2));
    ASSERT_NO_FATAL_FAILURE(startWorkspace());
    InstrumentWindow* w = openNew(QStringLiteral("QVDarvo"));
    ASSERT_NE(w, nullptr);
    const int entry = w->iInstListIndex;
    ASSERT_NO_FATAL_FAILURE(choose(*w, 1));
    ASSERT_NO_FATAL_FAILURE(typeAddress(*w, QStringLiteral("127.0.0.1"), tcp_->port()));

    // The Test reaches the instrument at the address, without a search, and
    // the entry records it.
    auto takesItsInstrument = [&](const char* how) {
        SCOPED_TRACE(how);
        ASSERT_NE(w, nullptr);
        net.clearLog();
        ui().clear();
        const int searches = udp_->queriesReceived();
        click(*w, "Command9");
        EXPECT_EQ(w->control<QLabel>(QStringLiteral("Label2"))->text(), QString::fromLatin1(net.identification()));
        EXPECT_TRUE(ui().messages().isEmpty()) << boxes().toStdString();
        EXPECT_EQ(net.receivedLines(), (Lines{"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?", "*idn?", ":SYST:LOCK OFF",
                                              ":ACQ:STAT RUN", ":SYST:ELIST?"}));
        EXPECT_EQ(udp_->queriesReceived(), searches);
        const InstListEntry& e = g().InstrumentList[size_t(entry)];
        EXPECT_EQ(e.sDeviceName.trimmed(), QStringLiteral("QVDARVO"));
        EXPECT_EQ(e.sSerialNo.trimmed(), serial);
        EXPECT_EQ(e.sIPAdress.trimmed(), QStringLiteral("127.0.0.1"));
    };
    takesItsInstrument("first Test");

    // Saved with its project, the project closed and opened again.
    const QString project = folder() + QStringLiteral("/bench.prd");
    ui().answerFile(project);
    fw->mnuprosaveas_Click();
    ASSERT_EQ(g().sProjectPath, project);
    ui().answerMessage(vbNo);
    fw->mnuproclose_Click();
    flush();
    ui().answerFile(project);
    fw->mnuproopen_Click();
    w = qobject_cast<InstrumentWindow*>(g().InstrumentList[size_t(entry)].oWindow.data());
    ASSERT_NE(w, nullptr) << boxes().toStdString();
    ready(*w);
    takesItsInstrument("reopened from its project");

    // Closed; a new window opens in the entry it left, which keeps the address.
    closeWindow(*w);
    w = openNew(QStringLiteral("QVDarvo"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->iInstListIndex, entry);
    ASSERT_NO_FATAL_FAILURE(typePort(*w, tcp_->port()));
    takesItsInstrument("new window in the entry");

    // Turned to USB, which takes the USB instrument up, and back to Ethernet.
    ASSERT_NO_FATAL_FAILURE(choose(*w, 2));
    ASSERT_EQ(g().InstrumentList[size_t(entry)].sSerialNo.trimmed(), QStringLiteral("FTD00042"));
    ASSERT_NO_FATAL_FAILURE(choose(*w, 1));
    takesItsInstrument("turned to USB and back");
}

}  // namespace
}  // namespace trevio
