// The window's USB transport over the test D2XX library: the connection
// layer's road through it, the reply framing, the purge and the owner checks.
#include "UsbTestSupport.h"

#include "core/Texts.h"
#include "link/Connection.h"
#include "link/UsbTransport.h"
#include "strings/StringTable.h"
#include "support/ErrorLogFile.h"
#include "support/WindowSetup.h"

namespace trevio::test {
namespace {

// Runs a window's USB transport against scripted replies, both directly and through the connection
// layer. The fixture scans first, copies the found name and serial into the window's instrument
// slot, and then builds the connection and the transport on it, both tied to this owner token.
// Each exchange depends on the device row carrying that token, so a test can take the device away
// by changing one field. Call counts taken before and after a step show what reached the driver.
constexpr intptr_t kOwner = 0x4242;

class UsbWindow : public UsbTest {
protected:
    void SetUp() override {
        UsbTest::SetUp();
        if (IsSkipped()) return;
        dev = d2xx().add("QVDarvo", "FT4A21B7");
        loadDriver();
        subUSB_FindAllDevices();
        d2xx().clearWritten(dev);
        // The window finds its device through this slot: the interface kind, table row 0, and the
        // name and serial which the opening checks. It can be filled only after the scan, as the
        // values come from row 0.
        InstListEntry& e = g().InstrumentList[1];
        e.bInterfaceMode = kInterfaceUsb;
        e.lUSBIndex = 0;
        e.sDeviceName = field40(entry(0).sInstrumentName);
        e.sSerialNo = field40(entry(0).sInstrumentSN);
        conn = std::make_unique<Connection>(WindowSetup(ModelId::QVDarvo).ownedBy(kOwner));
        // The program's own limits, which no loaded machine overruns; a test
        // of a silent exchange shortens them for it (shortLimits).
        conn->setTimeouts({});
        usb = std::make_unique<UsbTransport>(*conn);
        usb->setTimeouts(conn->timeouts());
    }
    void TearDown() override {
        // The transport was built on the connection and so goes first; both go before the base
        // takes down the library under them.
        usb.reset();
        conn.reset();
        UsbTest::TearDown();
    }
    // Opens the device for the window and forgets what the opening wrote.
    void openDevice() {
        ASSERT_TRUE(usb->fnc_USB_open());
        d2xx().clearWritten(dev);
        ui().clear();
    }
    // Counts one kind of driver call for this device. Tests compare two readings, because the scan
    // and the opening have already added to the count.
    int calls(int call) { return d2xx().info(dev, TREVIO_D2XX_INFO_CALLS_BASE + call); }
    // Short limits for the exchanges that follow, each of which the device
    // leaves without an end: they run out whatever the load.
    static TransportTimeouts shortLimits() { return {std::chrono::milliseconds(200), std::chrono::milliseconds(200)}; }

    int dev = 0;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<UsbTransport> usb;
};

TEST_F(UsbWindow, TheConnectionLayerTalksOverUsb) {
    // No opening comes before this: the first command opens the link by itself.
    const QString reply = conn->fnc_Sendcmd(QStringLiteral("*IDN?"));
    EXPECT_EQ(reply, "VORLAN,QVDarvo,041100001,A2,05.108-02.012");
    EXPECT_TRUE(conn->boLinkOpen);
    EXPECT_TRUE(entry(0).boUsed);
    EXPECT_EQ(entry(0).lOwnerToken, kOwner);
    // The order on the wire is the model check of the opening, the lock, the error list and only
    // then the command, with the CR added by the connection layer. The next command follows
    // directly, without the opening steps.
    EXPECT_EQ(d2xx().written(dev), QByteArray("*idn?\r:SYST:LOCK ON\r:SYST:ELIST?\r*IDN?\r"));
    EXPECT_TRUE(conn->fnc_SendTxt(QStringLiteral(":ACQ:STAT STOP")));
    EXPECT_TRUE(d2xx().written(dev).endsWith("*IDN?\r:ACQ:STAT STOP\r"));

    EXPECT_TRUE(conn->fnc_Communication_close());
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_FALSE(entry(0).boUsed);
    EXPECT_EQ(d2xx().info(dev, TREVIO_D2XX_INFO_OPEN), 0);
    // The instrument has to be unlocked while the device is still open, so the unlock goes out
    // before the driver's close.
    EXPECT_TRUE(d2xx().written(dev).contains(":SYST:LOCK OFF\r"));
    EXPECT_TRUE(ui().shown().isEmpty());
}

TEST_F(UsbWindow, ReplyFraming) {
    openDevice();
    // A reply ends at LF CR. An LF followed by another byte is dropped together with that byte, so
    // A LF B C LF CR gives AC: LF and B go, C stays. A CR without an LF before it is ordinary data
    // and is kept.
    struct Case {
        QByteArray bytes;
        QString reply;
    } cases[] = {
        {"ABC\n\r", "ABC"},
        {"\n\r", ""},
        {"A\nBC\n\r", "AC"},
        {"A\rB\n\r", "A\rB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        d2xx().scriptReply(dev, c.bytes.constData(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(usb->fnc_USB_Sendcmd(QStringLiteral(":TRIG:LEV?\r")), c.reply);
    }
    EXPECT_TRUE(ui().shown().isEmpty());

    // CR LF (the wrong order): the query waits for the byte after the LF and
    // gives up; the log shows what had arrived.
    usb->setTimeouts(shortLimits());
    d2xx().scriptReply(dev, "AB\r\n", 4);
    EXPECT_EQ(usb->fnc_USB_Sendcmd(QStringLiteral(":TRIG:LEV?\r")), QString());
    const QString log = errorLogText();
    EXPECT_TRUE(log.contains("Timeout Error in procedure fnc_usb_Sendcmd of Modul QVDarvo - Filename: "));
    EXPECT_TRUE(log.contains(fncText(904) + "( USB-ID:0 : :TRIG:LEV?<0D> )"));
    // The CR had already been taken as data, so it appears in readable form behind AB.
    EXPECT_TRUE(log.contains("Received: AB<0D>"));
    EXPECT_TRUE(log.contains("DLL-Aufrufe:"));
}

TEST_F(UsbWindow, StaleBytesArePurgedBeforeTheQuery) {
    openDevice();
    // The nine bytes hold a complete old reply and the start of another. Without the purge the
    // query would return OLD and each later answer would be one behind.
    d2xx().push(dev, "OLD\n\rJUNK", 9, 0);
    EXPECT_EQ(usb->fnc_USB_Sendcmd(QStringLiteral("*IDN?\r")), "VORLAN,QVDarvo,041100001,A2,05.108-02.012");
    EXPECT_EQ(d2xx().info(dev, TREVIO_D2XX_INFO_PENDING), 0);

    // An empty queue: the status query alone, no read.
    const int reads = calls(TREVIO_D2XX_READ);
    EXPECT_TRUE(usb->fnc_USB_Purge());
    EXPECT_EQ(calls(TREVIO_D2XX_READ), reads);

    // A device that keeps sending (for 5 s, far past the limit) ends the
    // purge at the time limit.
    usb->setTimeouts(shortLimits());
    // The first byte is there at once and the others follow 2 ms apart, 2499 gaps or about 5 s,
    // against a limit of 200 ms.
    for (int i = 0; i < 2500; ++i) d2xx().push(dev, "U", 1, i == 0 ? 0 : 2);
    EXPECT_FALSE(usb->fnc_USB_Purge());
    EXPECT_TRUE(errorLogText().contains("Timeout Error in procedure fnc_usb_Purge of Modul QVDarvo - Filename: "));
}

TEST_F(UsbWindow, AnotherWindowsDeviceIsNotTouched) {
    openDevice();
    entry(0).lOwnerToken = 0x9999;
    // Not even a status query may reach a device that belongs to another window.
    const int statusCalls = calls(TREVIO_D2XX_GET_STATUS);
    EXPECT_EQ(usb->fnc_USB_Sendcmd(QStringLiteral("*IDN?\r")), QString());
    EXPECT_FALSE(usb->fnc_USB_Sendtxt(QStringLiteral(":SYST:LOCK OFF\r")));
    EXPECT_FALSE(usb->fnc_USB_Purge());
    EXPECT_FALSE(usb->fnc_USB_Sendbyte(0x41));
    EXPECT_FALSE(usb->purge());
    EXPECT_FALSE(usb->readLine().ok());
    EXPECT_TRUE(d2xx().written(dev).isEmpty());
    EXPECT_EQ(calls(TREVIO_D2XX_GET_STATUS), statusCalls);
    const QString log = errorLogText();
    for (const char* head : {"Error in procedure fnc_usb_Sendcmd of Modul QVDarvo - Filename: ",
                             "Error in procedure fnc_USB_Sendtxt of Modul QVDarvo - Filename: ",
                             "Error in procedure fnc_usb_Purge of Modul QVDarvo - Filename: ",
                             "Error in procedure fnc_usb_Sendbyte of Modul QVDarvo - Filename: "}) {
        EXPECT_TRUE(log.contains(head)) << head;
    }
    EXPECT_TRUE(log.contains(fncText(900) + "( USB-ID:0 )"));
    // Four messages for six refused calls: purge and readLine report through their return value
    // alone.
    EXPECT_EQ(ui().messages().size(), 4);
    // The window has to be the owner again before the teardown runs.
    entry(0).lOwnerToken = kOwner;
}

TEST_F(UsbWindow, AReplyWithoutEndIsBounded) {
    openDevice();
    const QByteArray flood(kMaxReplyBytes + 100, 'U');
    d2xx().scriptReply(dev, flood.constData(), static_cast<int>(flood.size()));
    const int reads = calls(TREVIO_D2XX_READ);
    EXPECT_EQ(usb->fnc_USB_Sendcmd(QStringLiteral(":TRAC:DATA?\r")), QString());
    EXPECT_TRUE(usb->broken());
    // The limit holds for read calls too, so a device that never ends its reply cannot keep the
    // window waiting.
    EXPECT_LE(calls(TREVIO_D2XX_READ) - reads, kMaxReplyBytes + 1);
    EXPECT_TRUE(errorLogText().contains("Reply longer than"));
}

TEST_F(UsbWindow, WriteAndReadFailures) {
    openDevice();
    d2xx().failCall(dev, TREVIO_D2XX_WRITE, 4, 0, 1);
    EXPECT_FALSE(usb->fnc_USB_Sendtxt(QStringLiteral(":ACQ:STAT RUN\r")));
    EXPECT_TRUE(errorLogText().contains("Error in procedure fnc_USB_Sendtxt of Modul QVDarvo Nr.: 4 - Filename: "));
    d2xx().failCall(dev, TREVIO_D2XX_WRITE, 4, 0, 1);
    EXPECT_EQ(usb->fnc_USB_Sendcmd(QStringLiteral("*IDN?\r")), QString());
    EXPECT_TRUE(errorLogText().contains("Write Error in procedure fnc_usb_Sendcmd of Modul QVDarvo Nr.: 4"));
    // The purge reads nothing from an empty queue, so this failure waits for the first read of the
    // reply, after the command has gone out.
    d2xx().failCall(dev, TREVIO_D2XX_READ, 4, 0, 1);
    EXPECT_EQ(usb->fnc_USB_Sendcmd(QStringLiteral("*IDN?\r")), QString());
    EXPECT_TRUE(errorLogText().contains("Read Error in procedure fnc_usb_Sendcmd of Modul QVDarvo Nr.: 4"));

    d2xx().clearWritten(dev);
    // A single byte goes out raw, without a CR behind it.
    EXPECT_TRUE(usb->fnc_USB_Sendbyte(0xA5));
    EXPECT_EQ(d2xx().written(dev), QByteArray("\xA5", 1));
}

TEST_F(UsbWindow, NoInstrumentSelected) {
    // An empty serial stops the opening before the driver is asked, hence the unchanged open count
    // below.
    g().InstrumentList[1].sSerialNo = field40(QString());
    EXPECT_FALSE(usb->fnc_USB_open());
    EXPECT_EQ(d2xx().info(dev, TREVIO_D2XX_INFO_OPEN_COUNT), 1);  // the scan's only
    EXPECT_TRUE(errorLogText().contains("Error in procedure fnc_USB_open of Formular frmQVDarvo - Filename: "));
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_TRUE(ui().messages().front().text.startsWith("No valid instrument selected"));
}

TEST_F(UsbWindow, BlockReadDeliversExactlyTheLength) {
    openDevice();
    d2xx().push(dev, "0123456789tail", 14, 0);
    qsizetype last = 0;
    // Ten of the 14 bytes are taken and the progress callback ends at 10. The four left over
    // cannot fill the second block, which therefore times out.
    const ReadResult r = usb->readBlock(10, [&](qsizetype got, qsizetype) { last = got; });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.data, "0123456789");
    EXPECT_EQ(last, 10);
    usb->setTimeouts(shortLimits());
    const ReadResult rest = usb->readBlock(10);
    EXPECT_EQ(rest.status, ReadStatus::Timeout);
}

TEST_F(UsbWindow, TheQVBorlaWindowsOwnTexts) {
    Connection borla(WindowSetup(ModelId::QVBorla).ownedBy(kOwner));
    UsbTransport t(borla);
    // A QVBorla, as the window's USB choice records it.
    g().InstrumentList[1].sDeviceName = field40("QVBORLA");
    // The opening compares the device's reply with the name in the slot, so both have to say
    // QVBorla.
    d2xx().setIdn(dev, "VORLAN,QVBorla,1,A2,05", 1);
    ASSERT_TRUE(t.fnc_USB_open());
    d2xx().failCall(dev, TREVIO_D2XX_GET_STATUS, 4, 0, 1);
    EXPECT_FALSE(t.fnc_USB_Purge());
    EXPECT_TRUE(errorLogText().contains("Error in procedure fnc_usb_Purge of Modul QVBorla Nr.: 4 - Filename: "));
    // The time-out's context has no read-call trace.
    t.setTimeouts(shortLimits());
    d2xx().setSilent(dev, 1);
    EXPECT_EQ(t.fnc_USB_Sendcmd(QStringLiteral("*IDN?\r")), QString());
    EXPECT_TRUE(errorLogText().contains("Timeout Error in procedure fnc_usb_Sendcmd of Modul QVBorla"));
    EXPECT_FALSE(errorLogText().contains("DLL-Aufrufe:"));
    EXPECT_TRUE(t.fnc_USB_close());
}

}  // namespace
}  // namespace trevio::test
