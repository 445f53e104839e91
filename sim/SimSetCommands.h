// How the simulated instrument takes the value of a set command. Each
// setting has a kind: a token of the model's list, a number within the
// model's range, a whole number, the quoted logic-trigger pattern or free
// text. A value the model takes is stored (tokens and the pattern in
// capitals, numbers and text as received) and answered by the setting's
// query; any other value leaves "OUT OF RANGE" in the error list and the old
// value in place.
//
// Besides the settings table's own patterns, two settings are reached under
// another spelling: ":LOGic#:STATe" switches the logic pod (":POD1:STAT",
// which the trace catalogue reports as "POD1"), and ":TRACe:POINT" is the
// trace-point setting ":TRAC:POIN" as the program spells it.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <vector>

namespace trevio::sim {

class SimEngine;
struct SimCommand;
enum class ModelTag;

enum class ValueKind { Token, Number, Whole, Pattern, Text };

struct ValueRule {
    ValueKind kind = ValueKind::Text;
    QList<QByteArray> tokens;  // Token: the accepted tokens, in capitals
    double min = 0;            // Number, Whole: the inclusive range
    double max = 0;
    int patternLength = 0;     // Pattern: characters between the quotes
};

// The rule of a setting, keyed like the settings table (":CHAN#:SCAL").
ValueRule valueRule(ModelTag model, const QByteArray& keyTemplate);

// The value the instrument stores for a set command's argument, or nullopt
// when the model refuses it.
std::optional<QByteArray> acceptedValue(ModelTag model, const QByteArray& keyTemplate, const QByteArray& argument);

// The settings key of a template, each '#' replaced by the next suffix
// (":LOG#:THR:UDL#" with 2, 3 gives ":LOG2:THR:UDL3").
QByteArray settingKey(const QByteArray& keyTemplate, const std::vector<int>& suffixes);

// A set command of the setting keyTemplate: the value is stored when the key
// exists in this model and the model takes the value, else "OUT OF RANGE".
void applySetCommand(SimEngine& engine, const QByteArray& keyTemplate, const SimCommand& command);

// The commands of the other spellings (see the file comment); installed by
// the settings command set after its own.
void installSetCommandSpellings(SimEngine& engine);

}  // namespace trevio::sim
