/*
 * Gives each settings test one simulated instrument and works out what a readback of it must send
 * and store. start() brings up the simulator on the chosen wire, writes its address into entry 1
 * of the global instrument list, then stacks Connection, ConnectionLink and SettingsReadback on
 * it. engine_ points to the simulator on whichever wire it sits, so the helpers need not know the
 * wire. The expectation helpers walk the model's readback table and apply its rules to the
 * simulator's own values. TearDown() undoes this from the top of the stack down.
 */
#include "SettingsFixture.h"

#include "core/Global.h"
#include "link/EthSettings.h"
#include "link/SerialPort.h"
#include "link/TcpTransport.h"
#include "link/USB_Routines.h"
#include "settings/ReadbackTables.h"
#include "support/TestD2xx.h"

namespace trevio::test {

namespace {

using R = SettingsRecord;

// The simulator's key of a query: its header in capitals without '?'.
QByteArray simKey(const QString& query) {
    QByteArray k = query.toUpper().toLatin1();
    k.chop(1);
    // ":CHAN1:STATE?" has lost its '?' by now and becomes ":CHAN1:STAT".
    if (k.endsWith(":STATE")) k.chop(1);
    if (k == ":ACQ:AVER:COUNT") return ":ACQ:AVER:COUN";
    return k;
}

// The simulator engine behind a device of the test D2XX library. The library
// is built from the same engine code as the tests, so the engine it made is
// driven through the tests' copy of that code.
sim::SimEngine* usbEngine(int device) {
    const TestD2xx& d2xx = TestD2xx::instance();
    return d2xx.engine ? static_cast<sim::SimEngine*>(d2xx.engine(device)) : nullptr;
}

}  // namespace

// The names become part of the parameterised tests' names, where GoogleTest takes only letters,
// digits and underscores, without duplicates.
const char* wireName(Wire w) {
    switch (w) {
    case Wire::Pty: return "Pty";
    case Wire::Usb: return "Usb";
    case Wire::Tcp: return "Tcp";
    }
    return "?";
}

std::vector<QByteArray> expectedReadbackWire(ModelId m, const QString& mode) {
    std::vector<QByteArray> out = {"*idn?", ":INST:SEL?"};
    const bool fft = trevio::model(m).caps.fftMode && mode == QLatin1String("FFT");
    for (const ReadbackQuery& q : readbackProfile(m).sequence) {
        if (q.rule != ReadRule::Visibility) {
            out.push_back(q.query.toLatin1());
        } else if (mode == QLatin1String("DSO")) {
            out.push_back(":TRAC:SOUR:CAT?");
        } else if (mode == QLatin1String("AO") || fft) {
            out.push_back(":CHAN1:STAT?");
            out.push_back(":CHAN2:STAT?");
        }
    }
    return out;
}

void spreadNumbers(sim::SimEngine& e) {
    int n = 1;
    for (const auto& [key, value] : e.settings()) {
        // These stay out of the fractions: line and count get whole numbers below, and an
        // impedance must stay comparable with the text "50".
        if (key == ":TRIG:A:VID:LINE" || key == ":ACQ:AVER:COUN" || key.endsWith(":IMP")) continue;
        bool ok = false;
        value.toDouble(&ok);
        // n advances only when a value is replaced: 1.2500E-01, 2.5000E-01, 3.7500E-01 and so on.
        // Four decimals keep the values exact below 100, that is for n up to 799. Settings that
        // are no number keep their text.
        if (ok) e.setSetting(key, QByteArray::number(0.125 * n++, 'E', 4));
    }
    e.setSetting(":TRIG:A:VID:LINE", "311");
    e.setSetting(":ACQ:AVER:COUN", "64");
}

void expectRecordMatchesSim(const SettingsRecord& rec, ModelId m, const sim::SimEngine& e) {
    for (const ReadbackQuery& q : readbackProfile(m).sequence) {
        if (q.rule == ReadRule::Visibility) continue;
        const QByteArray v = e.setting(simKey(q.query));
        const QString s = QString::fromLatin1(v);
        SCOPED_TRACE(q.query.toStdString() + " = " + v.toStdString());
        switch (q.rule) {
        case ReadRule::Number:
            // std::get throws if the row's field is not of the type its rule needs, so a
            // mismatched table row fails the test too.
            EXPECT_DOUBLE_EQ(rec.*std::get<double R::*>(q.field), v.toDouble());
            break;
        case ReadRule::Int16:
            EXPECT_EQ(rec.*std::get<int16_t R::*>(q.field), v.toInt());
            break;
        case ReadRule::Int32:
            EXPECT_EQ(rec.*std::get<int32_t R::*>(q.field), v.toInt());
            break;
        case ReadRule::Token:
            EXPECT_EQ(rec.*std::get<QString R::*>(q.field), s.trimmed());
            break;
        case ReadRule::TokenUpper:
        case ReadRule::ZoomState:
            EXPECT_EQ(rec.*std::get<QString R::*>(q.field), s.trimmed().toUpper());
            break;
        case ReadRule::Equals:
            // Only the reply is put in capitals, so q.x must already be in capitals to match.
            EXPECT_EQ(rec.*std::get<bool R::*>(q.field), s.toUpper() == q.x);
            break;
        case ReadRule::NotEquals:
            EXPECT_EQ(rec.*std::get<bool R::*>(q.field), s.toUpper() != q.x);
            break;
        case ReadRule::Contains:
            EXPECT_EQ(rec.*std::get<bool R::*>(q.field), s.toUpper().contains(q.x));
            break;
        case ReadRule::Text:
            // Compared untrimmed, unlike the token rules: blanks around the text count.
            EXPECT_EQ(rec.*std::get<QString R::*>(q.field), s);
            break;
        case ReadRule::TriggerType:
            // One reply sets three flags, so the row's field is not used; a type other than these
            // three must leave all of them false.
            EXPECT_EQ(rec.boTrigger_A_Edge_On, s == QLatin1String("EDGE"));
            EXPECT_EQ(rec.boTrigger_A_Video_On, s == QLatin1String("VID"));
            EXPECT_EQ(rec.boTrigger_A_Logic_On, s == QLatin1String("LOG"));
            break;
        case ReadRule::DisplayFormat:
            // The two flags are opposites: "YT" means cursor on and XY off, anything else the
            // reverse.
            EXPECT_EQ(rec.boViewSignal_XY, s != QLatin1String("YT"));
            EXPECT_EQ(rec.boCursorOn, s == QLatin1String("YT"));
            break;
        case ReadRule::FiftyOhm:
            EXPECT_EQ(rec.*std::get<bool R::*>(q.field), s == QLatin1String("50"));
            break;
        case ReadRule::Visibility:
            break;
        }
    }
}

void SettingsTest::SetUp() {
    TrevioTest::SetUp();
    setSerialSettleMs(0);
}

// Must also cope with a start() that stopped halfway, and leave the fixture fit for another
// SetUp() within the same test, as the stalled-reply test needs.
void SettingsTest::TearDown() {
    // Each of these refers to the next, so the user goes before what it uses, and all go while the
    // simulator still exists.
    readback.reset();
    link.reset();
    conn.reset();
    for (int p = 1; p < kComPorts; ++p) {
        ComPortEntry& e = g().ComPortTable[p];
        if (e.boInUse) fnc_Com_Sio_close(p, e.lOwnerToken);
    }
    sim.reset();
    // The front end holds a reference to the engine and has to go first.
    tcpFrontend.reset();
    tcpEngine.reset();
    // Still the wire given to start(); it is set back to Pty only after these branches.
    if (wire == Wire::Usb) {
        fnc_USB_CloseDLL();
        TestD2xx::instance().reset();
        setUsbWaitLimitMs(5000);
    }
    if (wire == Wire::Tcp) setEthDiscoveryAddress(QString());
    engine_ = nullptr;
    wire = Wire::Pty;
    setSerialSettleMs(300);
    TrevioTest::TearDown();
}

// A failed ASSERT leaves only this function, with conn, link and readback not built, so a caller
// checks HasFatalFailure() before using them.
void SettingsTest::start(ModelId m, Wire w) {
    model = m;
    wire = w;
    rec = SettingsRecord{};
    id = InstrumentIdentity{};
    InstListEntry& e = g().InstrumentList[1];
    e.sKey = QStringLiteral("1inst") + trevio::model(m).tag;
    const sim::ModelProfile& p = sim::modelProfile(simModelOf(m));

    switch (w) {
    case Wire::Pty:
        sim = simPort(3, simModelOf(m));
        engine_ = &sim->engine();
        ASSERT_TRUE(sim->isReady());
        e.bInterfaceMode = kInterfaceSerial;
        e.bComPort = 3;
        e.lBaudrate = 115200;
        e.bDataBits = 8;
        e.boCtsRts = true;
        break;
    case Wire::Usb: {
        TestD2xx& d2xx = TestD2xx::instance();
        ASSERT_TRUE(d2xx.available()) << "test D2XX library not built";
        d2xx.reset();
        d2xx.setReadWaitCap(2);
        g().lUsbMaxIndex = -1;
        const int dev = d2xx.add(p.tagName.constData(), "FT" + p.serial);
        engine_ = usbEngine(dev);
        ASSERT_NE(engine_, nullptr);
        ASSERT_TRUE(placeDriver(QStringLiteral("libQVD2XX.so")));
        ASSERT_TRUE(fnc_InitUSBFunctions());
        // The search comes after the device is added, the driver placed and its functions loaded;
        // table row 0 is then read as the simulated device.
        subUSB_FindAllDevices();
        const UsbDeviceEntry& d = g().UsbDeviceTable[0];
        e.bInterfaceMode = kInterfaceUsb;
        e.lUSBIndex = 0;
        e.sDeviceName = fixedField(d.sInstrumentName, 40);
        e.sSerialNo = fixedField(d.sInstrumentSN, 40);
        break;
    }
    case Wire::Tcp:
        // A rediscovery, should one happen, stays on loopback.
        setEthDiscoveryAddress(QStringLiteral("127.255.255.255"));
        registerTcpTransport();
        tcpEngine = std::make_unique<sim::SimEngine>(simModelOf(m));
        engine_ = tcpEngine.get();
        // Port 0 lets the system pick a free port, so the number is known only after start() and
        // is read from port() below.
        tcpFrontend = std::make_unique<sim::TcpFrontend>(*tcpEngine, QStringLiteral("127.0.0.1"), 0);
        ASSERT_TRUE(tcpFrontend->start()) << tcpFrontend->errorString().toStdString();
        e.bInterfaceMode = kInterfaceEthernet;
        e.sIPAdress = QStringLiteral("127.0.0.1");
        e.lIPPort = tcpFrontend->port();
        e.sDeviceName = QString::fromLatin1(p.model);
        e.sSerialNo = QString::fromLatin1(p.serial);
        break;
    }

    conn = std::make_unique<Connection>(WindowSetup(m).ownedBy(0x2001).identity(id));
    // The program's own limits: no test here waits for one to pass, and a
    // busy machine must not make a slow reply look like a missing one.
    conn->setTimeouts({});
    conn->setPollIntervalMs(5);
    link = std::make_unique<ConnectionLink>(*conn);
    readback = std::make_unique<SettingsReadback>(*link, m, rec, id);
}

// Drops everything up to and including the first error-list query; a later one, such as the
// close's, is kept. Without any such query the result is empty.
std::vector<QByteArray> SettingsTest::linesAfterOpen() const {
    const std::vector<QByteArray> all = engine_->receivedLines();
    std::vector<QByteArray> out;
    bool opened = false;
    for (const QByteArray& l : all) {
        // Tested before the flag is set, so the marker line itself is left out.
        if (opened) out.push_back(l);
        if (!opened && l == ":SYST:ELIST?") opened = true;
    }
    return out;
}

}  // namespace trevio::test
