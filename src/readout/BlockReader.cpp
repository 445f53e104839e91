#include "readout/BlockReader.h"

#include <algorithm>

#include "link/Transport.h"

namespace trevio {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest single wait of a read call: the limits are tested between calls.
constexpr milliseconds kSlice{50};
constexpr int64_t kChunk = 1 << 16;

class Phase {
public:
    explicit Phase(milliseconds limit) : limit_(limit) { mark(); }
    void mark() { mark_ = Clock::now(); }
    bool over() const { return Clock::now() - mark_ > limit_; }
    milliseconds slice() const {
        const auto left = std::chrono::duration_cast<milliseconds>(limit_ - (Clock::now() - mark_));
        return std::clamp(left + milliseconds(1), milliseconds(0), kSlice);
    }

private:
    milliseconds limit_;
    Clock::time_point mark_;
};

BlockOutcome failed(const ReadResult& r, BlockPhase phase, int64_t count) {
    BlockOutcome o;
    o.end = r.status == ReadStatus::Cancelled ? BlockEnd::Cancelled : BlockEnd::ReadError;
    o.phase = phase;
    o.driverStatus = r.driverStatus;
    o.count = count;
    return o;
}

}  // namespace

BlockOutcome readDefiniteBlock(Transport& t, const BlockRules& rules, BlockSink& sink) {
    BlockOutcome out;
    // Header: every byte but "#" joins the header text; it is complete when
    // it is one longer than its first character's digit value (a first
    // character that is no digit counts 0: count 0 at once). One byte per
    // call, so that nothing of the samples is taken early.
    QByteArray header;
    int headerBytes = 0;
    {
        Phase phase(rules.limit);
        for (;;) {
            if (phase.over()) return {BlockEnd::Timeout, BlockPhase::Header};
            const ReadResult r = t.readSome(1, phase.slice());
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
        out.end = BlockEnd::Refused;
        out.refusal = QString::number(count);
        return out;
    }
    // A sink that takes nothing still lets the block go by, so that the
    // link stays in step for what follows.
    const bool taken = sink.begin(count);

    // Samples: what has arrived, at most what the block still owes.
    const int64_t want = count + (rules.storesByteAfterSamples ? 1 : 0);
    int64_t got = 0;
    char held = 0;
    {
        Phase phase(rules.limit);
        while (got < want) {
            if (phase.over()) return {BlockEnd::Timeout, BlockPhase::Samples, 0, count};
            const ReadResult r = t.readSome(std::min(want - got, kChunk), phase.slice());
            if (!r.ok()) return failed(r, BlockPhase::Samples, count);
            if (r.data.isEmpty()) continue;
            phase.mark();
            if (taken) sink.store(got, r.data.constData(), r.data.size());
            got += r.data.size();
            held = r.data.back();
        }
    }

    // Terminator.
    Phase phase(rules.limit);
    switch (rules.terminator) {
    case BlockTerminator::None:
        break;
    case BlockTerminator::HeldCr:
        // The last byte read decides, also after a call that brought none:
        // a CR right after the samples ends the block at the first empty call.
        for (;;) {
            if (phase.over()) return {BlockEnd::Timeout, BlockPhase::Terminator, 0, count};
            const ReadResult r = t.readSome(1, phase.slice());
            if (!r.ok()) return failed(r, BlockPhase::Terminator, count);
            if (!r.data.isEmpty()) held = r.data.back();
            if (held == '\r') break;
        }
        break;
    case BlockTerminator::CrArrived:
        for (;;) {
            if (phase.over()) return {BlockEnd::Timeout, BlockPhase::Terminator, 0, count};
            if (t.pendingHolds('\r', phase.slice())) break;
        }
        break;
    }
    if (!taken) out.end = BlockEnd::Silent;
    else if (!sink.complete()) out.end = BlockEnd::SinkFailed;
    return out;
}

}  // namespace trevio
