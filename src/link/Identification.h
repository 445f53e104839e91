// The identification reply ("*idn?") of an instrument: its five fields, and
// what the user is told when the reply is not understood or names an
// instrument that the window does not support.
#pragma once

#include <QString>

#include "link/InstrumentIdentity.h"

namespace trevio {

// Splits a reply into maker, model, serial number and hardware (each the
// text up to the next comma, trimmed) and firmware (the rest, trimmed), each
// cut to 80 characters, into id, left to right; sInstrumentInfo is left to
// the caller. A reply with fewer than four commas (the fields before the
// missing comma filled) is the run-time error 9 "Subscript out
// of range", whose message box says which query was not understood, what the
// instrument answered and what the window of model `windowModel` expected.
void splitIdentification(const QString& reply, InstrumentIdentity& id, const QString& windowModel);

// The message box for an instrument that the window does not support: what
// the instrument identified itself as and what the window supports (its model
// identification text sModelId), both without their padding.
QString unsupportedInstrumentText(const InstrumentIdentity& id, const QString& sModelId);

// A model identification text without the padding of its string-table
// constant ("QVBorla (DEVELOP)#########" gives "QVBorla (DEVELOP)").
QString modelIdWithoutPadding(const QString& sModelId);

}  // namespace trevio
