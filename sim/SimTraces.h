// The simulated instrument's traces: the transfer source (":TRAC:SOUR"), the
// trace preamble queries and the trace data (":TRAC:DATA?", a definite-length
// block of one byte per sample).
//
// What the instrument acquires, from its settings:
// - channel 1: a sine of 1 kHz and 1.5 V amplitude; when the edge trigger
//   listens to channel 1 its phase puts the trigger level (on the trigger
//   slope) at time 0;
// - channel 2: a square of 500 Hz between 0 V and 1 V, rising at time 0;
//   in the X/Y display (":DISP:FORM XY") a sine of 1 kHz and 1 V amplitude a
//   sixth of a period ahead of channel 1, so that the X/Y figure is an
//   ellipse;
// - coupling AC takes the mean away (the square then lies between -0.5 V and
//   +0.5 V), GND gives 0 V, polarity INV turns the signal over;
// - the sum trace ADD1: channel 1 + channel 2, at channel 1's scale and
//   position;
// - the logic pod POD1: a binary count of 1 kHz, one bit per logic channel
//   (bit 0 logic channel 1 ...), the higher bits 0;
// - math traces MA1..MA5: the expression of ":MATH:EXPRn" (SimMath.h),
//   scaled so that the trace fits four divisions above and below the centre;
// - references RE1..RE9: stored traces; at first reference n holds a sine of
//   n kHz and 1 V amplitude; the QVFosca's ":TRAC:REF:SAVE n" stores
//   channel 1 there.
// The "Z" sources (ZCH1, ZCH2, ZADD1, ZPOD1) are the same signals in the
// zoom window (":HOR:ZOOM:SCAL", centred on ":HOR:ZOOM:POS"); stored and
// math traces have no zoom form (":TRAC:SOUR ZRE1" is refused with the
// error-list entry -221 "SETTINGS CONFLICT"); a source the model lacks gets
// "OUT OF RANGE" and the source stays as it was.
//
// A sample becomes volts by ((sample - YRES x YDIS) - YREF) x YINC + YOR:
// 25 counts a division, count 128 the centre line, so a byte holds the
// trace's place on the screen; YINC is the channel's volts/div / 25, YOR its
// offset (QVFosca) or 0, YDIS its position in divisions. Time: XINC = 10
// divisions of the time base / record length, XOR = the time of the first
// sample after the trigger (the trigger delay, or the QVArlen_2 design's
// horizontal position, minus five divisions), XREF 0. In peak detect
// (":ACQ:PEAK AUTO") channels and the sum trace come as (minimum, maximum)
// pairs of the intervals of two samples, and ":TRAC:TYPE?" answers "MINMAX";
// otherwise, and for the other traces, "NORM".
#pragma once

#include <QByteArray>

#include <array>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace trevio::sim {

class SimEngine;

// The replies of the preamble queries, as numbers.
struct TracePreamble {
    QByteArray type = "NORM";  // ":TRAC:TYPE?"
    double yIncrement = 0;     // ":TRAC:YINC?"
    double yOrigin = 0;        // ":TRAC:YOR?"
    int yReference = 0;        // ":TRAC:YREF?"
    int yResolution = 0;       // ":TRAC:YRES?"
    double xIncrement = 0;     // ":TRAC:XINC?"
    double xOrigin = 0;        // ":TRAC:XOR?"
    int xReference = 0;        // ":TRAC:XREF?"
    double yDisplay = 0;       // ":TRAC:YDIS?"
};

// One trace as the instrument would send it.
struct TraceBlock {
    TracePreamble preamble;
    QByteArray samples;
};

// The trace state of one instrument. Every member may be called from any
// thread.
class SimTraces {
public:
    static constexpr int kDefaultRecordLength = 2000;
    static constexpr int kMaxRecordLength = 1 << 24;

    SimTraces();

    // The source selected last ("CH1" at first), as it was sent ("ZCH1").
    QByteArray source() const;
    void setSource(const QByteArray& source);

    // Samples per trace (1 .. kMaxRecordLength; other values are clamped).
    int recordLength() const;
    void setRecordLength(int n);

    // Reference n (1..9).
    std::optional<TraceBlock> reference(int n) const;
    void storeReference(int n, const TraceBlock& trace);

    bool podOnArlenDesign() const;

    // Counts the changes of the stored references.
    int referenceGeneration() const;
    // The traces made last, each under the key of what it was made from
    // (source, length, settings, references); a few are kept.
    std::optional<TraceBlock> keptTrace(const QByteArray& key) const;
    void keepTrace(const QByteArray& key, const TraceBlock& trace);

private:
    static constexpr std::size_t kKeptTraces = 8;
    friend void setPodOnArlenDesign(SimEngine& engine, bool on);
    mutable std::mutex mutex_;
    QByteArray source_ = "CH1";
    int recordLength_ = kDefaultRecordLength;
    bool podOnArlen_ = false;
    std::array<std::optional<TraceBlock>, 10> references_;
    int referenceGeneration_ = 0;
    std::list<std::pair<QByteArray, TraceBlock>> kept_;
};

// The command set (listed in SimCommandSets.cpp).
void installTraceCommands(SimEngine& engine);

// The trace that ":TRAC:DATA?" sends for source now (length samples, 0: the
// record length); nullopt when the model has no such source. A math trace
// whose expression cannot be read has no samples.
std::optional<TraceBlock> traceFor(SimEngine& engine, const QByteArray& source, int length = 0);

// Number of logic channels of the pod (0: the model has no pod).
int podChannels(SimEngine& engine);

// The QVArlen_2 design (QVArlen_2, QVCendo_2, QVElsin_2) normally has no
// logic pod; switched on, it has a pod of two logic channels, shown in the
// trace catalogue. The switch stays when the model changes.
void setPodOnArlenDesign(SimEngine& engine, bool on);

// Stores the channel 1 trace as reference n (1..9); false for another n.
bool saveReferenceTrace(SimEngine& engine, int n);

}  // namespace trevio::sim
