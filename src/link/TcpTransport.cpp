#include "link/TcpTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Version.h"
#include "core/Waits.h"
#include "link/Connection.h"
#include "link/EthCommon.h"
#include "link/EthDiscovery.h"
#include "link/EthSettings.h"
#include "link/Identification.h"
#include "link/ReadPoll.h"

namespace trevio {

namespace {

// The socket's complaint when a send finds no connection.
const QString kBadState =
    QStringLiteral("Wrong protocol or connection state for the requested transaction or request");

void trace(const QString& label, const QString& data) {
    if (g().boDebugInfo) subViewDebugInfo(label, maskServiceWord(data), false);
}

// Sets a flag for the length of a scope.
struct HoldFlag {
    bool& flag;
    explicit HoldFlag(bool& f) : flag(f) { flag = true; }
    ~HoldFlag() { flag = false; }
};

}  // namespace

TcpTransport::TcpTransport(Connection& connection) : c_(connection) {}

TcpTransport::~TcpTransport() = default;

QString TcpTransport::procText(const QString& procedure) const {
    return QStringLiteral("Error in procedure ") + procedure + QStringLiteral(" of Formular ") +
           c_.profile().formName + QStringLiteral(" - Filename: ") + g().sProjectPath;
}

QString TcpTransport::where() const {
    const InstListEntry& e = c_.entry();
    return trimBlanks(e.sIPAdress) + QLatin1Char(':') + QString::number(e.lIPPort);
}

QString TcpTransport::connectFailure() const {
    if (TCPSocket && TCPSocket->state() == QAbstractSocket::UnconnectedState) {
        if (TCPSocket->error() == QAbstractSocket::ConnectionRefusedError) return fncText(983);
        return TCPSocket->errorString();
    }
    return fncText(984).arg(secondsText(timeouts_.total));
}

bool TcpTransport::connected() const {
    return TCPSocket && TCPSocket->state() == QAbstractSocket::ConnectedState;
}

EthDiscovery& TcpTransport::discovery() {
    if (EthDiscovery* d = EthDiscovery::attachedTo(c_)) return *d;
    if (!ownDiscovery_) ownDiscovery_ = std::make_unique<EthDiscovery>(discoverySetupFor(c_));
    EthDiscoveryTimes t = ownDiscovery_->times();
    t.connect = timeouts_.total;
    t.reply = timeouts_.total;
    ownDiscovery_->setTimes(t);
    return *ownDiscovery_;
}

void TcpTransport::onDataArrival() {
    if (TCPSocket && !inSocket_) sEthReceive_ += TCPSocket->readAll();
}

void TcpTransport::leaveInSocket(bool on) {
    if (inSocket_ == on) return;
    inSocket_ = on;
    // Left in the socket, Qt's buffer holds little: the rest stays with the
    // system until readInto takes it into its caller's buffer.
    if (TCPSocket) TCPSocket->setReadBufferSize(on ? kSocketBufferBytes : 0);
}

void TcpTransport::takeIntoReceive() {
    if (!inSocket_) return;
    leaveInSocket(false);
    if (TCPSocket) sEthReceive_ += TCPSocket->readAll();
}

qsizetype TcpTransport::takeFromSocket(char* to, qsizetype max) {
    if (!TCPSocket) return -1;
    // Qt's buffer holds what arrived before what the system still holds.
    if (TCPSocket->bytesAvailable() > 0) return std::max<qint64>(TCPSocket->read(to, max), 0);
    if (!connected()) return 0;
    const ssize_t n = ::recv(static_cast<int>(TCPSocket->socketDescriptor()), to, static_cast<std::size_t>(max),
                             MSG_DONTWAIT);
    // Nothing now, or the end of the connection, which the socket sees
    // itself once the event loop runs.
    return n > 0 ? static_cast<qsizetype>(n) : 0;
}

// Closes the socket (what was handed to it is passed on first) and starts
// with a fresh one, whatever state the old one was in.
void TcpTransport::resetSocket() {
    inSocket_ = false;
    if (TCPSocket) {
        TCPSocket->disconnect(this);
        if (TCPSocket->state() == QAbstractSocket::ConnectedState) TCPSocket->flush();
        TCPSocket->abort();
        TCPSocket.reset();
    }
}

// Waits until the socket is connected, the time limit has passed or the
// connection was refused.
bool TcpTransport::waitConnected() {
    QPointer<TcpTransport> self(this);
    EventPump pump;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!TCPSocket) return false;
        const auto state = TCPSocket->state();
        if (state == QAbstractSocket::ConnectedState) return true;
        if (state == QAbstractSocket::UnconnectedState) return false;
        if (clock.elapsed() > timeouts_.total.count()) return false;
        pump.once();
        if (!self) return false;
    }
}

bool TcpTransport::fnc_ETH_open() {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_ETH_open"), c_.profile().formName, QStringLiteral("-"));
    return errorTrap(
        site,
        [&]() -> bool {
            InstListEntry& entry = c_.entry();
            broken_ = false;
            linkUp_ = false;
            lossReported_ = false;
            resetExchangeState();
            int reconnects = 0;
            // Why the last attempt did not reach the recorded instrument.
            QString cause;
            QPointer<TcpTransport> self(this);
            for (;;) {
                resetSocket();
                checkEthPort(entry.lIPPort);
                const QString address = trimBlanks(entry.sIPAdress);
                const QString at = where();
                TCPSocket = std::make_unique<QTcpSocket>();
                TCPSocket->setProxy(QNetworkProxy::NoProxy);  // an instrument is reached directly
                connect(TCPSocket.get(), &QTcpSocket::readyRead, this, &TcpTransport::onDataArrival);
                TCPSocket->connectToHost(address, static_cast<quint16>(entry.lIPPort));
                const bool up = waitConnected();
                if (!self) return false;
                // Each command and query goes out at once, without waiting for
                // the acknowledgement of the one before (no Nagle delay).
                if (up) TCPSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

                bool rediscover = false;
                if (up) {
                    QString reply;
                    {
                        HoldFlag hold(c_.boLinkOpen);
                        // A failed identification is logged here and told
                        // once, with its cause, should the instrument stay
                        // out of reach: the boxes of this link wait for that
                        // (those of every other window, and of the window's
                        // own commands, do not).
                        const HeldMessageBoxes told(c_.ownerToken());
                        reply = c_.fnc_Sendcmd(QStringLiteral("*idn?") + g().sCr);
                    }
                    if (!self) return false;
                    broken_ = false;
                    if (reply.isEmpty()) {
                        cause = connected() ? fncText(985).arg(secondsText(timeouts_.total))
                                            : (TCPSocket ? TCPSocket->errorString() : QString());
                        rediscover = true;
                    } else {
                        QString rest = reply;
                        const qsizetype semi = rest.indexOf(QLatin1Char(';'));
                        if (semi >= 0) rest = rest.mid(semi + 1);
                        auto field = [&rest]() {
                            const qsizetype comma = rest.indexOf(QLatin1Char(','));
                            if (comma < 0) throw ProcError(5, QStringLiteral("Invalid procedure call or argument"));
                            QString f = rest.left(comma);
                            rest = rest.mid(comma + 1);
                            return f;
                        };
                        const QString fields = rest;
                        field();
                        const QString model = field();
                        QString serial = field();
                        const bool unrecorded = trimBlanks(entry.sDeviceName).isEmpty();
                        const bool recordedModel =
                            trimBlanks(model).toUpper() == trimBlanks(entry.sDeviceName).toUpper();
                        // An instrument of a model this window does not support
                        // gets nothing but its identification query. Where the
                        // entry records another instrument, the recorded one
                        // may have moved: the search below looks for it.
                        const bool supported = windowSupportsModel(c_.sModelId(), model);
                        if (!supported && (unrecorded || recordedModel)) {
                            closeSocket();
                            acceptSupportedInstrument(identificationFields(fields), c_.sModelId());
                            return false;
                        }
                        if (supported && ethValue(serial) == 0) {
                            // Asked directly, so that the debug log shows the
                            // exchange with the service word masked.
                            const QString text = QStringLiteral(":SERV:MODE ") + ethServiceWord() +
                                                 QStringLiteral(";:DISP:TROT:ADJ?") + g().sCr + g().sCr;
                            const QString adj = fnc_ETH_Sendcmd(text);
                            if (!self) return false;
                            trace(QStringLiteral("SND: "), text);
                            trace(QStringLiteral("RSD: "), adj);
                            if (!adj.isEmpty()) {
                                try {
                                    if (const auto s = syntheticSerial(ethValue(adj))) serial = QString::number(*s);
                                } catch (const ProcError&) {
                                    // too large to read: the serial stays 0
                                }
                            }
                        }
                        // An entry that records no instrument (its address was
                        // typed) takes the one that answers at the address.
                        if (unrecorded) {
                            entry.sDeviceName = fixedField(trimBlanks(model).toUpper(), 40);
                            entry.sSerialNo = fixedField(trimBlanks(serial), 40);
                        }
                        if (unrecorded || (recordedModel && ethValue(serial) == ethValue(entry.sSerialNo))) {
                            resetExchangeState();
                            linkUp_ = true;
                            return true;
                        }
                        cause = fncText(986).arg(trimBlanks(model), trimBlanks(serial));
                        rediscover = true;
                    }
                } else {
                    cause = connectFailure();
                    resetSocket();
                    if (ethValue(entry.sSerialNo) == 0) {
                        const int answer =
                            ui().messageBox(QStringLiteral("Instrument not found. IP: ") + address +
                                                QStringLiteral(" Search for it?"),
                                            vbYesNo, QStringLiteral("Open Port"));
                        if (answer != vbYes) {
                            resetSocket();
                            return false;
                        }
                    }
                    rediscover = true;
                }

                if (rediscover) {
                    const bool found = discovery().fnc_ETH_FindInstrument();
                    if (!self) return false;
                    if (found && reconnects < maxReconnects_) {
                        ++reconnects;
                        continue;
                    }
                    // The box says where the instrument was not reached,
                    // why, and that the search did not help.
                    resetSocket();
                    logAndTell(QStringLiteral("fnc_ETH_open"), QStringLiteral(" Instrument not found"),
                               trimBlanks(c_.identity().sSerial),
                               fncText(980).arg(at, cause) + QLatin1Char(' ') + fncText(found ? 982 : 981));
                    return false;
                }
            }
        },
        false);
}

bool TcpTransport::fnc_ETH_close() {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_ETH_close"), c_.profile().formName, QStringLiteral("-"));
    return errorTrap(
        site,
        [&]() -> bool {
            closeSocket();
            return true;
        },
        false);
}

void TcpTransport::closeSocket() {
    linkUp_ = false;
    if (TCPSocket && TCPSocket->state() == QAbstractSocket::ConnectedState) {
        // What was sent (the unlock of the close) is passed on whole; what has
        // arrived is taken, so that the socket closes with a plain end of
        // the connection and not with a reset that may drop the last bytes.
        TCPSocket->flush();
        if (TCPSocket->bytesToWrite() > 0) TCPSocket->waitForBytesWritten(kCloseWriteMs);
        discardInput();
    }
    resetSocket();
}

void TcpTransport::takeArrivedNow() {
    takeIntoReceive();
    // What the system holds for the socket, without running the event loop.
    while (TCPSocket && TCPSocket->waitForReadyRead(0)) {
    }
    if (TCPSocket) sEthReceive_ += TCPSocket->readAll();
}

void TcpTransport::discardInput() {
    takeIntoReceive();
    sEthReceive_.clear();
    if (!TCPSocket) return;
    // Takes what the system holds for the socket without running the event loop.
    while (TCPSocket->waitForReadyRead(0)) TCPSocket->readAll();
    TCPSocket->readAll();
}

void TcpTransport::logAndTell(const QString& procedure, const QString& detail, const QString& context,
                              const QString& told) const {
    subErrorLog(procText(procedure), detail, context, false);
    if (!messageBoxesHeld(c_.ownerToken()))
        ui().messageBox(told + QStringLiteral("\r\n\r\nError logged in File: ") + errorLogPath(), vbOKOnly,
                        QLatin1String(kProgramTitle));
}

bool TcpTransport::reportLoss(const QString& procedure) {
    if (!linkUp_ || lossReported_ || connected()) return false;
    lossReported_ = true;
    const QString cause = TCPSocket ? TCPSocket->errorString() : QString();
    subErrorLog(procText(procedure), QStringLiteral(" Connection lost: ") + cause + QStringLiteral(" (") + where() +
                    QLatin1Char(')'),
                c_.identity().sInstrumentInfo, true);
    return true;
}

void TcpTransport::tellRest(const QString& text, bool show) {
    subErrorLog(procText(QStringLiteral("fnc_ETH_Sendcmd")), text, c_.identity().sInstrumentInfo, show);
}

Transport::Look TcpTransport::takeArrived(QByteArray& to, std::chrono::milliseconds /*wait*/) {
    QPointer<TcpTransport> self(this);
    takeIntoReceive();
    if (sEthReceive_.isEmpty()) {
        if (!connected() && (!TCPSocket || TCPSocket->bytesAvailable() == 0)) return Look::Failed;
        // Nothing waiting: one tick of the event loop, which brings what arrives.
        EventPump pump;
        pump.once();
        if (!self) return Look::Cancelled;
    }
    to += sEthReceive_;
    sEthReceive_.clear();
    return Look::Taken;
}

QString TcpTransport::fnc_ETH_Sendcmd(const QString& stext) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_ETH_Sendcmd"), c_.profile().formName,
                                         QStringLiteral("-")).quiet();
    return errorTrap(
        site,
        [&]() -> QString {
            noteQueryEnd(QueryEnd::Failed);  // until the reply says otherwise
            takeIntoReceive();
            if (!connected()) {
                reportLoss(QStringLiteral("fnc_ETH_Sendcmd"));
                if (!c_.profile().link.ethQuerySendsUnchecked) return QString();
                // This window's query sends without asking the socket first;
                // the send fails.
                sEthReceive_.clear();
                throw ProcError(40006, kBadState);
            }
            QPointer<TcpTransport> self(this);
            // After a timed-out query: what is still coming of its reply goes first.
            const bool settled = settleBeforeQuery();
            if (!self || (!settled && connected())) return QString();
            if (!connected()) {
                reportLoss(QStringLiteral("fnc_ETH_Sendcmd"));
                return QString();
            }
            sEthReceive_.clear();
            const QByteArray bytes = stext.toLatin1();
            if (TCPSocket->write(bytes) != bytes.size()) throw ProcError(40006, TCPSocket->errorString());
            TCPSocket->flush();
            const WaitScope scope(c_.waitOwner());
            EventPump pump;
            // The limit counts the instrument's silence alone, and a reply
            // that has arrived is taken before it is judged.
            const SilenceClock clock;
            const auto sent = clock.now();
            for (;;) {
                if (clock.since(sent) > timeouts_.total) takeArrivedNow();
                if (ethReplyEnd(sEthReceive_) >= 0) {
                    noteQueryEnd(QueryEnd::Reply);
                    return QString::fromLatin1(ethReplyText(sEthReceive_));
                }
                if (sEthReceive_.size() > kMaxReplyBytes) {
                    broken_ = true;
                    subErrorLog(procText(QStringLiteral("fnc_ETH_Sendcmd")),
                                QStringLiteral(" Reply longer than ") + QString::number(kMaxReplyBytes) +
                                    QStringLiteral(" bytes"),
                                c_.identity().sInstrumentInfo, true);
                    return QString();
                }
                if (clock.since(sent) > timeouts_.total) {
                    noteQueryEnd(sEthReceive_.isEmpty() ? QueryEnd::Silent : QueryEnd::Incomplete);
                    logAndTell(QStringLiteral("fnc_ETH_Sendcmd"), QStringLiteral(" Timeout Error"),
                               c_.identity().sInstrumentInfo,
                               QStringLiteral("Timeout Error: no answer from ") + where() + QStringLiteral(" within ") +
                                   secondsText(timeouts_.total) + QStringLiteral(" s"));
                    return QString();
                }
                // A dropped connection ends the wait once the bytes it left
                // have been taken.
                if (!connected() && (!TCPSocket || TCPSocket->bytesAvailable() == 0)) {
                    reportLoss(QStringLiteral("fnc_ETH_Sendcmd"));
                    return QString();
                }
                pump.once();
                if (!self) return QString();
                if (scope.cancelled()) {
                    // The window closed during the wait: nothing to report.
                    noteQueryEnd(QueryEnd::Cancelled);
                    return QString();
                }
            }
        },
        QString());
}

bool TcpTransport::fnc_ETH_Sendtxt(const QString& stext) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_ETH_Sendtxt"), c_.profile().formName,
                                         QStringLiteral("-")).quiet();
    return errorTrap(
        site,
        [&]() -> bool {
            takeIntoReceive();
            if (!connected()) {
                reportLoss(QStringLiteral("fnc_ETH_Sendtxt"));
                return false;
            }
            sEthReceive_.clear();
            const QByteArray bytes = stext.toLatin1();
            if (TCPSocket->write(bytes) != bytes.size()) throw ProcError(40006, TCPSocket->errorString());
            TCPSocket->flush();
            return true;
        },
        false);
}

bool TcpTransport::purge() {
    takeIntoReceive();
    QCoreApplication::processEvents();
    if (TCPSocket) sEthReceive_ += TCPSocket->readAll();
    sEthReceive_.clear();
    return connected();
}

TcpTransport::Wait TcpTransport::waitForData(std::chrono::milliseconds gap, qsizetype have) {
    QPointer<TcpTransport> self(this);
    EventPump pump;
    const SilenceClock clock;
    const auto from = clock.now();
    for (;;) {
        if (clock.since(from) > gap) takeArrivedNow();
        if (sEthReceive_.size() > have) return Wait::Data;
        if (!connected() && (!TCPSocket || TCPSocket->bytesAvailable() == 0)) return Wait::Closed;
        if (clock.since(from) > gap) return Wait::Timeout;
        pump.once();
        if (!self) return Wait::Closed;
    }
}

ReadResult TcpTransport::readLine() {
    takeIntoReceive();
    ReplyFramer framer;
    for (;;) {
        const qsizetype used = framer.feed(sEthReceive_.constData(), sEthReceive_.size());
        sEthReceive_.remove(0, used);
        if (framer.complete()) return {ReadStatus::Ok, framer.text()};
        if (framer.text().size() > kMaxReplyBytes) {
            broken_ = true;
            return {ReadStatus::Overflow, framer.text().left(kMaxReplyBytes)};
        }
        switch (waitForData(timeouts_.byteGap, 0)) {
            case Wait::Data: break;
            case Wait::Timeout: return {ReadStatus::Timeout, framer.text()};
            case Wait::Closed: return {noteRawFailure(), framer.text()};
        }
    }
}

ReadResult TcpTransport::readSome(qsizetype max, std::chrono::milliseconds wait) {
    if (max <= 0) return {};
    takeIntoReceive();
    if (sEthReceive_.isEmpty()) {
        // The data-arrival event fills the receive text while the event loop runs.
        if (waitForData(wait, 0) == Wait::Closed && sEthReceive_.isEmpty()) return {noteRawFailure(), {}};
    } else {
        // Bytes are waiting: the events that came meanwhile run, without a
        // wait for more.
        QCoreApplication::processEvents();
    }
    const qsizetype take = std::min(max, sEthReceive_.size());
    ReadResult r{ReadStatus::Ok, sEthReceive_.left(take)};
    sEthReceive_.remove(0, take);
    r.partial = take > 0;
    return r;
}

ReadInto TcpTransport::readInto(char* to, qsizetype max, std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    if (max <= 0) return {ReadStatus::Ok, 0};
    // What the receive text holds came before what the socket holds.
    if (!sEthReceive_.isEmpty()) {
        const qsizetype take = std::min(max, sEthReceive_.size());
        std::memcpy(to, sEthReceive_.constData(), static_cast<std::size_t>(take));
        sEthReceive_.remove(0, take);
        return {ReadStatus::Ok, take};
    }
    leaveInSocket(true);
    QPointer<TcpTransport> self(this);
    // While the bytes stream in, the events that came meanwhile run every
    // few milliseconds, without a wait for more.
    if (Clock::now() - lastEvents_ >= kEventInterval) {
        QCoreApplication::processEvents();
        if (!self) return {ReadStatus::Cancelled, 0};
        lastEvents_ = Clock::now();
    }
    if (const qsizetype n = takeFromSocket(to, max); n > 0) return {ReadStatus::Ok, n};
    EventPump pump;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!connected() && (!TCPSocket || TCPSocket->bytesAvailable() == 0)) return {noteRawFailure(), 0};
        if (clock.elapsed() > wait.count()) return {ReadStatus::Ok, 0};
        pump.once();
        if (!self) return {ReadStatus::Cancelled, 0};
        lastEvents_ = Clock::now();
        if (const qsizetype n = takeFromSocket(to, max); n > 0) return {ReadStatus::Ok, n};
    }
}

bool TcpTransport::pendingHolds(char b, std::chrono::milliseconds wait) {
    takeIntoReceive();
    if (sEthReceive_.contains(b)) return true;
    waitForData(wait, sEthReceive_.size());
    return sEthReceive_.contains(b);
}

void registerTcpTransport() {
    registerTransport(TransportKind::Ethernet,
                      [](Connection& c) -> std::unique_ptr<Transport> { return std::make_unique<TcpTransport>(c); });
}

}  // namespace trevio
