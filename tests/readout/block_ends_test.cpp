// How a block read ends when the instrument's block is not what its header
// says, through "Read scope" and "BMP" of a real window over the serial line,
// loopback TCP and the test D2XX library: a refused block leaves nothing of
// itself on the line for the close's error list or the next read; the bytes
// before the reply end's CR are dropped, more of them than a reply end holds
// fail the read; a picture shorter than its own header states is not saved;
// a read that fails keeps the traces the window had; a block that trickles
// in within the byte gap still ends; and each failure shows one box, which
// names where the instrument is and why the read failed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "core/Global.h"
#include "link/Connection.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "SimTraces.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "support/InterfaceInstrument.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/AutoRead.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"
#include "window/WindowParts.h"

namespace trevio::test {
namespace {

using namespace std::chrono_literals;
constexpr int kSlot = 2;

class BlockEnds : public TrevioTest, public ::testing::WithParamInterface<Interface> {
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
    void click(const char* name) { w().control<QPushButton>(QString::fromLatin1(name))->click(); }
    void readScope() { click("Command6"); }
    // Every box shown and every entry logged since the last call.
    QString reported() {
        const QString r = reportedText(ui());
        ui().clear();
        clearErrorLog();
        return r;
    }
    int boxes() { return static_cast<int>(ui().messages().size()); }
    // Where the window's instrument is, as a failure box names it.
    QString place() {
        const InstListEntry& e = connection().entry();
        if (GetParam() == Interface::Ethernet) return QStringLiteral("127.0.0.1:") + QString::number(e.lIPPort);
        if (GetParam() == Interface::Serial) return QStringLiteral("COM") + QString::number(e.bComPort);
        return QStringLiteral("USB device ") + QString::number(e.lUSBIndex);
    }
    // "BMP", with the name typed into Qt's own file dialog.
    void savePicture(const QString& path) {
        ui().showFileDialogs(true);
        const DialogRun run = driveFileDialog([&] { click("Command16"); }, path, QStringLiteral("bmp"));
        ui().showFileDialogs(false);
        EXPECT_TRUE(run.shown);
        EXPECT_TRUE(run.otherBoxes.isEmpty()) << run.otherBoxes.join('\n').toStdString();
    }
    bool noDataBox() {
        const auto m = ui().messages();
        return m.size() == 1 && m.front().text == QLatin1String("Read signal data") &&
               m.front().title == QLatin1String("No valid data received");
    }

    std::unique_ptr<SimWindow> sim_;
};

// "Read scope" once, whole: the traces the window holds afterwards.
struct Held {
    int32_t countA = 0, countB = 0;
    double yIncA = 0, xIncA = 0;
    std::vector<int16_t> a, b;
};

Held held(InstrumentWindow& w) {
    const SettingsRecord& r = w.settings();
    const TraceData& d = w.parts().traces();
    return {r.lSignal_A_Datencount, r.lSignal_B_Datencount, r.dSignal_A_YIncrement, r.dSignal_A_XIncrement,
            d.iInstData_Signal_A, d.iInstData_Signal_B};
}

void expectSame(const Held& was, const Held& now) {
    EXPECT_EQ(now.countA, was.countA);
    EXPECT_EQ(now.countB, was.countB);
    EXPECT_DOUBLE_EQ(now.yIncA, was.yIncA);
    EXPECT_DOUBLE_EQ(now.xIncA, was.xIncA);
    EXPECT_TRUE(now.a == was.a) << "channel 1 changed";
    EXPECT_TRUE(now.b == was.b) << "channel 2 changed";
}

// A long pod block refused (one byte over the 16777216 a trace may have, or
// a stray byte before its "#") goes by whole before the close asks for the
// instrument's error list: one box, the error list read, and the next read
// whole.
TEST_P(BlockEnds, ARefusedLongBlockLeavesNothingOnTheLine) {
    constexpr int kLength = 300000;
    engine().traces().setRecordLength(kLength);
    engine().setSetting(":POD1:STAT", "ON");
    // The simulator takes a while to make a long record (longer in a
    // sanitizer build): limits it cannot overrun.
    connection().setTimeouts({10000ms, 20000ms});
    const QByteArray over = "header=more:" + QByteArray::number(16777217 - kLength) + ",for=POD1,count=1";
    for (const QByteArray& faults : {over, QByteArray("header=stray-lf,for=POD1,count=1")}) {
        SCOPED_TRACE(faults.toStdString());
        reported();
        spoilBlocks(engine(), faults);
        engine().clearLog();
        readScope();
        EXPECT_FALSE(connection().boLinkOpen);
        // One box (the limit's for the long block, else the no-data box); the
        // close asked for the error list after the block.
        const auto m = ui().messages();
        ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
        if (faults == over) EXPECT_TRUE(m.front().text.contains(QLatin1String("16777217"))) << m.front().text.toStdString();
        else EXPECT_TRUE(noDataBox()) << reportedText(ui()).toStdString();
        const std::vector<QByteArray> lines = engine().receivedLines();
        const auto data = std::find(lines.begin(), lines.end(), QByteArray(":TRAC:DATA?"));
        EXPECT_NE(std::find(data, lines.end(), QByteArray(":SYST:ELIST?")), lines.end());
        const QString log = errorLogText();
        EXPECT_FALSE(log.contains(QStringLiteral("Reply longer"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("not read"))) << log.toStdString();
        reported();
        readScope();
        EXPECT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
        EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogText().toStdString();
        EXPECT_EQ(w().settings().lSignal_C_Datencount, kLength);
    }
}

// LF, bytes that are neither CR nor LF, then CR after the samples: the bytes
// before the CR are dropped and the trace reads whole, with the instrument's
// samples.
TEST_P(BlockEnds, BytesBeforeTheReplyEndsCrAreDropped) {
    engine().setSetting(":CHAN1:STAT", "ON");
    spoilBlocks(engine(), "terminator=junk,for=CH1");
    readScope();
    EXPECT_EQ(reported(), QString());
    const std::optional<sim::TraceBlock> sent = sim::traceFor(engine(), "CH1");
    ASSERT_TRUE(sent.has_value());
    ASSERT_EQ(w().settings().lSignal_A_Datencount, sent->samples.size());
    const std::vector<int16_t>& a = w().parts().traces().iInstData_Signal_A;
    ASSERT_GE(a.size(), std::size_t(sent->samples.size()));
    for (qsizetype i = 0; i < sent->samples.size(); ++i)
        ASSERT_EQ(a[std::size_t(i)], static_cast<uint8_t>(sent->samples[i])) << i;
    // The link is in step: the next read is whole as well.
    engine().setBlockFaults({});
    readScope();
    EXPECT_EQ(reported(), QString());
}

// The header announces 300 bytes fewer than the instrument sends: more than
// a reply end holds, so the read fails with one box that says so and where;
// the window keeps the trace it had; the next read is whole.
TEST_P(BlockEnds, FarMoreBytesThanAnnouncedFailTheRead) {
    engine().setSetting(":CHAN1:STAT", "ON");
    engine().setSetting(":CHAN2:STAT", "ON");
    // No CR among the bytes past the announced count (one there would end
    // the reply there).
    ASSERT_FALSE(sim::traceFor(engine(), "CH1")->samples.right(300).contains('\r'));
    readScope();
    ASSERT_EQ(reported(), QString());
    const Held before = held(w());
    spoilBlocks(engine(), "header=fewer:300,for=CH1,count=1");
    readScope();
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
    EXPECT_TRUE(m.front().text.contains(QStringLiteral("No trace was read from ") + place())) << m.front().text.toStdString();
    EXPECT_TRUE(m.front().text.contains(QStringLiteral("refused as too long"))) << m.front().text.toStdString();
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("Block refused: more bytes than the 1700 announced")))
        << errorLogText().toStdString();
    EXPECT_FALSE(connection().boLinkOpen);
    expectSame(before, held(w()));
    reported();
    readScope();
    EXPECT_EQ(reported(), QString());
}

// The screen picture announced ten bytes short: the bitmap is shorter than
// its own header states, no file is left that lacks them, and the user is
// told once, of the screen picture; the next picture is saved.
TEST_P(BlockEnds, AScreenPictureShorterThanItsHeaderStatesIsNotSaved) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.bmp"));
    spoilBlocks(engine(), "header=fewer,for=HCOP");
    savePicture(path);
    EXPECT_FALSE(QFile::exists(path));
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
    EXPECT_TRUE(m.front().text.contains(QStringLiteral("No screen picture was saved from ") + place()))
        << m.front().text.toStdString();
    EXPECT_TRUE(m.front().text.contains(QStringLiteral("shorter than its own header states"))) << m.front().text.toStdString();
    EXPECT_FALSE(connection().boLinkOpen);
    reported();
    engine().setBlockFaults({});
    savePicture(path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(reported(), QString());
}

// Every failed trace or picture read: one box, naming what was not read,
// the instrument's address or port and the cause.
TEST_P(BlockEnds, AFailedReadsBoxNamesWhereAndWhy) {
    engine().setSetting(":CHAN1:STAT", "ON");
    struct Case {
        const char* faults;
        bool picture;
        const char* cause;
    };
    const Case cases[] = {
        {"cut=0,for=CH1", false, "no answer within 5 s"},
        {"cut=3,for=CH1", false, "the transfer was cut off in the block's header"},
        {"cut=506,for=CH1", false, "the transfer was cut off after 500 of 2000 bytes"},
        {"header=huge,for=CH1", false, "refused as too long"},
        {"cut=0,for=HCOP", true, "no answer within 5 s"},
        {"cut=1006,for=HCOP", true, "the transfer was cut off after "},
        {"header=zero,for=HCOP", true, "the instrument sent no picture"},
    };
    // The test D2XX library's read reports status 4 at byte 100.
    const Case usbCases[] = {
        {"usb-status=100:4,for=CH1", false, "the read failed, driver status 4"},
        {"usb-status=100:4,for=HCOP", true, "the read failed, driver status 4"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (GetParam() == Interface::Usb) all.insert(all.end(), std::begin(usbCases), std::end(usbCases));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.bmp"));
    for (const Case& k : all) {
        SCOPED_TRACE(k.faults);
        reported();
        spoilBlocks(engine(), k.faults);
        if (k.picture) savePicture(path);
        else readScope();
        const auto m = ui().messages();
        ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
        const QString what = k.picture ? QStringLiteral("No screen picture was saved from ")
                                       : QStringLiteral("No trace was read from ");
        EXPECT_TRUE(m.front().text.contains(what + place() + QStringLiteral(": ") + QString::fromUtf8(k.cause)))
            << m.front().text.toStdString();
        EXPECT_FALSE(m.front().text.contains(QStringLiteral("Read signal data"))) << m.front().text.toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(connection().boLinkOpen);
        engine().setBlockFaults({});
        // Let a late rest of a spoiled reply go before the next case.
        waitFor([] { return false; }, 100);
    }
}

// The same box in German.
TEST_P(BlockEnds, AFailedReadsBoxSpeaksTheWindowsLanguage) {
    engine().setSetting(":CHAN1:STAT", "ON");
    g().iLanguageOffset = 1000;
    spoilBlocks(engine(), "cut=0,for=CH1");
    readScope();
    g().iLanguageOffset = 2000;
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
    const QString where = GetParam() == Interface::Usb
                              ? QStringLiteral("USB-Gerät ") + QString::number(connection().entry().lUSBIndex)
                              : place();
    EXPECT_TRUE(m.front().text.contains(QStringLiteral("Von ") + where +
                                        QStringLiteral(" wurde keine Kurve gelesen: keine Antwort innerhalb von 5 s.")))
        << m.front().text.toStdString();
}

// A block that fails half-way, wherever in the read: the window keeps every
// trace as the last whole read left it.
TEST_P(BlockEnds, AReadThatFailsPartWayKeepsTheTracesItHad) {
    engine().setSetting(":CHAN1:STAT", "ON");
    engine().setSetting(":CHAN2:STAT", "ON");
    readScope();
    ASSERT_EQ(reported(), QString());
    const Held before = held(w());
    engine().traces().setRecordLength(1500);
    for (const char* faults : {"cut=500,for=CH1,count=1", "cut=3,for=CH2,count=1"}) {
        SCOPED_TRACE(faults);
        spoilBlocks(engine(), faults);
        readScope();
        EXPECT_EQ(boxes(), 1) << reportedText(ui()).toStdString();
        if (std::string(faults).find("CH1") != std::string::npos) expectSame(before, held(w()));
        else EXPECT_TRUE(held(w()).b == before.b);
        reported();
        waitFor([] { return false; }, 100);
    }
}

// One byte every 30 ms, well within the byte gap: the read ends once the
// block's length at the link's slowest rate (plus the gap) has passed, with
// one box; the window keeps its trace.
TEST_P(BlockEnds, ABlockThatTricklesEnds) {
    engine().traces().setRecordLength(2000);
    engine().setSetting(":CHAN1:STAT", "ON");
    readScope();
    ASSERT_EQ(reported(), QString());
    const Held before = held(w());
    engine().traces().setRecordLength(1500);
    spoilBlocks(engine(), "trickle=20:30,for=CH1,count=1");
    QElapsedTimer clock;
    clock.start();
    readScope();
    // The 1500 bytes at 30 ms would take 45 s.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(boxes(), 1) << reportedText(ui()).toStdString();
    EXPECT_FALSE(connection().boLinkOpen);
    expectSame(before, held(w()));
}

// Closing the window ends a trickling read on every transport.
TEST_P(BlockEnds, ClosingTheWindowEndsATricklingRead) {
    engine().setSetting(":CHAN1:STAT", "ON");
    spoilBlocks(engine(), "trickle=20:30,for=CH1");
    // The whole block would take a minute, its limit half of it: a read
    // still running long after the close is one the close did not end.
    connection().setTimeouts({30000ms, 30000ms});
    QPointer<InstrumentWindow> window(&w());
    QElapsedTimer clock;
    When closed(asked(engine(), ":TRAC:DATA?"), [&] {
        clock.start();
        window->close();
    });
    readScope();
    ASSERT_TRUE(closed.ran());
    EXPECT_LT(clock.elapsed(), 15000);
}

// "Read scope" clicked while the panel's Test waits for a reply:
// the read is refused with the window's busy message and nothing of it goes
// out; the Test shows the instrument.
TEST_P(BlockEnds, NoReadStartsWhileThePanelsTestWaits) {
    engine().setSetting(":CHAN1:STAT", "ON");
    sim::SimFaults late;
    late.reply = sim::ReplyFault::Late;
    late.pauseMs = 1500;
    late.replyFaultFor = ":SYST:ELIST?";
    late.replyFaultCount = 1;
    engine().setFaults(late);
    const char* test = GetParam() == Interface::Serial ? "Command2" : GetParam() == Interface::Usb ? "Command12" : "Command9";
    const char* label = GetParam() == Interface::Serial ? "Label4" : GetParam() == Interface::Usb ? "lbUSB_Test" : "Label2";
    std::size_t lines = 0;
    // Clicked once the Test has asked for the error list, whose reply is late.
    When testWaits(asked(engine(), ":SYST:ELIST?"), [&] {
        lines = engine().receivedLines().size();
        QTest::mouseClick(w().control<QPushButton>(QStringLiteral("Command6")), Qt::LeftButton);
    });
    // Limits ten times the late reply's pause: the reply comes within them
    // however loaded the machine.
    connection().setTimeouts({15000ms, 15000ms});
    QTest::mouseClick(w().control<QPushButton>(QString::fromLatin1(test)), Qt::LeftButton);
    ASSERT_GT(lines, 0u) << reportedText(ui()).toStdString() << engine().receivedLines().size();
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1u) << reportedText(ui()).toStdString();
    EXPECT_EQ(m.front().text, QStringLiteral("The connection of this window is in use. Try again when its running "
                                             "instrument action has ended."));
    EXPECT_EQ(w().control<QLabel>(QString::fromLatin1(label))->text(), QString::fromLatin1(engine().identification()));
    const std::vector<QByteArray> all = engine().receivedLines();
    EXPECT_EQ(std::count(all.begin(), all.end(), QByteArray(":TRAC:DATA?")), 0);
    EXPECT_EQ(errorLogEntries(), QStringList());
    EXPECT_FALSE(connection().boLinkOpen);
    // Once the Test has ended, the read runs.
    engine().setFaults({});
    reported();
    readScope();
    EXPECT_EQ(reported(), QString());
}

// The instrument stops answering during "Read scope": one box, for the query
// that got no reply; the close does not ask the error list of an instrument
// that has gone.
TEST_P(BlockEnds, ALostInstrumentShowsOneBox) {
    engine().setSetting(":CHAN1:STAT", "ON");
    sim::SimFaults silent;
    silent.reply = sim::ReplyFault::Silence;
    silent.replyFaultFor = ":TRAC:YINC?";
    engine().setFaults(silent);
    engine().clearLog();
    readScope();
    EXPECT_EQ(boxes(), 1) << reportedText(ui()).toStdString();
    const std::vector<QByteArray> lines = engine().receivedLines();
    const auto lost = std::find(lines.begin(), lines.end(), QByteArray(":TRAC:YINC?"));
    ASSERT_NE(lost, lines.end());
    EXPECT_EQ(std::find(lost, lines.end(), QByteArray(":SYST:ELIST?")), lines.end());
    EXPECT_FALSE(connection().boLinkOpen);
}

// A trace or picture read that fails with the instrument still there (a
// block cut short; over USB also the driver's status 4 once in the data)
// ends with one box and the instrument's keys free: the close sends
// ":SYST:LOCK OFF", for "Read scope", "BMP" and Auto Set alike.
TEST_P(BlockEnds, AFailedBlockReadLeavesTheKeysUnlocked) {
    engine().setSetting(":CHAN1:STAT", "ON");
    w().parts().actions()->setWaitLimitMs(50);
    enum class Act { ReadScope, Picture, AutoSet };
    struct Case {
        const char* faults;
        Act act;
    };
    std::vector<Case> all = {
        {"cut=506,for=CH1", Act::ReadScope}, {"cut=1006,for=HCOP", Act::Picture}, {"cut=506,for=CH1", Act::AutoSet}};
    if (GetParam() == Interface::Usb)
        all.insert(all.end(), {{"usb-status=100:4,for=CH1", Act::ReadScope},
                               {"usb-status=100:4,for=HCOP", Act::Picture},
                               {"usb-status=100:4,for=CH1", Act::AutoSet}});
    QTemporaryDir dir;
    for (const Case& k : all) {
        SCOPED_TRACE(testing::Message() << k.faults << " action " << int(k.act));
        reported();
        spoilBlocks(engine(), k.faults);
        engine().clearLog();
        if (k.act == Act::ReadScope) readScope();
        if (k.act == Act::Picture) savePicture(dir.filePath(QStringLiteral("screen.bmp")));
        if (k.act == Act::AutoSet) click("cbAutoSet");
        EXPECT_EQ(boxes(), 1) << reportedText(ui()).toStdString();
        // The instrument handles the unlock as it arrives.
        EXPECT_TRUE(waitFor([&] { return !engine().keysLocked(); }, 5000));
        const std::vector<QByteArray> lines = engine().receivedLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), QByteArray(":SYST:LOCK OFF")), 1);
        EXPECT_FALSE(connection().boLinkOpen);
        engine().setBlockFaults({});
    }
}

// Auto-read whose instrument went away: unticking the box ends it without
// opening the link again only to unlock it, and without another box.
TEST_P(BlockEnds, UntickingADeadAutoReadOpensNoLink) {
    engine().setSetting(":CHAN1:STAT", "ON");
    auto* autoBox = w().control<QCheckBox>(QStringLiteral("ckAutoRead"));
    QTest::mouseClick(autoBox, Qt::LeftButton, {}, QPoint(5, autoBox->height() / 2));
    ASSERT_TRUE(autoBox->isChecked());
    ASSERT_EQ(reported(), QString());
    sim::SimFaults silent;
    silent.reply = sim::ReplyFault::Silence;
    engine().setFaults(silent);
    // A tick that finds the instrument gone.
    waitFor([&] { return boxes() > 0; }, 60000);
    EXPECT_EQ(boxes(), 1) << reportedText(ui()).toStdString();
    waitFor([&] { return !w().parts().actions()->readout().boReading; }, 30000);
    engine().clearLog();
    ui().clear();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(autoBox, Qt::LeftButton, {}, QPoint(5, autoBox->height() / 2));
    waitFor([&] { return !w().AutoReadTimer()->isActive(); }, 30000);
    EXPECT_FALSE(w().AutoReadTimer()->isActive());
    const std::vector<QByteArray> lines = engine().receivedLines();
    // The last tick tries once more (its failure already shown); the end
    // opens nothing to unlock.
    EXPECT_LE(std::count(lines.begin(), lines.end(), QByteArray("*idn?")), 1);
    EXPECT_EQ(boxes(), 0) << reportedText(ui()).toStdString();
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(g().boCommBusy);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, BlockEnds,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test
