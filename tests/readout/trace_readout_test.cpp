// The trace readout of a real window behind "Read scope", over the serial
// line, loopback TCP and the test D2XX library: every shown trace read in
// its order with its source, preamble and data request; the samples and the
// preamble as the instrument sent them; the pod split into its logic
// channels; and the block faults with the entry each leaves in Error.log,
// the box the user sees and the state left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

#include "core/Global.h"
#include "core/ValueText.h"
#include "link/Connection.h"
#include "link/SerialPort.h"
#include "settings/SettingsRecord.h"
#include "SimBlockFaults.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/FileSystems.h"
#include "support/InterfaceInstrument.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"
#include "window/WindowLink.h"

namespace trevio::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<QByteArray>;
constexpr int kSlot = 1;

// One trace's exchange with its preamble: source, nine queries (the pod's
// eight), data request.
Lines exchangeOf(const char* source, bool yDisplay = true) {
    Lines l = {QByteArray(":TRAC:SOUR ") + source, ":TRAC:TYPE?", ":TRAC:YINC?", ":TRAC:YOR?", ":TRAC:YREF?",
               ":TRAC:YRES?", ":TRAC:XINC?", ":TRAC:XOR?", ":TRAC:XREF?"};
    if (yDisplay) l.push_back(":TRAC:YDIS?");
    l.push_back(":TRAC:DATA?");
    return l;
}

// The payload of a definite-length block as the instrument sends it.
QByteArray payload(const QByteArray& block) {
    const int start = block.indexOf('#');
    if (start < 0 || start + 1 >= block.size()) return {};
    const int n = block[start + 1] - '0';
    const qsizetype count = block.mid(start + 2, n).toLongLong();
    return block.mid(start + 2 + n, count);
}

class TraceReadoutWindow : public TrevioTest, public ::testing::WithParamInterface<Interface> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<SimWindow>(GetParam(), ModelId::QVDarvo, kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        // The program's own limits, which no loaded machine overruns: a read
        // that is to fail ends because the instrument stays silent or stops.
        connection().setTimeouts({});
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }

    InstrumentWindow& w() { return sim_->window(); }
    Connection& connection() { return sim_->connection(); }
    sim::SimEngine& engine() { return sim_->engine(); }
    void readScope() { w().control<QPushButton>(QStringLiteral("Command6"))->click(); }
    // The instrument's own answer to a query about the selected source.
    QByteArray ask(const QByteArray& source, const QByteArray& query) {
        engine().handleLine(":TRAC:SOUR " + source);
        QByteArray out;
        for (const sim::ReplyChunk& c : engine().handleLine(query)) out += c.bytes;
        return out;
    }
    // The lines of the trace exchanges: from the first source selection to
    // the last data request.
    Lines traceLines() {
        const Lines all = engine().receivedLines();
        auto first = std::find_if(all.begin(), all.end(), [](const QByteArray& l) {
            return l.startsWith(":TRAC:SOUR ") && !l.startsWith(":TRAC:SOUR:");
        });
        auto last = std::find(all.rbegin(), all.rend(), QByteArray(":TRAC:DATA?"));
        if (first == all.end() || last == all.rend()) return {};
        return Lines(first, last.base());
    }
    // What the transport stores after the samples: serial and USB keep the
    // first terminator byte, Ethernet nothing.
    int16_t byteAfterSamples() const { return GetParam() == Interface::Ethernet ? 0 : 10; }

    std::unique_ptr<SimWindow> sim_;
};

TEST_P(TraceReadoutWindow, ReadScopeReadsEveryShownTraceInItsOrderBetweenStopAndRestart) {
    for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT", ":POD1:STAT"}) engine().setSetting(key, "ON");
    readScope();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    Lines expected;
    for (const Lines& l : {exchangeOf("CH1"), exchangeOf("CH2"), exchangeOf("POD1", false), exchangeOf("ADD1"),
                           exchangeOf("RE3"), exchangeOf("MA2")})
        expected.insert(expected.end(), l.begin(), l.end());
    EXPECT_EQ(traceLines(), expected);
    const Lines all = engine().receivedLines();
    const auto stop = std::find(all.begin(), all.end(), QByteArray(":ACQ:STAT STOP"));
    const auto firstSource = std::find(all.begin(), all.end(), QByteArray(":TRAC:SOUR CH1"));
    EXPECT_LT(stop - all.begin(), firstSource - all.begin());
    EXPECT_EQ(std::count(all.begin(), all.end(), QByteArray(":ACQ:STAT RUN")) >= 1, true);
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogEntries().join('\n').toStdString();
    EXPECT_TRUE(connection().identity().sTitle.startsWith(QStringLiteral("Signal - ")));
    EXPECT_EQ(connection().identity().sTitle.size(), 80);
}

TEST_P(TraceReadoutWindow, SamplesAndPreambleAreTheInstrumentsByteForByte) {
    for (const char* key : {":CHAN1:STAT", ":POD1:STAT"}) engine().setSetting(key, "ON");
    readScope();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    const SettingsRecord& r = w().settings();
    const TraceData& d = w().parts().traces();

    const QByteArray ch1 = payload(ask("CH1", ":TRAC:DATA?"));
    ASSERT_FALSE(ch1.isEmpty());
    ASSERT_EQ(r.lSignal_A_Datencount, ch1.size());
    ASSERT_EQ(d.iInstData_Signal_A.size(), std::size_t(ch1.size() + 3));
    for (qsizetype i = 0; i < ch1.size(); ++i)
        ASSERT_EQ(d.iInstData_Signal_A[std::size_t(i)], static_cast<uint8_t>(ch1[i])) << i;
    EXPECT_EQ(d.iInstData_Signal_A[std::size_t(ch1.size())], byteAfterSamples());
    EXPECT_EQ(d.iInstData_Signal_A[std::size_t(ch1.size() + 1)], 0);
    EXPECT_EQ(d.iInstData_Signal_A[std::size_t(ch1.size() + 2)], 0);
    auto number = [&](const char* q) { return leadingNumber(QString::fromLatin1(ask("CH1", q))); };
    EXPECT_DOUBLE_EQ(r.dSignal_A_YIncrement, number(":TRAC:YINC?"));
    EXPECT_DOUBLE_EQ(r.dSignal_A_YOrigin, number(":TRAC:YOR?"));
    EXPECT_EQ(r.iSignal_A_YReference, std::nearbyint(number(":TRAC:YREF?")));
    EXPECT_EQ(r.iSignal_A_YResolution, std::nearbyint(number(":TRAC:YRES?")));
    EXPECT_DOUBLE_EQ(r.dSignal_A_XIncrement, number(":TRAC:XINC?"));
    EXPECT_DOUBLE_EQ(r.dSignal_A_XOrigin, number(":TRAC:XOR?"));
    EXPECT_EQ(r.iSignal_A_XReference, std::nearbyint(number(":TRAC:XREF?")));
    EXPECT_DOUBLE_EQ(r.dSignal_A_YPos, number(":TRAC:YDIS?"));

    // The pod: bit 0 is logic channel 1, bit 1 logic channel 2.
    const QByteArray pod = payload(ask("POD1", ":TRAC:DATA?"));
    ASSERT_FALSE(pod.isEmpty());
    ASSERT_EQ(r.lSignal_C_Datencount, pod.size());
    ASSERT_EQ(r.lSignal_D_Datencount, pod.size());
    ASSERT_EQ(d.bInstData_Signal_C.size(), std::size_t(pod.size() + 3));
    for (qsizetype i = 0; i < pod.size(); ++i) {
        const auto b = static_cast<uint8_t>(pod[i]);
        ASSERT_EQ(d.bInstData_Signal_C[std::size_t(i)], b & 1) << i;
        ASSERT_EQ(d.bInstData_Signal_D[std::size_t(i)], (b >> 1) & 1) << i;
    }
    // The reference's row of the reference table.
    const QByteArray ref = payload(ask("RE3", ":TRAC:DATA?"));
    ASSERT_EQ(r.Ref[3].lSignal_Datencount, ref.size());
    ASSERT_GE(d.iInstData_Ref.width(), ref.size() + 3);
    for (qsizetype i = 0; i < ref.size(); ++i) ASSERT_EQ(d.iInstData_Ref.at(3, i), static_cast<uint8_t>(ref[i])) << i;
}

// A block the instrument spoils, and what the user is left with.
struct BlockCase {
    const char* name;
    const char* faults;          // the simulator's block faults, for channel 1
    bool readOk;                 // "Read scope" reads all
    bool noDataBox;              // the box "Read signal data" / "No valid data received"
    const char* serialEntry;     // first text of the Error.log entry ("" none)
    const char* usbEntry;
    const char* ethernetEntry;
    // The one box of a count past the 16777216 samples a trace holds, which
    // names the count.
    const char* limitBox = nullptr;
};

const BlockCase kBlockCases[] = {
    {"whole", "", true, false, "", "", ""},
    {"bare CR after the samples", "terminator=cr", true, false, "", "", ""},
    // The bytes before the reply end's CR are dropped: ten bytes more than
    // announced are taken as such.
    {"LF, other bytes, then CR", "terminator=junk", true, false, "", "", ""},
    {"fewer bytes announced than follow", "header=fewer", true, false, "", "", ""},
    {"a hash inside the header", "header=hash", true, false, "", "", ""},
    {"no data", "header=zero", false, true, "", "", ""},
    {"a stray LF before the hash", "header=stray-lf", false, true, "", "", ""},
    {"a count beyond the limit", "header=huge", false, false, "", "", "", "999999999"},
    {"cut in the samples", "cut=200", false, false, "Timeout Error in procedure fnc_ReadChannelData of Modul QVDarvo",
     "Error in procedure fnc_USB_ReadChannelData of Modul QVDarvo",
     "Timeout Error in procedure fnc_ReadChannelData of Modul QVDarvo"},
    {"cut in the header", "cut=3", false, false, "Timeout Error in procedure fnc_ReadChannelData of Modul QVDarvo",
     "Timeout Error in procedure fnc_USB_ReadChannelData of Modul QVDarvo",
     "Timeout Error in procedure fnc_ReadChannelData of Modul QVDarvo"},
};

class BlockFaults : public TraceReadoutWindow {};

TEST_P(BlockFaults, EachCaseLeavesItsEntryBoxAndState) {
    engine().setSetting(":CHAN1:STAT", "ON");
    for (const BlockCase& k : kBlockCases) {
        SCOPED_TRACE(k.name);
        clearErrorLog();
        ui().clear();
        spoilBlocks(engine(), QByteArray(k.faults) + (*k.faults ? ",for=CH1" : "for=CH1"));
        readScope();
        const QString entry = QString::fromLatin1(GetParam() == Interface::Serial ? k.serialEntry
                                                  : GetParam() == Interface::Usb  ? k.usbEntry
                                                                                  : k.ethernetEntry);
        const QStringList entries = errorLogEntries();
        if (entry.isEmpty()) {
            // A refused count leaves one entry that is not shown; nothing else logs.
            for (const QString& e : entries) EXPECT_TRUE(e.contains(QStringLiteral("Block refused"))) << e.toStdString();
        } else {
            // The reader's entry, then the close's note that it left the error
            // list alone (the rest of the block may still come).
            ASSERT_EQ(entries.size(), 2) << entries.join('\n').toStdString();
            EXPECT_TRUE(entries[1].contains(QStringLiteral("Errorlist (Instrument) not read"))) << entries[1].toStdString();
            EXPECT_TRUE(entries.front().contains(entry + QStringLiteral(" - Filename: "))) << entries.front().toStdString();
            const QString detail = GetParam() == Interface::Serial ? QStringLiteral("No valid data received( Com:2 :  )")
                                   : GetParam() == Interface::Usb  ? QStringLiteral("No valid data received( USB-ID:0 :  )")
                                                                   : QStringLiteral("\tNo valid data received\t");
            EXPECT_TRUE(entries.front().contains(detail)) << entries.front().toStdString();
        }
        const auto boxes = ui().messages();
        const bool box = std::any_of(boxes.begin(), boxes.end(), [](const auto& m) {
            return m.text == QLatin1String("Read signal data") && m.title == QLatin1String("No valid data received");
        });
        EXPECT_EQ(box, k.noDataBox);
        if (k.limitBox) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes.front().text.contains(QLatin1String(k.limitBox))) << boxes.front().text.toStdString();
            EXPECT_TRUE(boxes.front().text.contains(QLatin1String("16777216"))) << boxes.front().text.toStdString();
        }
        // A block without data fails the read as a whole: the plot goes on
        // showing the read before (the first case's).
        if (k.noDataBox) { EXPECT_TRUE(w().control(QStringLiteral("Image1"))->isHidden()); }
        EXPECT_FALSE(connection().boLinkOpen);
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_FALSE(w().parts().actions()->readout().boReading);
        if (k.readOk) { EXPECT_EQ(w().settings().lSignal_A_Datencount, w().parts().traces().iInstData_Signal_A.size() - 3); }
        engine().setBlockFaults({});
        // Let a late rest of a spoiled reply go before the next case.
        waitFor([] { return false; }, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, TraceReadoutWindow,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });
INSTANTIATE_TEST_SUITE_P(Interfaces, BlockFaults,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test

namespace trevio::test {
namespace {

class ScreenPicture : public TraceReadoutWindow {
protected:
    void clickBmp() { w().control<QPushButton>(QStringLiteral("Command16"))->click(); }
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

TEST_P(ScreenPicture, BmpSavesTheInstrumentsPictureAndClosesTheLink) {
    const QString path = dir_.filePath(QStringLiteral("screen.bmp"));
    ui().answerFile(path);
    clickBmp();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    const QByteArray expected = payload(ask("CH1", ":HCOP:DATA?"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(expected.startsWith("BM"));
    EXPECT_EQ(fileBytes(path), expected);
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(g().boCommBusy);
    const Lines all = engine().receivedLines();
    EXPECT_NE(std::find(all.begin(), all.end(), QByteArray(":HCOP:DATA?")), all.end());
    // The dialog asked for a bitmap under the window's texts.
    const auto shown = ui().shown();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front().title, QStringLiteral("Save Hardcpoy"));
    EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogEntries().join('\n').toStdString();
}

TEST_P(ScreenPicture, ACancelSendsNothingAndAFailureKeepsTheOldFile) {
    const QString path = dir_.filePath(QStringLiteral("screen.bmp"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }
    ui().answerFile(QString());
    clickBmp();
    EXPECT_TRUE(engine().receivedLines().empty());
    EXPECT_EQ(fileBytes(path), QByteArray("old picture"));

    for (const char* faults : {"cut=500,for=HCOP", "header=zero,for=HCOP"}) {
        SCOPED_TRACE(faults);
        clearErrorLog();
        spoilBlocks(engine(), faults);
        ui().answerFile(path);
        clickBmp();
        engine().setBlockFaults({});
        EXPECT_EQ(fileBytes(path), QByteArray("old picture"));
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("screen.bmp")});
        EXPECT_FALSE(connection().boLinkOpen);
        waitFor([] { return false; }, 100);
    }
    // A folder that does not exist: the entry names the file's failure.
    clearErrorLog();
    ui().answerFile(dir_.filePath(QStringLiteral("missing/screen.bmp")));
    clickBmp();
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.front().contains(QStringLiteral("ReadBMP of Formular frmQVDarvo"))) << entries.front().toStdString();
    EXPECT_FALSE(connection().boLinkOpen);
}

TEST_P(ScreenPicture, AFullDiskKeepsTheOldPictureAndSaysSoOnce) {
    SmallDisk disk(dir_.filePath(QStringLiteral("disk")), 4096);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.path(QStringLiteral("screen.bmp"));
    ui().answerFile(path);
    clickBmp();
    const QByteArray old = fileBytes(path);
    ASSERT_GT(old.size(), 8192);
    for (const qint64 room : {qint64(0), qint64(4096)}) {
        SCOPED_TRACE(room);
        disk.fill(room);
        ui().clear();
        ui().answerFile(path);
        clickBmp();
        disk.unfill();
        EXPECT_EQ(fileBytes(path), old);
        EXPECT_EQ(disk.files(), QStringList{QStringLiteral("screen.bmp")});
        const auto boxes = ui().messages();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("61 -> Disk full: ") + path)) << boxes[0].text.toStdString();
        EXPECT_FALSE(connection().boLinkOpen);
        EXPECT_FALSE(g().boCommBusy);
    }
}

TEST_P(ScreenPicture, AReadOnlyPictureOfAnotherUserIsKept) {
    if (!canRunAsOtherUser()) GTEST_SKIP() << "switching to another user id needs root";
    const QString path = dir_.filePath(QStringLiteral("screen.bmp"));
    writeFileBytes(path, QByteArray("old picture"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    // The serial link's pseudo-terminal is handed over with the folders.
    QStringList give{dir_.path(), folder()};
    for (const QString& e : QDir(folder()).entryList({QStringLiteral("COM*")}, QDir::System | QDir::Files))
        give << QFileInfo(QDir(folder()).filePath(e)).canonicalFilePath();
    const QString report = runAsOtherUser(give, [&] {
        ui().answerFile(path);
        clickBmp();
        QStringList boxes;
        for (const auto& m : ui().messages()) boxes << m.text.section(QStringLiteral("\r\n"), 0, 0);
        return boxes.join('\n');
    });
    EXPECT_EQ(report, QStringLiteral("70 -> Permission denied: ") + path);
    EXPECT_EQ(fileBytes(path), QByteArray("old picture"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("screen.bmp")});
    EXPECT_FALSE(connection().boLinkOpen);
}

TEST_P(ScreenPicture, NothingStartsWhileThePictureIsOnItsWay) {
    // The picture stops for a second after its first bytes; "Read scope" is
    // clicked once the instrument has been asked for it, while the picture
    // is on its way, however late that is on a loaded machine. Limits ten
    // times the pause, which no loaded machine overruns.
    connection().setTimeouts({10000ms, 20000ms});
    spoilBlocks(engine(), "pause=300:1000,for=HCOP");
    const QString path = dir_.filePath(QStringLiteral("screen.bmp"));
    ui().answerFile(path);
    std::size_t during = 0, after = 0;
    When whilePictureComes(asked(engine(), ":HCOP:DATA?"), [&] {
        during = engine().receivedLines().size();
        readScope();
        after = engine().receivedLines().size();
    });
    clickBmp();
    ASSERT_TRUE(whilePictureComes.ran()) << "the picture was never asked for";
    EXPECT_EQ(after, during);
    EXPECT_FALSE(fileBytes(path).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Interfaces, ScreenPicture,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test

namespace trevio::test {
namespace {

// The read of all instrument data in its modes, on the reference window
// over the serial line: which exchanges run, in which order.
class ReadAll : public TraceReadoutWindow {
protected:
    TraceReadout& readout() { return w().parts().actions()->readout(); }
    static bool has(const Lines& l, const char* line) { return std::find(l.begin(), l.end(), QByteArray(line)) != l.end(); }
};

TEST_P(ReadAll, DataOnlyZoomOnlyAnalogAndNoTraceShown) {
    engine().setSetting(":CHAN1:STAT", "ON");
    engine().setSetting(":CHAN2:STAT", "OFF");
    for (int n = 1; n <= 9; ++n) engine().setSetting(QByteArray(":REF") + QByteArray::number(n) + ":STAT", "OFF");
    for (int n = 1; n <= 5; ++n) engine().setSetting(QByteArray(":MATH") + QByteArray::number(n) + ":STAT", "OFF");
    engine().setSetting(":POD1:STAT", "OFF");

    // A full read first: the settings tell what is shown.
    ASSERT_TRUE(readout().fnc_ReadAllInstData(false));
    EXPECT_EQ(traceLines(), exchangeOf("CH1"));

    // Data only: no settings, no preamble, one source and one data request.
    engine().clearLog();
    ASSERT_TRUE(readout().fnc_ReadAllInstData(true));
    EXPECT_EQ(traceLines(), (Lines{":TRAC:SOUR CH1", ":TRAC:DATA?"}));
    EXPECT_FALSE(has(engine().receivedLines(), ":INST:SEL?"));

    // Zoom only: the Z source with the preamble, the plain one without.
    connection().fnc_Communication_close();
    engine().setSetting(":HOR:ZOOM:STAT", "ONLY");
    engine().clearLog();
    ASSERT_TRUE(readout().fnc_ReadAllInstData(false));
    const Lines zoom = traceLines();
    ASSERT_FALSE(zoom.empty());
    EXPECT_EQ(zoom.front(), QByteArray(":TRAC:SOUR ZCH1"));
    EXPECT_DOUBLE_EQ(w().settings().dSignal_A_XOrigin, -5.0 * w().settings().dTimebase_A);
    EXPECT_EQ(w().settings().dTrigger_A_Delay_Time, 0.0);
    engine().clearLog();
    ASSERT_TRUE(readout().fnc_ReadAllInstData(true));
    EXPECT_EQ(traceLines(), (Lines{":TRAC:SOUR CH1", ":TRAC:DATA?"}));
    connection().fnc_Communication_close();
    engine().setSetting(":HOR:ZOOM:STAT", "OFF");

    // No trace shown: stop and restart, nothing read.
    engine().setSetting(":CHAN1:STAT", "OFF");
    engine().clearLog();
    ASSERT_TRUE(readout().fnc_ReadAllInstData(false));
    EXPECT_TRUE(traceLines().empty());
    EXPECT_TRUE(has(engine().receivedLines(), ":ACQ:STAT STOP"));
    connection().fnc_Communication_close();

    // Analog and component-tester mode: the settings and the settings-only
    // view, no stop.
    engine().setSetting(":CHAN1:STAT", "ON");
    for (const char* mode : {"AO", "CT"}) {
        SCOPED_TRACE(mode);
        engine().setSetting(":INST:SEL", mode);
        engine().clearLog();
        ASSERT_TRUE(readout().fnc_ReadAllInstData(false));
        EXPECT_TRUE(traceLines().empty());
        EXPECT_FALSE(has(engine().receivedLines(), ":ACQ:STAT STOP"));
        EXPECT_FALSE(w().control(QStringLiteral("Image1"))->isHidden());
        EXPECT_FALSE(readout().boReading);
        connection().fnc_Communication_close();
    }
}

// Auto Set and the recall of a setting memory read the traces as well.
TEST_P(ReadAll, AutoSetAndTheMemoriesReadTheTracesToo) {
    engine().setSetting(":CHAN1:STAT", "ON");
    w().parts().actions()->setWaitLimitMs(50);
    for (const char* button : {"cbAutoSet", "cbReadset"}) {
        SCOPED_TRACE(button);
        engine().clearLog();
        w().control<QPushButton>(QString::fromLatin1(button))->click();
        EXPECT_TRUE(has(engine().receivedLines(), ":TRAC:SOUR CH1"));
        EXPECT_TRUE(has(engine().receivedLines(), ":TRAC:DATA?"));
        EXPECT_FALSE(connection().boLinkOpen);
    }
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
}

TEST_P(ReadAll, TheFirstFailureStopsTheReadAndClosesTheLink) {
    for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT"}) engine().setSetting(key, "ON");
    spoilBlocks(engine(), "header=zero,for=CH1");
    EXPECT_FALSE(readout().fnc_ReadAllInstData(false));
    EXPECT_EQ(traceLines(), exchangeOf("CH1"));
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(readout().boReading);
}

// A stop whose acquisition never completes shows the wait button; its click
// lets the read go on.
TEST_P(ReadAll, TheWaitButtonEndsAWaitForANeverCompletingAcquisition) {
    engine().setSetting(":CHAN1:STAT", "ON");
    engine().setStopPollsBeforeComplete(-1);
    auto* wait = w().control<QPushButton>(QStringLiteral("buWaitfortrigger"));
    ASSERT_NE(wait, nullptr);
    When shown([wait] { return wait->isVisible(); }, [wait] { wait->click(); });
    readScope();
    EXPECT_TRUE(shown.ran());
    EXPECT_FALSE(wait->isVisible());
    Lines traces = traceLines();
    ASSERT_GE(traces.size(), 11u);
    traces.resize(11);
    EXPECT_EQ(traces, exchangeOf("CH1"));
    EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogEntries().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Serial, ReadAll, ::testing::Values(Interface::Serial),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test

namespace trevio::test {
namespace {

// The program's own limit between two bytes, 5 s: a pause of a tenth of it
// in the samples is waited out, one of 6 s ends the read with the time-out,
// and not before the limit has passed since the click.
class RealLimit : public TraceReadoutWindow {};

TEST_P(RealLimit, APauseWellWithinTheLimitPassesSixSecondsFailAtTheLimit) {
    engine().setSetting(":CHAN1:STAT", "ON");
    for (const char* key : {":CHAN2:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"}) engine().setSetting(key, "OFF");
    constexpr qint64 kLimitMs = 5000;
    ASSERT_EQ(connection().timeouts().byteGap.count(), kLimitMs);
    struct Case { const char* faults; bool ok; };
    for (const Case& k : {Case{"pause=100:500,for=CH1", true}, Case{"pause=100:6000,for=CH1", false}}) {
        SCOPED_TRACE(k.faults);
        clearErrorLog();
        spoilBlocks(engine(), k.faults);
        QElapsedTimer clock;
        clock.start();
        readScope();
        const qint64 took = clock.elapsed();
        engine().setBlockFaults({});
        const QStringList entries = errorLogEntries();
        if (k.ok) {
            EXPECT_TRUE(entries.isEmpty()) << entries.join('\n').toStdString();
            EXPECT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
        } else {
            // The pause starts after bytes that came after the click: the
            // read cannot have ended sooner than the limit after it.
            EXPECT_GE(took, kLimitMs);
            // The time-out, and the close that does not take the late rest of
            // the block for the error list.
            ASSERT_EQ(entries.size(), 2) << entries.join('\n').toStdString();
            // A pause in the samples: over USB the entry carries no "Timeout".
            const QString first = GetParam() == Interface::Usb
                                      ? QStringLiteral("\tError in procedure fnc_USB_ReadChannelData of Modul QVDarvo")
                                      : QStringLiteral("\tTimeout Error in procedure fnc_ReadChannelData of Modul QVDarvo");
            EXPECT_TRUE(entries[0].contains(first)) << entries[0].toStdString();
            EXPECT_TRUE(entries[1].contains(QStringLiteral("Errorlist (Instrument) not read"))) << entries[1].toStdString();
            EXPECT_EQ(ui().messages().size(), 1);
        }
        ui().clear();
    }
    // The rest of the late block comes a second after the time-out; it is
    // gone before the window closes.
    waitFor([] { return false; }, 1500);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, RealLimit, ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test

namespace trevio::test {
namespace {

// Where the windows of other models read differently.
class ModelReadAll : public TrevioTest {
protected:
    void open(ModelId m) {
        sim_ = std::make_unique<SimWindow>(Interface::Serial, m, kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        // The program's own limits, which no loaded machine overruns.
        sim_->connection().setTimeouts({});
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    Lines lines() { return sim_->engine().receivedLines(); }
    static bool has(const Lines& l, const QByteArray& line) { return std::find(l.begin(), l.end(), line) != l.end(); }

    std::unique_ptr<SimWindow> sim_;
};

TEST_F(ModelReadAll, TheWindowWithoutLogicProbeReadsNoPod) {
    open(ModelId::QVBorla);
    sim_->engine().setSetting(":CHAN1:STAT", "ON");
    sim_->engine().setSetting(":POD1:STAT", "ON");
    sim_->window().control<QPushButton>(QStringLiteral("Command6"))->click();
    EXPECT_TRUE(has(lines(), ":TRAC:SOUR CH1"));
    EXPECT_FALSE(has(lines(), ":TRAC:SOUR POD1"));
}

TEST_F(ModelReadAll, TheFourChannelPodFillsFourLogicChannels) {
    open(ModelId::QVFosca);
    sim_->engine().setSetting(":POD1:STAT", "ON");
    sim_->window().control<QPushButton>(QStringLiteral("Command6"))->click();
    ASSERT_TRUE(has(lines(), ":TRAC:SOUR POD1"));
    const SettingsRecord& r = sim_->window().settings();
    const TraceData& d = sim_->window().parts().traces();
    ASSERT_GT(r.lSignal_C_Datencount, 0);
    EXPECT_EQ(r.lSignal_F_Datencount, r.lSignal_C_Datencount);
    EXPECT_EQ(d.bInstData_Signal_F.size(), std::size_t(r.lSignal_C_Datencount + 3));
}

TEST_F(ModelReadAll, AfterAFailureTheMagnifierDesignLeavesTheAcquisitionStopped) {
    struct Case { ModelId model; bool restarts; };
    for (const Case& k : {Case{ModelId::QVArlen_2, false}, Case{ModelId::QVDarvo, true}}) {
        SCOPED_TRACE(model(k.model).tag.toStdString());
        open(k.model);
        sim_->engine().setSetting(":CHAN1:STAT", "ON");
        spoilBlocks(sim_->engine(), "header=zero,for=CH1");
        sim_->window().control<QPushButton>(QStringLiteral("Command6"))->click();
        const Lines l = lines();
        const auto data = std::find(l.begin(), l.end(), QByteArray(":TRAC:DATA?"));
        ASSERT_NE(data, l.end());
        EXPECT_EQ(std::find(data, l.end(), QByteArray(":ACQ:STAT RUN")) != l.end(), k.restarts);
        sim_.reset();
        ui().clear();
    }
}

}  // namespace
}  // namespace trevio::test
