// The settings query sequence of each model as data: every query in the
// order the instrument receives it, exactly as spelled, with the field its
// reply fills, the reading rule and whether an empty reply ends the readback.
// The readback engine (SettingsReadback) walks the table of its model.
#pragma once

#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

#include "model/ModelDescription.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// The three number rules store nothing for a reply that does not begin with
// a number, nor the token and text rules for a reply that is no setting at
// all: the field keeps its value (or stays unread), and the reply is logged
// as not understood.
enum class ReadRule {
    Number,         // leading number, stored as a double
    Int16,          // that number rounded half to even; outside 16 bits a run-time error
    Int32,          // the same for 32 bits
    Token,          // trimmed, cut at 10 characters
    TokenUpper,     // the same, upper-cased
    Equals,         // flag: the upper-cased reply is exactly `x` (not trimmed)
    NotEquals,      // flag: the upper-cased reply is not exactly `x`
    Contains,       // flag: `x` occurs in the upper-cased reply
    Text,           // the reply as received, cut at 80 characters
    ZoomState,      // TokenUpper; then dTimebase_A := dTimebase_B when it is "ONLY"
    TriggerType,    // "EDGE" / else "VID" / else logic: exactly one trigger flag
    DisplayFormat,  // "YT": Y/T with cursors; anything else X/Y without
    FiftyOhm,       // flag: the trimmed reply's number is exactly 50
    Visibility,     // the trace-visibility step (catalogue or channel states)
};

// The rules that store a reply only when it is understood (a number, a
// token, a text): their field holds no value until one such reply came.
inline bool holdsReadValue(ReadRule rule) {
    switch (rule) {
    case ReadRule::Number:
    case ReadRule::Int16:
    case ReadRule::Int32:
    case ReadRule::Token:
    case ReadRule::TokenUpper:
    case ReadRule::Text:
    case ReadRule::ZoomState:
        return true;
    default:
        return false;
    }
}

struct ReadbackQuery {
    QString query;       // sent as it stands (the Visibility step sends its own)
    FieldRef field;
    ReadRule rule = ReadRule::Number;
    bool endsOnEmpty = true;
    QString x;           // the compared token of Equals, NotEquals, Contains
};

// How the digital-mode catalogue treats the logic view flags.
enum class PodRule {
    CD,      // "POD1" sets boViewSignal_C and _D
    CDEF,    // "POD1" sets _C, _D, _E and _F
    Clear,   // _C and _D := False (no logic probe)
    Untouched,
};

struct ReadbackProfile {
    ModelId model;
    PodRule pod = PodRule::CD;
    bool catalogueEndsOnEmpty = false;
    std::vector<ReadbackQuery> sequence;
};

const ReadbackProfile& readbackProfile(ModelId model);

// Marks every field that a readback of any model fills with a number, a
// token or a text as holding no value read yet; an instrument window's
// record starts so.
void markUnread(SettingsRecord& record);

// The queries of the trace-visibility step.
inline const QString kCatalogueQuery = QStringLiteral(":TRAC:SOUR:CAT?");
inline const QString kChannel1StateQuery = QStringLiteral(":CHAN1:STAT?");
inline const QString kChannel2StateQuery = QStringLiteral(":CHAN2:STAT?");

}  // namespace trevio
