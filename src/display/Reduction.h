// The display buffers the zoom strip draws from, made from the raw samples
// after every read.
#pragma once

#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// For every shown trace: the display count becomes the sample count and the
// display buffer (count + 3 elements) a copy of the samples; hidden traces
// keep their buffers and counts. The reference and math display tables keep
// their other rows.
void copyToDisplayBuffers(SettingsRecord& record, TraceData& traces);

}  // namespace trevio
