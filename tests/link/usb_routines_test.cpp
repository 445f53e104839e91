// The USB module over the test D2XX library: binding the driver, the device
// scan, and opening and closing a device by its serial number.
#include "UsbTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/ProgramFolder.h"

#include "core/Texts.h"
#include "strings/StringTable.h"
#include "workspace/InfoBox.h"
#include "support/ErrorLogFile.h"

namespace trevio::test {
namespace {

// Drives driver binding, the device scan and opening and closing against a scripted driver
// library, checking both sides of each call: the program's device table and the library's own
// counters and received bytes. A test queues its devices and faults first, then loads the driver,
// then scans, because the scan works on what the library offers at that moment. The opening tests
// start from a finished scan, since an opening marks a row which the scan has filled. Table rows,
// the highest index, the error log and the recorded messages are shared state, so tests plant
// stale values there to prove that a step really overwrites them.
int calls(int call) { return TREVIO_D2XX_INFO_CALLS_BASE + call; }

using UsbBinding = UsbTest;
using UsbScan = UsbTest;
using UsbOpen = UsbTest;

// --- binding --------------------------------------------------------------------

TEST_F(UsbBinding, FindsEachLibraryNameInTheProgramFolder) {
    for (const QString& name : {QStringLiteral("libPellix_D2XX.so"), QStringLiteral("libQVD2XX.so"),
                               QStringLiteral("libFTD2XX.so"), QStringLiteral("libftd2xx.so")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(placeDriver(name));
        EXPECT_TRUE(fnc_InitUSBFunctions());
        EXPECT_TRUE(fncUsbDriverLoaded());
        EXPECT_EQ(usbLibraryFile(), folder() + QLatin1Char('/') + name);
        // A non-null pointer shows that the entry points were resolved, not merely that the file
        // was loaded.
        EXPECT_NE(d2xxEntryPoints().lFT_GetDeviceInfoDetail, nullptr);
        EXPECT_TRUE(fnc_USB_CloseDLL());
        EXPECT_FALSE(fncUsbDriverLoaded());
        // Names are tried in a fixed order, so this file has to go before the next pass; left in
        // place, the earlier name would bind again and the path check above would fail.
        QFile::remove(folder() + QLatin1Char('/') + name);
    }
}

TEST_F(UsbBinding, FirstNameWinsAndALibraryLackingAnEntryPointIsRefused) {
    // The first name loads but lacks FT_SetLatencyTimer: USB stays
    // unavailable although a complete library stands under the second name.
    // (A folder of its own: the loader knows a loaded library by its path,
    // and the other tests have loaded the complete one from the program
    // folder under every name.)
    QTemporaryDir alone(folder() + QStringLiteral("/alone-XXXXXX"));
    ASSERT_TRUE(alone.isValid());
    setProgramFolderOverride(alone.path());
    // Puts the shared folder back on every way out, also when a failed ASSERT returns early. It is
    // declared after the temporary folder and so destroyed before it, which means the override no
    // longer points at that folder when it is deleted.
    struct Restore {
        ~Restore() { setProgramFolderOverride(testProgramFolder()); }
    } restore;
    // The argument picks the build: true gives the library lacking the entry point, false the
    // complete one.
    ASSERT_TRUE(QFile::link(TestD2xx::builtLibrary(true), alone.filePath("libPellix_D2XX.so")));
    ASSERT_TRUE(QFile::link(TestD2xx::builtLibrary(false), alone.filePath("libQVD2XX.so")));
    EXPECT_FALSE(fnc_InitUSBFunctions());
    EXPECT_FALSE(fncUsbDriverLoaded());
    // A refusal empties the entry point table as a whole. A caller that tests one pointer
    // therefore cannot meet a half-bound driver.
    EXPECT_EQ(d2xxEntryPoints().lFT_OpenEx, nullptr);
    EXPECT_TRUE(usbLibraryFile().isEmpty());
    EXPECT_TRUE(ui().shown().isEmpty());
    EXPECT_FALSE(errorLogExists());

    // No scan runs without the driver.
    g().lUsbMaxIndex = 3;
    // The 3 stands for the count of an earlier scan. It has to become -1, the value for no
    // devices, or callers would go on walking rows 0 to 3.
    subUSB_FindAllDevices();
    EXPECT_EQ(g().lUsbMaxIndex, -1);
}

TEST_F(UsbBinding, NoLibraryAtAllIsSilent) {
    EXPECT_FALSE(fnc_InitUSBFunctions());
    EXPECT_FALSE(fncUsbDriverLoaded());
    // Closing with nothing loaded counts as success, so a caller need not ask first whether a
    // driver was bound.
    EXPECT_TRUE(fnc_USB_CloseDLL());
    EXPECT_TRUE(ui().shown().isEmpty());
    EXPECT_FALSE(errorLogExists());
}

TEST_F(UsbBinding, CandidateNamesInOrderProgramFolderFirst) {
    const QString f = folder() + QLatin1Char('/');
    // Each of the three base names gives four candidates: as spelled and in lower case, first with
    // the program folder and then without any folder, twelve in all. The order matters because the
    // first library that loads decides the outcome, even when it is then refused.
    const QStringList expected{f + "libPellix_D2XX.so", f + "libpellix_d2xx.so", "libPellix_D2XX.so",
                               "libpellix_d2xx.so",     f + "libQVD2XX.so",      f + "libqvd2xx.so",
                               "libQVD2XX.so",          "libqvd2xx.so",          f + "libFTD2XX.so",
                               f + "libftd2xx.so",      "libFTD2XX.so",          "libftd2xx.so"};
    EXPECT_EQ(usbLibraryCandidates(), expected);
}

// --- scan -------------------------------------------------------------------------

TEST_F(UsbScan, TwoDevicesFillTheTableAndClearTheRest) {
    d2xx().add("QVDarvo", "FT4A21B7", "Trevio USB A");
    d2xx().add("QVBorla-2", "FT000009", "Trevio USB B");
    loadDriver();
    // Every row gets a stale name, so a row which the scan forgets to clear shows up below.
    for (int k = 0; k < kUsbDevices; ++k) entry(k).sInstrumentName = QStringLiteral("OLD");

    subUSB_FindAllDevices();

    EXPECT_EQ(g().lUsbMaxIndex, 1);
    // The name is kept in upper case whatever the reply's spelling: QVDarvo is stored as QVDARVO.
    EXPECT_EQ(entry(0).sInstrumentName, "QVDARVO");
    EXPECT_EQ(entry(0).sInstrumentSN, "FT4A21B7");
    EXPECT_EQ(entry(0).lInterfaceID, 0);
    EXPECT_EQ(entry(1).sInstrumentName, "QVBORLA-2");
    EXPECT_EQ(entry(1).sInstrumentSN, "FT000009");
    EXPECT_EQ(entry(1).lInterfaceID, 1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(entry(k).boUsed);
        // The scan opens a device only to ask for its identification, so no handle and no use mark
        // may survive it.
        EXPECT_EQ(entry(k).lHandle, nullptr);
        EXPECT_EQ(d2xx().written(k), QByteArray("*idn?\r"));
        EXPECT_EQ(d2xx().info(k, TREVIO_D2XX_INFO_OPEN), 0) << "the scan closes every device";
        EXPECT_EQ(d2xx().info(k, TREVIO_D2XX_INFO_READ_TIMEOUT), 1000);
    }
    for (int k = 2; k < kUsbDevices; ++k) {
        // 999 marks a row without a device; a filled row carries the device's index instead, as
        // rows 0 and 1 do above.
        EXPECT_EQ(entry(k).lInterfaceID, 999);
        EXPECT_TRUE(entry(k).sInstrumentName.isEmpty());
    }
    EXPECT_TRUE(ui().shown().isEmpty());
}

TEST_F(UsbScan, NoDeviceAttached) {
    loadDriver();
    entry(0).sInstrumentName = QStringLiteral("QVDARVO");
    // Even a row marked as used is cleared when the driver counts no devices at all.
    entry(0).boUsed = true;
    subUSB_FindAllDevices();
    EXPECT_EQ(g().lUsbMaxIndex, -1);
    EXPECT_FALSE(entry(0).boUsed);
    EXPECT_EQ(entry(0).lInterfaceID, 999);
    EXPECT_TRUE(entry(0).sInstrumentName.isEmpty());
    EXPECT_TRUE(ui().shown().isEmpty());
}

TEST_F(UsbScan, BadDevicesCostOnlyThemselves) {
    // 0 silent, 1 reply without commas, 2 empty model name, 3 chip serial
    // with bytes behind its NUL, 4 description cannot be listed, 5 a reply
    // that loses its CR, 6 answers normally.
    d2xx().add("QVDarvo", "SILENT01");
    d2xx().add("QVDarvo", "NOCOMMA1");
    d2xx().add("QVDarvo", "NONAME01");
    // The explicit length of 7 (two letters, the NUL, four more) carries the bytes behind the NUL
    // into the library; without it the array would end at AB. The scan has to cut at the NUL and
    // store AB.
    d2xx().add("QVFosca", QByteArray("AB\0XYZW", 7));
    d2xx().add("QVDarvo", "NODESC01");
    d2xx().add("QVDarvo", "NOCR0001");
    d2xx().add("QVBorla", "GOOD0001");
    d2xx().setSilent(0, 1);
    d2xx().setIdn(1, "VORLAN QVDarvo 041100001", 1);
    d2xx().setIdn(2, "VORLAN,,041100001,A2,05.108-02.012", 1);
    d2xx().failCall(4, TREVIO_D2XX_LIST_DESCRIPTION, 4, 0, -1);
    d2xx().setDropByte(5, -1);
    loadDriver();
    // Without this old data the test could not tell a cleared row from one never written. A silent
    // device that kept its old name would still be offered to a window.
    entry(0).sInstrumentName = QStringLiteral("QVDARVO");  // an earlier scan's data
    entry(0).sInstrumentSN = QStringLiteral("SILENT01");

    subUSB_FindAllDevices();

    // Seven devices give the highest index 6, failed ones included. Rows are not closed up, so a
    // row's number stays the device's number in the driver.
    EXPECT_EQ(g().lUsbMaxIndex, 6);
    const QString modelId = LoadResString(10011);  // the QVBorla window
    for (int k : {0, 1, 2, 4, 5}) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(entry(k).sInstrumentName.isEmpty());
        // An empty name fits no model, and this is how a failed row stays out of a window's
        // choice.
        EXPECT_FALSE(fncUsbModelFits(entry(k).sInstrumentName, modelId));
    }
    EXPECT_EQ(entry(3).sInstrumentName, "QVFOSCA");
    EXPECT_EQ(entry(3).sInstrumentSN, "AB");
    EXPECT_EQ(entry(6).sInstrumentName, "QVBORLA");
    EXPECT_TRUE(fncUsbModelFits(entry(6).sInstrumentName, modelId));
    // Devices that failed midway must be closed too, or a later opening would find them still
    // held.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(d2xx().info(k, TREVIO_D2XX_INFO_OPEN), 0) << k;

    // The malformed reply and the listing failure are reported; silence is not.
    const QString log = errorLogText();
    EXPECT_TRUE(log.contains("Error in procedure subUSB_FindAllDevices of Modul USB_Routines - Filename: "));
    // A reply without commas has no second field to take the model from, and that is reported as
    // error 9.
    EXPECT_TRUE(log.contains("9 -> Subscript out of range"));
    EXPECT_TRUE(log.contains("Read USB-Name\tGlobal"));
    // One message comes from device 1 and one from device 4. The empty model name and the lost CR
    // stay as quiet as the silent device.
    EXPECT_EQ(ui().messages().size(), 2);
}

TEST_F(UsbScan, ACountThatCannotBeReadLeavesTheTable) {
    d2xx().add("QVDarvo", "FT1");
    // The count belongs to no single device, hence the index -1. The driver answers this call with
    // status 18.
    d2xx().failCall(-1, TREVIO_D2XX_LIST_COUNT, 18, 0, 1);
    loadDriver();
    entry(0).sInstrumentName = QStringLiteral("KEEP");
    subUSB_FindAllDevices();
    EXPECT_EQ(g().lUsbMaxIndex, -1);
    // A count of zero clears the rows, but a failed count says nothing about the devices, so the
    // rows stay and only the highest index drops to -1.
    EXPECT_EQ(entry(0).sInstrumentName, "KEEP");
    EXPECT_TRUE(errorLogText().contains("No USB-Devices found\tGlobal"));
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_TRUE(ui().messages().front().text.startsWith("No USB-Devices found"));
}

TEST_F(UsbScan, AReplyWithoutEndIsBounded) {
    d2xx().add("QVDarvo", "FLOOD001");
    d2xx().add("QVDarvo", "GOOD0001");
    // The 5000 bytes hold neither a comma nor a CR, so nothing in the reply itself ends the
    // reading.
    d2xx().setIdn(0, QByteArray(5000, 'U').constData(), 1);
    loadDriver();
    subUSB_FindAllDevices();
    EXPECT_TRUE(entry(0).sInstrumentName.isEmpty());
    // The limit is on driver read calls for this device. Once it is reached the scan gives up on
    // the device and goes on to the next.
    EXPECT_LE(d2xx().info(0, calls(TREVIO_D2XX_READ)), kUsbMaxIdnReply + 1);
    EXPECT_EQ(entry(1).sInstrumentName, "QVDARVO");
    EXPECT_EQ(g().lUsbMaxIndex, 1);
}

TEST_F(UsbScan, MoreDevicesThanTheTableHolds) {
    for (int i = 0; i < kUsbDevices + 2; ++i) d2xx().add("QVDarvo", QByteArray("D") + QByteArray::number(i));
    loadDriver();
    subUSB_FindAllDevices();
    EXPECT_EQ(g().lUsbMaxIndex, kUsbDevices - 1);
    // The table has 33 rows, 0 to 32, so the last one holds the device with the serial D32.
    EXPECT_EQ(entry(kUsbDevices - 1).sInstrumentSN, "D32");
    // The first device beyond the table is not even opened, as there is no row to take its answer.
    EXPECT_EQ(d2xx().info(kUsbDevices, TREVIO_D2XX_INFO_OPEN_COUNT), 0);
}

TEST_F(UsbScan, ADeviceHeldByAWindowKeepsItsEntry) {
    d2xx().add("QVDarvo", "FT1");
    d2xx().add("QVBorla", "FT2");
    loadDriver();
    subUSB_FindAllDevices();
    ASSERT_TRUE(fnc_Com_USB_open(0x5150, 0, field40("QVDARVO"), field40("FT1")));
    const void* handle = entry(0).lHandle;

    // Device 0 is open for a window now, so this scan has to pass over it and still read device 1.
    subUSB_FindAllDevices();
    EXPECT_TRUE(entry(0).boUsed);
    EXPECT_EQ(entry(0).lOwnerToken, 0x5150);
    // The same pointer proves that the device was neither closed nor reopened under its owner.
    EXPECT_EQ(entry(0).lHandle, handle);
    EXPECT_EQ(entry(1).sInstrumentName, "QVBORLA");
    EXPECT_EQ(g().lUsbMaxIndex, 1);
}

TEST_F(UsbScan, DebugListingInTheDebugWindow) {
    d2xx().add("QVDarvo", "FT4A21B7", "Trevio USB A");
    d2xx().add("QVDarvo", "SILENT01", "Trevio USB B");
    d2xx().setSilent(1, 1);
    loadDriver();
    g().boDebugInfo = true;
    subUSB_FindAllDevices();
    InfoBox* box = infoBox();
    ASSERT_NE(box, nullptr);
    const QString log = box->logText();
    // The lines end in CR LF. The line for the sent command shows one CR more, since the command's
    // own CR is logged with it.
    for (const char* line :
         {"  Neuer Scan   \r\n", "Anzahl der USB-Bausteine: 2\r\n", "USB-Baustein: 0  SerialNumber: FT4A21B7\r\n",
          "USB-Baustein: 0  Description: Trevio USB A\r\n", "USB-Baustein: 0  Status Open: 0\r\n",
          "USB-Baustein: 0  Senden OK: *idn?\r\r\n", "USB-Baustein: 1  Read Timeout\r\n",
          "USB-Baustein: 0  Daten gelesen ", "VORLAN,QVDarvo,041100001,A2,05.108-02.012",
          "USB-Baustein: 0  Daten in Struktur geschrieben ", "Struktur-Index: 2\r\nUsed false\r\n",
          "InterfaceID: 999\r\n"}) {
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    }
    // Device 1 timed out, so its row is not listed, while row 2 behind the last device is listed
    // with 999.
    EXPECT_FALSE(log.contains("Struktur-Index: 1\r\n"));
    // Closing the window ends debug mode (and deletes the window).
    box->close();
    // No event loop runs here, so the deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(g().boDebugInfo);
}

TEST_F(UsbScan, DevicesFromAConfigurationFile) {
    const QString path = folder() + "/devices.txt";
    writeFileBytes(path, "# model;serial;description\nQVFosca;FS000001;Bench A\n\nQVCendo-2;FC000002;Bench B\n");
    // Two of the four lines are devices; the line starting with # and the blank one are not
    // counted.
    EXPECT_EQ(d2xx().loadConfig(QFile::encodeName(path).constData()), 2);
    loadDriver();
    subUSB_FindAllDevices();
    EXPECT_EQ(g().lUsbMaxIndex, 1);
    EXPECT_EQ(entry(0).sInstrumentName, "QVFOSCA");
    EXPECT_EQ(entry(1).sInstrumentName, "QVCENDO-2");
    EXPECT_EQ(entry(1).sInstrumentSN, "FC000002");
}

// Case and outer blanks are ignored. Empty and blank names need a refusal of their own, because a
// plain text search finds an empty string in any text.
TEST(UsbModelFits, CaseBlanksAndEmptyNames) {
    struct Case {
        const char* name;
        int modelIdText;
        bool fits;
    } cases[] = {
        {"QVDARVO", 10010, true},    {"qvdarvo  ", 10010, true}, {"QVDARVO-2", 10012, true},
        {"QVDARVO-2", 10010, false},   {"QVBORLA", 10010, false},  {"", 10010, false},
        {"   ", 10010, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fncUsbModelFits(QString::fromLatin1(c.name), LoadResString(c.modelIdText)), c.fits)
            << c.name << " / " << c.modelIdText;
    }
}

// --- opening and closing ---------------------------------------------------------

class UsbOpenScanned : public UsbTest {
protected:
    // Leaves one scanned, closed device in row 0 and forgets the scan's written bytes and
    // messages, so what a test sees afterwards comes from its own opening.
    void SetUp() override {
        UsbTest::SetUp();
        // A skip in the base ends only the base's function, so it has to be asked for here before
        // a driver is used that may not be there.
        if (IsSkipped()) return;
        d2xx().add("QVDarvo", "FT4A21B7");
        loadDriver();
        subUSB_FindAllDevices();
        ASSERT_EQ(entry(0).sInstrumentName, "QVDARVO");
        d2xx().clearWritten(0);
        ui().clear();
    }
};

TEST_F(UsbOpenScanned, OpensBySerialWithTimeoutsLatencyAndModelCheck) {
    g().bUsbLatency = 7;
    ASSERT_TRUE(fnc_Com_USB_open(0x7001, 0, field40("QVDARVO"), field40(entry(0).sInstrumentSN)));
    EXPECT_TRUE(entry(0).boUsed);
    EXPECT_EQ(entry(0).lOwnerToken, 0x7001);
    EXPECT_NE(entry(0).lHandle, nullptr);
    EXPECT_EQ(entry(0).lInterfaceID, 0);
    EXPECT_EQ(entry(0).sInstrumentName, field40("QVDARVO"));
    EXPECT_EQ(d2xx().info(0, TREVIO_D2XX_INFO_OPEN), 1);
    EXPECT_EQ(d2xx().info(0, TREVIO_D2XX_INFO_LATENCY), 7);
    EXPECT_EQ(d2xx().info(0, TREVIO_D2XX_INFO_READ_TIMEOUT), 1000);
    // The opening asks for the identification again instead of relying on the name from the scan,
    // since another instrument may answer by now.
    EXPECT_EQ(d2xx().written(0), QByteArray("*idn?\r"));
    EXPECT_TRUE(ui().shown().isEmpty());

    // Already used: refused, also for its holder; the device stays open.
    EXPECT_FALSE(fnc_Com_USB_open(0x7001, 0, field40("QVDARVO"), field40("FT4A21B7")));
    EXPECT_TRUE(errorLogText().contains("Error in procedure fnc_Com_USB_open of Modul USB_Global - Filename: "));
    EXPECT_EQ(d2xx().info(0, TREVIO_D2XX_INFO_OPEN), 1);
    EXPECT_TRUE(entry(0).boUsed);

    // Closing clears the use and the handle only.
    EXPECT_TRUE(fnc_Com_USB_close(0));
    EXPECT_FALSE(entry(0).boUsed);
    EXPECT_EQ(entry(0).lHandle, nullptr);
    // The owner token outlives the closing, so it says something only together with the use mark.
    EXPECT_EQ(entry(0).lOwnerToken, 0x7001);
    EXPECT_EQ(d2xx().info(0, TREVIO_D2XX_INFO_OPEN), 0);

    // Closing again: text 902, no driver call.
    const int closes = d2xx().info(0, calls(TREVIO_D2XX_CLOSE));
    EXPECT_FALSE(fnc_Com_USB_close(0));
    EXPECT_EQ(d2xx().info(0, calls(TREVIO_D2XX_CLOSE)), closes);
    EXPECT_TRUE(errorLogText().contains("Error in procedure fnc_Com_USB_close of Modul Global - Filename: "));
    EXPECT_TRUE(errorLogText().contains(fncText(902) + "\tGlobal"));
}

TEST_F(UsbOpenScanned, ModelComparedWithoutRegardToCase) {
    struct Case {
        const char* idn;
        const char* model;
        bool opens;
    } cases[] = {
        {"vorlan,qvdarvo,1,A2,05", "QVDARVO   ", true},
        {"VORLAN,QVDARVO,1,A2,05", "QvDarvo", true},
        {"VORLAN, QVDarvo ,1,A2,05", "QVDARVO", true},
        {"VORLAN,QVBORLA,1,A2,05", "QVDARVO", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idn);
        // The reply changes after the scan while row 0 still says QVDARVO, so the outcome depends
        // on the fresh reply against the model passed in.
        d2xx().setIdn(0, c.idn, 1);
        EXPECT_EQ(fnc_Com_USB_open(0x7001, 0, QString::fromLatin1(c.model), field40("FT4A21B7")), c.opens);
        EXPECT_EQ(entry(0).boUsed, c.opens);
        EXPECT_EQ(d2xx().info(0, TREVIO_D2XX_INFO_OPEN), c.opens ? 1 : 0);
        if (c.opens) {
            // A used row refuses every opening, so the next case needs this one closed.
            EXPECT_TRUE(fnc_Com_USB_close(0));
        } else {
            ASSERT_FALSE(ui().messages().isEmpty());
            EXPECT_TRUE(ui().messages().back().text.startsWith("Wrong instrument found, please select again"));
        }
    }
}

TEST_F(UsbOpenScanned, FailuresCloseTheDeviceAndReport) {
    struct Case {
        const char* name;
        std::function<void(TestD2xx&)> arrange;
        QString serial;
        QString logged;
        bool opened;  // the driver opened the device (and must have closed it)
    } cases[] = {
        {"unknown serial", [](TestD2xx&) {}, field40("NOSUCH"),
         "Error in procedure fnc_Com_USB_open of Modul USB_Global  Nr.:2 - Filename: ", false},
        {"time-outs", [](TestD2xx& d) { d.failCall(0, TREVIO_D2XX_SET_TIMEOUTS, 4, 0, 1); }, field40("FT4A21B7"),
         "Error in procedure fnc_Com_USB_open of Modul USB (Timeouts) Global Nr.:4", true},
        {"latency", [](TestD2xx& d) { d.failCall(0, TREVIO_D2XX_SET_LATENCY, 4, 0, 1); }, field40("FT4A21B7"),
         "Error in procedure fnc_Com_USB_open of Modul USB Global (Latency) Nr.:4", true},
        {"write", [](TestD2xx& d) { d.failCall(0, TREVIO_D2XX_WRITE, 4, 0, 1); }, field40("FT4A21B7"),
         "Error in procedure fnc_Com_USB_open of Modul USB Global - Filename: ", true},
        {"silent", [](TestD2xx& d) { d.setSilent(0, 1); }, field40("FT4A21B7"),
         "Error in procedure fnc_Com_USB_open of Modul USB Global - Filename: ", true},
        {"read status", [](TestD2xx& d) { d.failCall(0, TREVIO_D2XX_READ, 4, 0, 1); }, field40("FT4A21B7"),
         "Error in procedure fnc_Com_USB_open of Modul USB Global - Filename: ", true},
        {"one comma", [](TestD2xx& d) { d.setIdn(0, "VORLAN,QVDARVO", 1); }, field40("FT4A21B7"),
         "Error in procedure fnc_Com_USB_open of Modul Global - Filename: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearErrorLog();
        // Silence and a changed reply last beyond the case that set them, unlike the one-time call
        // failures, so both are reset before the next case is arranged.
        d2xx().setSilent(0, 0);
        d2xx().setIdn(0, nullptr, 1);
        c.arrange(d2xx());
        // The scan and the earlier cases have already opened the device, so only the difference
        // counts: one more, or none for the unknown serial.
        const int opens = d2xx().info(0, TREVIO_D2XX_INFO_OPEN_COUNT);
        EXPECT_FALSE(fnc_Com_USB_open(0x7001, 0, field40("QVDARVO"), c.serial));
        EXPECT_FALSE(entry(0).boUsed);
        EXPECT_EQ(d2xx().info(0, TREVIO_D2XX_INFO_OPEN), 0);
        EXPECT_EQ(d2xx().info(0, TREVIO_D2XX_INFO_OPEN_COUNT), opens + (c.opened ? 1 : 0));
        EXPECT_TRUE(errorLogText().contains(c.logged)) << errorLogText().toStdString();
    }
    // The text as passed follows T900 in the exchange reports.
    EXPECT_TRUE(errorLogText().contains("9 -> Subscript out of range\tGlobal"));
}

TEST_F(UsbOpenScanned, IndexOutsideTheTable) {
    // Rows run from 0 to 32, so 33 is the first index past the end, as -1 is the first before the
    // start. Both are refused before any driver call.
    EXPECT_FALSE(fnc_Com_USB_open(0x7001, 33, field40("QVDARVO"), field40("FT4A21B7")));
    EXPECT_FALSE(fnc_Com_USB_close(-1));
    EXPECT_TRUE(errorLogText().contains("Error in procedure fnc_Com_USB_open of Modul Global - Filename: "));
    EXPECT_TRUE(errorLogText().contains("Error in procedure fnc_Com_USB_close of Modul Global - Filename: "));
    EXPECT_EQ(d2xx().info(0, TREVIO_D2XX_INFO_OPEN_COUNT), 1);  // the scan's only
}

TEST_F(UsbOpenScanned, AFailedCloseKeepsTheEntryUsed) {
    ASSERT_TRUE(fnc_Com_USB_open(0x7001, 0, field40("QVDARVO"), field40("FT4A21B7")));
    // The failure is good for one call, so the second closing below succeeds.
    d2xx().failCall(0, TREVIO_D2XX_CLOSE, 4, 0, 1);
    EXPECT_FALSE(fnc_Com_USB_close(0));
    // The row keeps its handle and use mark because the device is still open; dropping them would
    // leave nothing to close it with.
    EXPECT_TRUE(entry(0).boUsed);
    EXPECT_NE(entry(0).lHandle, nullptr);
    EXPECT_TRUE(errorLogText().contains("Error in procedure fnc_Com_USB_close of Modul USB Global Nr.:4"));
    EXPECT_TRUE(fnc_Com_USB_close(0));
}

}  // namespace
}  // namespace trevio::test
