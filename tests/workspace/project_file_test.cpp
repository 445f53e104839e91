/*
 * Checks that a project of 20 measurement and 20 instrument entries survives the way to and from
 * its fixed-size binary file. Load tests build an image from fixture records, write it to disk and
 * let subProLoad read the path held in g(); then they check the lists, the messages and the hook
 * counters. Save tests fill the lists, call subProSave and compare the bytes on disk. Lists, path
 * and messages are shared state, so a test that loads several files resets them and its counters
 * before each one. Window geometry and the Windows-1252 text fields that the records are built
 * from have tests of their own.
 */
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <map>

#include "core/Global.h"
#include "files/FixedRecord.h"
#include "ProjectFixtures.h"
#include "support/TestEnv.h"
#include "workspace/ProjectFile.h"

namespace trevio {
namespace {

using test::readFileBytes;
using test::writeFileBytes;
using namespace test::project;

// Puts the same values into the lists that measSample() and instSample() hold as bytes.
// WritesVersion4ByteExact compares the two byte for byte, so a value changed here must change in
// those fixtures too.
void setSampleEntries() {
    // Starting from the lists of a new ProjectData gives each entry not set below its default
    // values, whatever was in the lists before.
    ProjectData base;
    g().MeasurementList = base.MeasurementList;
    g().InstrumentList = base.InstrumentList;
    MeasListEntry& m = g().MeasurementList[2];
    m.sKey = QStringLiteral("2instMeasure");
    m.sNodeText = QStringLiteral("Messung Köln");
    m.sFilePath = QStringLiteral("/data/m1.mes");
    m.lLeft = 120; m.lTop = 240; m.lWidth = 9000; m.lHeight = 6000;
    m.FftWindowSlot.sKey = QStringLiteral("2 FFT-Meas");
    m.FftWindowSlot.sNodeText = QStringLiteral("2 FFT");
    m.FftWindowSlot.bWindowState = 1;
    m.FftWindowSlot.lLeft = -15; m.FftWindowSlot.lTop = 30; m.FftWindowSlot.lWidth = 7000; m.FftWindowSlot.lHeight = 5000;
    m.ReserveWindowSlot.sKey = QStringLiteral("r");
    m.ReserveWindowSlot.sNodeText = QStringLiteral("rn");
    m.ReserveWindowSlot.bWindowState = 2;
    m.ReserveWindowSlot.lLeft = 1; m.ReserveWindowSlot.lTop = 2; m.ReserveWindowSlot.lWidth = 3; m.ReserveWindowSlot.lHeight = 4;
    m.bFftWindowFunction = 3; m.bFftOption = 1;
    InstListEntry& e = g().InstrumentList[3];
    e.sKey = QStringLiteral("3instQVDarvo");
    e.sNodeText = QStringLiteral("3 QVDarvo");
    e.sFilePath = QStringLiteral("/data/s.set");
    e.bWindowState = 2;
    e.lLeft = 300; e.lTop = 450; e.lWidth = 12000; e.lHeight = 9000;
    e.bComPort = 5; e.lBaudrate = 9600; e.bStopBits = 2; e.bDataBits = 7; e.bParity = 1;
    e.boXonXoff = true; e.boCtsRts = false;
    e.sIPAdress = QStringLiteral("192.0.2.7"); e.lIPPort = 50001; e.bInterfaceMode = kInterfaceUsb;
    e.sDeviceName = QStringLiteral("QVDarvo €"); e.sSerialNo = QStringLiteral("SN12345"); e.lUSBIndex = 4;
    e.FftWindowSlot.sKey = QStringLiteral("3 FFT-Inst");
    e.FftWindowSlot.sNodeText = QStringLiteral("3 FFT");
    e.FftWindowSlot.lLeft = 100; e.FftWindowSlot.lTop = 200; e.FftWindowSlot.lWidth = 8100; e.FftWindowSlot.lHeight = 7100;
    e.bFftWindowFunction = 2; e.bFftOption = 1;
    // Node text longer than its field, and characters outside the code page.
    g().InstrumentList[20].sKey = QStringLiteral("20instQVBorla");
    g().InstrumentList[20].sNodeText = QStringLiteral("日本 ") + QString(100, QLatin1Char('n'));
}

// Counts how often the workspace calls the two hooks, which lets a test tell a load that set up
// windows (setups) from one that also opened the project (opened). The counters only grow, so a
// test with several loads must set them back itself.
class ProjectFileTest : public test::TrevioTest {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        WorkspaceHooks hooks;
        hooks.subProSetup = [this] { ++setups; };
        hooks.subProOpened = [this] { ++opened; };
        setWorkspaceHooks(hooks);
        path = folder() + QStringLiteral("/bench.prd");
    }
    void TearDown() override {
        // The hooks capture this, so they must be replaced before the fixture is destroyed; a
        // later call would otherwise count into a dead object.
        setWorkspaceHooks({});
        TrevioTest::TearDown();
    }
    // Goes through a real file because subProLoad takes no argument: it reads whatever
    // g().sProjectPath names. The path is set anew each time, since a refused load clears it.
    void load(const QByteArray& bytes) {
        writeFileBytes(path, bytes);
        g().sProjectPath = path;
        subProLoad();
    }
    int setups = 0;
    int opened = 0;
    QString path;
};

// Builds the whole expected image by hand: 5 header bytes, a 2-byte count, 20 records of 671
// bytes, another count and 20 records of 856 bytes, 30549 in all. Free entries are written as full
// records too, so the size never depends on how many are used.
TEST_F(ProjectFileTest, WritesVersion4ByteExact) {
    setSampleEntries();
    g().sProjectPath = path;
    subProSave();
    QByteArray expected = QByteArray("ver04") + le(20, 2);
    for (int i = 1; i <= 20; ++i) expected += (i == 2 ? measSample() : measFree()).b;
    expected += le(20, 2);
    for (int i = 1; i <= 20; ++i) {
        if (i == 3) expected += instSample().b;
        else if (i == 20) expected += instBase("20instQVBorla").t(40, 80, "?? " + QByteArray(100, 'n')).b;
        else expected += instBase("").b;
    }
    // Behind the image, the appendix of the one text the code page cannot
    // hold, instrument record 20's node text (field at 13429 + 19 * 856 + 40
    // = 29733), cut to its 80 characters: offset, length and UTF-8 bytes,
    // the length of the entries and the mark.
    const QByteArray node = QByteArray("\xE6\x97\xA5\xE6\x9C\xAC ") + QByteArray(77, 'n');
    // Bytes 25 74 00 00 are 0x7425 = 29733, the field's offset. 54 00 is 84, the UTF-8 length: 7
    // bytes for the first three characters plus 77. 5A is 90, the length of the one entry: 4 + 2 +
    // 84. The explicit sizes 6 and 4 are needed because a plain literal would end at its first
    // zero byte.
    const QByteArray appendix =
        QByteArray("\x25\x74\x00\x00\x54\x00", 6) + node + QByteArray("\x5A\x00\x00\x00", 4) + "TRVTEXT1";
    const QByteArray written = readFileBytes(path);
    ASSERT_EQ(written.size(), kProjectFileSize + appendix.size());
    EXPECT_EQ(written.mid(kProjectFileSize), appendix);
    EXPECT_EQ(fncProjectFromBytes(written).data.InstrumentList[20].sNodeText, QString::fromUtf8(node));
    EXPECT_TRUE(written.startsWith(QByteArray("ver04\x14\x00", 7)));
    // Compares byte by byte to report one offset, which can be looked up in the record layout,
    // instead of printing two images of 30549 bytes.
    for (qsizetype i = 0; i < kProjectFileSize; ++i) {
        if (written[i] != expected[i]) {
            ADD_FAILURE() << "first difference at offset " << i;
            break;
        }
    }
    // A second save over the existing file must give the same bytes, with the appendix replaced
    // and not added again.
    subProSave();
    EXPECT_EQ(readFileBytes(path), written);
    // The project file must be the only file left in the folder after saving twice.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("bench.prd")});
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_FALSE(ui().busy());
}

// Loads the same three used records in each layout. Version 2 adds device name, serial number and
// USB index, version 3 the FFT and reserve window slots, version 4 the FFT function and option. A
// field the layout lacks must show its reset value, not a leftover.
TEST_F(ProjectFileTest, ReadsEveryVersionAndKeepsResetValuesForMissingFields) {
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        resetGlobal();
        setups = 0;
        // Leftovers that the reset before a load must clear.
        g().InstrumentList[3].sDeviceName = QStringLiteral("old");
        g().InstrumentList[3].lUSBIndex = 9;
        // 0 differs from the reset value 1, so the check for versions 1 to 3 fails if the load
        // skips the reset.
        g().InstrumentList[3].bFftWindowFunction = 0;
        // Entry 7 is free in the file, so its key can only become empty by the load clearing it.
        g().InstrumentList[7].sKey = QStringLiteral("7instQVFosca");
        const QByteArray header = QByteArray("ver0") + char('0' + version);
        load(projectFile(header, {measFree(), measSample()}, {instBase(""), instBase(""), instSample()}, version));
        EXPECT_EQ(setups, 1);
        EXPECT_EQ(g().sProjectPath, path);
        EXPECT_TRUE(ui().messages().isEmpty());

        const MeasListEntry& m = g().MeasurementList[2];
        EXPECT_EQ(m.sKey, "2instMeasure");
        EXPECT_EQ(m.sNodeText, QStringLiteral("Messung Köln"));
        EXPECT_EQ(m.sFilePath, "/data/m1.mes");
        EXPECT_EQ(m.lLeft, 120); EXPECT_EQ(m.lTop, 240); EXPECT_EQ(m.lWidth, 9000); EXPECT_EQ(m.lHeight, 6000);
        EXPECT_TRUE(g().MeasurementList[1].sFilePath.isNull());  // zero bytes: never assigned
        const InstListEntry& e = g().InstrumentList[3];
        EXPECT_EQ(e.sKey, "3instQVDarvo");
        EXPECT_EQ(e.sFilePath, "/data/s.set");
        EXPECT_EQ(e.bWindowState, 2);
        EXPECT_EQ(e.lLeft, 300); EXPECT_EQ(e.lTop, 450); EXPECT_EQ(e.lWidth, 12000); EXPECT_EQ(e.lHeight, 9000);
        EXPECT_EQ(e.bComPort, 5); EXPECT_EQ(e.lBaudrate, 9600);
        EXPECT_EQ(e.bStopBits, 2); EXPECT_EQ(e.bDataBits, 7); EXPECT_EQ(e.bParity, 1);
        EXPECT_TRUE(e.boXonXoff); EXPECT_FALSE(e.boCtsRts);
        EXPECT_EQ(e.sIPAdress, "192.0.2.7"); EXPECT_EQ(e.lIPPort, 50001);
        EXPECT_EQ(e.bInterfaceMode, kInterfaceUsb);
        EXPECT_TRUE(g().InstrumentList[7].sKey.isEmpty());

        if (version >= 2) {
            EXPECT_EQ(e.sDeviceName, QStringLiteral("QVDarvo €"));
            EXPECT_EQ(e.sSerialNo, "SN12345");
            EXPECT_EQ(e.lUSBIndex, 4);
        } else {
            EXPECT_TRUE(e.sDeviceName.isEmpty());
            EXPECT_TRUE(e.sSerialNo.isEmpty());
            EXPECT_EQ(e.lUSBIndex, 0);
        }
        if (version >= 3) {
            EXPECT_EQ(m.FftWindowSlot.sKey, "2 FFT-Meas");
            EXPECT_EQ(m.FftWindowSlot.bWindowState, 1);
            EXPECT_EQ(m.FftWindowSlot.lLeft, -15);
            EXPECT_EQ(m.FftWindowSlot.lHeight, 5000);
            EXPECT_EQ(m.ReserveWindowSlot.sNodeText, "rn");
            EXPECT_EQ(m.ReserveWindowSlot.lWidth, 3);
            EXPECT_EQ(e.FftWindowSlot.sKey, "3 FFT-Inst");
            EXPECT_EQ(e.FftWindowSlot.lTop, 200);
        } else {
            // Without slot records the window size falls back to 8000 by 7000, not to zero.
            EXPECT_TRUE(m.FftWindowSlot.sKey.isEmpty());
            EXPECT_EQ(m.FftWindowSlot.lWidth, 8000);
            EXPECT_EQ(m.FftWindowSlot.lHeight, 7000);
            EXPECT_TRUE(e.FftWindowSlot.sKey.isEmpty());
        }
        if (version >= 4) {
            EXPECT_EQ(m.bFftWindowFunction, 3); EXPECT_EQ(m.bFftOption, 1);
            EXPECT_EQ(e.bFftWindowFunction, 2); EXPECT_EQ(e.bFftOption, 1);
        } else {
            EXPECT_EQ(m.bFftWindowFunction, 1); EXPECT_EQ(m.bFftOption, 0);
            EXPECT_EQ(e.bFftWindowFunction, 1); EXPECT_EQ(e.bFftOption, 0);
        }
    }
}

// The layout comes from the number at the start of the last two header characters: " 3" gives 3
// and "2x" gives 2. Numbers above 4 are read as layout 4; 0, -1 and text without a number are
// refused.
TEST_F(ProjectFileTest, OnlyTheLastTwoHeaderCharactersCount) {
    struct Case { const char* header; int layout; };  // layout 0: no project
    const std::vector<Case> cases = {
        {"ver05", 4}, {"ver99", 4}, {"abc04", 4}, {"ver 3", 3}, {"ver2x", 2},
        {"ver00", 0}, {"verab", 0}, {"ver-1", 0}, {"ver", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        resetGlobal();
        ui().clear();
        setups = 0;
        // A refused header still gets a complete layout 4 body, so nothing but the header can be
        // the cause of the refusal.
        const int layout = c.layout ? c.layout : 4;
        // 100000 is more than any of these images, so five-character headers keep the whole file.
        // "ver" is cut to 3 bytes, which leaves a file shorter than a header.
        load(projectFile(c.header, {measSample()}, {instSample()}, layout).left(
            QByteArray(c.header).size() == 5 ? 100000 : 3));
        if (c.layout == 0) {
            // A file that is no project says so, as a failed read of that file.
            ASSERT_EQ(ui().messages().size(), 1);
            EXPECT_TRUE(ui().messages()[0].text.startsWith(QStringLiteral("321 -> Invalid file format\r\n\r\n")));
            // A refused file leaves no path behind, so a later save has no project to write over.
            EXPECT_TRUE(g().sProjectPath.isEmpty());
            EXPECT_EQ(setups, 0);
            EXPECT_TRUE(g().MeasurementList[1].sKey.isEmpty());
        } else {
            EXPECT_TRUE(ui().messages().isEmpty());
            EXPECT_EQ(g().sProjectPath, path);
            EXPECT_EQ(setups, 1);
            EXPECT_EQ(g().InstrumentList[1].lLeft, 300);
            // The USB index exists from layout 2 on, so its value shows which layout was used for
            // reading.
            EXPECT_EQ(g().InstrumentList[1].lUSBIndex, c.layout >= 2 ? 4 : 0);
        }
    }
    // A missing file: no message and not even the busy pointer.
    resetGlobal();
    // The count is compared instead of the busy state, because a pointer switched on and off again
    // would look unchanged at the end.
    const int busyChanges = ui().busyChanges();
    g().sProjectPath = folder() + QStringLiteral("/none.prd");
    subProLoad();
    EXPECT_TRUE(g().sProjectPath.isEmpty());
    EXPECT_EQ(ui().busyChanges(), busyChanges);
}

// One file to load and what must remain of it. Records are read in order and reading stops at the
// first incomplete one, so two numbers describe which entries are filled.
struct Damage {
    const char* name;
    QByteArray bytes;
    int measRead;   // entries 1..measRead carry their key
    int instRead;
    bool damaged;   // one message about the file as a whole
    // Extra checks for this case, run right after its load; nullptr where the common checks are
    // enough.
    std::function<void()> check;
};

// Each record carries its own number in its key, and a record counts as read when its key is
// there. A record cut short is dropped whole: with 7 + 4 * 671 + 100 bytes measurement 5 has only
// 100 of its 671, so 4 are kept. Instrument 12 lacks just its last byte and is dropped as well.
TEST_F(ProjectFileTest, TruncatedAndDamagedFilesKeepWhatIsValid) {
    std::vector<Rec> meas, inst;
    for (int i = 1; i <= 20; ++i) meas.push_back(measSample(QByteArray::number(i) + "instMeasure"));
    for (int i = 1; i <= 20; ++i) inst.push_back(instSample(QByteArray::number(i) + "instQVBorla"));
    const QByteArray good = projectFile("ver04", meas, inst, 4);
    ASSERT_EQ(good.size(), kProjectFileSize);
    // Returns a changed copy and replaces as many bytes as it is given, so every offset behind the
    // change stays valid and good can serve the next case.
    auto poke = [&](qsizetype at, QByteArray b) {
        QByteArray f = good;
        f.replace(at, b.size(), b);
        return f;
    };
    // Offsets of the first records: 7 follows the header and the first count, and 13429 is 7 + 20
    // * 671 plus the 2 bytes of the instrument count.
    const qsizetype m1 = 7, i1 = 13429;
    std::vector<Rec> freeInst = inst;
    // An empty key marks the record as free. Its window state, interface mode and USB index are
    // then set out of range, which a free entry must not keep.
    freeInst[19] = instSample("");
    freeInst[19].u8(370, 200).u8(487, 9).i32(568, -4);
    const std::vector<Damage> cases = {
        {"whole file", good, 20, 20, false, nullptr},
        {"header only", good.left(5), 0, 0, true, nullptr},
        {"cut in measurement 5", good.left(m1 + 4 * 671 + 100), 4, 0, true, nullptr},
        {"cut before the instrument count", good.left(i1 - 1), 20, 0, true, nullptr},
        {"cut in instrument 12", good.left(i1 + 11 * 856 + 855), 20, 11, true, nullptr},
        {"negative measurement count", poke(5, le(-1, 2)), 0, 0, true, nullptr},
        // A count above 20 is taken as 20; the read goes on with the field
        // directly behind the 20th record.
        {"measurement count 25", projectFile("ver04", meas, inst, 4, 25), 20, 20, false, nullptr},
        {"instrument count 300", projectFile("ver04", meas, inst, 4, 20, 300), 20, 20, false, nullptr},
        {"fewer records", projectFile("ver04", {meas[0], meas[1]}, {inst[0]}, 4), 2, 1, false, nullptr},
        // A used record keeps a value outside its range as stored (the
        // workspace gives it no window and saves it back unchanged).
        {"window state 9 in use", poke(m1 + 3 * 671 + 370, QByteArray(1, 9)), 20, 20, false,
         [] { EXPECT_EQ(g().MeasurementList[4].bWindowState, 9); }},
        {"USB index 99 and COM port 77 in use",
         poke(i1 + 5 * 856 + 568, le(99, 4)).replace(i1 + 5 * 856 + 391, 1, QByteArray(1, 77)), 20, 20, false,
         [] {
             // Record 6 begins at 13429 + 5 * 856 = 17709; its COM port lies 391 bytes and its USB
             // index 568 bytes further on.
             EXPECT_EQ(g().InstrumentList[6].lUSBIndex, 99);
             EXPECT_EQ(g().InstrumentList[6].bComPort, 77);
         }},
        {"FFT function 4 of a used FFT slot", poke(i1 + 856 + 854, QByteArray(1, 4)), 20, 20, false,
         [] { EXPECT_EQ(g().InstrumentList[2].bFftWindowFunction, 4); }},
        {"out-of-range values of a free entry", projectFile("ver04", meas, freeInst, 4), 20, 19, false,
         [] {
             // In a free entry each out-of-range value falls back to 0 by itself; the left edge of
             // 300 is valid and stays.
             const InstListEntry& e = g().InstrumentList[20];
             EXPECT_EQ(e.bWindowState, 0);
             EXPECT_EQ(e.bInterfaceMode, 0);
             EXPECT_EQ(e.lUSBIndex, 0);
             EXPECT_EQ(e.lLeft, 300);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetGlobal();
        ui().clear();
        setups = 0;
        opened = 0;
        load(c.bytes);
        if (c.check) c.check();
        for (int i = 1; i <= 20; ++i) {
            // Checks both sides of the limit: entries up to it must have a key and those behind it
            // must be empty.
            EXPECT_EQ(g().MeasurementList[i].sKey.isEmpty(), i > c.measRead) << "measurement " << i;
            EXPECT_EQ(g().InstrumentList[i].sKey.isEmpty(), i > c.instRead) << "instrument " << i;
        }
        EXPECT_EQ(ui().messages().size(), c.damaged ? 1 : 0);
        // The records read whole get their windows even when the file is
        // damaged, but only a file read whole opens the project.
        EXPECT_EQ(setups, 1);
        EXPECT_EQ(opened, c.damaged ? 0 : 1);
        // A damaged file that gave no record opened nothing: no project
        // stays open to be asked about or written over it.
        const bool nothingRead = c.damaged && c.measRead == 0 && c.instRead == 0;
        EXPECT_EQ(g().sProjectPath, nothingRead ? QString() : path);
        EXPECT_FALSE(ui().busy());
    }
}

// A project whose last record ends in bytes that read as the end of a text
// appendix (a length of 0 and "TRVTEXT1") holds no appendix: it opens whole,
// is written as it was and opens whole again; so does a damaged copy with a
// byte behind the image.
TEST_F(ProjectFileTest, ARecordEndingAsTheAppendixMarkStaysARecord) {
    // Free measurements keep the rest of the image plain; only the last instrument record matters
    // here.
    std::vector<Rec> meas(20, measFree()), inst;
    for (int i = 1; i <= 20; ++i) inst.push_back(instSample(QByteArray::number(i) + "instQVBorla"));
    // Instrument 20's reserve slot: the upper half of its top, its width
    // and height, then the FFT options: the image's last 12 bytes.
    inst[19].b.replace(844, 12, QByteArray("\0\0\0\0TRVTEXT1", 12));
    const QByteArray file = projectFile("ver04", meas, inst, 4);
    ASSERT_EQ(file.size(), kProjectFileSize);
    // The numbers are the mark's letters read as little-endian fields, so they prove that the 12
    // bytes were taken as record data and not cut off as an appendix.
    const auto expectWhole = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(ui().messages().isEmpty());
        EXPECT_EQ(opened, 1);
        const InstListEntry& e = g().InstrumentList[20];
        EXPECT_EQ(e.sKey, "20instQVBorla");
        EXPECT_EQ(e.ReserveWindowSlot.lTop, 0);
        EXPECT_EQ(e.ReserveWindowSlot.lWidth, 0x52540000);   // 00 00 'T' 'R'
        EXPECT_EQ(e.ReserveWindowSlot.lHeight, 0x58455456);  // 'V' 'T' 'E' 'X'
        EXPECT_EQ(e.bFftWindowFunction, 'T');
        EXPECT_EQ(e.bFftOption, '1');
    };
    // The second file is one byte longer than the image. Saving must give the plain image in both
    // cases, so the extra byte is not carried along.
    for (const QByteArray& bytes : {file, file + '\0'}) {
        SCOPED_TRACE(bytes.size());
        resetGlobal();
        ui().clear();
        opened = 0;
        load(bytes);
        expectWhole("opened");
        subProSave();
        EXPECT_EQ(readFileBytes(path), file);
        // Clears the lists so that the second check sees values from the saved file and not those
        // still in memory.
        resetGlobal();
        ui().clear();
        opened = 0;
        load(readFileBytes(path));
        expectWhole("opened again");
    }
}

// subProSave asks the windowGeometry hook about open windows and writes the answer to the lists as
// well as to the file. Four windows cover the rules: normal, maximised, FFT window of a free
// entry, and reserve slot.
TEST_F(ProjectFileTest, SaveRefreshesTheGeometryOfOpenWindows) {
    QWidget normal, maximised, fft, reserve;
    std::map<QWidget*, WindowGeometry> geometry = {
        {&normal, {100.5, 101.5, 8000.4, 6999.6, 0}},
        {&maximised, {1, 1, 1, 1, 2}},
        {&fft, {10, 20, 30, 40, 0}},
        {&reserve, {9, 9, 9, 9, 0}},
    };
    // Begins with the hooks already set, so the fixture's counters stay connected and only the
    // geometry source changes.
    WorkspaceHooks hooks = workspaceHooks();
    hooks.windowGeometry = [&](QWidget* w) -> std::optional<WindowGeometry> { return geometry.at(w); };
    setWorkspaceHooks(hooks);
    ProjectData base;
    g().InstrumentList = base.InstrumentList;
    g().MeasurementList = base.MeasurementList;
    auto& a = g().InstrumentList[1];
    a.sKey = QStringLiteral("1instQVBorla");
    a.oWindow = &normal;
    auto& b = g().InstrumentList[2];
    b.sKey = QStringLiteral("2instQVFosca");
    b.oWindow = &maximised;
    // These values must survive: a maximised window passes on its state 2, but its reported place
    // and size (all 1) must not overwrite the stored normal position.
    b.lLeft = 5; b.lTop = 6; b.lWidth = 7; b.lHeight = 8;
    auto& m = g().MeasurementList[5];  // free entry whose FFT window is still open
    m.FftWindowSlot.sKey = QStringLiteral("5 FFT-Meas");
    m.FftWindowSlot.oWindow = &fft;
    // The reserve slot gets a key and an open window, yet a save must not take over its geometry.
    m.ReserveWindowSlot.sKey = QStringLiteral("spare");
    m.ReserveWindowSlot.oWindow = &reserve;
    g().sProjectPath = path;
    subProSave();

    // Halves go to the even number: 100.5 becomes 100 and 101.5 becomes 102. The others go to the
    // nearest: 8000.4 to 8000 and 6999.6 to 7000.
    EXPECT_EQ(a.lLeft, 100); EXPECT_EQ(a.lTop, 102); EXPECT_EQ(a.lWidth, 8000); EXPECT_EQ(a.lHeight, 7000);
    EXPECT_EQ(a.bWindowState, 0);
    EXPECT_EQ(b.bWindowState, 2);
    EXPECT_EQ(b.lLeft, 5); EXPECT_EQ(b.lHeight, 8);
    const QByteArray f = readFileBytes(path);
    const qsizetype at1 = 13429, at2 = 13429 + 856, atM = 7 + 4 * 671;
    // The record stores the left edge twice, then top, width and height, 4 bytes each. Both copies
    // must follow the window.
    EXPECT_EQ(f.mid(at1 + 371, 20), le(100, 4) + le(100, 4) + le(102, 4) + le(8000, 4) + le(7000, 4));
    EXPECT_EQ(f[at2 + 370], 2);
    EXPECT_EQ(f.mid(at2 + 371, 20), le(5, 4) + le(5, 4) + le(6, 4) + le(7, 4) + le(8, 4));
    // The slot is refreshed although the measurement itself has no key: an open FFT window counts
    // on its own.
    EXPECT_EQ(f.mid(atM + 508, 20), le(10, 4) + le(10, 4) + le(20, 4) + le(30, 4) + le(40, 4));
    // Still the defaults 0, 0, 8000 and 7000 instead of the 9s the hook would have given.
    EXPECT_EQ(f.mid(atM + 649, 20), le(0, 4) + le(0, 4) + le(0, 4) + le(8000, 4) + le(7000, 4));
}

TEST_F(ProjectFileTest, DefaultGeometryComesFromTheMdiFrameInTwips) {
    QMdiArea area;
    area.resize(1000, 800);
    // addSubWindow wraps the widget in a QMdiSubWindow. The geometry is set on that frame, but the
    // function is handed the inner widget and must find the frame itself.
    auto* sub = area.addSubWindow(new QWidget);
    sub->setGeometry(10, 20, 300, 200);
    auto geo = fncDefaultWindowGeometry(sub->widget());
    ASSERT_TRUE(geo);
    // One pixel is 15 twips here, so 10 pixels give 150 and a width of 300 gives 4500.
    EXPECT_EQ(geo->left, 150);
    EXPECT_EQ(geo->top, 300);
    EXPECT_EQ(geo->width, 4500);
    EXPECT_EQ(geo->height, 3000);
    EXPECT_EQ(geo->state, 0);
    // No widget gives an empty optional, not a geometry of zeros.
    EXPECT_FALSE(fncDefaultWindowGeometry(nullptr));
}

// Converts all 256 byte values there and back. That works only because undefined bytes such as
// 0x81 keep their own value instead of turning into '?'.
TEST(FixedRecordText, Windows1252BothWays) {
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = char(i);
    const QString decoded = fromWindows1252(all);
    EXPECT_EQ(decoded[0x80], QChar(0x20AC));
    EXPECT_EQ(decoded[0x81], QChar(0x0081));  // undefined: its own value
    EXPECT_EQ(decoded[0x9F], QChar(0x0178));
    EXPECT_EQ(decoded[0xF6], QChar(0x00F6));
    EXPECT_EQ(toWindows1252(decoded), all);
    // One '?' per character the code page lacks, also outside the BMP.
    EXPECT_EQ(toWindows1252(QStringLiteral("a\u0100b\U0001F600c")), QByteArray("a?b?c"));
    FixedRecordWriter w;
    // Covers the three ways to fill a field: "abcdef" is cut to 4 bytes, "x" is padded with spaces
    // to 3, and the empty text with the flag set becomes 2 zero bytes.
    w.text(QStringLiteral("abcdef"), 4);
    w.text(QStringLiteral("x"), 3);
    w.text(QString(), 2, true);
    EXPECT_EQ(w.bytes(), QByteArray("abcdx  \0\0", 9));
    const QByteArray field(" ab \0\0\0\0", 8);
    FixedRecordReader r(field);
    QString text;
    // The 6 bytes are " ab " and two zeros. Trailing zeros and spaces go, the leading space stays.
    ASSERT_TRUE(r.text(text, 6));
    EXPECT_EQ(text, QStringLiteral(" ab"));
    // Only 2 bytes are left. A read that does not fit must neither change the text nor move on, or
    // the next read of 2 would fail.
    EXPECT_FALSE(r.text(text, 3));
    EXPECT_EQ(text, QStringLiteral(" ab"));
    ASSERT_TRUE(r.text(text, 2));
    EXPECT_TRUE(text.isNull());
}

// Compares both states as file bytes, which covers every stored field at once. The overlong node
// text is already cut in the first image, so it does not make the two differ.
TEST_F(ProjectFileTest, SaveAndLoadRoundTripAndAFailedSaveIsLogged) {
    setSampleEntries();
    const QByteArray before = fncProjectToBytes(fncProjectDataFromLists());
    g().sProjectPath = path;
    subProSave();
    resetGlobal();
    g().sProjectPath = path;
    subProLoad();
    // Exactly one call, made by the load: the save before it must not run the set-up hook.
    EXPECT_EQ(setups, 1);
    QByteArray after = fncProjectToBytes(fncProjectDataFromLists());
    EXPECT_EQ(after, before);

    // The parent folder does not exist, so the file cannot be created. That must end in one
    // message, with the busy pointer switched off again.
    g().sProjectPath = folder() + QStringLiteral("/no/such/folder/p.prd");
    subProSave();
    EXPECT_EQ(ui().messages().size(), 1);
    EXPECT_FALSE(ui().busy());
}

}  // namespace
}  // namespace trevio
