// A simulated instrument on a serial line for a test: the simulator engine of
// a model served on a pseudo-terminal that the test program folder's COMn
// links to, so that the program's COM port n reaches it. The instrument is
// the simulator's own sim::SimSerialInstrument, which the fuzz targets and
// the benchmarks use as well.
#pragma once

#include <QString>

#include <memory>

#include "model/ModelDescription.h"
#include "SimModels.h"
#include "SimSerialInstrument.h"

namespace trevio::test {

using SimPort = sim::SimSerialInstrument;

// The simulator's model of a program model: the one of the same tag. A tag
// the simulator does not know fails the test and gives a QVDarvo.
sim::ModelTag simModelOf(ModelId model);
sim::ModelTag simModelOf(const QString& modelTag);

// An instrument of the model on the test program folder's COM port. One that
// cannot be served fails the test (non-fatally: check isReady() to stop).
std::unique_ptr<SimPort> simPort(int comPort, sim::ModelTag model = sim::ModelTag::QVDarvo);

}  // namespace trevio::test
