// The simulated instrument of a benchmark on one wire: over loopback TCP the
// simulator's TCP server on 127.0.0.1, over a pseudo-terminal the simulator
// on the terminal that the program folder's COM3 links to. It fills the
// instrument list entry that reaches it, so that a Connection on that entry
// finds and identifies it.
#pragma once

#include <QString>

#include <memory>

#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "link/EthSettings.h"
#include "link/TcpTransport.h"
#include "model/ModelDescription.h"
#include "SimEngine.h"
#include "support/SimPort.h"
#include "TcpFrontend.h"

namespace trevio::bench {

enum class Wire { Tcp, Pty };

struct SimInstrument {
    SimInstrument(ModelId model, Wire wire, int listIndex = 1) {
        const sim::ModelTag simModel = test::simModelOf(model);
        const sim::ModelProfile& p = sim::modelProfile(simModel);
        InstListEntry& e = g().InstrumentList[listIndex];
        e.sKey = QString::number(listIndex) + QStringLiteral("inst") + trevio::model(model).tag;
        if (wire == Wire::Tcp) {
            // A rediscovery, should one happen, stays on the loopback network.
            setEthDiscoveryAddress(QStringLiteral("127.255.255.255"));
            registerTcpTransport();
            tcpEngine = std::make_unique<sim::SimEngine>(simModel);
            engine = tcpEngine.get();
            tcp = std::make_unique<sim::TcpFrontend>(*tcpEngine, QStringLiteral("127.0.0.1"), 0);
            if (!tcp->start()) error = tcp->errorString();
            e.bInterfaceMode = kInterfaceEthernet;
            e.sIPAdress = QStringLiteral("127.0.0.1");
            e.lIPPort = tcp->port();
            e.sDeviceName = QString::fromLatin1(p.model);
            e.sSerialNo = QString::fromLatin1(p.serial);
        } else {
            serial = std::make_unique<test::SimPort>(simModel, programFolder(), 3);
            engine = &serial->engine();
            if (!serial->isReady()) error = serial->errorString();
            e.bInterfaceMode = kInterfaceSerial;
            e.bComPort = 3;
            e.lBaudrate = 115200;
            e.bDataBits = 8;
            e.boCtsRts = true;
        }
    }
    ~SimInstrument() {
        tcp.reset();
        tcpEngine.reset();
        serial.reset();
        setEthDiscoveryAddress(QString());
    }
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    sim::SimEngine* engine = nullptr;  // the instrument, on whichever wire
    std::unique_ptr<sim::SimEngine> tcpEngine;
    std::unique_ptr<sim::TcpFrontend> tcp;
    std::unique_ptr<test::SimPort> serial;
    QString error;  // why the instrument could not be served
};

}  // namespace trevio::bench
