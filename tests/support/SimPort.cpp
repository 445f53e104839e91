/*
 * Finds the simulator's model by tag and serves it on a COM port; a failure is recorded by EXPECT
 * and a value still comes back.
 */
#include "support/SimPort.h"

#include <gtest/gtest.h>

#include "support/TestEnv.h"

namespace trevio::test {

sim::ModelTag simModelOf(const QString& modelTag) {
    const sim::ModelProfile* p = sim::findModel(modelTag.toLatin1());
    EXPECT_NE(p, nullptr) << "no simulated " << modelTag.toStdString();
    // The fallback keeps a null p from being dereferenced after the non-fatal check.
    return p ? p->tag : sim::ModelTag::QVDarvo;
}

sim::ModelTag simModelOf(ModelId model) { return simModelOf(trevio::model(model).tag); }

std::unique_ptr<SimPort> simPort(int comPort, sim::ModelTag model) {
    auto port = std::make_unique<SimPort>(model, testProgramFolder(), comPort);
    EXPECT_TRUE(port->isReady()) << "COM" << comPort << ": " << port->errorString().toStdString();
    return port;
}

}  // namespace trevio::test
