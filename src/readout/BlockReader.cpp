#include "readout/BlockReader.h"

#include <algorithm>
#include <memory>

#include "core/Waits.h"
#include "link/ReadPoll.h"
#include "link/Transport.h"

namespace trevio {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest single wait of a read call: the limits are tested between calls.
constexpr milliseconds kSlice{50};
// The most one read call takes.
constexpr int64_t kChunk = 1 << 18;

// The end of the whole read, moved out once the header gives the count.
struct Deadline {
    const SilenceClock& clock;
    bool set = false;
    Clock::time_point at{};
    bool over() const { return set && clock.now() > at; }
};

class Phase {
public:
    Phase(milliseconds limit, const Deadline& whole) : limit_(limit), whole_(whole) { mark(); }
    void mark() { mark_ = whole_.clock.now(); }
    bool over() const { return whole_.clock.now() - mark_ > limit_ || whole_.over(); }
    milliseconds slice() const {
        const auto left = std::chrono::duration_cast<milliseconds>(limit_ - (whole_.clock.now() - mark_));
        return std::clamp(left + milliseconds(1), milliseconds(0), kSlice);
    }

private:
    milliseconds limit_;
    const Deadline& whole_;
    Clock::time_point mark_;
};

BlockOutcome failed(const ReadInto& r, BlockPhase phase, int64_t count, int64_t received) {
    BlockOutcome o;
    o.end = r.status == ReadStatus::Cancelled ? BlockEnd::Cancelled : BlockEnd::ReadError;
    o.phase = phase;
    o.driverStatus = r.driverStatus;
    o.count = count;
    o.received = received;
    return o;
}

}  // namespace

std::chrono::milliseconds overallBlockLimit(const BlockRules& rules, int64_t count) {
    if (rules.slowestBytesPerSecond <= 0) return milliseconds(0);
    // The header, the samples and the reply end, at the slowest rate.
    const int64_t bytes = std::max<int64_t>(count, 0) + kMaxHeaderBytes + kMaxReplyEndBytes + 1;
    const int64_t ms = (bytes * 1000 + rules.slowestBytesPerSecond - 1) / rules.slowestBytesPerSecond;
    return milliseconds(ms) + rules.limit;
}

BlockOutcome readDefiniteBlock(Transport& t, const BlockRules& rules, BlockSink& sink) {
    // However the read ends, the sink hears of it once.
    struct Finish {
        BlockSink& sink;
        ~Finish() { sink.finish(); }
    } finish{sink};
    BlockOutcome out;
    SilenceClock clock;
    const Clock::time_point start = clock.now();
    Deadline whole{clock};
    auto limitWhole = [&](int64_t count) {
        const milliseconds l = overallBlockLimit(rules, count);
        whole.set = l.count() > 0;
        whole.at = start + l;
    };
    limitWhole(0);
    // A close of the window, or the user's stop, ends the read between two calls.
    const WaitScope scope(rules.waitOwner);
    auto ended = [&] { return scope.cancelled() || (rules.stopRequested && rules.stopRequested()); };
    const BlockOutcome cancelled{BlockEnd::Cancelled, BlockPhase::Header};
    // What is due of the block once its header has given its length, for
    // the link to let go by should the read end part-way.
    t.forgetBlockRest();
    // Header: every byte but "#" joins the header text; it is complete when
    // it is one longer than its first character's digit value (a first
    // character that is no digit counts 0: count 0 at once). One byte per
    // call, so that nothing of the samples is taken early.
    QByteArray header;
    int headerBytes = 0;
    {
        Phase phase(rules.limit, whole);
        for (;;) {
            char b = 0;
            const ReadInto r = t.readInto(&b, 1, phase.slice());
            if (ended()) return cancelled;
            if (!r.ok()) return failed(r, BlockPhase::Header, 0, headerBytes);
            if (r.count == 0) {
                // Judged only after a look at the line: what has arrived
                // (also while the window's thread was busy) is taken first.
                if (phase.over()) return {BlockEnd::Timeout, BlockPhase::Header, 0, 0, headerBytes};
                continue;
            }
            phase.mark();
            if (++headerBytes > kMaxHeaderBytes) {
                out.end = BlockEnd::Refused;
                out.refusal = QString::fromLatin1(header.toHex(' '));
                return out;
            }
            if (b != '#') header += b;
            const char first = header.isEmpty() ? 0 : header[0];
            const int digits = (first >= '0' && first <= '9') ? first - '0' : 0;
            if (header.size() == digits + 1) break;
        }
    }
    // Not a count: a sign, a space, a NUL or another character among the
    // digits (the number conversion would take a sign and spaces, and stop
    // at a NUL, and so read a count the instrument never sent).
    const QByteArray digits = header.mid(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        out.end = BlockEnd::Refused;
        out.refusal = QString::fromLatin1(header);
        return out;
    }
    // At most nine digits: the count always fits.
    const qlonglong count = digits.isEmpty() ? 0 : digits.toLongLong();
    out.count = count;
    if (count == 0) {
        out.end = BlockEnd::NoData;
        // A block without data ends as a reply does, at once: what follows
        // it right away up to its CR is its end. Anything longer is no such
        // block; its rest is left for the caller to let go by.
        const milliseconds look = std::min(rules.limit, milliseconds(100));
        for (int dropped = 0; dropped <= kMaxReplyEndBytes; ++dropped) {
            char b = 0;
            const ReadInto r = t.readInto(&b, 1, look);
            if (ended()) return cancelled;
            if (!r.ok() || r.count == 0) break;
            if (b == '\r') {
                out.replyEnded = true;
                break;
            }
        }
        return out;
    }
    if (count > rules.countLimit) {
        out.end = BlockEnd::PastLimit;
        out.refusal = QString::number(count);
        return out;
    }
    // A sink that takes nothing still lets the block go by, so that the
    // link stays in step for what follows.
    limitWhole(count);
    const bool taken = sink.begin(count);
    // The reply end: the byte after the samples where it is stored, what
    // may come before the CR, and the CR.
    const int endBytes = rules.terminator == BlockTerminator::None
                             ? 0
                             : kMaxReplyEndBytes + 1 + (rules.storesByteAfterSamples ? 1 : 0);
    auto noteRest = [&](int64_t got, int dropped) {
        t.noteBlockRest(std::max<int64_t>(count - got, 0),
                        endBytes - static_cast<int>(std::max<int64_t>(got - count, 0)) - dropped);
    };
    noteRest(0, 0);

    // Samples: what has arrived, at most what the block still owes, taken
    // by the transport straight into one piece of memory that stays in the
    // cache, and from there by the sink into its store.
    const int64_t want = count + (rules.storesByteAfterSamples ? 1 : 0);
    int64_t got = 0;
    char held = 0;
    {
        thread_local const std::unique_ptr<char[]> piece(new char[kChunk]);
        Phase phase(rules.limit, whole);
        while (got < want) {
            const ReadInto r = t.readInto(piece.get(), std::min(want - got, kChunk), phase.slice());
            if (ended()) return {BlockEnd::Cancelled, BlockPhase::Samples, 0, count, got};
            if (!r.ok()) return failed(r, BlockPhase::Samples, count, got);
            if (r.count > 0) {
                phase.mark();
                if (taken) sink.store(got, piece.get(), r.count);
                got += r.count;
                noteRest(got, 0);
                held = piece[static_cast<std::size_t>(r.count - 1)];
            }
            if (got < want && phase.over()) return {BlockEnd::Timeout, BlockPhase::Samples, 0, count, got};
        }
    }

    // Reply end: every byte up to the CR is dropped (the instrument's LF, and
    // whatever else it puts there), as long as the phase's limit and the
    // read's overall limit last. More bytes than a reply end may hold are
    // more data than the header announced, and the block is not taken.
    // More bytes than its header said: what follows is not known.
    auto overlongEnd = [&] {
        t.forgetBlockRest();
        return BlockOutcome{BlockEnd::Overlong, BlockPhase::Terminator, 0, count, got};
    };
    auto endFailed = [&](BlockEnd e) { return BlockOutcome{e, BlockPhase::Terminator, 0, count, got}; };
    Phase phase(rules.limit, whole);
    int dropped = 0;
    switch (rules.terminator) {
    case BlockTerminator::None: {
        // Nothing need follow the picture: only what comes at once is taken.
        const milliseconds look = std::min(rules.limit, milliseconds(100));
        if (rules.storesByteAfterSamples && held == '\r') break;
        for (;;) {
            char b = 0;
            const ReadInto r = t.readInto(&b, 1, look);
            if (ended()) return endFailed(BlockEnd::Cancelled);
            if (!r.ok()) return failed(r, BlockPhase::Terminator, count, got);
            if (r.count == 0 || b == '\r') break;
            if (++dropped > kMaxReplyEndBytes) return overlongEnd();
        }
        break;
    }
    case BlockTerminator::HeldCr:
    case BlockTerminator::CrArrived:
        // Serial and USB: the byte after the samples was read with them
        // (held); a CR there ends the block at once.
        if (rules.terminator == BlockTerminator::HeldCr && held == '\r') break;
        for (;;) {
            char b = 0;
            const ReadInto r = t.readInto(&b, 1, phase.slice());
            if (ended()) return endFailed(BlockEnd::Cancelled);
            if (!r.ok()) return failed(r, BlockPhase::Terminator, count, got);
            if (r.count == 0) {
                if (phase.over()) return endFailed(BlockEnd::Timeout);
                continue;
            }
            if (b == '\r') break;
            if (++dropped > kMaxReplyEndBytes) return overlongEnd();
            noteRest(got, dropped);
        }
        break;
    }
    out.replyEnded = true;
    t.forgetBlockRest();
    if (!taken) out.end = BlockEnd::Silent;
    else if (!sink.complete()) out.end = BlockEnd::SinkFailed;
    return out;
}

}  // namespace trevio
