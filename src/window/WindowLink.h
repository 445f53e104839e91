// The link of an instrument window: its connection layer, its Ethernet
// discovery and its connection panel, over the window's instrument identity,
// made for a window bound to its instrument entry. The window's parts own
// it (WindowParts); the window's close releases it.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "link/InstrumentIdentity.h"

namespace trevio {

class Connection;
class ConnectionPanel;
class EthDiscovery;
class PartWindow;

class WindowLink : public QObject {
public:
    explicit WindowLink(PartWindow& window);
    ~WindowLink() override;

    Connection& connection() { return *connection_; }
    const Connection& connection() const { return *connection_; }
    EthDiscovery& discovery() { return *discovery_; }
    const EthDiscovery& discovery() const { return *discovery_; }
    ConnectionPanel& panel() { return *panel_; }
    // The window's identity (WindowParts owns it), which the link fills.
    InstrumentIdentity& identity() { return identity_; }

    // The window closes: the panel lets go of the window's controls. With
    // closeLink the link is closed as well (the connection's close exchange:
    // keys unlocked, error list read, port or device closed), once; the
    // window asks for it when none of its actions runs any more.
    void release(bool closeLink);

private:
    QPointer<PartWindow> w_;
    bool released_ = false;  // the window has closed: its controls are not touched again
    bool closed_ = false;    // the close exchange has run
    InstrumentIdentity& identity_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<EthDiscovery> discovery_;
    std::unique_ptr<ConnectionPanel> panel_;
};

}  // namespace trevio
