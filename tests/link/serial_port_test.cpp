// The serial port layer over real pseudo-terminals: opening with the line
// settings, the port table, the refusals and the settings report.
#include <QFile>
#include <QWidget>

#include <sys/ioctl.h>
#include <termios.h>

#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/Texts.h"
#include "link/SerialPort.h"
#include "LinkFixture.h"
#include "PtyInstrument.h"
#include "support/ErrorLogFile.h"

namespace trevio::test {
namespace {

// These tests open and close COM ports through fnc_Com_Sio_open and fnc_Com_Sio_close and read the
// outcome from three places: the entry in g().ComPortTable, the terminal settings seen through the
// PtyInstrument, and the error log with the message boxes. An owner token is passed to each open
// and close, and it decides who may close the port. Plain numbers such as 0x55 serve as tokens,
// except in the report test, which needs the token of a real window so that its name can be looked
// up.
class SerialPortTest : public LinkTest {};

// One set of arguments for the open call and the termios flags it must lead to. Bits in an On mask
// must all be set and bits in an Off mask all clear; a bit in neither mask is not checked. Parity
// is coded 0 none, 1 odd, 2 even, and stop bits 0 for 1, 1 for 1.5, 2 for 2, so "7E2" is 7, 2, 2.
struct LineCase {
    const char* name;
    int32_t baud;
    uint8_t dataBits, parity, stopBits;
    bool xon, cts;
    speed_t speed;
    tcflag_t size;
    tcflag_t cflagOn, cflagOff;
    tcflag_t iflagOn, iflagOff;
};

TEST_F(SerialPortTest, OpenAppliesLineSettingsAndRecordsThePort) {
    // With both handshake flags set, CRTSCTS stands in the Off mask because only XON/XOFF reaches
    // the line, while the port table still records both flags as requested. For 1.5 stop bits
    // CSTOPB is expected, as termios has no separate flag for them.
    const LineCase cases[] = {
        {"8N1 CTS/RTS", 115200, 8, 0, 0, false, true, B115200, CS8, CRTSCTS, PARENB | CSTOPB, 0, IXON | IXOFF},
        {"7E2 none", 9600, 7, 2, 2, false, false, B9600, CS7, CSTOPB, CRTSCTS, 0, IXON | IXOFF},
        {"8O1 XON/XOFF", 57600, 8, 1, 0, true, false, B57600, CS8, 0, CSTOPB | CRTSCTS, IXON | IXOFF, 0},
        {"both flags: XON/XOFF wins", 19200, 8, 0, 0, true, true, B19200, CS8, 0, CRTSCTS, IXON | IXOFF, 0},
        {"5 bits 1.5 stop", 1200, 5, 0, 1, false, false, B1200, CS5, CSTOPB, CRTSCTS, 0, IXON},
    };
    PtyInstrument pty(3);
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fnc_Com_Sio_open(0x77, 3, c.baud, c.dataBits, c.parity, c.stopBits, c.xon, c.cts));
        // A reference, not a copy, so the checks after the close further down see the entry as the
        // close left it.
        const ComPortEntry& e = g().ComPortTable[3];
        EXPECT_TRUE(e.boInUse);
        EXPECT_EQ(e.lOwnerToken, 0x77);
        EXPECT_GE(e.lHandle, 0);
        EXPECT_EQ(e.bPort, 3);
        EXPECT_EQ(e.lBaudrate, c.baud);
        EXPECT_EQ(e.bDataBits, c.dataBits);
        EXPECT_EQ(e.bParity, c.parity);
        EXPECT_EQ(e.bStopBits, c.stopBits);
        EXPECT_EQ(e.boXonXoff, c.xon);
        EXPECT_EQ(e.boCtsRts, c.cts);

        termios t{};
        // Terminal settings belong to the device and not to one descriptor, so the instrument's
        // own descriptor shows what the open call set.
        ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        // A pseudo-terminal keeps 8 bits without parity whatever it is told.
        (void)c.size;
        EXPECT_EQ(t.c_cflag & c.cflagOn, c.cflagOn);
        EXPECT_EQ(t.c_cflag & c.cflagOff, 0u);
        EXPECT_EQ(t.c_iflag & c.iflagOn, c.iflagOn);
        EXPECT_EQ(t.c_iflag & c.iflagOff, 0u);
        EXPECT_EQ(t.c_iflag & INPCK, 0u) << "parity checking stays off";
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u) << "binary mode";

#ifdef TIOCGEXCL
        // Exclusive mode is also a state of the terminal itself. Since the instrument keeps the
        // device open, closing the port's handle alone would not end it, and the next round's open
        // could be refused as busy.
        int exclusive = 0;
        ASSERT_EQ(ioctl(pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1) << "not shared while open";
#endif
        // The next round opens the same port, so a failed close has to end the test here.
        ASSERT_TRUE(fnc_Com_Sio_close(3, 0x77));
#ifdef TIOCGEXCL
        ASSERT_EQ(ioctl(pty.slaveFd(), TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 0) << "free for the next open, also while the other side stays open";
#endif
        // Closing resets only the in-use flag and the handle among the fields checked. The owner
        // token stays behind, so a token in an entry does not by itself mean that the port is
        // open.
        EXPECT_FALSE(e.boInUse);
        EXPECT_EQ(e.lHandle, -1);
        EXPECT_EQ(e.lBaudrate, c.baud) << "settings stay after closing";
        EXPECT_EQ(e.lOwnerToken, 0x77);
    }
    EXPECT_TRUE(errorLogText().isEmpty()) << errorLogText().toStdString();
}

TEST_F(SerialPortTest, OpenFailuresAreLoggedAndLeaveTheTableAsItWas) {
    PtyInstrument pty(3);
    // A dangling link gives COM4 a name in the program folder with no device behind it.
    QFile::link(QStringLiteral("/nonexistent/tty"), programFile(QStringLiteral("COM4")));
    ASSERT_TRUE(fnc_Com_Sio_open(0x55, 3, 115200, 8, 0, 0, false, true));
    // A copy this time, to be compared with the live entry after all the refused opens.
    const ComPortEntry before = g().ComPortTable[3];

    struct Case {
        const char* name;
        intptr_t owner;
        uint8_t port;
        int32_t baud;
        uint8_t dataBits;
        QString detail;
    };
    // Port 3 is held by 0x55, and a second open is refused even for that owner. The two bad rates
    // differ in their text: 256000 lies above 115200 and gets the baud rate message, 1234 lies
    // below and gets the general one.
    const Case cases[] = {
        {"port 0", 0x66, 0, 115200, 8, fncText(900) + "( COM0: )"},
        {"port 16", 0x66, 16, 115200, 8, fncText(900) + "( COM16: )"},
        {"device missing", 0x66, 4, 115200, 8, fncText(900) + "( COM4: )"},
        {"in use by another window", 0x66, 3, 9600, 8, fncText(901) + "( COM3: )"},
        {"in use by the same window", 0x55, 3, 9600, 8, fncText(901) + "( COM3: )"},
        {"rate above 115200 the device lacks", 0x66, 5, 256000, 8,
         "-------->>       The selected Baudrate is not supported by your PC ( COM5: )       <<--------"},
        {"rate the device lacks", 0x66, 5, 1234, 8, "Set comm state ( COM5: )"},
        {"nine data bits", 0x66, 5, 9600, 9, "Set comm state ( COM5: )"},
    };
    // COM5 has a real device, so its cases fail on the rate or the data bits and not on a missing
    // port.
    PtyInstrument pty5(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearErrorLog();
        ui().clear();
        EXPECT_FALSE(fnc_Com_Sio_open(c.owner, c.port, c.baud, c.dataBits, 0, 0, false, true));
        const QStringList entries = errorLogEntries();
        ASSERT_EQ(entries.size(), 1) << errorLogText().toStdString();
        EXPECT_TRUE(entries[0].contains("\tError in procedure fnc_Com_Sio_open of Modul Global - Filename: "));
        EXPECT_TRUE(entries[0].contains(QLatin1Char('\t') + c.detail + "\tGlobal")) << entries[0].toStdString();
        EXPECT_EQ(ui().messages().size(), 1) << "shown";
        // Port 3 is left out because it is rightly in use, and port 16 because it must not be used
        // as an index into the table.
        if (c.port != 3 && c.port < kComPorts) {
            EXPECT_FALSE(g().ComPortTable[c.port].boInUse);
        }
    }
    // The refused opens on port 3 asked for 9600 baud, so 115200 and the same handle show that the
    // running connection was not touched.
    const ComPortEntry& after = g().ComPortTable[3];
    EXPECT_TRUE(after.boInUse);
    EXPECT_EQ(after.lOwnerToken, before.lOwnerToken);
    EXPECT_EQ(after.lHandle, before.lHandle);
    EXPECT_EQ(after.lBaudrate, 115200);
    EXPECT_EQ(g().ComPortTable[5].lBaudrate, 0) << "a refused rate leaves the entry free";
    // The refused port opens at a rate it has.
    EXPECT_TRUE(fnc_Com_Sio_open(0x66, 5, 115200, 8, 0, 0, false, false));
}

TEST_F(SerialPortTest, CloseIsRefusedUnlessTheCallerOwnsTheOpenPort) {
    PtyInstrument pty(3);
    ASSERT_TRUE(fnc_Com_Sio_open(0x55, 3, 115200, 8, 0, 0, false, true));
    struct Case {
        const char* name;
        int port;
        intptr_t owner;
        QString detail;
    };
    // Each refusal has its own text. Port 17 lies outside the table and ends as the trapped
    // subscript error, not as message 902.
    const Case cases[] = {
        {"another window's port", 3, 0x66, fncText(902) + "( COM3: is used by another window)"},
        {"a port that is not open", 7, 0x55, fncText(902) + "( COM7: closed)"},
        {"no such port", 17, 0x55, "9 -> Subscript out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearErrorLog();
        EXPECT_FALSE(fnc_Com_Sio_close(c.port, c.owner));
        const QStringList entries = errorLogEntries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].contains("\tError in procedure fnc_Com_Sio_close of Modul Global - Filename: "));
        EXPECT_TRUE(entries[0].contains(QLatin1Char('\t') + c.detail + "\tGlobal")) << entries[0].toStdString();
    }
    EXPECT_TRUE(g().ComPortTable[3].boInUse) << "still open for its owner";
    EXPECT_TRUE(fnc_Com_Sio_close(3, 0x55));
}

TEST_F(SerialPortTest, ReportListsPortsWithSettingsAndUsbDevices) {
    EXPECT_EQ(fncComSettingsText(), fncText(20).mid(1) + ":\r\n\r\n\r\n") << "nothing known: header and two empty lines";

    QWidget window;
    // The report finds the user's name by matching the owner token to this window, and prints the
    // node text without its trailing blanks.
    g().InstrumentList[1].sKey = QStringLiteral("1instQVDarvo");
    g().InstrumentList[1].sNodeText = QStringLiteral("1 QVDarvo   ");
    g().InstrumentList[1].oWindow = &window;
    PtyInstrument pty(2);
    ASSERT_TRUE(fnc_Com_Sio_open(ownerTokenOf(&window), 2, 115200, 8, 0, 0, false, true));
    // These two entries are filled in without opening a port, so they are listed as Offline.
    // Parity 9 on port 12 has no letter, which gives "82" where a known parity would give
    // something like "8N2".
    ComPortEntry& p4 = g().ComPortTable[4];
    p4.lBaudrate = 9600, p4.bDataBits = 7, p4.bParity = 2, p4.bStopBits = 1, p4.boXonXoff = true, p4.boCtsRts = true;
    ComPortEntry& p12 = g().ComPortTable[12];
    p12.lBaudrate = 19200, p12.bDataBits = 8, p12.bParity = 9, p12.bStopBits = 2;
    g().lUsbMaxIndex = 1;
    g().UsbDeviceTable[1].sInstrumentName = QStringLiteral("QVFOSCA ");
    g().UsbDeviceTable[1].sInstrumentSN = QStringLiteral(" 0815");
    g().UsbDeviceTable[1].boUsed = true;
    g().UsbDeviceTable[1].lOwnerToken = ownerTokenOf(&window);

    // Ports without settings do not appear. The baud rate is padded to six characters and the stop
    // bits to three, so "7E1.5" and "8N1" keep the handshake column aligned, while "82" without
    // its parity letter moves it one place to the left.
    const QString expected = fncText(20).mid(1) + ":\r\n\r\n" +
        "Sio: 2    Online   User: 1 QVDarvo->  Baud: 115200 - 8N1   CTS/RTS       \r\n"
        "Sio: 4    Offline  ->  Baud: 9600   - 7E1.5 CTS/RTS       Xon/Xoff      \r\n"
        "Sio: 12   Offline  ->  Baud: 19200  - 82   No Handshake  \r\n"
        "\r\n"
        "USB: 1    Online   User: 1 QVDarvo->  Instrument: QVFOSCA   SN: 0815\r\n";
    EXPECT_EQ(fncComSettingsText(), expected);

    mnuViewComSettings_Click();
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_EQ(ui().messages()[0].text, expected);
    EXPECT_EQ(ui().messages()[0].title, fncText(16).mid(1));
}

}  // namespace
}  // namespace trevio::test
