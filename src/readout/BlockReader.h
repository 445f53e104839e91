// The one reader of the instrument's definite-length blocks ("#", a digit
// n, n digits giving the byte count N, N bytes, the reply's terminator)
// over any transport: header, samples and terminator, each phase bounded
// by the time limit on the one monotonic clock. What happens to the bytes
// is the sink's business; what the transports differ in is in the rules.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

class QObject;

namespace trevio {

class Transport;

// Where the bytes of a block go.
class BlockSink {
public:
    virtual ~BlockSink() = default;
    // The header announced count (> 0) bytes: make room for them. False: the
    // sink has nowhere to put them; the block is read and dropped, and the
    // read ends without a word.
    virtual bool begin(int64_t count) = 0;
    // n bytes of the block from index `at` on (the samples, and with the
    // serial and USB rules the first byte after them at index count).
    virtual void store(int64_t at, const char* bytes, int64_t n) = 0;
    // All bytes and the terminator are in; false when the sink cannot
    // complete (a file that cannot be put in place).
    virtual bool complete() { return true; }
    // The read of the block has ended, well or not: called once, after the
    // last store (and after complete when it ended well).
    virtual void finish() {}
};

enum class BlockPhase { Header, Samples, Terminator };

enum class BlockEnd {
    Ok,
    NoData,     // the header gave a count of 0
    Refused,    // a count with other than digits, a header without end
    PastLimit,  // a count above the limit (count holds it)
    Silent,     // the sink took nothing (begin said false); the block went by
    Timeout,
    ReadError,  // the port, device or socket failed
    Cancelled,  // the window closed during the read, or the user stopped it
    SinkFailed, // complete() said false
    Overlong,   // more bytes after the announced count than a reply end may hold
};

struct BlockOutcome {
    BlockEnd end = BlockEnd::Ok;
    BlockPhase phase = BlockPhase::Header;
    int driverStatus = 0;  // the USB driver's status of a failed read
    int64_t count = 0;     // the announced count (once the header was complete)
    int64_t received = 0;  // bytes of the header (header phase) or of the samples taken
    QString refusal{};     // what a refused header held
    // The block's reply end was read: nothing of it is left to come.
    bool replyEnded = false;
};

// How the block's end is found.
// Every reply end runs up to its CR; what comes before the CR is dropped, up
// to kMaxReplyEndBytes bytes.
enum class BlockTerminator {
    HeldCr,     // serial and USB: the last byte read is CR (the byte after the samples counts)
    CrArrived,  // Ethernet: a CR has arrived
    None,       // the screen picture: the block ends with its last byte; what
                // follows it at once, up to a CR, is dropped
};

struct BlockRules {
    // Serial and USB store the first byte after the samples at index count.
    bool storesByteAfterSamples = true;
    BlockTerminator terminator = BlockTerminator::HeldCr;
    int64_t countLimit = int64_t(1) << 24;
    // A phase fails once more than this has passed since its mark (header
    // and samples: the last byte; terminator: its start).
    std::chrono::milliseconds limit{5000};
    // The link's slowest rate in bytes per second (0: none known). With it
    // the whole read has a limit as well: the block's length at that rate,
    // plus the byte gap as a margin, so that a block whose bytes trickle in
    // within the gap still ends.
    int64_t slowestBytesPerSecond = 0;
    // The window whose close (cancelWaits) ends the read, on every transport.
    QObject* waitOwner = nullptr;
    // Asked between two calls of the transport: true ends the read as
    // Cancelled (the user stopped it).
    std::function<bool()> stopRequested;
};

// The whole read's limit under rules for a block of count bytes (after its
// header); zero when the rules give no rate.
std::chrono::milliseconds overallBlockLimit(const BlockRules& rules, int64_t count);

// Longest header the reader takes (with any "#" in it) before it gives up.
inline constexpr int kMaxHeaderBytes = 64;
// Most bytes a reply end drops before its CR; more are bytes of a block
// longer than its header announced.
inline constexpr int kMaxReplyEndBytes = 64;

BlockOutcome readDefiniteBlock(Transport& transport, const BlockRules& rules, BlockSink& sink);

}  // namespace trevio
