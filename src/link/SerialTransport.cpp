#include "link/SerialTransport.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "link/Connection.h"
#include "link/Identification.h"
#include "link/ReadPoll.h"
#include "link/SerialPort.h"

namespace trevio {

namespace {

using std::chrono::milliseconds;

QString withPath(const QString& head) { return head + QStringLiteral(" - Filename: ") + g().sProjectPath; }

}  // namespace

QByteArray ansiBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        if (ch.unicode() > 0xFF) throw ProcError(5, QStringLiteral("Invalid procedure call or argument"));
        bytes.append(static_cast<char>(ch.unicode()));
    }
    return bytes;
}

QString fromAnsi(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

SerialTransport::SerialTransport(Connection& connection) : c_(connection) {}

int SerialTransport::port() const { return c_.entry().bComPort; }

QString SerialTransport::head(const QString& prefix, const QString& procedure) const {
    return withPath(prefix + QStringLiteral("in procedure ") + procedure + QStringLiteral(" of Modul ") +
                    c_.profile().tag);
}

QString SerialTransport::exchangeDetail(int message, int port, const QString& stext) const {
    return fncText(message) + QStringLiteral("( Com:") + QString::number(port) + QStringLiteral(" : ") + stext +
           QStringLiteral(" )");
}

QString SerialTransport::receivedContext(const QByteArray& received) const {
    return fixedField(c_.identity().sInstrumentInfo, 160) + g().sCrLf + QStringLiteral("Received: ") +
           fromAnsi(received);
}

void SerialTransport::log(const QString& message, const QString& detail, const QString& context,
                          bool show) const {
    subErrorLog(message, detail, context, show);
}

QString SerialTransport::linkPlace() const { return QStringLiteral("COM") + QString::number(port()); }

QString SerialTransport::failureCause() const { return fncText(956).arg(serialFailure(port())); }

void SerialTransport::logExchange(const QString& message, int text, int p, const QString& stext,
                                  const QString& context, const QString& suffix) const {
    logAndShow(message, exchangeDetail(text, p, stext) + suffix, context,
               exchangeDetail(text, p, shownCommand(stext)) + suffix);
}

void SerialTransport::portFailed(const QString& message, const QString& detail, const QString& context, int told,
                                 const QString& stext) {
    lost_ = true;
    if (lossReported_) {
        log(message, detail, context, false);
        return;
    }
    lossReported_ = true;
    logAndShow(message, detail, context,
               fncText(told).arg(linkPlace(), serialFailure(port()), shownCommand(stext)));
}

void SerialTransport::tellRest(const QString& text, bool show) {
    log(head(QStringLiteral("Error "), QStringLiteral("fnc_Com_Sendcmd")), text, c_.identity().sInstrumentInfo, show);
}

bool SerialTransport::portChecks(const QString& procedure) {
    const int p = port();
    int message = 0;
    if (p == 0 || p >= 16) {
        message = 900;
    } else if (g().ComPortTable[p].lOwnerToken != c_.ownerToken()) {
        message = 901;
    }
    if (message == 0) return true;
    log(head(QStringLiteral("Error "), procedure),
        fncText(message) + QStringLiteral("( Com:") + QString::number(p) + QStringLiteral(" )"),
        c_.identity().sInstrumentInfo, true);
    return false;
}

ReadResult SerialTransport::readReply(int p, Limit limit, milliseconds ms) {
    const Reading reading(*this);
    ReplyFramer framer;
    ReadPoll poll(c_.waitOwner(), aliveToken());
    // The limit counts the instrument's silence alone, and it is judged only
    // after a read of the port: a reply that is there is always taken, also
    // after a box the user kept open for longer than the limit.
    SilenceClock clock;
    auto reference = clock.now();
    bool any = false;
    QByteArray chunk;
    for (;;) {
        chunk.clear();
        // Short polls of the port, with the event loop run between them.
        const milliseconds slice =
            std::clamp(ms - clock.since(reference) + milliseconds(1), milliseconds(0),
                       milliseconds(ReadPoll::kEventIntervalMs));
        const PortIo io = serialRead(p, chunk, slice);
        if (io == PortIo::Error) return {ReadStatus::Failed, framer.text(), any};
        if (io == PortIo::Ok) {
            any = true;
            if (limit == Limit::BetweenBytes) reference = clock.now();
            const qsizetype used = framer.feed(chunk.constData(), chunk.size());
            if (framer.complete()) {
                serialUnread(p, chunk.mid(used));
                return {ReadStatus::Ok, framer.text(), any};
            }
            if (framer.text().size() > kMaxReplyBytes) {
                // A reply that does not end: what follows cannot be told apart
                // from it, so the link is given up. Like a reply cut short it
                // did not end: its rest may still be coming, and the next link
                // on the port lets it go by first.
                broken_ = true;
                noteQueryEnd(QueryEnd::Incomplete);
                serialPurgeInput(p);
                return {ReadStatus::Overflow, framer.text().left(kMaxReplyBytes), any};
            }
        }
        if (clock.since(reference) > ms) return {ReadStatus::Timeout, framer.text(), any};
        // A window closed meanwhile (or gone with its transport) ends the read.
        if (!poll.events(io == PortIo::Timeout)) return {ReadStatus::Cancelled, framer.text(), any};
    }
}

Transport::Look SerialTransport::takeArrived(QByteArray& to, milliseconds wait) {
    const int p = port();
    if (p < 1 || p >= 16) return Look::Failed;
    // A close of the link meanwhile leaves the rest on the way for the next one.
    const Reading reading(*this);
    ReadPoll poll(c_.waitOwner(), aliveToken());
    const PortIo io = serialRead(p, to, wait);
    if (io == PortIo::Error) return Look::Failed;
    return poll.events(io == PortIo::Timeout) ? Look::Taken : Look::Cancelled;
}

void SerialTransport::letWaitingGo() {
    const int p = port();
    if (p < 1 || p >= 16 || !blockRest().known() || blockRest().gone()) return;
    QByteArray chunk;
    for (;;) {
        chunk.clear();
        if (serialRead(p, chunk, milliseconds(0)) != PortIo::Ok) return;
        letGoArrived(chunk);
    }
}

bool SerialTransport::dropWaiting() {
    const int p = port();
    if (p < 1 || p >= 16) return false;
    letWaitingGo();
    return serialPurgeInput(p);
}

void SerialTransport::discardInput() {
    letWaitingGo();
    purge();
}

int64_t SerialTransport::slowestBytesPerSecond() const {
    const InstListEntry& e = c_.entry();
    if (e.lBaudrate <= 0) return 0;
    // A start bit, the data bits, a parity bit and at most two stop bits.
    const int bits = 1 + (e.bDataBits > 0 ? e.bDataBits : 8) + (e.bParity != 0 ? 1 : 0) + 2;
    return std::max<int64_t>(1, e.lBaudrate / bits);
}

bool SerialTransport::purge() {
    const int p = port();
    return p >= 1 && p < 16 && serialPurgeInput(p);
}

ReadResult SerialTransport::readLine() {
    const int p = port();
    if (p < 1 || p >= 16) return {};
    ReadResult r = readReply(p, Limit::BetweenBytes, timeouts_.byteGap);
    if (r.status == ReadStatus::Failed) noteRawFailure();
    return r;
}

ReadResult SerialTransport::readSome(qsizetype max, milliseconds wait) {
    const int p = port();
    if (p < 1 || p >= 16 || max <= 0) return {};
    const Reading reading(*this);
    ReadResult result{ReadStatus::Ok, {}};
    ReadPoll poll(c_.waitOwner(), aliveToken());
    const PortIo io = serialRead(p, result.data, std::max(wait, milliseconds(0)), max);
    if (io == PortIo::Error) {
        noteRawFailure();
        result.status = ReadStatus::Failed;
        return result;
    }
    result.partial = !result.data.isEmpty();
    if (!poll.events(io == PortIo::Timeout)) result.status = ReadStatus::Cancelled;
    return result;
}

ReadInto SerialTransport::readInto(char* to, qsizetype max, milliseconds wait) {
    const int p = port();
    if (p < 1 || p >= 16 || max <= 0) return {};
    const Reading reading(*this);
    ReadInto result{ReadStatus::Ok, 0};
    ReadPoll poll(c_.waitOwner(), aliveToken());
    const PortIo io = serialReadInto(p, to, max, std::max(wait, milliseconds(0)), &result.count);
    if (io == PortIo::Error) {
        noteRawFailure();
        result.status = ReadStatus::Failed;
        return result;
    }
    if (!poll.events(io == PortIo::Timeout)) result.status = ReadStatus::Cancelled;
    return result;
}

bool SerialTransport::fnc_Com_open() {
    InstrumentIdentity& id = c_.identity();
    std::pair<int, QString> failure;
    QString shown;
    try {
        const InstListEntry& e = c_.entry();
        if (!fnc_Com_Sio_open(c_.ownerToken(), e.bComPort, e.lBaudrate, e.bDataBits, e.bParity, e.bStopBits,
                              e.boXonXoff, e.boCtsRts)) {
            return false;
        }
        broken_ = false;
        lost_ = false;
        lossReported_ = false;
        // The link before ended inside a reply or block (a read that was
        // stopped or timed out, or left when its window closed), or with a
        // query that got no reply in time: the rest, or the late reply, may
        // still come, and goes before the identification. The port keeps
        // that from the last link on it, of this window or another, and
        // it alone says what may still come.
        resetExchangeState();
        if (const PortRest rest = serialPortRest(e.bComPort); rest != PortRest::None)
            expectRest(rest == PortRest::Rest, serialPortBlockRest(e.bComPort));
        {
            const std::shared_ptr<bool> alive = aliveToken();
            const int opened = e.bComPort;
            const intptr_t owner = c_.ownerToken();
            const bool settled = settleBeforeQuery();
            if (!*alive) {
                // The window went away meanwhile: its port is not left open.
                fnc_Com_Sio_close(opened, owner);
                return false;
            }
            if (!settled) {
                fnc_Com_close();
                return false;
            }
        }
        resetExchangeState();
        const int p = e.bComPort;
        const QString query = QStringLiteral("*idn?") + g().sCr;
        const QString before = id.sInstrumentInfo;
        const QString sendcmd = QStringLiteral("fnc_Com_Sendcmd");
        if (serialWrite(p, ansiBytes(query)) != PortIo::Ok) {
            portFailed(head(QStringLiteral("Error "), sendcmd), exchangeDetail(903, p, query), before, 991, query);
            fnc_Com_close();
            return false;
        }
        if (g().boDebugInfo) subViewDebugInfo(QStringLiteral("SND: "), query, false);

        const std::shared_ptr<bool> alive = aliveToken();
        const ReadResult r = readReply(p, Limit::Total, timeouts_.total);
        if (!*alive) return false;  // the window went away meanwhile
        switch (r.status) {
            case ReadStatus::Ok: break;
            case ReadStatus::Cancelled:
                // The window closed during the identification.
                fnc_Com_close();
                return false;
            case ReadStatus::Timeout:
                // A reply begun and not ended: its rest may still be coming
                // (a slow line), and the next link on the port lets it go by
                // first.
                if (r.partial) noteQueryEnd(QueryEnd::Incomplete);
                logExchange(head(QStringLiteral("Timeout Error "), sendcmd), 904, p, query, before);
                fnc_Com_close();
                return false;
            case ReadStatus::Failed:
                portFailed(head(QStringLiteral("Error "), sendcmd), exchangeDetail(903, p, query), before, 990, query);
                fnc_Com_close();
                return false;
            case ReadStatus::Overflow:
                logExchange(head(QStringLiteral("Error "), sendcmd), 904, p, query, before,
                            QStringLiteral(" Reply longer than ") + QString::number(kMaxReplyBytes) +
                                QStringLiteral(" bytes"));
                fnc_Com_close();
                return false;
        }
        if (r.data.isEmpty()) {
            fnc_Com_close();
            return false;
        }
        const QString reply = fromAnsi(r.data);
        if (g().boDebugInfo) subViewDebugInfo(QStringLiteral("RSD: "), reply, false);
        id.sInstrumentInfo = reply.trimmed().left(160);

        // The five fields; the last takes everything after the fourth comma.
        splitIdentification(reply, id, c_.profile().tag);

        if (acceptSupportedInstrument(id, c_.sModelId())) return true;
        fnc_Com_close();
        return false;
    } catch (const std::exception& ex) {
        failure = describeException(ex);
        shown = shownTextOf(ex);
    } catch (...) {
        failure = {51, QStringLiteral("Internal error")};
    }
    fnc_Com_close();
    TrapSite site = TrapSite::form(QStringLiteral("fnc_Com_open"), c_.profile().formName, id.sInstrumentInfo);
    logTrappedError(site, failure.first, failure.second, shown);
    return false;
}

PortRest SerialTransport::restAtClose() const {
    // A read that runs still (the link closed from its event loop) leaves
    // the rest of its reply or block on the way.
    if (reading_ > 0) return PortRest::Rest;
    if (restMayCome() && outOfStep()) {
        // A block's rest that has come whole has gone by.
        return blockRest().known() && blockRest().gone() ? PortRest::None : PortRest::Rest;
    }
    return restMayCome() ? PortRest::LateReply : PortRest::None;
}

bool SerialTransport::fnc_Com_close() {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_Com_close"), c_.profile().link.comCloseForm,
                                         c_.identity().sInstrumentInfo);
    return errorTrap(
        site,
        [&] {
            const int p = port();
            // Kept for the next link on the port, whichever window opens it;
            // what the port holds of a block's rest goes by with it.
            if (p >= 1 && p < kComPorts) {
                const ComPortEntry& entry = g().ComPortTable[static_cast<std::size_t>(p)];
                if (entry.boInUse && entry.lOwnerToken == c_.ownerToken()) {
                    letWaitingGo();
                    serialSetPortRest(p, restAtClose(), blockRest());
                }
            }
            return fnc_Com_Sio_close(p, c_.ownerToken());
        },
        false);
}

QString SerialTransport::fnc_Com_Sendcmd(const QString& stext) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_com_Sendcmd"), c_.profile().link.comExchangeForm,
                                         c_.identity().sInstrumentInfo).quiet();
    return errorTrap(
        site,
        [&]() -> QString {
            noteQueryEnd(QueryEnd::Failed);  // until the reply says otherwise
            const QString proc = QStringLiteral("fnc_Com_Sendcmd");
            if (!portChecks(proc)) return {};
            if (stext.size() > 32766) throw ProcError(6, QStringLiteral("Overflow"));
            const QByteArray bytes = ansiBytes(stext);
            const int p = port();
            const std::shared_ptr<bool> alive = aliveToken();
            // After a timed-out query: what is still coming of its reply goes first.
            const bool settled = settleBeforeQuery();
            if (!*alive || !settled) return {};
            const QString& info = c_.identity().sInstrumentInfo;
            if (!serialPurgeInput(p)) {
                portFailed(head(QStringLiteral("Error "), proc),
                           QStringLiteral("Clear Sio Buffer  ( Com:") + QString::number(p) + QStringLiteral(" : ") +
                               stext + QStringLiteral(" )"),
                           info, 992, stext);
                return {};
            }
            const bool plain = c_.profile().link.plainExchangeHeads;
            if (serialWrite(p, bytes) != PortIo::Ok) {
                portFailed(head(plain ? QStringLiteral("Error ") : QStringLiteral("Write Error "), proc),
                           exchangeDetail(903, p, stext), info, 991, stext);
                return {};
            }
            const ReadResult r = readReply(p, Limit::BetweenBytes, timeouts_.byteGap);
            if (!*alive) return {};  // the window went away meanwhile
            switch (r.status) {
                case ReadStatus::Ok:
                    noteQueryEnd(QueryEnd::Reply);
                    return fromAnsi(r.data);
                case ReadStatus::Cancelled:
                    // The window closed during the wait: nothing to report.
                    noteQueryEnd(QueryEnd::Cancelled);
                    return {};
                case ReadStatus::Timeout:
                    noteQueryEnd(r.partial ? QueryEnd::Incomplete : QueryEnd::Silent);
                    logExchange(head(QStringLiteral("Timeout Error "), proc), 904, p, stext,
                                receivedContext(r.data));
                    return {};
                case ReadStatus::Failed:
                    portFailed(head(plain ? QStringLiteral("Error ") : QStringLiteral("Read Error "), proc),
                               exchangeDetail(903, p, stext), receivedContext(r.data), 990, stext);
                    return {};
                case ReadStatus::Overflow:
                    logExchange(head(plain ? QStringLiteral("Error ") : QStringLiteral("Read Error "), proc), 904, p,
                                stext, receivedContext(r.data),
                                QStringLiteral(" Reply longer than ") + QString::number(kMaxReplyBytes) +
                                    QStringLiteral(" bytes"));
                    return {};
            }
            return {};
        },
        QString());
}

bool SerialTransport::fnc_Com_Sendtxt(const QString& stext) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_com_Sendtxt"), c_.profile().link.comExchangeForm,
                                         c_.identity().sInstrumentInfo).quiet();
    return errorTrap(
        site,
        [&]() -> bool {
            const QString proc = QStringLiteral("fnc_Com_Sendtxt");
            if (!portChecks(proc)) return false;
            if (stext.size() > 32766) throw ProcError(6, QStringLiteral("Overflow"));
            const QByteArray bytes = ansiBytes(stext);
            if (bytes.isEmpty()) return true;
            const int p = port();
            if (serialWrite(p, bytes) != PortIo::Ok) {
                portFailed(head(QStringLiteral("Error "), proc), exchangeDetail(903, p, stext),
                           c_.identity().sInstrumentInfo, 991, stext);
                return false;
            }
            return true;
        },
        false);
}

bool SerialTransport::fnc_Com_Sendbyte(uint8_t bWert) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_com_Sendbyte"), c_.profile().link.comExchangeForm,
                                         c_.identity().sInstrumentInfo);
    return errorTrap(
        site,
        [&]() -> bool {
            const QString proc = QStringLiteral("fnc_Com_Sendbyte");
            if (!portChecks(proc)) return false;
            const int p = port();
            if (serialWrite(p, QByteArray(1, static_cast<char>(bWert))) != PortIo::Ok) {
                log(head(QStringLiteral("Error "), proc), exchangeDetail(903, p, QString(QChar(bWert))),
                    c_.identity().sInstrumentInfo, true);
                return false;
            }
            return true;
        },
        false);
}

}  // namespace trevio
