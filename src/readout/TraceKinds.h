// The trace kinds of the readout as data: per kind its procedures, source,
// preamble and limits; and the one table of the block readers' log texts,
// keyed by kind, transport and failure.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "model/ModelDescription.h"

namespace trevio {

enum class TraceFamily { Channel, Reference, Math, Pod, Screen };
enum class LinkKind { Serial, Ethernet, Usb };  // by the entry's interface mode 0, 1, other

// A failure of a block read that is logged and shown.
enum class BlockFailure {
    HeaderTimeout, HeaderReadError, SampleTimeout, SampleReadError, TerminatorTimeout, TerminatorReadError,
};

struct TraceKind {
    TraceFamily family;
    QString procedure;               // the exchange ("fnc_ReadChannelData")
    std::array<QString, 3> readers;  // its readers by LinkKind
    QString sourcePrefix;            // "CH", "RE", "MA", "POD1"
    bool zoomPrefix = false;         // ":TRAC:SOUR Z…" in the zoom-only state (with the preamble)
    bool yDisplayQuery = true;       // ":TRAC:YDIS?" ends the preamble
    int maxNumber = 0;               // highest trace number (references 9, math 5)
};

const TraceKind& traceKind(TraceFamily family);

// The first text (before " - Filename: ") and the detail of a block reader's
// log entry. driverStatus is the USB driver's status of a failed read;
// place is the port (serial) or device index (USB) of the detail.
struct BlockLogText {
    QString first;
    QString detail;
};
BlockLogText blockLogText(TraceFamily family, LinkKind link, BlockFailure failure, const ModelDescription& model,
                          int place, int driverStatus);

// The largest trace block the readout accepts (bytes: samples of a trace),
// the instrument's longest record; and the largest screen picture.
inline constexpr int64_t kTraceCountLimit = int64_t(1) << 24;
inline constexpr int64_t kScreenCountLimit = int64_t(64) << 20;

}  // namespace trevio
