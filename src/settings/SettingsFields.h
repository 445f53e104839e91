// The field catalogue of the settings: one row per setting that a settings
// write sends, with the record field it belongs to, the query and reading
// rule by which the readback fills that field, the set command and the rule
// by which a write turns the setting's control into that command, and the
// control it is taken from. The write plans (WritePlans) list rows of this
// catalogue in each model's order.
//
// The readback keeps its own per-model query table (ReadbackTables); the
// query and reading rule of a row here name the same exchange, so the two
// tables can be checked against each other.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "settings/ReadbackTables.h"

namespace trevio {

// How a write turns a control into a command.
enum class WriteRule {
    Token,           // header (ending in a blank) + the control's trimmed text
    Switch,          // `header` when ticked, `offCommand` when not
    SwitchReversed,  // the same, with the box showing the opposite of the record's flag
    Time,            // header + the seconds of a time text
    Volt,            // header + the volts of a voltage text
    Number,          // header + the text read as a number
    Reciprocal,      // header + 1 / the number the text begins with
    Mode,            // the instrument mode from the option group `control`
    LogicState,      // `header` when either of `controls` is ticked, else `offCommand`
    TriggerType,     // EDGE, VID or LOG from the option group `control`
    EdgeFilter,      // the two filter commands from the option group `control`
    VideoField,      // "ALL LINES" is sent as ALLL, else a token
    LogicPattern,    // the quoted H/L/X pattern: a channel option, the analog level box, two logic boxes
    LevelPattern,    // the quoted H/L/X pattern of one level box per place (`controls`)
    Impedance,       // header + "50" when option 0 of the group `control` is set, else "1000000"
    HoldOff,         // header + the bar's whole number with a blank in place of a plus sign
    MathExpression,  // a token whose text is an expression with balanced quotes
};

struct SettingsField {
    QString key;           // the row's name in the plans (the set header without its blank)
    FieldRef field;        // the record field the setting is read back into
    QString query;         // the readback's query of the setting
    ReadRule readRule = ReadRule::Number;
    WriteRule rule = WriteRule::Token;
    QString header;        // set command (Switch: the command when ticked)
    QString offCommand;    // Switch: the command when not ticked
    QString control;       // the control (an option group by its array name)
    QStringList controls;  // further controls of LogicState and LogicPattern
};

// Every row of the catalogue.
const std::vector<SettingsField>& settingsFields();
// The row of a key; nullptr when there is none.
const SettingsField* findSettingsField(const QString& key);

}  // namespace trevio
