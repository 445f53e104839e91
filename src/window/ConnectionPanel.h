// The connection panel of an instrument window (the interface tab): the
// choice of serial, Ethernet or USB, the serial line settings, the USB device
// and the Ethernet address, the two instrument searches and the three Test
// buttons. Every handler writes the window's entry of g().InstrumentList at
// once; only the Test buttons talk to the instrument, and only through the
// window's connection layer.
//
// The panel adds behaviour to the controls the window already has (found by
// name); it keeps no state of its own beyond what the controls show.
//
// A Test or a search pressed while an action of this window talks over its
// link (a Test, a read or a command waiting in the event loop, the
// auto-read) is refused with a message; actions of other windows do not
// hold it back. A search talks over no link, so a second search may run in
// the first one's wait. A port outside 1..65535 typed into the port box or
// used for the network search is refused with an error-log entry.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/ErrorTrap.h"
#include "link/InstrumentIdentity.h"

class QComboBox;
class QLabel;

namespace trevio {

class Connection;
class EthDiscovery;
class PartWindow;
struct InstListEntry;
struct TrapSite;

class ConnectionPanel : public QObject {
public:
    // Connects the panel's controls of window to the handlers below. The
    // window must already be bound to its list entry (subFormDataSetup ran).
    // The caller owns the panel (the window's link does) and must keep link
    // and discovery alive as long as the panel.
    ConnectionPanel(PartWindow& window, Connection& link, EthDiscovery& discovery);
    ~ConnectionPanel() override;

    // ---- interface choice and parameters --------------------------------
    void Option1_Click(int index);
    void Combo1_Click();
    void Combo2_Click();
    void Check1_Click();
    void CoUSBPort_Click();
    void coEthInfo_Click();
    void Text1_LostFocus();
    void Text2_LostFocus();

    // ---- Test and search buttons ----------------------------------------
    void Command2_Click();   // serial Test
    void Command12_Click();  // USB Test
    void Command9_Click();   // Ethernet Test
    void Command13_Click();  // USB search
    void Command15_Click();  // network search

    // Disconnects the panel from the window's controls; called when the
    // window closes, so that nothing reaches the panel while the window's
    // controls are taken down. A handler that runs at that moment finishes.
    void detach();

    // The text a list box shows: the picked item, else its text line.
    static QString listText(const QComboBox* box);
    // Sets a list box's text line (no item picked).
    static void setListText(QComboBox* box, const QString& text);

    // The panel's USB list: the devices of the last USB search that fit the
    // window's model. An entry that uses USB is bound to the device of its
    // serial number, else to the first that fits (with none, the set-up puts
    // its index back to 0 and a turn to USB changes nothing); the entry of
    // another interface keeps the instrument that interface found. The
    // window's set-up runs it (before the window has a panel), and the panel
    // on a turn to USB.
    static void fillUsbChoice(PartWindow& window, bool turnToUsb = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InstListEntry& entry() const;
    QString modelId() const;
    TrapSite site(const QString& procedure) const;
    TrapSite siteNamed(const QString& procedure, const QString& formOf) const;
    void setInstrumentInfo(const QString& reply);
    void syncInstrumentInfo();
    void setFixedSerialValues(InstListEntry& e) const;
    void setGroups(int mode);
    // True when the entry records the USB device it is bound to as its instrument.
    static bool recordsUsbDevice(const InstListEntry& e);
    void comTest(QLabel* label, const QString& formOf);
    QString indexText(long long n) const;
    // True, after telling the user, while an action of this window uses its link.
    bool refusedWhileLinkInUse();

    QPointer<PartWindow> w_;
    bool detached_ = false;
    int searchesRunning_ = 0;  // searches of this panel on the call stack
    Connection& link_;
    EthDiscovery& discovery_;
};

}  // namespace trevio
