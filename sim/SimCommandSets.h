// The instrument's command sets beyond the engine's own identification, key
// lock, error list and acquisition state: settings, traces, screen picture,
// memories. Each set is a function that registers its commands on an engine
// (SimEngine::addCommand, addSetting); it may look at the engine's model to
// register that model's commands only. Every engine installs all sets listed
// in SimCommandSets.cpp when it is made and again when its model changes.
#pragma once

#include <vector>

namespace trevio::sim {

class SimEngine;

using CommandSet = void (*)(SimEngine&);

const std::vector<CommandSet>& commandSets();
void installCommandSets(SimEngine& engine);

}  // namespace trevio::sim
