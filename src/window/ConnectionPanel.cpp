#include "window/ConnectionPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cmath>
#include <limits>

#include "core/DebugLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "link/Connection.h"
#include "link/EthCommon.h"
#include "link/EthDiscovery.h"
#include "link/USB_Routines.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsRecord.h"
#include "window/PartWindow.h"
#include "window/UsbDeviceChoice.h"

namespace trevio {

namespace {

const QString kNone = QStringLiteral("   ---");
const QString kNotSet = QStringLiteral("->  Not set");

const char* const kSerialGroup[] = {"Frame3", "Label4", "Label5", "Label6", "Label9",
                                    "Label10", "Combo1", "Combo2", "Check1", "Command2"};
const char* const kUsbGroup[] = {"Frame2", "lbUSB_Test", "Command12", "Command13", "CoUSBPort"};
const char* const kEthGroup[] = {"Frame4", "Label2", "Label3", "Label8", "Text1",
                                 "Text2", "Command9", "coEthInfo", "Command15"};

// A number read from a text, rounded half to even into a 32-bit integer;
// error 6 when it does not fit.
int32_t roundedInt32(const QString& text) {
    const double r = std::nearbyint(leadingNumber(text));
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
        throw ProcError(6, QStringLiteral("Overflow"));
    return static_cast<int32_t>(r);
}

// Shows a text in a combo box: as its edit text, or by picking the item of
// that text in a list-only box (its text line when there is none).
void showComboText(QComboBox* box, const QString& text) {
    if (box->isEditable()) {
        box->setCurrentText(text);
        return;
    }
    const int i = box->findText(text);
    box->setCurrentIndex(i);
    if (i < 0) box->setPlaceholderText(text);
}

QString comboText(const QComboBox* box) {
    if (box->isEditable() || box->currentIndex() >= 0) return box->currentText();
    return box->placeholderText();
}

// Keeps the window alive for the length of one panel action and counts it
// among the window's running actions. A Test also holds the program-wide busy
// flag while it talks over the window's link, so that no other exchange of
// the window starts in its waits; a search talks over no link and leaves the
// flag alone.
// A Test holds the window's link action as well, so that no read or command
// of the window starts on the same link while the Test waits.
class PanelAction {
public:
    PanelAction(PartWindow& w, bool usesLink) : scope_(w), w_(&w) {
        if (!usesLink) return;
        if (SettingsLink* link = w.actionLink()) {
            held_ = link->tryBeginTest();
            refused_ = !held_;
        }
        if (!refused_) scope_.holdCommBusy();
    }
    ~PanelAction() {
        if (held_ && w_ && w_->actionLink()) w_->actionLink()->endAction();
    }
    PanelAction(const PanelAction&) = delete;
    PanelAction& operator=(const PanelAction&) = delete;
    // Another action of the window holds the link.
    bool refused() const { return refused_; }

private:
    PartWindow::ActionScope scope_;
    QPointer<PartWindow> w_;
    bool held_ = false;
    bool refused_ = false;
};

// Counts a running search for the length of its handler.
class SearchCount {
public:
    explicit SearchCount(int& count) : count_(count) { ++count_; }
    ~SearchCount() { --count_; }
    SearchCount(const SearchCount&) = delete;
    SearchCount& operator=(const SearchCount&) = delete;

private:
    int& count_;
};

}  // namespace

// ---------------------------------------------------------------- set-up

ConnectionPanel::ConnectionPanel(PartWindow& window, Connection& link, EthDiscovery& discovery)
    : w_(&window), link_(link), discovery_(discovery) {
    PartWindow& w = window;
    for (int i = 0; i < 3; ++i) {
        if (auto* o = w.control<QRadioButton>(QStringLiteral("Option1(%1)").arg(i)))
            connect(o, &QRadioButton::toggled, this, [this, i](bool on) { if (on) Option1_Click(i); });
    }
    // Every pick of a port runs the handler, also the pick of the port shown
    // already, which writes that port's row again.
    if (auto* c = w.control<QComboBox>(QStringLiteral("Combo1")))
        connect(c, &QComboBox::activated, this, [this](int i) { if (i >= 0) Combo1_Click(); });
    if (auto* c = w.control<QComboBox>(QStringLiteral("Combo2"))) {
        connect(c, &QComboBox::activated, this, [this](int) { Combo2_Click(); });
        // A typed rate is not stored (only a picked one is); once the typing
        // ends, the box shows the rate in use again instead of a text that
        // the link would not use.
        if (QLineEdit* edit = c->lineEdit())
            connect(edit, &QLineEdit::editingFinished, this, [this, c] {
                if (!w_ || detached_) return;
                const QString inUse = QString::number(entry().lBaudrate);
                if (c->currentText() != inUse) c->setEditText(inUse);
            });
    }
    if (auto* c = w.control<QCheckBox>(QStringLiteral("Check1")))
        connect(c, &QCheckBox::toggled, this, [this](bool) { Check1_Click(); });
    if (auto* c = w.control<QComboBox>(QStringLiteral("CoUSBPort")))
        connect(c, &QComboBox::activated, this, [this](int) { CoUSBPort_Click(); });
    if (auto* c = w.control<QComboBox>(QStringLiteral("coEthInfo")))
        connect(c, &QComboBox::activated, this, [this](int) { coEthInfo_Click(); });
    for (const char* n : {"Text1", "Text2"})
        if (QWidget* t = w.control(QString::fromLatin1(n))) t->installEventFilter(this);
    auto button = [&](const char* name, void (ConnectionPanel::*handler)()) {
        if (auto* b = w.control<QPushButton>(QString::fromLatin1(name)))
            connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    button("Command2", &ConnectionPanel::Command2_Click);
    button("Command12", &ConnectionPanel::Command12_Click);
    button("Command9", &ConnectionPanel::Command9_Click);
    button("Command13", &ConnectionPanel::Command13_Click);
    button("Command15", &ConnectionPanel::Command15_Click);

    // The Ethernet opening's rediscovery shows what it finds on this panel.
    EthPanelView view;
    view.clearList = [this] {
        if (!w_ || detached_) return;
        if (auto* c = w_->control<QComboBox>(QStringLiteral("coEthInfo"))) c->clear();
    };
    view.addItem = [this](const QString& text) {
        if (!w_ || detached_) return;
        if (auto* c = w_->control<QComboBox>(QStringLiteral("coEthInfo"))) c->addItem(text);
    };
    view.setListText = [this](const QString& text) {
        if (!w_ || detached_) return;
        if (auto* c = w_->control<QComboBox>(QStringLiteral("coEthInfo"))) setListText(c, text);
    };
    view.setAddress = [this](const QString& text) {
        if (!w_ || detached_) return;
        if (auto* t = w_->control<QLineEdit>(QStringLiteral("Text1"))) t->setText(text);
    };
    view.setPort = [this](const QString& text) {
        if (!w_ || detached_) return;
        if (auto* t = w_->control<QLineEdit>(QStringLiteral("Text2"))) t->setText(text);
    };
    discovery_.setPanel(std::move(view));
}

// Qt drops the panel's connections and event filters by itself; the
// window may already be half taken down here, so it is not touched.
ConnectionPanel::~ConnectionPanel() { discovery_.setPanel({}); }

void ConnectionPanel::detach() {
    if (detached_) return;
    detached_ = true;
    if (!w_) return;
    for (const QString& name : w_->controlNames()) {
        if (QWidget* c = w_->control(name)) {
            c->removeEventFilter(this);
            QObject::disconnect(c, nullptr, this, nullptr);
        }
    }
}

bool ConnectionPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && w_ && !detached_) {
        if (watched == w_->control(QStringLiteral("Text1"))) Text1_LostFocus();
        else if (watched == w_->control(QStringLiteral("Text2"))) Text2_LostFocus();
    }
    return QObject::eventFilter(watched, event);
}

InstListEntry& ConnectionPanel::entry() const {
    const int i = w_->iInstListIndex;
    if (i < 0 || i >= kListEntries) throw ProcError(9, QStringLiteral("Subscript out of range"));
    return g().InstrumentList[static_cast<size_t>(i)];
}

QString ConnectionPanel::modelId() const { return w_->sModelId; }

TrapSite ConnectionPanel::site(const QString& procedure) const { return w_->trapSite(procedure); }

TrapSite ConnectionPanel::siteNamed(const QString& procedure, const QString& formOf) const {
    return TrapSite::form(procedure, w_->profile().errorName(formOf), w_->sInstrumentInfo);
}

QString ConnectionPanel::indexText(long long n) const {
    const QString digits = QString::number(n);
    return w_->profile().panel.usbIndexSignBlank && n >= 0 ? QStringLiteral(" ") + digits : digits;
}

QString ConnectionPanel::listText(const QComboBox* box) {
    if (box->isEditable() || box->currentIndex() >= 0) return box->currentText();
    return box->placeholderText();
}

void ConnectionPanel::setListText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(-1);
    if (box->isEditable()) box->setEditText(text);
    else box->setPlaceholderText(text);
    box->setProperty("choiceText", text);
}

void ConnectionPanel::fillUsbChoice(PartWindow& w, bool turnToUsb) {
    InstListEntry& e = g().InstrumentList[size_t(w.iInstListIndex)];
    auto* list = w.control<QComboBox>(QStringLiteral("CoUSBPort"));
    list->clear();
    const UsbDeviceChoice devices = usbDeviceChoice(w.sModelId.trimmed(), e.sSerialNo);
    list->addItems(devices.lines);
    list->setCurrentIndex(-1);
    if (transportKindOf(e.bInterfaceMode) != TransportKind::Usb) {
        // The serial number and model of the entry are those of the
        // instrument its own interface found (the network search, the
        // identification at a typed address); a USB device is taken into the
        // entry only when the window uses USB.
        setListText(list, kNone);
        return;
    }
    // The entry takes the device of its serial number, else the first that
    // fits; with none only its index goes back to 0 (a turn to USB then
    // leaves the entry as it is).
    if (const int k = devices.bound(); k != -1) {
        const UsbDeviceEntry& d = g().UsbDeviceTable[size_t(k)];
        e.lUSBIndex = k;
        e.sSerialNo = d.sInstrumentSN;
        e.sDeviceName = d.sInstrumentName;
    } else if (!turnToUsb) {
        e.lUSBIndex = 0;
    }
    const QString blank = w.profile().signBlankInNumbers ? QStringLiteral(" ") : QString();
    setListText(list, usbChoiceText(blank + QString::number(e.lUSBIndex), e.sDeviceName, e.sSerialNo));
}

bool ConnectionPanel::refusedWhileLinkInUse() {
    // An action of this window that talks over its link is running: a Test
    // or a read waiting in the event loop, or the auto-read. A search of the
    // panel uses no link and does not count.
    if (w_->nestingDepth() <= searchesRunning_ && !w_->autoReadHoldsBusy) return false;
    w_->showLinkInUse();
    return true;
}

void ConnectionPanel::setInstrumentInfo(const QString& reply) {
    const QString info = trimBlanks(reply).left(160);
    w_->sInstrumentInfo = info;
    link_.identity().sInstrumentInfo = info;
}

void ConnectionPanel::syncInstrumentInfo() { w_->sInstrumentInfo = link_.identity().sInstrumentInfo; }

void ConnectionPanel::setFixedSerialValues(InstListEntry& e) const {
    e.bDataBits = 8;
    e.boXonXoff = false;
    e.bParity = 0;
    e.bStopBits = 0;
}

// ---------------------------------------------------------------- interface choice

bool ConnectionPanel::recordsUsbDevice(const InstListEntry& e) {
    if (e.lUSBIndex < 0 || e.lUSBIndex >= kUsbDevices) return false;
    const UsbDeviceEntry& d = g().UsbDeviceTable[static_cast<size_t>(e.lUSBIndex)];
    return !d.sInstrumentSN.trimmed().isEmpty() && d.sInstrumentSN.trimmed() == e.sSerialNo.trimmed() &&
           d.sInstrumentName.trimmed().compare(e.sDeviceName.trimmed(), Qt::CaseInsensitive) == 0;
}

void ConnectionPanel::setGroups(int mode) {
    const auto kind = transportKindOf(mode);
    auto set = [&](const auto& names, bool on) {
        for (const char* n : names)
            if (QWidget* c = w_->control(QString::fromLatin1(n))) c->setEnabled(on);
    };
    set(kSerialGroup, kind == TransportKind::Serial);
    set(kUsbGroup, kind == TransportKind::Usb);
    set(kEthGroup, kind == TransportKind::Ethernet);
}

void ConnectionPanel::Option1_Click(int index) {
    if (!w_ || detached_) return;
    errorTrapVoid(site(QStringLiteral("Option1_Click")), [&] {
        InstListEntry& e = entry();
        // The link is closed through the interface it was opened on, so an
        // open link is closed before the entry names another interface;
        // while an instrument action uses the link the choice is refused.
        if (link_.boLinkOpen && transportKindOf(index) != transportKindOf(e.bInterfaceMode)) {
            if (!g().boCommBusy) link_.fnc_Communication_close();
            if (link_.boLinkOpen) {
                const int kept = static_cast<int>(transportKindOf(e.bInterfaceMode));
                if (auto* o = w_->control<QRadioButton>(QStringLiteral("Option1(%1)").arg(kept))) {
                    const QSignalBlocker block(o);
                    o->setChecked(true);
                }
                return;
            }
        }
        const TransportKind before = transportKindOf(e.bInterfaceMode);
        e.bInterfaceMode = static_cast<uint8_t>(index);
        const TransportKind now = transportKindOf(index);
        // The entry records the instrument of the interface in use: a turn to
        // USB takes the USB device up, and a turn to Ethernet lets go of it,
        // so that the next opening takes the instrument that answers at the
        // entry's address, or the one a network search finds.
        if (now != before && now == TransportKind::Usb) {
            fillUsbChoice(*w_, true);
        } else if (now != before && now == TransportKind::Ethernet && recordsUsbDevice(e)) {
            e.sDeviceName = fixedField(QString(), 40);
            e.sSerialNo = fixedField(QString(), 40);
        }
        g().bMinAutoRefreshTime = 0;
        setGroups(index);
        int32_t& period = w_->settings().lAutoRefreshTime;
        if (period < g().bMinAutoRefreshTime) period = g().bMinAutoRefreshTime;
        if (auto* t = w_->control<QLineEdit>(QStringLiteral("txtAutoRefresh"))) t->setText(QString::number(period));
    });
}

void ConnectionPanel::Combo1_Click() {
    if (!w_ || detached_) return;
    errorTrapVoid(site(QStringLiteral("Combo1_Click")), [&] {
        auto* com = w_->control<QComboBox>(QStringLiteral("Combo1"));
        auto* baud = w_->control<QComboBox>(QStringLiteral("Combo2"));
        auto* cts = w_->control<QCheckBox>(QStringLiteral("Check1"));
        const double value = leadingNumber(comboText(com));
        if (!(value > 0)) return;
        const double rounded = std::nearbyint(value);
        if (rounded > 255) throw ProcError(6, QStringLiteral("Overflow"));
        const int p = static_cast<int>(rounded);
        InstListEntry& e = entry();
        auto row = [](int port) -> ComPortEntry& {
            if (port < 0 || port >= kComPorts) throw ProcError(9, QStringLiteral("Subscript out of range"));
            return g().ComPortTable[static_cast<size_t>(port)];
        };
        ComPortEntry& r = row(p);
        // The port chosen so far no longer carries this window's settings. A
        // stored port outside the table (from an old project) has no row to
        // clear; it must not keep the user from choosing a valid port.
        if (e.bComPort < kComPorts) row(e.bComPort).lBaudrate = 0;
        e.bComPort = static_cast<uint8_t>(p);
        if (e.lBaudrate < 1) {
            showComboText(baud, QStringLiteral("115200"));
            const int32_t rate = roundedInt32(comboText(baud));
            r.lBaudrate = rate;
            e.lBaudrate = rate;
        } else {
            const QString text = QString::number(e.lBaudrate);
            showComboText(baud, text);
            r.lBaudrate = roundedInt32(comboText(baud));
        }
        if (e.boCtsRts) {
            cts->setChecked(true);
            r.boCtsRts = true;
        } else {
            r.boCtsRts = false;
            cts->setChecked(false);
        }
        r.bDataBits = 8;
        r.bParity = 0;
        r.bStopBits = 0;
        r.boXonXoff = false;
        setFixedSerialValues(e);
    });
}

void ConnectionPanel::Combo2_Click() {
    if (!w_ || detached_) return;
    errorTrapVoid(site(QStringLiteral("Combo2_Click")), [&] {
        auto* baud = w_->control<QComboBox>(QStringLiteral("Combo2"));
        InstListEntry& e = entry();
        const QString text = baud->currentText();
        if (leadingNumber(text) > 0) {
            if (e.bComPort >= kComPorts) throw ProcError(9, QStringLiteral("Subscript out of range"));
            g().ComPortTable[e.bComPort].lBaudrate = roundedInt32(text);
            e.lBaudrate = roundedInt32(text);
        }
        setFixedSerialValues(e);
    });
}

void ConnectionPanel::Check1_Click() {
    if (!w_ || detached_) return;
    errorTrapVoid(site(QStringLiteral("Check1_Click")), [&] {
        auto* cts = w_->control<QCheckBox>(QStringLiteral("Check1"));
        const bool on = cts->checkState() == Qt::Checked;
        InstListEntry& e = entry();
        if (e.bComPort >= kComPorts) throw ProcError(9, QStringLiteral("Subscript out of range"));
        g().ComPortTable[e.bComPort].boCtsRts = on;
        e.boCtsRts = on;
        setFixedSerialValues(e);
    });
}

// A list pick: every step stands on its own; a step that cannot be done is
// skipped and nothing is reported.
void ConnectionPanel::CoUSBPort_Click() {
    if (!w_ || detached_) return;
    auto* list = w_->control<QComboBox>(QStringLiteral("CoUSBPort"));
    if (!list || list->currentIndex() < 0) return;
    InstListEntry* e = nullptr;
    try { e = &entry(); } catch (const ProcError&) { return; }
    double v = 0;
    try { v = std::nearbyint(leadingNumber(list->currentText().mid(5))); } catch (const ProcError&) { return; }
    if (!(v >= -32768 && v <= 32767)) return;
    const int k = static_cast<int>(v);
    e->lUSBIndex = k;
    if (k < 0 || k >= kUsbDevices) return;
    UsbDeviceEntry& d = g().UsbDeviceTable[static_cast<size_t>(k)];
    e->sSerialNo = fixedField(d.sInstrumentSN, 40);
    e->sDeviceName = fixedField(d.sInstrumentName, 40);
    // A device that another window holds open stays that window's: taking
    // it over would make that window's commands fail its owner check.
    if (w_->profile().panel.usbChoiceTakesOwner && (!d.boUsed || d.lOwnerToken == w_->ownerToken()))
        d.lOwnerToken = w_->ownerToken();
}

void ConnectionPanel::coEthInfo_Click() {
    if (!w_ || detached_) return;
    auto* list = w_->control<QComboBox>(QStringLiteral("coEthInfo"));
    if (!list || list->currentIndex() < 0) return;
    const int k = list->currentIndex();
    if (k >= kEthDevices) return;
    InstListEntry* e = nullptr;
    try { e = &entry(); } catch (const ProcError&) { return; }
    const EthDeviceEntry& d = discovery_.EthDeviceList[static_cast<size_t>(k)];
    e->sSerialNo = fixedField(d.sSerialNo, 40);
    e->sIPAdress = fixedField(d.sIPAdress, 80);
    e->lIPPort = d.lIPPort;
    e->sDeviceName = fixedField(d.sDeviceName, 40);
    if (auto* t = w_->control<QLineEdit>(QStringLiteral("Text1"))) t->setText(trimBlanks(d.sIPAdress));
    if (auto* t = w_->control<QLineEdit>(QStringLiteral("Text2"))) t->setText(QString::number(d.lIPPort));
}

void ConnectionPanel::Text1_LostFocus() {
    if (!w_ || detached_) return;
    errorTrapVoid(site(QStringLiteral("Text1_LostFocus")), [&] {
        auto* box = w_->control<QLineEdit>(QStringLiteral("Text1"));
        InstListEntry& e = entry();
        const QString typed = trimBlanks(box->text());
        // Another address names another instrument: the one recorded (found
        // by a search) is no longer the window's, and the next open takes
        // the instrument that answers there, whether or not it answers a search.
        if (typed != trimBlanks(e.sIPAdress)) {
            e.sDeviceName = fixedField(QString(), 40);
            e.sSerialNo = fixedField(QString(), 40);
        }
        e.sIPAdress = fixedField(typed, 80);
        box->setText(trimBlanks(e.sIPAdress));
    });
}

// The port box: a port outside 1..65535 cannot be reached and is refused;
// the entry keeps its port and the box shows it again.
void ConnectionPanel::Text2_LostFocus() {
    if (!w_ || detached_) return;
    auto* box = w_->control<QLineEdit>(QStringLiteral("Text2"));
    const TrapSite at = site(QStringLiteral("Text2_LostFocus"));
    errorTrap(at, [&] {
        InstListEntry& e = entry();
        try {
            const int32_t q = roundedInt32(box->text());
            checkEthPort(q);
            box->setText(QString::number(q));
            e.lIPPort = q;
            return true;
        } catch (const ProcError&) {
            box->setText(QString::number(e.lIPPort > 0 ? e.lIPPort : 50000));
            throw;
        }
    }, false);
}

// ---------------------------------------------------------------- Test buttons

void ConnectionPanel::comTest(QLabel* label, const QString& formOf) {
    if (!w_ || detached_ || refusedWhileLinkInUse()) return;
    PartWindow& w = *w_;
    PanelAction action(w, true);
    if (action.refused()) return w.showLinkInUse();
    const TrapSite at = siteNamed(QStringLiteral("Com Test"), formOf);
    errorTrapSteps(at, [&] {
        subBusyOn();
        label->setText(QStringLiteral(" --- "));
        QCoreApplication::processEvents();
        // A window closed meanwhile opens no link any more.
        if (!w.closing() && link_.fnc_Communication_open()) {
            syncInstrumentInfo();
            const QString reply = link_.fnc_Sendcmd(QStringLiteral("*idn?") + g().sCr);
            if (!reply.isEmpty()) {
                label->setText(reply);
                setInstrumentInfo(reply);
            }
            link_.fnc_Communication_close();
        } else {
            syncInstrumentInfo();
        }
        subBusyOff();
    }, {[] { subBusyOff(); }, [&] { return w.sInstrumentInfo; }, [this] { link_.fnc_Communication_close(); }});
}

void ConnectionPanel::Command2_Click() {
    if (!w_ || detached_) return;
    comTest(w_->control<QLabel>(QStringLiteral("Label4")), QStringLiteral("Com Test"));
}

void ConnectionPanel::Command12_Click() {
    if (!w_ || detached_) return;
    comTest(w_->control<QLabel>(QStringLiteral("lbUSB_Test")), QStringLiteral("Command12_Click"));
}

// The Ethernet Test shows no busy pointer (its waits keep the window live)
// and forces no repaint; an unexpected failure of its own steps is logged
// under its own name and leaves the link closed.
void ConnectionPanel::Command9_Click() {
    if (!w_ || detached_ || refusedWhileLinkInUse()) return;
    PartWindow& w = *w_;
    PanelAction action(w, true);
    if (action.refused()) return w.showLinkInUse();
    auto* label = w.control<QLabel>(QStringLiteral("Label2"));
    errorTrapSteps(site(QStringLiteral("Command9_Click")), [&] {
        label->setText(QString());
        const bool open = link_.fnc_Communication_open();
        syncInstrumentInfo();
        if (open) {
            const QString reply = link_.fnc_Sendcmd(QStringLiteral("*idn?") + g().sCr);
            if (!reply.isEmpty()) {
                label->setText(reply);
                setInstrumentInfo(reply);
            }
            link_.fnc_Communication_close();
        }
    }, {{}, [&] { return w.sInstrumentInfo; }, [this] { link_.fnc_Communication_close(); }});
}

// ---------------------------------------------------------------- searches

void ConnectionPanel::Command13_Click() {
    if (!w_ || detached_ || refusedWhileLinkInUse()) return;
    PartWindow& w = *w_;
    PanelAction action(w, false);
    const SearchCount counted(searchesRunning_);
    errorTrapSteps(site(QStringLiteral("Command13_Click")), [&] {
        auto* list = w.control<QComboBox>(QStringLiteral("CoUSBPort"));
        // Without the driver there is nothing to scan: the recorded device
        // stays recorded instead of being cleared as if none were attached.
        if (!fncUsbDriverLoaded()) {
            list->clear();
            setListText(list, kNone);
            return;
        }
        subBusyOn();
        subUSB_FindAllDevices();
        list->clear();
        InstListEntry& e = entry();
        auto trace = [&](int i, const QString& name) {
            if (g().boDebugInfo && w.profile().panel.usbSearchTrace)
                subViewDebugInfo(QStringLiteral("Device: ") + indexText(i) + QStringLiteral("Name: ") + name,
                                 QString(), false);
        };
        const UsbDeviceChoice devices = usbDeviceChoice(modelId().trimmed(), e.sSerialNo, trace);
        list->addItems(devices.lines);
        // The entry takes the device of its serial number, else the first
        // that fits; with none it is reset to device 0 without a serial.
        if (const int k = devices.bound(); k != -1) {
            const UsbDeviceEntry& d = g().UsbDeviceTable[static_cast<size_t>(k)];
            e.lUSBIndex = k;
            e.sSerialNo = fixedField(d.sInstrumentSN, 40);
            e.sDeviceName = fixedField(d.sInstrumentName, 40);
        } else {
            e.lUSBIndex = 0;
            e.sSerialNo = fixedField(indexText(0), 40);
            e.sDeviceName = fixedField(QString(), 40);
        }
        setListText(list, usbChoiceText(indexText(e.lUSBIndex), e.sDeviceName, e.sSerialNo));
        subBusyOff();
    }, {[] { subBusyOff(); }, [&] { return w.sInstrumentInfo; }, {}});
}

void ConnectionPanel::Command15_Click() {
    if (!w_ || detached_ || refusedWhileLinkInUse()) return;
    PartWindow& w = *w_;
    PanelAction action(w, false);
    const SearchCount counted(searchesRunning_);
    errorTrapSteps(site(QStringLiteral("Command15_Click")), [&] {
        auto* list = w.control<QComboBox>(QStringLiteral("coEthInfo"));
        auto* address = w.control<QLineEdit>(QStringLiteral("Text1"));
        auto* portBox = w.control<QLineEdit>(QStringLiteral("Text2"));
        // The broadcast goes to the port the box shows; one that no
        // instrument can listen on is refused before anything is sent.
        const int32_t port = roundedInt32(portBox->text());
        checkEthPort(port);
        QPointer<ConnectionPanel> self(this);
        discovery_.subETH_FindAllDevices(port);
        if (!self || !w_) return;
        list->clear();
        const int last = std::min<int>(discovery_.iEthDeviceCount, kEthDevices - 1);
        if (last < 0) {
            setListText(list, kNone);
            return;
        }
        InstListEntry& e = entry();
        QString shown = kNotSet;
        for (int i = 0; i <= last; ++i) {
            const EthDeviceEntry& d = discovery_.EthDeviceList[static_cast<size_t>(i)];
            const QString text = trimBlanks(d.sListText);
            list->addItem(text);
            if (leadingNumber(d.sSerialNo) != leadingNumber(e.sSerialNo)) continue;
            e.sIPAdress = fixedField(d.sIPAdress, 80);
            e.lIPPort = d.lIPPort;
            e.sDeviceName = fixedField(d.sDeviceName, 40);
            shown = text;
            address->setText(trimBlanks(d.sIPAdress));
            portBox->setText(QString::number(d.lIPPort));
        }
        setListText(list, shown);
    }, {{}, [&] { return w.sInstrumentInfo; }, {}});
}

}  // namespace trevio
