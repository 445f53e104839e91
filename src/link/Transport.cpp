#include "link/Transport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "core/ErrorLog.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Version.h"
#include "core/Waits.h"
#include "link/Connection.h"
#include "link/Identification.h"
#include "link/ReadPoll.h"
#include "link/SerialTransport.h"
#include "link/TcpTransport.h"
#include "link/UsbTransport.h"

namespace trevio {

qsizetype ReplyFramer::feed(const char* bytes, qsizetype count) {
    qsizetype i = 0;
    while (i < count && !complete_) {
        const char b = bytes[i++];
        if (afterLf_) {
            afterLf_ = false;
            if (b == '\r') complete_ = true;
        } else if (b == '\n') {
            afterLf_ = true;
        } else {
            text_.append(b);
        }
    }
    return i;
}

void ReplyFramer::reset() {
    text_.clear();
    afterLf_ = false;
    complete_ = false;
}

Transport::~Transport() { *alive_ = false; }

void Transport::noteQueryEnd(QueryEnd end) {
    lastQuery_ = end;
    switch (end) {
        case QueryEnd::Reply: break;
        case QueryEnd::Silent: settlePending_ = true; break;
        case QueryEnd::Incomplete:
        case QueryEnd::Cancelled:
            settlePending_ = true;
            outOfStep_ = true;
            break;
        case QueryEnd::Failed: break;
    }
}

ReadResult Transport::readBlock(qsizetype length, const BlockProgress& progress) {
    using std::chrono::milliseconds;
    if (length < 0) return {};
    ReadResult result{ReadStatus::Ok, {}};
    // The bytes go straight into the result.
    result.data.resize(length);
    qsizetype got = 0;
    const SilenceClock clock;
    auto last = clock.now();
    while (got < length) {
        const milliseconds wait =
            std::clamp(timeouts_.byteGap - clock.since(last) + milliseconds(1), milliseconds(0), milliseconds(10));
        const ReadInto part = readInto(result.data.data() + got, std::min<qsizetype>(length - got, 1 << 18), wait);
        if (part.count > 0) {
            got += part.count;
            result.partial = true;
            last = clock.now();
            if (progress) progress(got, length);
        }
        if (!part.ok()) {
            result.status = part.status;
            result.driverStatus = part.driverStatus;
            result.data.truncate(got);
            return result;
        }
        // Judged only after a look at the line: what has arrived is taken first.
        if (part.count == 0 && clock.since(last) > timeouts_.byteGap) {
            result.status = ReadStatus::Timeout;
            result.data.truncate(got);
            return result;
        }
    }
    return result;
}

ReadInto Transport::readInto(char* to, qsizetype max, std::chrono::milliseconds wait) {
    const ReadResult r = readSome(max, wait);
    const qsizetype n = std::min<qsizetype>(r.data.size(), std::max<qsizetype>(max, 0));
    if (n > 0) std::memcpy(to, r.data.constData(), static_cast<std::size_t>(n));
    return {r.status, n, r.driverStatus};
}

struct Transport::DrainWatch {
    explicit DrainWatch(Connection& c) : read(c) {}
    Connection::StoppableRead read;
};

Transport::Discarded Transport::discardWatched(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    // A discard that takes long offers the wait button, like a block read.
    std::optional<DrainWatch> watch;
    if (connection_) watch.emplace(*connection_);
    drainWatch_ = watch ? &*watch : nullptr;
    const std::shared_ptr<bool> alive = alive_;
    const Discarded d = discardUntilQuiet(quiet, limit);
    if (*alive) drainWatch_ = nullptr;
    return d;
}

bool Transport::drainStopped() { return drainWatch_ && drainWatch_->read.stopRequested(); }

void Transport::noteBlockRest(int64_t bytes, int endBytes) {
    blockRest_ = {std::max<int64_t>(bytes, 0), std::max(endBytes, 0), std::chrono::steady_clock::now()};
}

std::chrono::milliseconds Transport::restLimit() const {
    std::chrono::milliseconds limit = timeouts_.byteGap * kRestLimitGaps;
    const int64_t rate = slowestBytesPerSecond();
    if (rate > 0 && blockRest_.known())
        limit += std::chrono::milliseconds((blockRest_.bytes + blockRest_.endBytes) * 1000 / rate + 1);
    return limit;
}

Transport::Discarded Transport::discardUntilQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    using std::chrono::milliseconds;
    Discarded d;
    d.quiet = false;
    const std::shared_ptr<bool> alive = alive_;
    const WaitScope scope(connection_ ? connection_->waitOwner() : nullptr);
    // The quiet counts the instrument's silence alone: a box or a dialog
    // the user holds open meanwhile does not make the line quiet. It is
    // judged only after a look at the line, so that what came while the box
    // was open goes first.
    const SilenceClock clock;
    const auto start = clock.now();
    if (!dropWaiting()) {
        d.failed = true;
        return d;
    }
    // A block's rest of known length goes by while it keeps coming, and all
    // of it come ends the wait at once; once the instrument has sent nothing
    // for `quiet` it is given up (the line may have dropped some of it, or
    // the instrument stopped sending), whatever its header still announced.
    // Its quiet counts from the block's last byte. A rest the read gave up
    // after too long a pause is waited for as one of unknown length, its
    // quiet counted from now.
    const bool fromLastByte = blockRest_.known() && !blockRest_.timedOut;
    auto last = fromLastByte ? std::min(blockRest_.lastByte, start) : start;
    QByteArray chunk;
    for (;;) {
        const milliseconds wait =
            std::clamp(quiet - clock.since(last), milliseconds(1), milliseconds(ReadPoll::kEventIntervalMs));
        chunk.clear();
        const Look look = takeArrived(chunk, wait);
        if (!*alive) {
            d.cancelled = true;
            return d;
        }
        if (look == Look::Failed) {
            d.failed = true;
            return d;
        }
        if (!chunk.isEmpty()) {
            d.bytes += chunk.size();
            last = clock.now();
            // The block's last byte is this one: a discard that ends before
            // the rest has (the user, its limit, a closing window) leaves the
            // next one its quiet counted from here.
            letGoArrived(chunk);
        }
        if (look == Look::Cancelled || scope.cancelled()) {
            d.cancelled = true;
            return d;
        }
        if (blockRest_.gone() || clock.since(last) >= quiet) {
            d.quiet = true;
            // A read that timed out has told its failure already.
            if (fromLastByte && blockRest_.known() && blockRest_.bytes > 0) d.givenUp = blockRest_.bytes;
            return d;
        }
        if (clock.since(start) >= limit) return d;
        if (drainStopped()) {
            d.stopped = true;
            return d;
        }
    }
}

bool Transport::discardRestOfBlock(std::chrono::milliseconds limit) {
    // A block may pause for up to a byte gap between two of its bytes: only
    // a line quiet for that long has ended it.
    if (discardWatched(timeouts_.byteGap, std::max(limit, timeouts_.byteGap)).quiet) return true;
    noteBlockBroken(false);
    return false;
}

bool Transport::settleBeforeQuery() {
    if (!settlePending_) return true;
    settlePending_ = false;
    if (outOfStep_) return discardRest();
    // After a query that got no byte: a late reply comes whole, so the
    // settle time is short (never longer than the byte gap itself).
    const std::shared_ptr<bool> alive = alive_;
    const Discarded d = discardWatched(std::min(timeouts_.settle, timeouts_.byteGap), timeouts_.byteGap);
    return *alive && !d.cancelled && !d.stopped;
}

bool Transport::discardRest() {
    using namespace std::chrono;
    const std::shared_ptr<bool> alive = alive_;
    const auto start = steady_clock::now();
    // A byte of the rest may follow the one before by up to the byte gap:
    // only a line quiet for that long has ended it. A block's rest of known
    // length that keeps coming goes by for as long as its bytes take.
    milliseconds limit = timeouts_.byteGap * kRestLimitGaps;
    if (blockRest_.known() && !blockRest_.timedOut)
        limit = std::max(limit, ceil<milliseconds>(blockRest_.lastByte + restLimit() - start));
    const Discarded d = discardWatched(timeouts_.byteGap, limit);
    if (!*alive || d.cancelled) return false;
    if (d.stopped) {
        // The user ended it: the next query tries again, nothing is told.
        settlePending_ = true;
        return false;
    }
    if (d.failed) return true;
    if (d.quiet) {
        // Written down once, with what went by: a rest given up, or the
        // bytes discarded.
        if (d.givenUp > 0) {
            tellRest(fncText(997)
                         .arg(linkPlace(), secondsText(timeouts_.byteGap))
                         .arg(d.givenUp)
                         .arg(d.bytes),
                     false);
        } else if (d.bytes > 0) {
            const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
            tellRest(fncText(995).arg(linkPlace()).arg(d.bytes).arg(secondsText(took)), false);
        }
        settlePending_ = false;
        blockRest_ = {};
        return true;
    }
    // Still sending: the next query tries again.
    settlePending_ = true;
    tellRest(fncText(996).arg(linkPlace(), secondsText(limit)), true);
    return false;
}

void Transport::resetExchangeState() {
    lastQuery_ = QueryEnd::Reply;
    outOfStep_ = false;
    settlePending_ = false;
    blockRest_ = {};
}

QString shownCommand(const QString& stext) {
    QString shown = stext;
    while (shown.endsWith(QLatin1Char('\r')) || shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

QString secondsText(std::chrono::milliseconds limit) { return QString::number(limit.count() / 1000.0, 'g', 3); }

intptr_t Transport::linkOwner() const { return connection_ ? connection_->ownerToken() : 0; }

void Transport::subErrorLog(const QString& sMsg, const QString& sDetail, const QString& sContext, bool boShowMsgBox,
                            const QString& sShown) const {
    trevio::subErrorLog(linkOwner(), sMsg, sDetail, sContext, boShowMsgBox, sShown);
}

bool Transport::acceptSupportedInstrument(const InstrumentIdentity& id, const QString& sModelId) const {
    return trevio::acceptSupportedInstrument(id, sModelId, linkOwner());
}

void Transport::logAndShow(const QString& message, const QString& detail, const QString& context,
                           const QString& told) const {
    subErrorLog(message, detail, context, false);
    if (!messageBoxesHeld(linkOwner()))
        ui().messageBox(told + QStringLiteral("\r\n\r\nError logged in File: ") + errorLogPath(), vbOKOnly,
                        QLatin1String(kProgramTitle));
}

TransportKind transportKindOf(int bInterfaceMode) {
    if (bInterfaceMode == 0) return TransportKind::Serial;
    if (bInterfaceMode == 1) return TransportKind::Ethernet;
    return TransportKind::Usb;
}

namespace {
std::map<TransportKind, TransportFactory>& factories() {
    static std::map<TransportKind, TransportFactory> table = {
        {TransportKind::Serial,
         [](Connection& c) -> std::unique_ptr<Transport> { return std::make_unique<SerialTransport>(c); }},
        {TransportKind::Ethernet,
         [](Connection& c) -> std::unique_ptr<Transport> { return std::make_unique<TcpTransport>(c); }},
        {TransportKind::Usb,
         [](Connection& c) -> std::unique_ptr<Transport> { return std::make_unique<UsbTransport>(c); }},
    };
    return table;
}
}  // namespace

TransportFactory registerTransport(TransportKind kind, TransportFactory factory) {
    TransportFactory previous = std::move(factories()[kind]);
    factories()[kind] = std::move(factory);
    return previous;
}

std::unique_ptr<Transport> makeTransport(TransportKind kind, Connection& connection) {
    auto it = factories().find(kind);
    if (it == factories().end() || !it->second) return nullptr;
    std::unique_ptr<Transport> t = it->second(connection);
    if (t) t->connection_ = &connection;
    return t;
}

}  // namespace trevio
