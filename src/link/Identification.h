// The identification reply ("*idn?") of an instrument: its five fields, and
// what the user is told when the reply is not understood or names an
// instrument that the window does not support.
#pragma once

#include <QString>
#include <cstdint>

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

// The fields of an identification reply as far as it has them, each trimmed
// and cut to 80 characters: at a missing comma the field takes the rest of
// the reply and the fields after it stay empty. For a link whose reply need
// not hold all five fields (TCP); sInstrumentInfo keeps its default.
InstrumentIdentity identificationFields(const QString& reply);

// True when the window whose model identification text is sModelId supports
// an instrument that reports `instrument` as its model: the model, trimmed,
// occurs in that text, letters compared without regard to case ("QVDarvo"
// occurs in "QVDarvo-2 (DEVELOP)#########").
bool windowSupportsModel(const QString& sModelId, const QString& instrument);

// The model check that every link's opening makes on the identification
// reply, before anything else goes to the instrument: true when the window
// supports the instrument that answered (id, its fields). Otherwise one box
// (unsupportedInstrumentText) says what answered and what the window
// supports, and false: the opening then closes its link, and the instrument
// has got nothing but its identification query. The box tells a failure of
// the link of the window with owner token `link` (see HeldMessageBoxes).
bool acceptSupportedInstrument(const InstrumentIdentity& id, const QString& sModelId, intptr_t link = 0);

// The message box for an instrument that the window does not support: what
// the instrument identified itself as and what the window supports (its model
// identification text sModelId), both without their padding.
QString unsupportedInstrumentText(const InstrumentIdentity& id, const QString& sModelId);

// A model identification text without the padding of its string-table
// constant ("QVBorla (DEVELOP)#########" gives "QVBorla (DEVELOP)").
QString modelIdWithoutPadding(const QString& sModelId);

}  // namespace trevio
