// Traces for plot tests: a record and its samples put into a window's
// settings and sample buffers as a readout and the reduction leave them, a
// colour scheme whose slots are told apart on a recording, and the texts a
// recorded plot printed.
#pragma once

#include <QStringList>

#include <optional>
#include <vector>

#include "display/canvas/RecordingCanvas.h"
#include "display/plot/PlotProfile.h"
#include "readout/TraceData.h"
#include "settings/SettingsRecord.h"

namespace trevio::test {

// An analog trace: 25 counts a division around code 128, 10 mV a count,
// 0 V at code 128, the record starting five divisions of 1 ms before the
// trigger, count samples and as many display points.
TraceRecord analogTrace(int count);

// A logic channel: 32 sample units a division, min/max pairs, the low level
// yPos divisions from the middle.
TraceRecord logicTrace(int count, double yPos);

std::vector<int> constant(int count, int code);

// The settings the info column shows of the traces put: the time base A
// on, channel 1 at 1.0 V (DC, 10:1 probe, 50 Ohm, no offset), channel 2 at
// 500 mV (AC, 1:1, 1 MOhm, 500 mV offset), the logic thresholds TTL, CMOS,
// TTL and ECL (the last behind a 10:1 probe), the edge trigger on channel 1
// (DC, rising, auto).
void channelAndTriggerSettings(SettingsRecord& r);

// Shows the trace with its record and samples (the display buffer the same
// as the raw samples unless given); a logic channel's high level lies 8
// sample units above its low level.
void putTrace(SettingsRecord& r, TraceData& d, TraceSource source, int number, const TraceRecord& t,
              const std::vector<int>& raw, std::optional<std::vector<int>> zoom = std::nullopt);

// Colour scheme 6 made current: slot k has the screen colour #1k0000 and
// the printer colour #2k0000.
void useRecordingScheme();
// The screen colour of a slot in that scheme as a recording writes it
// ("#120000" for Signal 1).
QString schemeColour(ColorSlot slot);

// The screen colours of that scheme that plot tests look for, typed as a
// recording writes them.
namespace scheme {
inline const QString kGrid = QStringLiteral("#100000");
inline const QString kGrid2 = QStringLiteral("#110000");
inline const QString kSignal1 = QStringLiteral("#120000");
inline const QString kSignal2 = QStringLiteral("#130000");
inline const QString kSignal3 = QStringLiteral("#140000");
inline const QString kMemoryA = QStringLiteral("#160000");
inline const QString kMemoryB = QStringLiteral("#170000");
inline const QString kCursorA = QStringLiteral("#180000");
inline const QString kMask = QStringLiteral("#1d0000");
}  // namespace scheme

// The printed lines right of the signal area (the info column), each the
// texts printed up to its end joined, with the font size of its first text.
struct InfoLine {
    QString text;
    double x, y, size;
};
std::vector<InfoLine> infoLines(const RecordingCanvas& c);
QStringList textsOf(const std::vector<InfoLine>& lines);

// The labels printed in the left page margin, each with the colour it was
// printed in ("R3 #160000").
QStringList labels(const RecordingCanvas& c);

}  // namespace trevio::test
