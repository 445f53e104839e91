// The program's start as main() runs it: the kinds of child window made
// known to the workspace, the workspace made and its start-up sequence run,
// and the workspace shown maximised.
#pragma once

#include <memory>

#include "workspace/Framework.h"

namespace trevio {

// The shown workspace; nullptr when the start-up sequence ends the program
// (the first start, a second copy). Needs the application object.
std::unique_ptr<Framework> startProgram();

}  // namespace trevio
