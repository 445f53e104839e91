/*
 * Sets up one simulated instrument behind a serial, Ethernet or USB link and fills the program's
 * list entry, so that a window can open it like a real one. The constructor writes the common
 * fields, then starts the simulator of the chosen interface and sets engine_ last; a failed start
 * reports a test failure and leaves engine_ null, which is what ready() tells. The query methods
 * ask the simulator that exists and return a neutral value where the interface has no answer. The
 * destructor takes the simulator down again but leaves the list entry as it is.
 */
#include "support/InterfaceInstrument.h"

#include <gtest/gtest.h>

#include "core/Global.h"
#include "link/EthDiscovery.h"
#include "link/EthSettings.h"
#include "link/TcpTransport.h"
#include "link/USB_Routines.h"
#include "SimModels.h"
#include "support/SimPort.h"
#include "support/TestD2xx.h"
#include "support/TestEnv.h"
#include "support/WindowSetup.h"

namespace trevio::test {

InterfaceInstrument::InterfaceInstrument(Interface iface, ModelId model, int slot, const QString& folder,
                                         int comPort)
    : iface_(iface) {
    InstListEntry& e = g().InstrumentList[static_cast<std::size_t>(slot)];
    e = InstListEntry{};
    // The qualifier is needed because the parameter model hides the function of that name. Slot 3
    // with the tag QVBorla_2 gives the key "3instQVBorla_2" and the text "3 QVBorla_2".
    e.sKey = QString::number(slot) + QStringLiteral("inst") + trevio::model(model).tag;
    e.sNodeText = QString::number(slot) + QLatin1Char(' ') + trevio::model(model).tag;
    e.bComPort = static_cast<uint8_t>(comPort);
    e.lBaudrate = 115200;
    e.bDataBits = 8;
    e.lIPPort = 50000;
    e.sSerialNo = fixedField(QString(), 40);
    e.sDeviceName = fixedField(QString(), 40);
    e.sIPAdress = fixedField(QString(), 80);
    const sim::ModelTag simModel = simModelOf(model);
    const sim::ModelProfile& p = sim::modelProfile(simModel);
    switch (iface) {
    case Interface::Serial:
        e.bInterfaceMode = kInterfaceSerial;
        serial_ = std::make_unique<sim::SimSerialInstrument>(simModel, folder, comPort);
        if (!serial_->isReady()) {
            ADD_FAILURE() << serial_->errorString().toStdString();
            return;
        }
        engine_ = &serial_->engine();
        break;
    case Interface::Ethernet:
        // A search for the instrument, should one start, stays on loopback.
        setEthDiscoveryAddress(QStringLiteral("127.255.255.255"));
        registerTcpTransport();
        tcpEngine_ = std::make_unique<sim::SimEngine>(simModel);
        // Port 0 lets the system choose a free port, which is why the entry gets its port from
        // tcp_ only after start().
        tcp_ = std::make_unique<sim::TcpFrontend>(*tcpEngine_, QStringLiteral("127.0.0.1"), 0);
        if (!tcp_->start()) {
            ADD_FAILURE() << tcp_->errorString().toStdString();
            return;
        }
        e.bInterfaceMode = kInterfaceEthernet;
        e.sIPAdress = fixedField(QStringLiteral("127.0.0.1"), 80);
        e.lIPPort = tcp_->port();
        e.sDeviceName = fixedField(QString::fromLatin1(p.model), 40);
        e.sSerialNo = fixedField(QString::fromLatin1(p.serial), 40);
        engine_ = tcpEngine_.get();
        break;
    case Interface::Usb: {
        TestD2xx& d2xx = TestD2xx::instance();
        if (!d2xx.available()) {
            ADD_FAILURE() << "test D2XX library not built";
            return;
        }
        d2xx.reset();
        d2xx.setReadWaitCap(2);
        g().lUsbMaxIndex = -1;
        // The device has to be in the library before subUSB_FindAllDevices looks for it.
        device_ = d2xx.add(p.tagName.constData(), "FT" + p.serial);
        if (!placeDriver(QStringLiteral("libQVD2XX.so")) || !fnc_InitUSBFunctions()) {
            ADD_FAILURE() << "the test D2XX library cannot be loaded";
            return;
        }
        // The program's search lists the device; the window takes it up as
        // the one of its model. The library built the device's engine from
        // the same engine code as this program's.
        subUSB_FindAllDevices();
        e.bInterfaceMode = kInterfaceUsb;
        // Borrowed from the library, unlike the engines of the other interfaces, so the destructor
        // only drops the pointer and resets the library.
        engine_ = static_cast<sim::SimEngine*>(d2xx.engine(device_));
        if (!engine_) ADD_FAILURE() << "no engine behind the test device";
        break;
    }
    }
}

InterfaceInstrument::~InterfaceInstrument() {
    engine_ = nullptr;
    // The server was built on *tcpEngine_, so it goes before the engine.
    tcp_.reset();
    tcpEngine_.reset();
    serial_.reset();
    // Decided by iface_ and not by engine_, so that the library is also closed and reset after a
    // constructor that stopped half-way.
    if (iface_ == Interface::Usb) {
        fnc_USB_CloseDLL();
        TestD2xx::instance().reset();
    }
    if (iface_ == Interface::Ethernet) setEthDiscoveryAddress(QString());
}

int InterfaceInstrument::linksOpened() const {
    if (tcp_) return tcp_->connectionsAccepted();
    if (iface_ == Interface::Usb) return TestD2xx::instance().info(device_, TREVIO_D2XX_INFO_OPEN_COUNT);
    return 0;
}

std::chrono::steady_clock::time_point InterfaceInstrument::lastByteSent() const {
    return serial_ ? serial_->pty().lastByteWritten() : std::chrono::steady_clock::time_point{};
}

// serial_ exists for the serial interface only, so the others answer false without a terminal
// being asked.
bool InterfaceInstrument::replying() const { return serial_ && serial_->pty().replying(); }

bool InterfaceInstrument::pausing() const { return serial_ && serial_->pty().pausing(); }

bool InterfaceInstrument::linkOpen() const {
    if (tcp_) return tcp_->connectionsOpen() > 0;
    if (iface_ == Interface::Usb) return TestD2xx::instance().info(device_, TREVIO_D2XX_INFO_OPEN) == 1;
    return false;
}

}  // namespace trevio::test
