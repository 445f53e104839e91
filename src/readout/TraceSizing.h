// The sizes of the sample arrays and display buffers for the counts a
// settings or measurement file brought, and the number of data rows such a
// file holds.
#pragma once

#include <QString>
#include <cstdint>

#include "core/ErrorTrap.h"
#include "model/ModelDescription.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// Gives every raw array and display buffer of the model's trace set the size
// the counts of the record call for: a single trace of n samples (points)
// indices 0 .. n + 2, at least 0 .. 5, created anew; the reference and math
// tables 0 .. (the largest count of their traces, at least 3) + 2, keeping
// what they hold (the math display table of a window with
// sizingClearsMathDisplay created anew). Logic channels 3 and 4 are sized
// when the pod fills four channels. A count below 0 or past the record limit sizes
// nothing: the failure is logged and shown under "Error in procedure
// subRedimDataFields of Formular <window>" and the result is false.
bool subRedimDataFields(const SettingsRecord& record, TraceData& traces, const ModelDescription& model,
                        const QString& sInstrumentInfo = QString());
// The same sizing without its trap, for work that runs off the event loop:
// the failure is raised (before any buffer changes when a count is refused)
// for the caller to report at redimSite, as subRedimDataFields does. Its
// box tells a refused count in the language of languageOffset, which the
// caller reads on the GUI thread.
void redimDataFields(const SettingsRecord& record, TraceData& traces, const ModelDescription& model,
                     int languageOffset);
TrapSite redimSite(const ModelDescription& model, const QString& sInstrumentInfo = QString());

// The largest sample count among the shown traces A, B, C, D and ADD1, 0
// when none of them is shown: the last row of a measurement file's data
// table. Logic channels 3 and 4, references and math traces do not count.
int32_t fncCalcMaxDataCount(const SettingsRecord& record);

}  // namespace trevio
