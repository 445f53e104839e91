// Ways a definite-length block reply (the trace data of ":TRAC:DATA?" and the
// screen picture of ":HCOP:DATA?") can be spoiled for tests: its header, its
// end, and how its bytes reach the wire. The same faults can be given as a
// text ("cut=100,terminator=cr"), which the command line of trevio-sim and
// the test D2XX library's control and configuration take.
#pragma once

#include <QByteArray>
#include <QString>

namespace trevio::sim {

// What the block's header says.
enum class BlockHeaderFault {
    None,
    More,        // announces headerDelta bytes more than follow
    Fewer,       // announces headerDelta bytes fewer than follow (never below 0)
    Huge,        // announces 999999999 bytes ("#9999999999")
    Zero,        // "#0" and the reply end, nothing else
    StrayLf,     // a line feed before the "#"
    HashInside,  // a second "#" between the digit count and the byte count
};

// The bytes after the data.
enum class BlockTerminator {
    LfCr,    // the instrument's reply end
    Cr,
    Lf,
    CrLf,
    JunkCr,  // LF, a few bytes that are neither CR nor LF, then CR
};

struct SimBlockFaults {
    BlockHeaderFault header = BlockHeaderFault::None;
    int headerDelta = 10;  // for More and Fewer
    BlockTerminator terminator = BlockTerminator::LfCr;
    // Positions count the bytes of the reply from its first byte (the "#",
    // or the stray line feed); -1: not at all.
    qint64 cutAfter = -1;     // only the first cutAfter bytes are sent
    qint64 pauseAt = -1;      // a pause of pauseMs before the byte at pauseAt
    int pauseMs = 0;
    qint64 usbStatusAt = -1;  // the USB driver's read reports usbStatus when it reaches this byte
    unsigned usbStatus = 4;   // (the test D2XX library only; the other frontends ignore it)
    qint64 trickleFrom = -1;  // from this byte on, one byte every trickleMs
    int trickleMs = 0;
    // The blocks affected: empty for every block, "HCOP" for the screen
    // picture, else a trace source as selected ("CH2", "ZCH1", "RE3",
    // "POD1"); and how many of them (-1: all).
    QByteArray source;
    int count = -1;

    // True when any fault is set.
    bool any() const;
    // True when a fault changes how the bytes are delivered (cut, pause,
    // USB status) rather than what they are.
    bool affectsDelivery() const { return cutAfter >= 0 || pauseAt >= 0 || usbStatusAt >= 0 || trickleFrom >= 0; }
};

// Reads faults from a text of comma-separated key=value items:
//   cut=K  header=more[:N]|fewer[:N]|huge|zero|stray-lf|hash  pause=K:MS
//   terminator=lfcr|cr|lf|crlf|junk  usb-status=K[:STATUS]  trickle=K:MS  for=SOURCE  count=N
// Items not given keep their value in *faults. False with *error on a bad text.
bool parseBlockFaults(const QByteArray& spec, SimBlockFaults* faults, QString* error);

// The lines of text describing that syntax, for a program's help.
QString blockFaultsHelp();

}  // namespace trevio::sim
