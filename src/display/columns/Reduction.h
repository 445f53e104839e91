// The display buffers the zoom strip draws from, made from the raw samples
// after every read or load: a record of no more samples than the requested
// points is copied, a longer one cut into equal buckets, each bucket one
// (minimum, maximum) pair joined to its neighbour so that no vertical gap
// opens between them. In the same pass the raw samples of min/max records
// are put into ascending order within each pair.
#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "model/ModelDescription.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio {

// The display size in effect for a requested one: below 2 points (nothing
// to pair) or beyond the record limit (a damaged file's value) it is 1000.
int32_t effectiveZoomSize(int32_t lZoomSize);

// The number of samples in a bucket when n samples are cut for zoomSize
// points: the bucket length n / (zoomSize / 2), held in single precision,
// rounded up to a whole sample (at least 1, at most n).
int64_t bucketLength(int64_t n, int32_t zoomSize);

// Puts the raw pairs (0, 1), (2, 3), ... of the first count samples into
// ascending order; an odd last sample stays where it is.
void orderPairs(std::span<int16_t> samples, int64_t count);
void orderPairs(std::span<uint8_t> samples, int64_t count);

// Something the reduction could not take as it stood. Neither stops it: the
// display values are held at 0 or 255, a trace without its samples is left
// as it was.
struct ReductionNote {
    int number = 0;       // the error number of the log entry (6 overflow, 9 subscript)
    QString description;  // "Overflow: ..."
};

// Reduces every shown trace of the window's trace set (A, B, the logic
// channels the pod fills, the sum trace, then the reference and math tables)
// to at most lZoomSize display points and orders the raw pairs of min/max
// records; lZoomDatencount becomes the display size in effect first. A
// trace is reduced whole or not at all. podChannels is the model's
// caps.podChannels (0, 2 or 4 logic channels). It marks the samples
// changed (samplesChanged()): whatever changes samples calls it before the
// next paint.
std::vector<ReductionNote> dataZoomReduce(SettingsRecord& record, TraceData& traces, int32_t lZoomSize,
                                          int podChannels);

// The window's operation: dataZoomReduce with the busy pointer on meanwhile,
// any failure logged and shown under "Error in procedure subDataZoomReduce
// of Formular <window>"; each note of the data is logged once, without a
// message box.
void subDataZoomReduce(const ModelDescription& model, SettingsRecord& record, TraceData& traces,
                       const QString& sInstrumentInfo, int32_t lZoomSize);

}  // namespace trevio
