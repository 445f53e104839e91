// The settings state of every simulated model: each setting the program's
// readback asks for, with the model's initial value, kept in the engine's
// settings map under a key like ":CHAN1:SCAL" and changed by the matching set
// command (the values each one takes: SimSetCommands.h); the trace catalogue
// built from the channel, pod, reference and math states; the instrument mode
// (":INST:SEL"); Auto Set; the front-panel setting memories and (QVFosca) the
// reference memories.
#pragma once

#include <QByteArray>
#include <QList>

namespace trevio::sim {

class SimEngine;
enum class ModelTag;

// The command set (listed in SimCommandSets.cpp).
void installSettingsCommands(SimEngine& engine);

// The token lists that a set command accepts for the model's settings,
// keyed like the settings map (":TRIG:A:MODE"); empty for free values.
QList<QByteArray> acceptedTokens(ModelTag model, const QByteArray& key);

// The instrument as it starts in the X/Y display (":DISP:FORM XY"): both
// channels shown, so that channel 1 against channel 2 is on the screen.
void startInXyDisplay(SimEngine& engine);

// The state Auto Set leaves behind (key, value), for tests.
QList<QPair<QByteArray, QByteArray>> autoSetState();

}  // namespace trevio::sim
