/*
 * Finds instruments by sending one UDP query, collecting the answers while the event loop runs,
 * and turning those that fit the window's model into list entries. Entries whose serial reads as 0
 * are then asked over a short TCP connection for a value from which a number is made. The
 * rediscovery runs the same search and copies the entry with the recorded serial into the global
 * instrument list and the panel. Because the waits handle events, other code can call in or delete
 * the object meanwhile; the busy flag and the QPointer checks exist for that. Failures end in
 * errorTrap, which yields false or 0.
 */
#include "link/EthDiscovery.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QUdpSocket>
#include <map>

#include "core/DebugLog.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Waits.h"
#include "link/Connection.h"
#include "link/EthCommon.h"
#include "link/EthSettings.h"
#include "link/InstrumentIdentity.h"
#include "link/Transport.h"

namespace trevio {

namespace {

// Maps each attached connection to its discovery without owning either one; the destructor of
// EthDiscovery takes its own entry out.
std::map<const Connection*, EthDiscovery*>& attachments() {
    static std::map<const Connection*, EthDiscovery*> table;
    return table;
}

QString procText(const QString& procedure, const QString& form) {
    return QStringLiteral("Error in procedure ") + procedure + QStringLiteral(" of Formular ") + form +
           QStringLiteral(" - Filename: ") + g().sProjectPath;
}

// The service word is masked here because the command that fnc_ETH_SerialNull traces contains it
// in plain text.
void trace(const QString& label, const QString& data) {
    if (g().boDebugInfo) subViewDebugInfo(label, maskServiceWord(data), false);
}

}  // namespace

EthDiscoverySetup discoverySetupFor(Connection& connection) {
    EthDiscoverySetup s;
    s.modelTag = connection.profile().tag;
    s.formName = connection.profile().formName;
    s.sModelId = connection.sModelId();
    s.iInstListIndex = connection.iInstListIndex();
    // Kept as a pointer, not a copy: log contexts show the identification as it is when they are
    // written, and the object must outlive the discovery.
    s.identity = &connection.windowIdentity();
    return s;
}

EthDiscovery::EthDiscovery(EthDiscoverySetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {}

EthDiscovery::~EthDiscovery() {
    if (attached_) {
        auto& t = attachments();
        auto it = t.find(attached_);
        // Another discovery may have replaced this one for the same connection, since attachTo
        // overwrites the entry; only an entry still pointing here is removed.
        if (it != t.end() && it->second == this) t.erase(it);
    }
}

void EthDiscovery::attachTo(Connection& connection) {
    if (attached_) attachments().erase(attached_);
    attached_ = &connection;
    attachments()[attached_] = this;
}

EthDiscovery* EthDiscovery::attachedTo(const Connection& connection) {
    auto& t = attachments();
    auto it = t.find(&connection);
    return it == t.end() ? nullptr : it->second;
}

// Returns a reference into the global list, so writes through it change the window's record
// itself. An index outside the list throws error 9.
InstListEntry& EthDiscovery::entry() const {
    const int i = setup_.iInstListIndex;
    if (i < 0 || i >= kListEntries) throw ProcError(9, QStringLiteral("Subscript out of range"));
    return g().InstrumentList[static_cast<std::size_t>(i)];
}

QString EthDiscovery::serialContext() const {
    return setup_.identity ? trimBlanks(setup_.identity->sSerial) : QString();
}

QString EthDiscovery::infoContext() const {
    return setup_.identity ? setup_.identity->sInstrumentInfo : QStringLiteral("No Instrumentinfo");
}

// The arrival handler: one record per datagram. A datagram too long for an
// identification reply, or one past the collection limit, is dropped; so is
// one without "QV" in any letter case.
void EthDiscovery::onDatagrams() {
    // One readyRead signal can stand for several datagrams, so the queue is emptied each time. The
    // socket test covers calls made when no search has a socket open.
    while (UDPSocket && UDPSocket->hasPendingDatagrams()) {
        const qint64 size = UDPSocket->pendingDatagramSize();
        if (size < 0 || size > kMaxDiscoveryDatagram ||
            answers_.size() >= static_cast<std::size_t>(kMaxDiscoveryAnswers)) {
            // Reading zero bytes discards the datagram. Without this read it would stay pending
            // and the loop would never end.
            UDPSocket->readDatagram(nullptr, 0);
            continue;
        }
        const QNetworkDatagram d = UDPSocket->receiveDatagram(kMaxDiscoveryDatagram);
        const QByteArray text = d.data();
        if (!text.toUpper().contains("QV")) continue;
        bool ok = false;
        const quint32 v4 = d.senderAddress().toIPv4Address(&ok);
        const QString address = ok ? QHostAddress(v4).toString() : d.senderAddress().toString();
        const quint16 port = static_cast<quint16>(d.senderPort());
        answers_.push_back({address, port, text});
        // This text keeps each accepted answer, including those that listAnswers later passes over
        // because of their model or form.
        sUdpReplies += address + QLatin1Char(';') + QString::number(port) + QLatin1Char(';') +
                       QString::fromLatin1(text) + g().sCrLf;
    }
}

// Builds the list from the collected answers, in arrival order. Each answer
// is one record: its text up to its first CR LF, without the last character.
// A record that cannot be taken apart (fewer than three commas, a serial
// number too large to read) is passed over. At most kEthDevices entries.
void EthDiscovery::listAnswers(int32_t lPortnummer, bool* overflow) {
    const QString modelId = setup_.sModelId.toUpper();
    for (const Answer& a : answers_) {
        QByteArray bytes = a.text;
        const qsizetype crlf = bytes.indexOf("\r\n");
        if (crlf >= 0) bytes.truncate(crlf);
        if (bytes.isEmpty()) continue;
        bytes.chop(1);
        const QString replyText = QString::fromLatin1(bytes);
        const QString record = a.address + QLatin1Char(';') + QString::number(a.port) + QLatin1Char(';') + replyText;

        // Example: "AB,QV5,1234,1.07" has lost its last character and is "AB,QV5,1234,1.0".
        // Cutting after the first comma leaves "QV5,1234,1.0", so the model is "QV5" and the
        // serial "1234". The serial must be followed by a comma, hence the need for three.
        QString rest = replyText;
        const qsizetype first = rest.indexOf(QLatin1Char(','));
        if (first >= 0) rest = rest.mid(first + 1);
        const qsizetype afterModel = rest.indexOf(QLatin1Char(','));
        if (afterModel < 0) continue;
        const QString model = rest.left(afterModel);
        rest = rest.mid(afterModel + 1);
        const qsizetype afterSerial = rest.indexOf(QLatin1Char(','));
        if (afterSerial < 0) continue;
        const QString serial = rest.left(afterSerial);
        try {
            // Called only for its exception. A serial that overflows would otherwise throw in the
            // later loops over the list and end the whole search instead of costing one record.
            ethValue(serial);
        } catch (const ProcError&) {
            continue;
        }
        // The model from the answer must occur within the window's identification text, not the
        // other way round; letter case does not matter.
        if (!modelId.contains(model.toUpper())) continue;
        // iEthDeviceCount is the last used index, so 32 means full. The test follows the model
        // check, so answers from other models never count as overflow.
        if (iEthDeviceCount >= kEthDevices - 1) {
            *overflow = true;
            return;
        }
        ++iEthDeviceCount;
        EthDeviceEntry& e = EthDeviceList[static_cast<std::size_t>(iEthDeviceCount)];
        e.sIPAdress = fixedField(a.address, 80);
        e.sDeviceName = model;
        e.sSerialNo = serial;
        e.lIPPort = lPortnummer;
        e.sListText = fixedField(trimBlanks(record), 80);
    }
}

void EthDiscovery::subETH_FindAllDevices(int32_t lPortnummer) {
    // A button or timer handler can call this again while the wait below handles events. The
    // second call leaves the list and the running search untouched.
    if (boDiscoveryBusy) return;
    const TrapSite site = TrapSite::module(QStringLiteral("subETH_FindAllDevices"), setup_.modelTag,
                                           QStringLiteral("-"));
    bool overflow = false;
    const bool done = errorTrap(
        site,
        [&]() -> bool {
            subBusyOn();
            boDiscoveryBusy = true;
            sUdpReplies.clear();
            answers_.clear();
            // Every way out closes the socket and gives the pointer back.
            struct Exit {
                // The object may be deleted during a wait, so its members are touched only while
                // the QPointer is still set. subBusyOff runs in either case to match subBusyOn.
                QPointer<EthDiscovery> d;
                ~Exit() {
                    if (d) {
                        d->UDPSocket.reset();
                        d->boDiscoveryBusy = false;
                    }
                    subBusyOff();
                }
            } exit{this};
            if (lPortnummer < 1 || lPortnummer > 65535) {
                // Set before the throw so that fnc_ETH_FindInstrument sees an empty list and not
                // the entries of an earlier search.
                iEthDeviceCount = -1;
                checkEthPort(lPortnummer);
            }
            // QHostAddress parses numeric addresses only and does no name lookup; a host name
            // gives a null address and is refused below.
            const QHostAddress target(ethDiscoveryAddress());
            if (target.isNull() || target.protocol() != QAbstractSocket::IPv4Protocol) {
                iEthDeviceCount = -1;
                throw ProcError(10014, QStringLiteral("Invalid discovery address"));
            }
            UDPSocket = std::make_unique<QUdpSocket>();
            // A proxy set for the application would otherwise be used; the query has to go
            // straight to the network.
            UDPSocket->setProxy(QNetworkProxy::NoProxy);
            connect(UDPSocket.get(), &QUdpSocket::readyRead, this, &EthDiscovery::onDatagrams);
            // Port 0 lets the system choose a free local port; the instruments' answers come back
            // to that port.
            if (!UDPSocket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
                throw ProcError(10048, UDPSocket->errorString());
            }
            const QByteArray query("*IDN?;");
            if (UDPSocket->writeDatagram(query, target, static_cast<quint16>(lPortnummer)) != query.size()) {
                throw ProcError(10013, UDPSocket->errorString());
            }
            const QPointer<EthDiscovery>& self = exit.d;
            subWaitMs(static_cast<long>(times_.collect.count()), QStringLiteral("Broadcast"), this);
            if (!self) return false;
            // Take what has arrived up to now, then close: nothing is
            // recorded after the collection time.
            onDatagrams();
            // The serial queries below run the event loop again, so an open socket would let late
            // answers still reach onDatagrams.
            UDPSocket.reset();
            iEthDeviceCount = -1;
            listAnswers(lPortnummer, &overflow);
            const int last = iEthDeviceCount;
            for (int i = 0; i <= last; ++i) {
                EthDeviceEntry& e = EthDeviceList[static_cast<std::size_t>(i)];
                // A serial text without a leading number also reads as 0 and is therefore queried
                // too. If the query fails, the entry gets "0".
                if (ethValue(e.sSerialNo) != 0) continue;
                e.sSerialNo = QString::number(fnc_ETH_SerialNull(e.sIPAdress, e.lIPPort));
                if (!self) return false;
            }
            return true;
        },
        false);
    // Reported after the trap instead of thrown inside it, so that the serial queries for the
    // listed entries are not cut short.
    if (done && overflow) {
        // More instruments answered than the list holds: the first 33 are
        // listed and complete; the user is told that the list is not.
        logTrappedError(site, 9, QStringLiteral("Subscript out of range"));
    }
}

bool EthDiscovery::fnc_ETH_FindInstrument() {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_ETH_FindInstrument"), setup_.formName,
                                         QStringLiteral("-"));
    return errorTrap(
        site,
        [&]() -> bool {
            subBusyOn();
            struct Exit {
                ~Exit() { subBusyOff(); }
            } exit;
            InstListEntry& own = entry();
            QPointer<EthDiscovery> self(this);
            subETH_FindAllDevices(own.lIPPort);
            if (!self) return false;
            if (panel_.clearList) panel_.clearList();
            if (iEthDeviceCount < 0) {
                if (panel_.setListText) panel_.setListText(QStringLiteral("   ---"));
                return false;
            }
            // Serials are compared as numbers, so "00123" and "123" are the same instrument.
            const double wanted = ethValue(own.sSerialNo);
            QString panelText = QStringLiteral("->  Not set");
            bool found = false;
            for (int i = 0; i <= iEthDeviceCount; ++i) {
                const EthDeviceEntry& e = EthDeviceList.at(static_cast<std::size_t>(i));
                const QString listText = trimBlanks(e.sListText);
                if (panel_.addItem) panel_.addItem(listText);
                // The entry is added to the panel before this test and the loop ends at the first
                // match, so the panel shows the entries up to and including the match.
                if (ethValue(e.sSerialNo) != wanted) continue;
                own.sIPAdress = fixedField(e.sIPAdress, 80);
                own.lIPPort = e.lIPPort;
                own.sDeviceName = fixedField(e.sDeviceName, 40);
                panelText = listText;
                if (panel_.setAddress) panel_.setAddress(trimBlanks(e.sIPAdress));
                if (panel_.setPort) panel_.setPort(QString::number(e.lIPPort));
                found = true;
                break;
            }
            if (panel_.setListText) panel_.setListText(panelText);
            return found;
        },
        false);
}

int64_t EthDiscovery::fnc_ETH_SerialNull(const QString& sIPAdr, int32_t lPort) {
    const TrapSite site = TrapSite::form(QStringLiteral("fnc_ETH_SerialNull"), setup_.formName,
                                         QStringLiteral("-")).quiet();
    return errorTrap(
        site,
        [&]() -> int64_t {
            checkEthPort(lPort);
            QTcpSocket socket;
            socket.setProxy(QNetworkProxy::NoProxy);
            QByteArray received;
            // Collects the bytes as they arrive, because a reply may come in several pieces; the
            // loop below only looks at what has been gathered.
            connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
            socket.connectToHost(trimBlanks(sIPAdr), static_cast<quint16>(lPort));
            EventPump pump;
            QElapsedTimer clock;
            clock.start();
            while (socket.state() != QAbstractSocket::ConnectedState) {
                // connectToHost leaves this state at once, so finding the socket in it again means
                // that the attempt has failed.
                if (socket.state() == QAbstractSocket::UnconnectedState) return 0;  // refused
                // The pump's tick wakes the loop even when the socket is silent, so this limit is
                // checked regularly.
                if (clock.elapsed() > times_.connect.count()) return 0;
                pump.once();
            }
            const QString text = QStringLiteral(":SERV:MODE ") + ethServiceWord() +
                                 QStringLiteral(";:DISP:TROT:ADJ?") + g().sCr + g().sCr;
            socket.write(text.toLatin1());
            socket.flush();
            // The reply gets its full time limit, however long the connection took.
            clock.restart();
            QByteArray reply;
            for (;;) {
                // Tested before the connection state and the clock, so a complete reply still
                // counts when the instrument closes the link right after sending it.
                if (ethReplyEnd(received) >= 0) {
                    reply = ethReplyText(received);
                    break;
                }
                // Too many bytes without an end mark leave reply empty, which is handled below
                // like no answer.
                if (received.size() > kMaxReplyBytes) break;
                if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) break;
                if (clock.elapsed() > times_.reply.count()) {
                    subErrorLog(procText(QStringLiteral("fnc_ETH_Sendcmd"), setup_.formName),
                                QStringLiteral(" Timeout Error"), infoContext(), true);
                    break;
                }
                pump.once();
            }
            trace(QStringLiteral("SND: "), text);
            trace(QStringLiteral("RSD: "), QString::fromLatin1(reply));
            socket.abort();
            if (reply.isEmpty()) {
                subErrorLog(procText(QStringLiteral("fnc_ETH_SerialNull"), setup_.formName),
                            QStringLiteral(" Instrument not found"), serialContext(), false);
                return 0;
            }
            // A reply of "0" becomes "9999990", so even an adjustment of zero yields a serial
            // other than 0. A reply of "12.5" gives 99999912.5, rounded to the even 99999912.
            const auto serial = syntheticSerial(ethValue(QString::fromLatin1(reply)));
            if (!serial) throw ProcError(6, QStringLiteral("Overflow"));
            return *serial;
        },
        int64_t{0});
}

}  // namespace trevio
