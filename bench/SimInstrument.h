// The simulated instrument of a benchmark on one wire: over loopback TCP the
// simulator's TCP server on 127.0.0.1, over a pseudo-terminal the simulator
// on the terminal that the program folder's COM3 links to. It fills the
// instrument list entry that reaches it, so that a Connection on that entry
// finds and identifies it.
//
// servePreparedTraces makes the instrument's traces once and answers every
// ":TRAC:DATA?" for them with the block made then, so that a request costs
// the simulator only the write.
#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "link/EthSettings.h"
#include "link/TcpTransport.h"
#include "model/ModelDescription.h"
#include "SimEngine.h"
#include "SimTraces.h"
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

// One trace as the instrument sends it: its samples and the whole reply
// (header, samples, LF CR).
struct PreparedTrace {
    QByteArray samples;
    QByteArray reply;
};

// The traces of the sources at the instrument's record length, made now;
// every later ":TRAC:DATA?" for one of them is answered with its block, for
// another source the instrument makes the trace as usual. A source the
// model lacks is left out of the result.
inline std::map<QByteArray, PreparedTrace> servePreparedTraces(sim::SimEngine& engine,
                                                               std::initializer_list<QByteArray> sources) {
    std::map<QByteArray, PreparedTrace> prepared;
    std::map<QByteArray, sim::SimReply> blocks;
    for (const QByteArray& source : sources) {
        const std::optional<sim::TraceBlock> trace = sim::traceFor(engine, source);
        if (!trace) continue;
        const sim::SimReply block = engine.blockReply(trace->samples, source);
        prepared[source] = {trace->samples, block.text};
        blocks[source] = block;
    }
    // Added last, this answer takes the place of the instrument's own.
    engine.addCommand(":TRACe:DATA?", [blocks](sim::SimEngine& en, const sim::SimCommand&) {
        const QByteArray source = en.traces().source();
        if (const auto it = blocks.find(source); it != blocks.end()) return std::optional<sim::SimReply>(it->second);
        const std::optional<sim::TraceBlock> trace = sim::traceFor(en, source);
        return std::optional<sim::SimReply>(en.blockReply(trace ? trace->samples : QByteArray(), source));
    });
    return prepared;
}

}  // namespace trevio::bench
