#include "LinkFixture.h"

#include "core/Global.h"
#include "link/SerialPort.h"

namespace trevio::test {

void LinkTest::SetUp() {
    TrevioTest::SetUp();
    setSerialSettleMs(0);
}

void LinkTest::TearDown() {
    // Leave no port open for the next test.
    for (int p = 1; p < kComPorts; ++p) {
        ComPortEntry& e = g().ComPortTable[p];
        if (e.boInUse) fnc_Com_Sio_close(p, e.lOwnerToken);
    }
    setSerialSettleMs(300);
    TrevioTest::TearDown();
}

void LinkTest::setSerialEntry(int index, int port, int baud) {
    InstListEntry& e = g().InstrumentList[index];
    e.sKey = QString::number(index) + QStringLiteral("instQVDarvo");
    e.bInterfaceMode = kInterfaceSerial;
    e.bComPort = static_cast<uint8_t>(port);
    e.lBaudrate = baud;
    e.bDataBits = 8;
    e.bParity = 0;
    e.bStopBits = 0;
    e.boXonXoff = false;
    e.boCtsRts = true;
}

std::unique_ptr<Connection> LinkTest::makeConnection(const QString& modelTag, int port, intptr_t owner) {
    setSerialEntry(1, port);
    return makeConnection(WindowSetup(modelTag).ownedBy(owner));
}

std::unique_ptr<Connection> LinkTest::makeConnection(const ConnectionSetup& setup) {
    auto c = std::make_unique<Connection>(setup);
    c->setTimeouts(patient());
    c->setPollIntervalMs(5);
    return c;
}

}  // namespace trevio::test
