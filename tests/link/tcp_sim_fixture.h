// Simulated Ethernet instruments for the TCP link and discovery tests: each
// one a simulator engine served over TCP and answering the discovery over
// UDP on its own loopback address (127.0.0.2, 127.0.0.3, ...), all on one
// port. The discovery goes to the loopback broadcast address 127.255.255.255;
// no test sends a packet outside 127.0.0.0/8.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "core/Global.h"
#include "link/Connection.h"
#include "link/EthDiscovery.h"
#include "link/EthSettings.h"
#include "link/TcpTransport.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/TestEnv.h"
#include "support/WindowSetup.h"
#include "TcpFrontend.h"
#include "UdpFrontend.h"

namespace trevio::test {

using namespace std::chrono_literals;

// One simulated instrument on a loopback address.
struct SimInstrument {
    SimInstrument(const QString& address, int port, const QByteArray& model, const QByteArray& serial,
                  bool tcp = true, bool udp = true)
        : address(address) {
        id = "VORLAN," + model + ',' + serial + ",A2,05.108-02.012";
        engine.addCommand("*IDN?", [this](sim::SimEngine&, const sim::SimCommand&) -> std::optional<sim::SimReply> {
            return sim::SimReply(id);
        });
        engine.addCommand(":SERV:MODE", [this](sim::SimEngine&, const sim::SimCommand& c) -> std::optional<sim::SimReply> {
            serviceWords.push_back(c.argument);
            return std::nullopt;
        });
        engine.addCommand(":DISP:TROT:ADJ?", [this](sim::SimEngine&, const sim::SimCommand&) -> std::optional<sim::SimReply> {
            if (!adjust) return std::nullopt;
            return sim::SimReply(*adjust);
        });
        if (tcp) {
            tcpServer = std::make_unique<sim::TcpFrontend>(engine, address, port);
            ok = tcpServer->start();
            if (ok) port = tcpServer->port();
        }
        if (udp && ok) {
            udpResponder = std::make_unique<sim::UdpFrontend>(engine, address, port);
            ok = udpResponder->start();
            if (ok) port = udpResponder->port();
        }
        this->port = port;
        if (udpResponder) udpResponder->setAnswers({id + '\n'});
    }
    // The identification both frontends give.
    void setId(const QByteArray& text) {
        id = text;
        if (udpResponder) udpResponder->setAnswers({id + '\n'});
    }

    QString address;
    int port = 0;
    bool ok = true;
    QByteArray id;
    std::optional<QByteArray> adjust = QByteArray("5");  // the trace-rotation reply; nullopt: silence
    std::vector<QByteArray> serviceWords;
    sim::SimEngine engine;
    std::unique_ptr<sim::TcpFrontend> tcpServer;
    std::unique_ptr<sim::UdpFrontend> udpResponder;
};

class EthTest : public TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        setEthDiscoveryAddress(QStringLiteral("127.255.255.255"));
        setEthServiceWord(QStringLiteral("ABC"));
        registerTcpTransport();
        clearErrorLog();
    }
    void TearDown() override {
        setEthServiceWord(QString());
        TrevioTest::TearDown();
    }

    // A free port number for a group of instruments: the first one picks it.
    SimInstrument& add(const QString& address, const QByteArray& model, const QByteArray& serial, bool tcp = true,
                       bool udp = true) {
        instruments_.push_back(std::make_unique<SimInstrument>(address, port_, model, serial, tcp, udp));
        SimInstrument& s = *instruments_.back();
        EXPECT_TRUE(s.ok) << address.toStdString();
        if (port_ == 0) port_ = s.port;
        return s;
    }
    int port() const { return port_; }
    // A port where nothing listens on 127.0.0.1 (taken from a closed server).
    int deadPort() {
        sim::SimEngine e;
        sim::TcpFrontend f(e, QStringLiteral("127.0.0.1"), 0);
        EXPECT_TRUE(f.start());
        return f.port();
    }

    // The window's list entry 1 in Ethernet mode.
    InstListEntry& entry(const QString& address, int port, const QString& model, const QString& serial) {
        InstListEntry& e = g().InstrumentList[1];
        e.bInterfaceMode = kInterfaceEthernet;
        e.sIPAdress = address;
        e.lIPPort = port;
        e.sDeviceName = model;
        e.sSerialNo = serial;
        return e;
    }

    // A window of the model on list entry 1.
    static ConnectionSetup setupFor(const QString& tag) { return WindowSetup(tag).ownedBy(1); }

    QStringList messageTexts() {
        QStringList out;
        for (const auto& m : ui().messages()) out << m.text;
        return out;
    }
    // Lets the event loop run until pred holds or ms passed.
    template <typename P>
    static bool waitFor(P pred, int ms = 2000) {
        return test::waitFor(pred, ms);
    }

    std::vector<std::unique_ptr<SimInstrument>> instruments_;
    int port_ = 0;
};

}  // namespace trevio::test
