#include "SimCommandSets.h"

#include "SimEngine.h"
#include "SimScreen.h"
#include "SimSettings.h"
#include "SimTraces.h"

namespace trevio::sim {

const std::vector<CommandSet>& commandSets() {
    // One line per command set, in the order they are installed (a later set
    // takes precedence where patterns overlap).
    static const std::vector<CommandSet> sets = {
        installSettingsCommands,
        installTraceCommands,
        installScreenCommands,
    };
    return sets;
}

void installCommandSets(SimEngine& engine) {
    for (CommandSet set : commandSets()) {
        set(engine);
    }
}

}  // namespace trevio::sim
