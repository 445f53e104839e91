// A window's side of the settings tests: a simulated instrument of a model on
// a pseudo-terminal linked as COM3 (or, when the test chooses, a device of the
// test D2XX library or a TCP server on 127.0.0.1), the window's Connection on
// list entry 1, its settings record and identity, and the readback over them.
#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "link/Connection.h"
#include "model/ModelDescription.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsReadback.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/SimPort.h"
#include "support/TestEnv.h"
#include "support/WindowSetup.h"
#include "TcpFrontend.h"

namespace trevio::test {

// The interface a test's instrument is reached over.
enum class Wire { Pty, Usb, Tcp };
const char* wireName(Wire w);

// The readback's queries in a mode (the simulator's ":INST:SEL" state), in
// wire order, from "*idn?" on.
std::vector<QByteArray> expectedReadbackWire(ModelId m, const QString& mode);
// Gives every plain numeric setting of the simulator a value of its own, so
// that a reply stored in the wrong field shows.
void spreadNumbers(sim::SimEngine& e);
// Every field the model's readback table fills holds the simulator's value.
void expectRecordMatchesSim(const SettingsRecord& rec, ModelId m, const sim::SimEngine& e);

class SettingsTest : public TrevioTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator of the model, reached over the wire, and builds
    // the window's side.
    void start(ModelId model, Wire wire = Wire::Pty);
    // The simulated instrument, whichever wire it is on.
    sim::SimEngine& engine() const { return *engine_; }

    // The lines the instrument received after the link was opened and
    // locked (the open's identification, lock and error-list read dropped).
    std::vector<QByteArray> linesAfterOpen() const;
    // Every line received.
    std::vector<QByteArray> lines() const { return engine_->receivedLines(); }

    ModelId model = ModelId::QVDarvo;
    Wire wire = Wire::Pty;
    std::unique_ptr<SimPort> sim;  // the pty instrument
    // The TCP instrument.
    std::unique_ptr<sim::SimEngine> tcpEngine;
    std::unique_ptr<sim::TcpFrontend> tcpFrontend;
    sim::SimEngine* engine_ = nullptr;
    SettingsRecord rec;
    InstrumentIdentity id;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<ConnectionLink> link;
    std::unique_ptr<SettingsReadback> readback;
};

}  // namespace trevio::test
