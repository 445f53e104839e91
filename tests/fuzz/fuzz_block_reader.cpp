// The definite-length block reader on arbitrary bytes: an in-memory
// transport hands the instrument's bytes out in pieces whose sizes the input
// chooses (reads that bring nothing included), under the serial/USB,
// Ethernet and screen rules with small and large count limits, into each
// store of the trace readout. The reader asks a store for room once, for a
// count above 0 and within the limit, hands it the block's bytes in order
// and never past the block, takes no byte beyond the block's end, and ends
// well only on the block's terminator; the stores keep count + 3 elements
// and hold the bytes as they came, zeros after them, once the reader has
// told them the read is over.
//
// Input: a rules byte, a store byte, the count of another table row, the
// number of piece sizes (1..8) and the sizes, then the instrument's bytes.
#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "link/Transport.h"
#include "readout/BlockReader.h"
#include "readout/TraceData.h"
#include "readout/TraceKinds.h"
#include "readout/TraceSinks.h"

using namespace trevio;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The instrument's bytes in memory. Each read takes the next piece size of
// the cycle, at most what was asked for and what is left; past the end every
// read brings nothing, as a quiet line does. Nothing here waits: the reader's
// own clock ends a read that starves.
class MemoryTransport : public Transport {
public:
    MemoryTransport(QByteArray bytes, std::vector<qsizetype> sizes)
        : bytes_(std::move(bytes)), sizes_(std::move(sizes)) {}

    bool open() override { return false; }
    bool close() override { return true; }
    QString query(const QString&) override { return {}; }
    bool command(const QString&) override { return false; }
    bool purge() override { return false; }
    ReadResult readLine() override { return {}; }

    ReadResult readSome(qsizetype max, std::chrono::milliseconds) override {
        check(max > 0);
        const qsizetype size = sizes_[next_++ % sizes_.size()];
        const qsizetype n = std::min({size, max, bytes_.size() - pos_});
        ReadResult r;
        r.status = ReadStatus::Ok;
        r.data = bytes_.mid(pos_, n);
        pos_ += n;
        return r;
    }
    bool pendingHolds(char b, std::chrono::milliseconds) override { return bytes_.indexOf(b, pos_) >= 0; }

    // What the reader has taken so far.
    QByteArray taken() const { return bytes_.left(pos_); }
    bool holdsAfterTaken(char b) const { return bytes_.indexOf(b, pos_) >= 0; }

private:
    QByteArray bytes_;
    std::vector<qsizetype> sizes_;
    std::size_t next_ = 0;
    qsizetype pos_ = 0;
};

// Between the reader and the readout's store: checks every call the reader
// makes and keeps the bytes it handed over.
class CheckingSink : public BlockSink {
public:
    CheckingSink(BlockSink& store, const BlockRules& rules, const MemoryTransport& transport)
        : store_(store), rules_(rules), transport_(transport) {}

    bool begin(int64_t count) override {
        check(!begun_ && count > 0 && count <= rules_.countLimit);
        begun_ = true;
        count_ = count;
        header_ = transport_.taken();
        accepted_ = store_.begin(count);
        return accepted_;
    }
    void store(int64_t at, const char* bytes, int64_t n) override {
        check(accepted_ && !completed_ && n > 0 && at == seen_.size() && at + n <= wanted());
        seen_.append(bytes, qsizetype(n));
        store_.store(at, bytes, n);
    }
    bool complete() override {
        check(accepted_ && !completed_ && seen_.size() == wanted());
        completed_ = true;
        return store_.complete();
    }
    void finish() override {
        check(!finished_);
        finished_ = true;
        store_.finish();
    }

    int64_t wanted() const { return count_ + (rules_.storesByteAfterSamples ? 1 : 0); }
    bool begun() const { return begun_; }
    bool accepted() const { return accepted_; }
    bool completed() const { return completed_; }
    bool finished() const { return finished_; }
    int64_t count() const { return count_; }
    // The header as it was taken ("#" and all) and the block's bytes.
    const QByteArray& header() const { return header_; }
    const QByteArray& seen() const { return seen_; }

private:
    BlockSink& store_;
    const BlockRules& rules_;
    const MemoryTransport& transport_;
    bool begun_ = false, accepted_ = false, completed_ = false, finished_ = false;
    int64_t count_ = 0;
    QByteArray header_;
    QByteArray seen_;
};

// What element i of a store that began holds: the byte handed over there,
// or 0 beyond the bytes that came.
int expectedByte(const CheckingSink& s, int64_t i) {
    return i < s.seen().size() ? uint8_t(s.seen()[qsizetype(i)]) : 0;
}

BlockRules rulesOf(uint8_t b) {
    BlockRules rules;
    switch (b & 3) {
    case 0:  // serial
    case 1:  // USB
        rules.storesByteAfterSamples = true;
        rules.terminator = BlockTerminator::HeldCr;
        break;
    case 2:  // Ethernet
        rules.storesByteAfterSamples = false;
        rules.terminator = BlockTerminator::CrArrived;
        break;
    default:  // the screen picture
        rules.storesByteAfterSamples = (b & 4) != 0;
        rules.terminator = BlockTerminator::None;
        break;
    }
    static const int64_t kLimits[] = {16, 4096, 65536, kTraceCountLimit};
    rules.countLimit = kLimits[(b >> 3) & 3];
    // Short, so that a block that starves ends at once.
    rules.limit = std::chrono::milliseconds(1);
    return rules;
}

// Runs the block into sink and checks the reader's outcome against what it
// took and handed over.
void readChecked(MemoryTransport& t, const BlockRules& rules, CheckingSink& sink) {
    const BlockOutcome o = readDefiniteBlock(t, rules, sink);
    check(sink.finished());
    check(o.end != BlockEnd::ReadError && o.end != BlockEnd::Cancelled && o.end != BlockEnd::SinkFailed);
    check(sink.begun() == ((o.end == BlockEnd::Ok || o.end == BlockEnd::Silent || o.end == BlockEnd::Overlong ||
                            (o.end == BlockEnd::Timeout && o.phase != BlockPhase::Header))));
    // Only a block that announced fewer bytes than came has bytes where its
    // terminator belongs.
    if (o.end == BlockEnd::Overlong) check(o.phase == BlockPhase::Terminator);
    check(o.end != BlockEnd::Silent || !sink.accepted());
    check(sink.completed() == (o.end == BlockEnd::Ok));
    if (!sink.begun()) return;

    // The count is what the header's digits say, and nothing but digits.
    check(o.count == sink.count());
    QByteArray header = sink.header();
    header.replace('#', QByteArray());
    check(header.size() >= 2 && header[0] - '0' == header.size() - 1);
    for (char c : header) check(c >= '0' && c <= '9');
    check(header.mid(1).toLongLong() == sink.count());

    const qsizetype headerBytes = sink.header().size();
    check(t.taken().mid(headerBytes, sink.seen().size()) == sink.seen());
    if (o.end == BlockEnd::Timeout && o.phase == BlockPhase::Samples) check(sink.seen().size() < sink.wanted());
    if (o.end != BlockEnd::Ok) return;
    switch (rules.terminator) {
    case BlockTerminator::HeldCr:
        // The last byte taken is a CR, and the terminator stopped at the first.
        check(t.taken().endsWith('\r'));
        check(t.taken().mid(headerBytes + sink.seen().size()).count('\r') <= 1);
        break;
    case BlockTerminator::CrArrived: {
        // Bytes up to and with the first CR after the samples, no more than
        // a reply end holds.
        const QByteArray end = t.taken().mid(headerBytes + sink.seen().size());
        check(end.endsWith('\r') && end.count('\r') == 1);
        check(end.size() <= kMaxReplyEndBytes + 1);
        break;
    }
    case BlockTerminator::None: {
        // After the picture at most a reply end, which no byte but its last is CR.
        const QByteArray end = t.taken().mid(headerBytes + sink.seen().size());
        check(end.size() <= kMaxReplyEndBytes + 1);
        check(end.count('\r') <= 1 && (end.isEmpty() || !end.chopped(1).contains('\r')));
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const BlockRules rules = rulesOf(in.byte());
    const uint8_t storeByte = in.byte();
    const int64_t otherCount = int64_t(in.byte()) * 8;
    std::vector<qsizetype> sizes(in.byte() % 8 + 1);
    // Mostly small pieces; the top sizes are larger than one read of the
    // samples asks for.
    for (qsizetype& s : sizes) {
        const uint8_t b = in.byte();
        s = b < 0xF0 ? b : qsizetype(b - 0xEF) * 8192;
    }
    MemoryTransport transport(in.rest(), sizes);

    switch (storeByte % 5) {
    case 0: {
        // A channel: what it held before goes when the block begins.
        std::vector<int16_t> samples(5, -1);
        int32_t count = -1;
        ChannelSink store(samples, count);
        CheckingSink sink(store, rules, transport);
        readChecked(transport, rules, sink);
        if (!sink.begun()) {
            check(count == -1 && samples == std::vector<int16_t>(5, -1));
            break;
        }
        check(count == sink.count() && int64_t(samples.size()) == sink.count() + 3);
        for (int64_t i = 0; i < int64_t(samples.size()); ++i) check(samples[std::size_t(i)] == expectedByte(sink, i));
        break;
    }
    case 1:
    case 2: {
        // A reference or math row next to another row that was read before:
        // the table widens or narrows to the longest row, keeping what both
        // rows held within the new width.
        const bool reference = storeByte % 5 == 1;
        SampleTable table(reference ? 10 : 6);
        std::vector<int32_t> counts(std::size_t(table.rows()), 0);
        const int row = 1 + (storeByte / 5) % (table.rows() - 1);
        const int other = row == 1 ? 2 : 1;
        counts[std::size_t(other)] = int32_t(otherCount);
        table.resizeKeeping(otherCount + 3);
        for (int64_t i = 0; i < table.width(); ++i) {
            table.at(other, i) = int16_t(i & 0xFF);
            table.at(row, i) = int16_t(-1 - (i & 0xFF));
        }
        const int64_t oldWidth = table.width();
        std::vector<int32_t*> countRefs;
        for (int32_t& c : counts) countRefs.push_back(&c);
        TableSink store(table, countRefs, row);
        CheckingSink sink(store, rules, transport);
        readChecked(transport, rules, sink);
        if (!sink.begun()) {
            check(table.width() == oldWidth && counts[std::size_t(row)] == 0);
            break;
        }
        check(counts[std::size_t(row)] == sink.count());
        check(table.width() == std::max<int64_t>(sink.count(), otherCount) + 3);
        for (int64_t i = 0; i < table.width(); ++i) {
            const int kept = i < oldWidth ? int(i & 0xFF) : 0;
            check(table.at(other, i) == kept);
            const int before = i < oldWidth ? -1 - int(i & 0xFF) : 0;
            check(table.at(row, i) == (i < sink.seen().size() ? expectedByte(sink, i) : before));
        }
        break;
    }
    case 3: {
        // The pod with 0 to 4 logic channels: none takes no block.
        const int channels = (storeByte / 5) % 5;
        std::vector<std::vector<uint8_t>> samples(4, std::vector<uint8_t>(5, 7));
        std::vector<int32_t> counts(4, -1);
        std::vector<PodTarget> targets;
        for (int k = 0; k < channels; ++k) targets.push_back({&counts[std::size_t(k)], &samples[std::size_t(k)]});
        PodSink store(std::move(targets));
        CheckingSink sink(store, rules, transport);
        readChecked(transport, rules, sink);
        check(sink.accepted() == (sink.begun() && channels > 0));
        for (int k = 0; k < 4; ++k) {
            const std::vector<uint8_t>& s = samples[std::size_t(k)];
            if (!sink.begun() || k >= channels) {
                check(counts[std::size_t(k)] == -1 && s == std::vector<uint8_t>(5, 7));
                continue;
            }
            check(counts[std::size_t(k)] == sink.count() && int64_t(s.size()) == sink.count() + 3);
            for (int64_t i = 0; i < int64_t(s.size()); ++i)
                check(s[std::size_t(i)] == ((expectedByte(sink, i) >> k) & 1));
        }
        break;
    }
    default: {
        // A trace without a store: the block is never taken.
        NoSink store;
        CheckingSink sink(store, rules, transport);
        readChecked(transport, rules, sink);
        check(!sink.accepted() && sink.seen().isEmpty());
        break;
    }
    }
    return 0;
}
