// A window's side of the settings tests: a simulated instrument of a model on
// a pseudo-terminal linked as COM3, the window's Connection on list entry 1,
// its settings record and identity, and the readback over them.
#pragma once

#include <QStringList>
#include <memory>
#include <vector>

#include "PtyFrontend.h"
#include "SimEngine.h"
#include "link/Connection.h"
#include "settings/ScopeModel.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsReadback.h"
#include "settings/SettingsRecord.h"
#include "support/TestEnv.h"

namespace trevio::test {

sim::ModelTag simModelOf(ScopeModel m);

class SettingsTest : public TrevioTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator of the model and builds the window's side.
    void start(ScopeModel model);

    // The lines the instrument received after the link was opened and
    // locked (the open's identification, lock and error-list read dropped).
    std::vector<QByteArray> linesAfterOpen() const;
    // Every line received.
    std::vector<QByteArray> lines() const { return sim->engine.receivedLines(); }

    QStringList logEntries() const;

    struct SimPort {
        sim::SimEngine engine;
        sim::PtyFrontend frontend{engine};
        explicit SimPort(sim::ModelTag m) : engine(m) {}
    };
    ScopeModel model = ScopeModel::QVDarvo;
    std::unique_ptr<SimPort> sim;
    SettingsRecord rec;
    InstrumentIdentity id;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<ConnectionLink> link;
    std::unique_ptr<SettingsReadback> readback;
};

}  // namespace trevio::test
