// The settings controls of an instrument window as a user leaves them, and
// what they show after a write: a list entry, a text, a ticked or cleared box,
// a chosen option or a bar's position, by control name (e.g. "cbTimeDivA",
// "opScopeMode(0)").
#pragma once

#include <QString>

#include <span>

#include "support/WriteTranscripts.h"

namespace trevio {
class InstrumentWindow;
}

namespace trevio::test {

// Sets one control from code, so that it starts no write: a list gets the
// value as its only entry, a text box the text, a box is ticked for "1", an
// option is chosen, and a bar moves as during an instrument action.
void setControl(InstrumentWindow& w, const char* name, const QString& value);
void setControls(InstrumentWindow& w, std::span<const Setting> settings);

// Every control of settings shows the value the user left in it, except those
// that special names: a value there is what that control shows instead, and
// none means the control is not looked at. Numbers are compared as numbers
// (times as times), so that "500mV" and "0.5" are the same value.
void expectControlsShow(const InstrumentWindow& w, std::span<const Setting> settings,
                        std::span<const Shown> special);

}  // namespace trevio::test
