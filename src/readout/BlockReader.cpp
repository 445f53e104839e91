#include "readout/BlockReader.h"

#include <algorithm>

#include "core/Waits.h"
#include "link/Transport.h"

namespace trevio {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest single wait of a read call: the limits are tested between calls.
constexpr milliseconds kSlice{50};
constexpr int64_t kChunk = 1 << 16;

// The end of the whole read, moved out once the header gives the count.
struct Deadline {
    bool set = false;
    Clock::time_point at;
    bool over() const { return set && Clock::now() > at; }
};

class Phase {
public:
    Phase(milliseconds limit, const Deadline& whole) : limit_(limit), whole_(whole) { mark(); }
    void mark() { mark_ = Clock::now(); }
    bool over() const { return Clock::now() - mark_ > limit_ || whole_.over(); }
    milliseconds slice() const {
        const auto left = std::chrono::duration_cast<milliseconds>(limit_ - (Clock::now() - mark_));
        return std::clamp(left + milliseconds(1), milliseconds(0), kSlice);
    }

private:
    milliseconds limit_;
    const Deadline& whole_;
    Clock::time_point mark_;
};

bool lineEnd(char b) { return b == '\n' || b == '\r'; }

BlockOutcome failed(const ReadResult& r, BlockPhase phase, int64_t count) {
    BlockOutcome o;
    o.end = r.status == ReadStatus::Cancelled ? BlockEnd::Cancelled : BlockEnd::ReadError;
    o.phase = phase;
    o.driverStatus = r.driverStatus;
    o.count = count;
    return o;
}

}  // namespace

std::chrono::milliseconds overallBlockLimit(const BlockRules& rules, int64_t count) {
    if (rules.slowestBytesPerSecond <= 0) return milliseconds(0);
    // The header, the samples and the terminator, at the slowest rate.
    const int64_t bytes = std::max<int64_t>(count, 0) + kMaxHeaderBytes + 4;
    const int64_t ms = (bytes * 1000 + rules.slowestBytesPerSecond - 1) / rules.slowestBytesPerSecond;
    return milliseconds(ms) + rules.limit;
}

BlockOutcome readDefiniteBlock(Transport& t, const BlockRules& rules, BlockSink& sink) {
    BlockOutcome out;
    const Clock::time_point start = Clock::now();
    Deadline whole;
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
    // Header: every byte but "#" joins the header text; it is complete when
    // it is one longer than its first character's digit value (a first
    // character that is no digit counts 0: count 0 at once). One byte per
    // call, so that nothing of the samples is taken early.
    QByteArray header;
    int headerBytes = 0;
    {
        Phase phase(rules.limit, whole);
        for (;;) {
            if (phase.over()) return {BlockEnd::Timeout, BlockPhase::Header};
            const ReadResult r = t.readSome(1, phase.slice());
            if (ended()) return cancelled;
            if (!r.ok()) return failed(r, BlockPhase::Header, 0);
            if (r.data.isEmpty()) continue;
            phase.mark();
            if (++headerBytes > kMaxHeaderBytes) {
                out.end = BlockEnd::Refused;
                out.refusal = QString::fromLatin1(header.toHex(' '));
                return out;
            }
            if (r.data[0] != '#') header += r.data[0];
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

    // Samples: what has arrived, at most what the block still owes.
    const int64_t want = count + (rules.storesByteAfterSamples ? 1 : 0);
    int64_t got = 0;
    char held = 0;
    {
        Phase phase(rules.limit, whole);
        while (got < want) {
            if (phase.over()) return {BlockEnd::Timeout, BlockPhase::Samples, 0, count};
            const ReadResult r = t.readSome(std::min(want - got, kChunk), phase.slice());
            if (ended()) return {BlockEnd::Cancelled, BlockPhase::Samples, 0, count};
            if (!r.ok()) return failed(r, BlockPhase::Samples, count);
            if (r.data.isEmpty()) continue;
            phase.mark();
            if (taken) sink.store(got, r.data.constData(), r.data.size());
            got += r.data.size();
            held = r.data.back();
        }
    }

    // Terminator: LF CR or a bare CR. A byte that is neither is more data
    // than the header announced, and the block is not taken.
    const BlockOutcome overlong{BlockEnd::Overlong, BlockPhase::Terminator, 0, count};
    Phase phase(rules.limit, whole);
    switch (rules.terminator) {
    case BlockTerminator::None: {
        // Nothing need follow the picture; what comes at once must be a line end.
        const milliseconds look = std::min(rules.limit, milliseconds(100));
        char end = rules.storesByteAfterSamples ? held : 0;
        if (rules.storesByteAfterSamples && !lineEnd(end)) return overlong;
        for (int i = rules.storesByteAfterSamples ? 1 : 0; i < 2 && end != '\r'; ++i) {
            const ReadResult r = t.readSome(1, look);
            if (ended()) return {BlockEnd::Cancelled, BlockPhase::Terminator, 0, count};
            if (!r.ok()) return failed(r, BlockPhase::Terminator, count);
            if (r.data.isEmpty()) break;
            if (!lineEnd(r.data[0])) return overlong;
            end = r.data[0];
        }
        break;
    }
    case BlockTerminator::HeldCr:
        // The byte after the samples was read with them (held); a CR there
        // ends the block, an LF wants its CR next.
        if (!lineEnd(held)) return overlong;
        while (held != '\r') {
            if (phase.over()) return {BlockEnd::Timeout, BlockPhase::Terminator, 0, count};
            const ReadResult r = t.readSome(1, phase.slice());
            if (ended()) return {BlockEnd::Cancelled, BlockPhase::Terminator, 0, count};
            if (!r.ok()) return failed(r, BlockPhase::Terminator, count);
            if (r.data.isEmpty()) continue;
            if (r.data[0] != '\r') return overlong;
            held = r.data[0];
        }
        break;
    case BlockTerminator::CrArrived: {
        // LF CR or CR, taken from what has arrived.
        bool afterLf = false;
        for (;;) {
            if (phase.over()) return {BlockEnd::Timeout, BlockPhase::Terminator, 0, count};
            const ReadResult r = t.readSome(1, phase.slice());
            if (ended()) return {BlockEnd::Cancelled, BlockPhase::Terminator, 0, count};
            if (!r.ok()) return failed(r, BlockPhase::Terminator, count);
            if (r.data.isEmpty()) continue;
            const char b = r.data[0];
            if (b == '\r') break;
            if (b != '\n' || afterLf) return overlong;
            afterLf = true;
        }
        break;
    }
    }
    if (!taken) out.end = BlockEnd::Silent;
    else if (!sink.complete()) out.end = BlockEnd::SinkFailed;
    return out;
}

}  // namespace trevio
