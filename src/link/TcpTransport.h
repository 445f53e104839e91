// The Ethernet transport of an instrument window: one TCP connection to the
// instrument's command port (the list entry's address and port). Opening it
// checks the instrument's model and serial number against the entry and,
// when the instrument is not there or is another one, finds it again by
// discovery and connects to its new address. Commands end in CR (the
// connection layer appends it); a reply is complete once LF directly
// followed by CR has arrived, and is the text before the first LF. Every wait
// lets the event loop run; received bytes reach the receive buffer only then.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

#include "link/Transport.h"

class QTcpSocket;

namespace trevio {

class EthDiscovery;

class TcpTransport : public QObject, public Transport {
public:
    explicit TcpTransport(Connection& connection);
    ~TcpTransport() override;

    bool open() override { return fnc_ETH_open(); }
    bool close() override { return fnc_ETH_close(); }
    QString query(const QString& text) override { return fnc_ETH_Sendcmd(text); }
    bool command(const QString& text) override { return fnc_ETH_Sendtxt(text); }
    bool purge() override;
    ReadResult readLine() override;
    ReadResult readSome(qsizetype max, std::chrono::milliseconds wait) override;
    ReadInto readInto(char* to, qsizetype max, std::chrono::milliseconds wait) override;
    bool pendingHolds(char b, std::chrono::milliseconds wait) override;
    bool broken() const override { return broken_; }
    bool lost() const override { return lossReported_; }
    QString linkPlace() const override { return where(); }
    int64_t slowestBytesPerSecond() const override { return kSlowestPacketRate; }
    std::chrono::milliseconds replyLimit() const override { return timeouts_.total; }
    void discardInput() override;

    // Connects to the entry's address and port and accepts the instrument
    // when its model and serial number are the entry's; otherwise, or when
    // nothing answers, rediscovers it (at most maxReconnects() times).
    bool fnc_ETH_open();
    // Closes the socket (what was sent is passed on first).
    bool fnc_ETH_close();
    // Query: empties the receive buffer, sends, waits for the whole reply
    // (timeouts().total in all); "" when not connected or on failure.
    QString fnc_ETH_Sendcmd(const QString& stext);
    // Command: empties the receive buffer and sends; false when not connected.
    bool fnc_ETH_Sendtxt(const QString& stext);

    // True while the socket is connected.
    bool connected() const;
    // The socket of the link (null while none is open).
    QTcpSocket* socket() const { return TCPSocket.get(); }
    // The bytes received since the last send, in arrival order (outside a
    // block's samples, which readInto takes from the socket itself).
    const QByteArray& sEthReceive() const { return sEthReceive_; }

    // The discovery used for rediscovery: the one attached to the window's
    // connection, else one of this transport's own.
    EthDiscovery& discovery();

    // How many further connections one opening may start after
    // rediscoveries.
    static constexpr int kDefaultMaxReconnects = 3;
    void setMaxReconnects(int n) { maxReconnects_ = n; }
    int maxReconnects() const { return maxReconnects_; }

protected:
    Look takeArrived(QByteArray& to, std::chrono::milliseconds wait) override;
    void tellRest(const QString& text, bool show) override;

private:
    void onDataArrival();
    // readInto leaves what arrives in the socket, for it to take straight
    // into its caller's buffer; every other verb first moves it to the
    // receive text, which then fills as before.
    void takeIntoReceive();
    // takeIntoReceive, and what has arrived at the system since, without
    // running the event loop: before a limit is judged.
    void takeArrivedNow();
    void leaveInSocket(bool on);
    // Bytes of the socket that a readInto may take now: Qt's buffer first,
    // then the system's. -1: the connection ended.
    qsizetype takeFromSocket(char* to, qsizetype max);
    void resetSocket();
    void closeSocket();
    // Once per link: a link whose connection the instrument or the network
    // dropped is logged and shown with the socket's reason.
    bool reportLoss(const QString& procedure);
    // A raw verb found the connection ended: the block reader that called it
    // tells the loss, so it is not told again, and nothing more is sent.
    ReadStatus noteRawFailure() {
        if (linkUp_) lossReported_ = true;
        return ReadStatus::Failed;
    }
    static constexpr int kCloseWriteMs = 1000;
    // Qt's buffer while bytes are left in the socket, and how often a
    // readInto runs the event loop while they stream in.
    static constexpr qint64 kSocketBufferBytes = 1 << 18;
    static constexpr std::chrono::milliseconds kEventInterval{5};
    bool waitConnected();
    enum class Wait { Data, Timeout, Closed };
    Wait waitForData(std::chrono::milliseconds gap, qsizetype have);
    QString procText(const QString& procedure) const;
    // The entry's address and port, as "127.0.0.1:50000".
    QString where() const;
    // Why the connection wait ended without a connection: refused, another
    // failure of the socket, or none within the limit.
    QString connectFailure() const;
    // Logs an entry with the procedure's own detail text, without its box,
    // and shows `told` in its place: the failure with its cause and where.
    void logAndTell(const QString& procedure, const QString& detail, const QString& context,
                    const QString& told) const;

    Connection& c_;
    std::unique_ptr<QTcpSocket> TCPSocket;
    QByteArray sEthReceive_;
    std::unique_ptr<EthDiscovery> ownDiscovery_;
    int maxReconnects_ = kDefaultMaxReconnects;
    bool broken_ = false;
    bool linkUp_ = false;        // opened and not closed since
    bool lossReported_ = false;  // the loss of this link was reported
    bool inSocket_ = false;      // received bytes are left in the socket (readInto)
    std::chrono::steady_clock::time_point lastEvents_{};  // the event loop ran last in a readInto
};

// Registers the TCP transport as the transport of the Ethernet interface
// again (it is registered from the start), after another factory took its
// place.
void registerTcpTransport();

}  // namespace trevio
