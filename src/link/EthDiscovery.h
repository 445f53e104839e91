// The Ethernet discovery of an instrument window: one "*IDN?;" datagram to
// the discovery address, the answers collected for two seconds into the
// window's list of 33 instruments, synthetic serial numbers for the
// instruments that report 0, and the finding of the window's recorded
// instrument again by its serial number.
//
// Each window owns one EthDiscovery (its list, reply text and busy flag are
// the window's own). A window attaches it to its Connection so that the TCP
// transport's rediscovery uses the same list; without one the transport
// makes its own.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QUdpSocket;

namespace trevio {

class Connection;
struct InstrumentIdentity;
struct InstListEntry;

// One instrument found.
struct EthDeviceEntry {
    int32_t lOwnerToken = 0;
    QString sIPAdress;   // 80 characters, the answer's sender address
    QString sListText;   // 80 characters, the line the panel shows
    int32_t lIPPort = 0; // the port the query went to
    QString sSerialNo;   // third identification field, or the synthetic serial
    QString sDeviceName; // second identification field, the model
};

inline constexpr int kEthDevices = 33;  // entries 0..32

// Who the discovery works for: the names of its error texts, the window's
// model identification text, its list entry and its identification (the
// context of some log entries).
struct EthDiscoverySetup {
    QString modelTag = QStringLiteral("QVDarvo");    // "of Modul QVDarvo"
    QString formName = QStringLiteral("frmQVDarvo"); // "of Formular frmQVDarvo"
    QString sModelId;
    int iInstListIndex = 0;
    const InstrumentIdentity* identity = nullptr;
};

// The setup of a connection's window.
EthDiscoverySetup discoverySetupFor(Connection& connection);

// Time limits: the collection of answers, and the connection and reply
// waits of the synthetic serial query (tests shorten them).
struct EthDiscoveryTimes {
    std::chrono::milliseconds collect{2000};
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds reply{5000};
};

// The panel controls the rediscovery writes: the list box coEthInfo (items
// and its text) and the address and port boxes Text1 and Text2. Any of them
// may be left empty.
struct EthPanelView {
    std::function<void()> clearList;
    std::function<void(const QString&)> addItem;
    std::function<void(const QString&)> setListText;
    std::function<void(const QString&)> setAddress;
    std::function<void(const QString&)> setPort;
};

class EthDiscovery : public QObject {
public:
    explicit EthDiscovery(EthDiscoverySetup setup, QObject* parent = nullptr);
    ~EthDiscovery() override;

    // Makes this the discovery of connection's window (for the transport's
    // rediscovery); detached again on destruction.
    void attachTo(Connection& connection);
    static EthDiscovery* attachedTo(const Connection& connection);

    // Runs one discovery on lPortnummer and fills the list. Returns at once
    // while a discovery of this window runs. The pointer is the default one
    // and boDiscoveryBusy false when it returns.
    void subETH_FindAllDevices(int32_t lPortnummer);

    // Discovers again on the entry's port and adopts the instrument with the
    // entry's serial number: its address, port and model go into the entry
    // and the panel. True when found.
    bool fnc_ETH_FindInstrument();

    // The synthetic serial number of the instrument at sIPAdr and lPort, 0
    // when it cannot be had. Uses a connection of its own, so an open link
    // of the window stays as it is.
    int64_t fnc_ETH_SerialNull(const QString& sIPAdr, int32_t lPort);

    void setPanel(EthPanelView panel) { panel_ = std::move(panel); }
    void setTimes(const EthDiscoveryTimes& t) { times_ = t; }
    const EthDiscoveryTimes& times() const { return times_; }
    const EthDiscoverySetup& setup() const { return setup_; }

    // ---- the window's discovery state ------------------------------------
    std::array<EthDeviceEntry, kEthDevices> EthDeviceList{};
    int16_t iEthDeviceCount = 0;  // last valid entry, -1 none
    QString sUdpReplies;          // the answers of the last discovery, one record each
    bool boDiscoveryBusy = false;

private:
    struct Answer {
        QString address;
        quint16 port = 0;
        QByteArray text;
    };
    void onDatagrams();
    void listAnswers(int32_t lPortnummer, bool* overflow);
    InstListEntry& entry() const;
    QString serialContext() const;
    QString infoContext() const;

    EthDiscoverySetup setup_;
    EthDiscoveryTimes times_;
    EthPanelView panel_;
    std::unique_ptr<QUdpSocket> UDPSocket;
    std::vector<Answer> answers_;
    const Connection* attached_ = nullptr;
};

}  // namespace trevio
