// Shared set-up of the link tests: a fixture with fresh program state, no
// settle wait after a port opens, the window's list entry and Connection,
// and a simulated instrument served on a pseudo-terminal linked as COMn.
#pragma once

#include <QString>
#include <memory>

#include "link/Connection.h"
#include "support/ErrorLogFile.h"
#include "support/SimPort.h"
#include "support/TestEnv.h"
#include "support/WindowSetup.h"

namespace trevio::test {

class LinkTest : public TrevioTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fills InstrumentList[index] with a serial interface on COM port.
    void setSerialEntry(int index, int port, int baud = 115200);

    // A connection of a window of the model on list entry 1 (serial, COM port).
    std::unique_ptr<Connection> makeConnection(const QString& modelTag = QStringLiteral("QVDarvo"), int port = 3,
                                               intptr_t owner = 0x1001);
    // A connection made from the window's set-up, with the tests' limits.
    static std::unique_ptr<Connection> makeConnection(const ConnectionSetup& setup);

    // A simulated instrument on COM port.
    static std::unique_ptr<SimPort> simOn(int port, sim::ModelTag model = sim::ModelTag::QVDarvo) {
        return simPort(port, model);
    }

    // The limits of the tests' connections: the program's own, which no
    // loaded machine overruns (a reply that comes ends the wait at once, so
    // they cost nothing).
    static TransportTimeouts patient() { return {}; }
    // Short limits for a test that waits for them to pass (a silent instrument).
    static TransportTimeouts expiring() { return {std::chrono::milliseconds(50), std::chrono::milliseconds(200)}; }
};

}  // namespace trevio::test
