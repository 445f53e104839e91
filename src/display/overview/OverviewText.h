// The settings overview text of an instrument window: every setting of the
// window's SettingsRecord as fixed English lines (time base, channels, logic
// channels, reference and math lists, trigger, acquisition, math expressions,
// and in the QVArlen_2 design trigger B, magnifier and hold-off). One engine
// writes the lines of every model; what differs between the models is a
// table of line steps and a few switches per model, kept in OverviewText.cpp.
#pragma once

#include <QString>
#include <QStringList>

#include "model/ModelDescription.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// The probe factor shown to the user: the reciprocal of the probe field with
// the pattern "#"; empty for a field of 0 (a factor never read or given as
// 0). A reciprocal too large for a number throws ProcError 6 "Overflow".
QString probeFactorText(double probe);

// Appends the overview text of the record to box, item by item, every line
// ended with CR LF. A shown channel whose probe field is 0 shows no probe
// number. A probe whose reciprocal is too large for a number throws
// ProcError 6 "Overflow"; box then holds the text up to the item before
// that channel's probe item, as the window's text box does after its trap.
void appendOverviewText(QString& box, ModelId id, const SettingsRecord& record);

// The whole overview text of the record (throws as appendOverviewText).
QString overviewText(ModelId id, const SettingsRecord& record);

// The overview text as its lines, without their CR LF ends (the text always
// ends with a line end, so nothing follows the last line).
QStringList overviewLines(ModelId id, const SettingsRecord& record);

}  // namespace trevio
