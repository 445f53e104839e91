// A trace block read through "Read scope" of a real window over the serial
// line, loopback TCP and the test D2XX library, while things happen around
// it: a box the user keeps open meanwhile, a window's thread kept busy, a
// refused block whose rest pauses or trickles, a block left part-way inside
// a pause longer than the byte gap. The read counts only the instrument's
// silence; the rest of a refused block goes before anything else is asked;
// a long wait for that rest offers the wait button; each failure shows one
// box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "core/Global.h"
#include "link/Connection.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/InterfaceInstrument.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/InstrumentWindow.h"
#include "window/WindowLink.h"
#include "window/WindowParts.h"

namespace trevio::test {
namespace {

using namespace std::chrono_literals;
constexpr int kSlot = 6;
constexpr int kRecord = 3000;

const QString kBusy = QStringLiteral("This window is busy. Please wait until its running command has ended, then try again.");

// The instrument answers `query` once as `fault` says.
void spoilReply(sim::SimEngine& engine, const char* query, sim::ReplyFault fault, int pauseMs = 0) {
    sim::SimFaults f;
    f.reply = fault;
    f.pauseMs = pauseMs;
    f.replyFaultFor = query;
    f.replyFaultCount = 1;
    engine.setFaults(f);
}
void spoilTriggerType(sim::SimEngine& engine, sim::ReplyFault fault, int pauseMs = 0) {
    spoilReply(engine, ":TRIG:A:TYPE?", fault, pauseMs);
}

class BlockReadLink : public SimWindowTest {
protected:
    BlockReadLink() : SimWindowTest(kSlot) {}
    void SetUp() override {
        SimWindowTest::SetUp();
        if (HasFatalFailure()) return;
        engine().setSetting(":CHAN1:STAT", "ON");
        engine().traces().setRecordLength(kRecord);
    }
    QPushButton* button(const char* name) { return w().control<QPushButton>(QString::fromLatin1(name)); }
    void readScope() { QTest::mouseClick(button("Command6"), Qt::LeftButton); }
    QStringList boxes() { return ui().messageTexts(); }
};

// The user presses Save while the read waits for the instrument and reads
// the busy box for a second longer than the byte gap: inside a pause of the
// block (under a tenth of the byte gap), or as the instrument is asked its
// trigger type, which it answers 80 ms later. What the instrument sent meanwhile is read
// after the box, and the window shows the whole read.
TEST_P(BlockReadLink, ABoxHeldOpenDuringTheReadLeavesTheReadWhole) {
    // Save is offered once a read has filled the window.
    readScope();
    ASSERT_TRUE(boxes().isEmpty()) << reportedText(ui()).toStdString();
    struct Case {
        const char* asked;  // the line during whose reply Save is pressed
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {":TRAC:DATA?", [&] { spoilBlocks(engine(), "pause=1000:200,for=CH1,count=1"); }},
        {":TRIG:A:TYPE?", [&] { spoilTriggerType(engine(), sim::ReplyFault::Late, 80); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.asked);
        ui().clear();
        clearErrorLog();
        k.spoil();
        QElapsedTimer open;
        When save(asked(engine(), k.asked), [&] {
            open.start();
            ui().holdNextMessage([&] { return open.elapsed() > kByteGap.count() + 1000; });
            QTest::mouseClick(button("Command3"), Qt::LeftButton);
        });
        readScope();
        ASSERT_TRUE(save.ran()) << reportedText(ui()).toStdString();
        EXPECT_EQ(boxes(), QStringList{kBusy});
        EXPECT_EQ(w().settings().lSignal_A_Datencount, kRecord);
        EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogText().toStdString();
        EXPECT_FALSE(connection().boLinkOpen);
    }
}

// A block refused at its header whose rest pauses (within a tenth of the byte gap) or
// trickles: the rest goes before the close asks the instrument's error
// list, so none of it is taken for the list; while the wait for the rest
// goes on the window shows its wait button, whose click ends it. One box,
// the refused block's.
TEST_P(BlockReadLink, TheRestOfARefusedBlockGoesBeforeTheCloseAsksAnything) {
    struct Case {
        const char* faults;
        int record;
        bool stop;  // the rest goes on for long: the user ends the wait
    };
    const Case cases[] = {
        {"header=stray-lf,pause=1500:300,for=CH1,count=1", kRecord, false},
        {"header=stray-lf,trickle=40:150,for=CH1,count=1", 300, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.faults);
        engine().traces().setRecordLength(k.record);
        ui().clear();
        clearErrorLog();
        spoilBlocks(engine(), k.faults);
        auto* waitButton = button("buWaitfortrigger");
        // The button also shows while the window waits for the acquisition:
        // the click is the one of the wait for the block's rest.
        const auto blockAsked = asked(engine(), ":TRAC:DATA?");
        When stop([&] { return k.stop && blockAsked() && waitButton->isVisible(); },
                  [&] { QTest::mouseClick(waitButton, Qt::LeftButton); });
        readScope();
        EXPECT_EQ(stop.ran(), k.stop);
        EXPECT_FALSE(waitButton->isVisible());
        const auto m = ui().messages();
        ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
        EXPECT_EQ(m.front().text, QStringLiteral("Read signal data"));
        EXPECT_EQ(m.front().title, QStringLiteral("No valid data received"));
        EXPECT_FALSE(errorLogText().contains(QStringLiteral("Errorlist (Instrument):"))) << errorLogText().toStdString();
        EXPECT_FALSE(connection().boLinkOpen);
        engine().setBlockFaults({});
        if (k.stop) continue;
        // The line is in step: the next read is whole, without a box.
        ui().clear();
        readScope();
        EXPECT_TRUE(boxes().isEmpty()) << reportedText(ui()).toStdString();
        EXPECT_EQ(w().settings().lSignal_A_Datencount, kRecord);
    }
}

// The rest of a block that was left part-way goes by before anything else
// is asked on that port, device or address, whichever window asks next:
// the first window closes while its block pauses, or its user ends the wait
// inside a long pause; then "Read scope" of a second window on the same
// instrument, and of the first one, reads whole, without a box.
TEST_P(BlockReadLink, TheRestOfABlockLeftPartWayGoesBeforeTheNextQuestion) {
    constexpr int kOther = kSlot + 1;
    g().InstrumentList[kOther] = g().InstrumentList[kSlot];
    auto secondWindow = [&] {
        auto* other = new InstrumentWindow(model(ModelId::QVDarvo));
        other->subFormDataSetup(kOther);
        other->show();
        return QPointer<InstrumentWindow>(other);
    };
    auto readScopeOf = [](InstrumentWindow& window) {
        QTest::mouseClick(window.control<QPushButton>(QStringLiteral("Command6")), Qt::LeftButton);
    };

    // The first window goes while its block pauses.
    spoilBlocks(engine(), "pause=1000:300,for=CH1,count=1");
    QPointer<InstrumentWindow> first(&w());
    When close(asked(engine(), ":TRAC:DATA?"), [&] { first->close(); });
    readScope();
    ASSERT_TRUE(close.ran());
    QPointer<InstrumentWindow> other = secondWindow();
    readScopeOf(*other);
    EXPECT_TRUE(boxes().isEmpty()) << reportedText(ui()).toStdString();
    EXPECT_EQ(other->settings().lSignal_A_Datencount, kRecord);

    // The user ends the wait inside a long pause (a tenth of the byte gap
    // given here) of the second window's block, and reads again.
    other->parts().link()->connection().setTimeouts({20000ms, 20000ms});
    spoilBlocks(engine(), "pause=1000:2000,for=CH1,count=1");
    auto* waitButton = other->control<QPushButton>(QStringLiteral("buWaitfortrigger"));
    const auto blockAsked = asked(engine(), ":TRAC:DATA?");
    When stop([&] { return blockAsked() && waitButton->isVisible(); },
              [&] { QTest::mouseClick(waitButton, Qt::LeftButton); });
    readScopeOf(*other);
    ASSERT_TRUE(stop.ran());
    ui().clear();
    engine().traces().setRecordLength(kRecord / 2);
    readScopeOf(*other);
    EXPECT_TRUE(boxes().isEmpty()) << reportedText(ui()).toStdString();
    EXPECT_EQ(other->settings().lSignal_A_Datencount, kRecord / 2);
    delete other.data();
}

// A timer handler that keeps the window's thread busy for `busy` of every
// `period`, as a slow handler or a long repaint does.
class BusyHandler {
public:
    BusyHandler(std::chrono::milliseconds busy, std::chrono::milliseconds period) {
        timer_.setInterval(period);
        QObject::connect(&timer_, &QTimer::timeout, [busy] { std::this_thread::sleep_for(busy); });
        timer_.start();
    }

private:
    QTimer timer_;
};

// The trigger type gets no answer while a timer handler holds the window's
// thread for 200 ms of every 250 ms: the query fails after its limit (the
// program's own), not after several times it, with one box.
TEST_P(BlockReadLink, ASilentQueryFailsWithinItsLimitWhileTheWindowIsBusy) {
    spoilTriggerType(engine(), sim::ReplyFault::Silence);
    QElapsedTimer since;
    When asking(asked(engine(), ":TRIG:A:TYPE?"), [&] { since.start(); });
    {
        const BusyHandler busy(200ms, 250ms);
        readScope();
    }
    ASSERT_TRUE(asking.ran());
    const qint64 took = since.elapsed();
    // The limit itself, less what the handler may hold back of its start,
    // and well under twice the limit (the handler's share left out of the
    // limit makes it five times).
    EXPECT_GE(took, kByteGap.count() - 1000);
    EXPECT_LT(took, 2 * kByteGap.count());
    EXPECT_EQ(ui().messages().size(), 1) << reportedText(ui()).toStdString();
}

// The trigger type is answered 7 s after it is asked, and the user reads
// Save's busy box for 6 s of that, longer than the limit: the instrument's
// silence is the second after the box, and the reply is taken.
TEST_P(BlockReadLink, AReplyThatComesAfterABoxHeldPastTheLimitIsTaken) {
    // Save is offered once a read has filled the window.
    readScope();
    ASSERT_TRUE(boxes().isEmpty()) << reportedText(ui()).toStdString();
    clearErrorLog();
    engine().traces().setRecordLength(kRecord / 2);
    spoilTriggerType(engine(), sim::ReplyFault::Late, int(kByteGap.count()) + 2000);
    QElapsedTimer held;
    When save(asked(engine(), ":TRIG:A:TYPE?"), [&] {
        held.start();
        ui().holdNextMessage([&] { return held.elapsed() > kByteGap.count() + 1000; });
        QTest::mouseClick(button("Command3"), Qt::LeftButton);
    });
    readScope();
    ASSERT_TRUE(save.ran());
    EXPECT_EQ(boxes(), QStringList{kBusy});
    EXPECT_EQ(w().settings().lSignal_A_Datencount, kRecord / 2);
    EXPECT_TRUE(errorLogEntries().isEmpty()) << errorLogText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Interfaces, BlockReadLink,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

// The rest of a block left on the serial line, with the program's own
// limits (a byte gap of 5 s): the user ends the wait inside a pause of the
// block longer than the byte gap, or once the block has stopped coming, or
// a window closes inside its block; then "Read scope" again. The rest goes
// by while it keeps coming and is given up once the instrument has sent
// nothing for a byte gap, so the next read asks within two byte gaps of the
// last byte that came, however long the record; a box or another window's
// dialog held open meanwhile does not make the line quiet; a rest that has
// come already needs no wait; a block the instrument cut off costs the next
// read no more than the byte gap; a rest that comes after it was given up
// fails the one read it meets, however long; a wait for the rest that the
// user ends leaves the next one its quiet counted from the last byte that
// came.
class SerialBlockRest : public BlockReadLink {
protected:
    // "Read scope" whose block pauses or stops as `faults` say; the user
    // ends the wait with the wait button once it shows, `after` into the
    // block's exchange, and with inPause once the instrument holds its block
    // back (everything before the pause has been sent).
    void stopInsideThePause(const QByteArray& faults, std::chrono::milliseconds after = {}, bool inPause = false) {
        spoilBlocks(engine(), faults);
        auto* waitButton = button("buWaitfortrigger");
        QElapsedTimer sinceAsked;
        When block(asked(engine(), ":TRAC:DATA?"), [&] { sinceAsked.start(); });
        When stop([&] { return sinceAsked.isValid() && sinceAsked.elapsed() >= after.count() && waitButton->isVisible() &&
                               (!inPause || sim_->instrument().pausing()); },
                  [&] { QTest::mouseClick(waitButton, Qt::LeftButton); });
        readScope();
        ASSERT_TRUE(stop.ran());
        ASSERT_FALSE(connection().boLinkOpen);
        engine().setBlockFaults({});
        ui().clear();
    }
    // The next read is whole, of a record of its own length.
    void expectTheNextReadWhole(const QStringList& shown = {}) {
        EXPECT_EQ(boxes(), shown) << reportedText(ui()).toStdString();
        EXPECT_EQ(w().settings().lSignal_A_Datencount, kRecord / 2);
        EXPECT_FALSE(connection().boLinkOpen);
    }
    // "Read scope" of `window`, which asks the instrument within two byte
    // gaps of the last byte the instrument sent before it. The instrument
    // answers that first question 2 s late, so that the last byte is still
    // the one before it when the question is seen; `queued`: questions for
    // its identification that a read before left on the way, which it
    // answers first, at once.
    void readScopeAsksWithinTwoByteGaps(InstrumentWindow& window, int queued = 0) {
        const int before = timesAsked(engine(), "*idn?") + queued;
        auto spoil = [&] { spoilReply(engine(), "*idn?", sim::ReplyFault::Late, 2000); };
        if (queued == 0) spoil();
        When answered([&] { return queued > 0 && timesAsked(engine(), "*idn?") >= before; }, spoil);
        std::chrono::steady_clock::time_point identified{}, lastByte{};
        When idn([&] { return timesAsked(engine(), "*idn?") > before; }, [&] {
            identified = std::chrono::steady_clock::now();
            lastByte = sim_->instrument().lastByteSent();
        });
        QTest::mouseClick(window.control<QPushButton>(QStringLiteral("Command6")), Qt::LeftButton);
        ASSERT_TRUE(idn.ran());
        EXPECT_LT(identified - lastByte, 2 * kByteGap)
            << "the identification went out "
            << std::chrono::duration_cast<std::chrono::milliseconds>(identified - lastByte).count()
            << " ms after the instrument's last byte";
    }
    // Error.log's notes of the rest that went by before the next exchange.
    static QStringList restNotes() { return errorLogEntries().filter(QStringLiteral("had ended early")); }
    // The rest of channel 1's block, which the read before gave up, comes
    // into the next read's identification, which does not end: that read's
    // one box says why (`failure`: more than 32,768 bytes without a line
    // end, or no end within the limit). A second later, while the instrument
    // still sends the rest, "Read scope" again lets it go by until the line
    // has been quiet for a byte gap, asks the instrument within two byte gaps
    // of its last byte (the failed read's identification, which the
    // instrument reads after the rest, answered before), and is whole. The
    // wire from the block's question on: the close of the read that asked
    // it, each read's identification once, and the opening of the last.
    void theRestFailsTheNextReadAlone(const QString& failure) {
        readScope();
        const auto m = ui().messages();
        ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
        EXPECT_TRUE(m.front().text.startsWith(failure + QStringLiteral("\r\n"))) << m.front().text.toStdString();
        EXPECT_EQ(errorLogEntries().filter(QStringLiteral("( Com:2 : *idn?")).size(), 1) << errorLogText().toStdString();
        EXPECT_FALSE(connection().boLinkOpen);
        ui().clear();
        // The user's next click, a second later: the instrument still sends
        // the rest then, however long the failed read took (the port's queue
        // holds the rest back while the port is closed).
        QElapsedTimer apart;
        apart.start();
        ASSERT_TRUE(waitFor([&] { return apart.elapsed() >= 1000; }));
        ASSERT_TRUE(sim_->instrument().replying()) << "the instrument no longer sends the rest";
        ASSERT_NO_FATAL_FAILURE(readScopeAsksWithinTwoByteGaps(w(), 1));
        expectTheNextReadWhole();
        EXPECT_EQ(linesAfterTheBlock(),
                  (std::vector<QByteArray>{":SYST:LOCK OFF", ":ACQ:STAT RUN", "*idn?", "*idn?", ":SYST:LOCK ON"}));
    }
    // The lines the instrument received after the first block question in
    // its log, up to the next link's lock.
    std::vector<QByteArray> linesAfterTheBlock() const {
        const std::vector<QByteArray> lines = sim_->engine().receivedLines();
        const auto block = std::find(lines.begin(), lines.end(), QByteArray(":TRAC:DATA?"));
        if (block == lines.end()) return {};
        const auto locked = std::find(block, lines.end(), QByteArray(":SYST:LOCK ON"));
        return {block + 1, locked == lines.end() ? locked : locked + 1};
    }
};

// The block stops coming after its first 100,000 bytes, of a record of
// 2 x 1,000,000 and of 2 x 4,000,000 samples; the user ends the wait 1.5 s
// into the block and reads again at once: nothing more comes, and after a
// byte gap of quiet the rest is given up (noted once in Error.log) and the
// read goes on, without a box.
TEST_P(SerialBlockRest, ARestThatStopsComingIsGivenUpAfterAByteGap) {
    engine().setSetting(":CHAN2:STAT", "ON");
    for (const int record : {1000000, 4000000}) {
        SCOPED_TRACE(record);
        engine().traces().setRecordLength(record);
        clearErrorLog();
        ASSERT_NO_FATAL_FAILURE(stopInsideThePause("cut=100000,for=CH1,count=1", 1500ms));
        engine().traces().setRecordLength(kRecord / 2);
        ASSERT_NO_FATAL_FAILURE(readScopeAsksWithinTwoByteGaps(w()));
        expectTheNextReadWhole();
        const QStringList notes = restNotes();
        ASSERT_EQ(notes.size(), 1) << errorLogText().toStdString();
        EXPECT_TRUE(notes.front().contains(QStringLiteral("stopped sending the rest of a block"))) << notes.front().toStdString();
    }
}

// A pause of 8 s after the first 1000 bytes, the wait ended in it, and
// "Read scope" again at once: the line is quiet for a byte gap, the rest is
// given up and the identification goes out without waiting out the pause;
// the rest then comes inside that read, which fails with one box, and the
// read after it is whole.
TEST_P(SerialBlockRest, ARestThatPausesPastTheByteGapMeetsTheNextReadOnce) {
    clearErrorLog();
    ASSERT_NO_FATAL_FAILURE(stopInsideThePause("pause=1000:8000,for=CH1,count=1"));
    engine().traces().setRecordLength(kRecord / 2);
    readScope();
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
    EXPECT_TRUE(m.front().text.contains(QStringLiteral("*idn?"))) << m.front().text.toStdString();
    EXPECT_EQ(restNotes().size(), 1) << errorLogText().toStdString();
    EXPECT_FALSE(connection().boLinkOpen);
    ui().clear();
    readScope();
    expectTheNextReadWhole();
}

// A window closes 20 ms into a block of 4,000,000 samples, and a second
// window on the same port reads: what the instrument still sends goes by,
// and the second window asks within two byte gaps of its last byte, reads
// whole and notes the rest once.
TEST_P(SerialBlockRest, AWindowClosedInsideALongBlockCostsTheNextWindowOneByteGap) {
    constexpr int kOther = kSlot + 1;
    g().InstrumentList[kOther] = g().InstrumentList[kSlot];
    engine().setSetting(":CHAN2:STAT", "ON");
    engine().traces().setRecordLength(4000000);
    clearErrorLog();
    QPointer<InstrumentWindow> first(&w());
    QElapsedTimer sinceAsked;
    When block(asked(engine(), ":TRAC:DATA?"), [&] { sinceAsked.start(); });
    When close([&] { return sinceAsked.isValid() && sinceAsked.elapsed() >= 20; }, [&] { first->close(); });
    readScope();
    ASSERT_TRUE(close.ran());
    engine().traces().setRecordLength(kRecord / 2);
    QPointer<InstrumentWindow> other(new InstrumentWindow(model(ModelId::QVDarvo)));
    other->subFormDataSetup(kOther);
    other->show();
    ASSERT_NO_FATAL_FAILURE(readScopeAsksWithinTwoByteGaps(*other));
    EXPECT_TRUE(boxes().isEmpty()) << reportedText(ui()).toStdString();
    EXPECT_EQ(other->settings().lSignal_A_Datencount, kRecord / 2);
    EXPECT_EQ(restNotes().size(), 1) << errorLogText().toStdString();
    delete other.data();
}

// The same wait for a rest whose length the read did not learn (the pause
// comes inside the block's header, so a line quiet for a byte gap ends it),
// while the user holds a box open for longer than the byte gap and the rest
// arrives meanwhile: Save's busy box of the waiting window, or the file
// dialog of another window's Load.
TEST_P(SerialBlockRest, ABoxHeldOpenDuringTheWaitForTheRestDoesNotEndIt) {
    constexpr int kOther = kSlot + 1;
    g().InstrumentList[kOther] = g().InstrumentList[kSlot];
    QPointer<InstrumentWindow> other(new InstrumentWindow(model(ModelId::QVDarvo)));
    other->subFormDataSetup(kOther);
    other->show();
    // Save is offered once a read has filled the window.
    readScope();
    ASSERT_TRUE(boxes().isEmpty()) << reportedText(ui()).toStdString();

    struct Case {
        const char* name;
        int heldMs;
        std::function<void(QElapsedTimer&)> open;  // opens the box, held until heldMs have passed
        QStringList shown;
    };
    const Case cases[] = {
        {"Save's busy box", 8700,
         [&](QElapsedTimer& held) {
             ui().holdNextMessage([&] { return held.elapsed() > 8700; });
             QTest::mouseClick(button("Command3"), Qt::LeftButton);
         },
         {kBusy}},
        {"another window's file dialog", 9000,
         [&](QElapsedTimer&) {
             ui().showFileDialogs(true);
             QTest::mouseClick(other->control<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
             ui().showFileDialogs(false);
         },
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        engine().traces().setRecordLength(kRecord);
        ASSERT_NO_FATAL_FAILURE(stopInsideThePause("pause=3:8000,for=CH1,count=1"));
        engine().traces().setRecordLength(kRecord / 2);
        // The wait for the rest shows the wait button before the
        // identification goes out: the box opens then.
        auto* waitButton = button("buWaitfortrigger");
        const auto identified = asked(engine(), "*idn?");
        QElapsedTimer held;
        When open([&] { return waitButton->isVisible() && !identified(); },
                  [&] {
                      held.start();
                      k.open(held);
                  });
        // The file dialog is Qt's own, closed with Escape.
        When close([&] { return held.isValid() && held.elapsed() > k.heldMs && QApplication::activeModalWidget(); },
                   [&] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        readScope();
        ASSERT_TRUE(open.ran());
        expectTheNextReadWhole(k.shown);
    }
    delete other.data();
}

// The rest has come whole while the port was closed (the instrument takes
// the close's unlock only once it has sent it): the next read lets it go
// by and asks the instrument at once, without the wait button.
TEST_P(SerialBlockRest, ARestThatHasComeNeedsNoWait) {
    const auto unlocked = asked(engine(), ":SYST:LOCK OFF");
    ASSERT_NO_FATAL_FAILURE(stopInsideThePause("pause=1000:1500,for=CH1,count=1"));
    ASSERT_TRUE(waitFor(unlocked));
    engine().traces().setRecordLength(kRecord / 2);
    auto* waitButton = button("buWaitfortrigger");
    const auto identified = asked(engine(), "*idn?");
    When waited([&] { return waitButton->isVisible() && !identified(); }, [] {});
    readScope();
    EXPECT_FALSE(waited.ran()) << "the wait button showed before the identification";
    expectTheNextReadWhole();
}

// A block the instrument cut off: the read times out after the byte gap
// with one box, and the rest that never comes keeps the next read waiting
// for no more than a quiet byte gap, not for the longest a rest may take.
TEST_P(SerialBlockRest, ABlockCutOffCostsTheNextReadOneByteGap) {
    spoilBlocks(engine(), "cut=1006,for=CH1,count=1");
    readScope();
    EXPECT_EQ(ui().messages().size(), 1) << reportedText(ui()).toStdString();
    ASSERT_FALSE(connection().boLinkOpen);
    engine().setBlockFaults({});
    ui().clear();
    engine().traces().setRecordLength(kRecord / 2);
    QElapsedTimer next;
    next.start();
    readScope();
    expectTheNextReadWhole();
    EXPECT_LT(next.elapsed(), kByteGap.count() * kRestLimitGaps / 2);
}

const QString kIdnOverflow = QStringLiteral("No valid data received( Com:2 : *idn? ) Reply longer than 32768 bytes");
const QString kIdnTimeout = QStringLiteral("No valid data received( Com:2 : *idn? )");

// Channel 1's block pauses longer than the byte gap, and the user ends the
// wait in the pause: records of 2 x 1,000,000 samples (header "#71000000",
// 9 bytes) whose block pauses 6 s or 8 s after its first 100,000 bytes, and
// one of 2 x 3000 samples (header "#43000", 6 bytes) whose block pauses 8 s
// after 1000 bytes and then trickles, a byte every 2 ms, as over a slow
// line. The next "Read scope" gives up the rest after a byte gap of quiet
// (noted) and asks the instrument; the rest comes into that read alone, and
// the read after it notes what went by.
TEST_P(SerialBlockRest, ARestThatPausesPastTheByteGapFailsTheOneReadItMeets) {
    engine().setSetting(":CHAN2:STAT", "ON");
    struct Case {
        const char* faults;
        int record;
        const QString& failure;
        int givenUp;  // the samples its header announced that had not come
    };
    const Case cases[] = {
        {"pause=100000:6000,for=CH1,count=1", 1000000, kIdnOverflow, 900009},
        {"pause=100000:8000,for=CH1,count=1", 1000000, kIdnOverflow, 900009},
        {"pause=1000:8000,trickle=1000:2,for=CH1,count=1", 3000, kIdnTimeout, 2006},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.faults);
        engine().traces().setRecordLength(k.record);
        clearErrorLog();
        engine().clearLog();
        ASSERT_NO_FATAL_FAILURE(stopInsideThePause(k.faults, {}, true));
        engine().traces().setRecordLength(kRecord / 2);
        ASSERT_NO_FATAL_FAILURE(theRestFailsTheNextReadAlone(k.failure));
        const QStringList notes = restNotes();
        ASSERT_EQ(notes.size(), 2) << errorLogText().toStdString();
        EXPECT_TRUE(notes[0].contains(QStringLiteral(
            "The instrument on COM2 stopped sending the rest of a block that had ended early: nothing came for 5 s, "
            "and the last %1 bytes its header announced were given up").arg(k.givenUp)))
            << notes[0].toStdString();
        EXPECT_TRUE(notes[1].contains(QStringLiteral(
            "The instrument on COM2 kept sending after a reply or block had ended early: ")))
            << notes[1].toStdString();
    }
}

// The same block of 2 x 1,000,000 samples pausing 12 s, and nobody clicks:
// the read times out by itself a byte gap after the last byte, with its box;
// "Read scope" again at once waits a quiet byte gap for the rest and asks the
// instrument, and the rest comes into that read alone.
TEST_P(SerialBlockRest, ARestAfterAPauseThatTimedTheReadOutFailsTheOneReadItMeets) {
    engine().setSetting(":CHAN2:STAT", "ON");
    engine().traces().setRecordLength(1000000);
    clearErrorLog();
    engine().clearLog();
    spoilBlocks(engine(), "pause=100000:12000,for=CH1,count=1");
    readScope();
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
    EXPECT_TRUE(m.front().text.startsWith(QStringLiteral(
        "No trace was read from COM2: the transfer was cut off after 99991 of 1000000 bytes. The traces shown so far "
        "are kept.\r\n")))
        << m.front().text.toStdString();
    ASSERT_FALSE(connection().boLinkOpen);
    engine().setBlockFaults({});
    ui().clear();
    clearErrorLog();
    engine().traces().setRecordLength(kRecord / 2);
    ASSERT_NO_FATAL_FAILURE(theRestFailsTheNextReadAlone(kIdnOverflow));
    const QStringList notes = restNotes();
    ASSERT_EQ(notes.size(), 1) << errorLogText().toStdString();
    EXPECT_TRUE(notes[0].contains(QStringLiteral(
        "The instrument on COM2 kept sending after a reply or block had ended early: ")))
        << notes[0].toStdString();
}

// The last 12 bytes of channel 1's block trickle, one a second; the user
// ends the read in them, and ends the wait for the rest that the next
// "Read scope" shows once more than a byte gap has passed since the byte the
// read saw last, the instrument still sending. "Read scope" again at once
// waits for the rest while it keeps coming, its quiet counted from the last
// byte that came, and is whole; Error.log notes the bytes that went by, not a
// rest given up after a quiet byte gap.
TEST_P(SerialBlockRest, AWaitForTheRestThatTheUserEndedLeavesTheNextOneTheLastByteThatCame) {
    clearErrorLog();
    engine().clearLog();
    // Header "#43000" (6 bytes), 3000 samples, LF CR.
    ASSERT_NO_FATAL_FAILURE(stopInsideThePause("trickle=2996:1000,for=CH1,count=1", {}, true));
    QElapsedTimer sinceStop;
    sinceStop.start();
    auto* waitButton = button("buWaitfortrigger");
    When stop([&] { return waitButton->isVisible() && sinceStop.elapsed() > kByteGap.count() + 500; },
              [&] { QTest::mouseClick(waitButton, Qt::LeftButton); });
    readScope();
    ASSERT_TRUE(stop.ran());
    ASSERT_FALSE(connection().boLinkOpen);
    EXPECT_TRUE(restNotes().isEmpty()) << errorLogText().toStdString();
    ui().clear();
    engine().traces().setRecordLength(kRecord / 2);
    readScope();
    expectTheNextReadWhole();
    // The wait the user ended asked nothing.
    EXPECT_EQ(linesAfterTheBlock(), (std::vector<QByteArray>{":SYST:LOCK OFF", ":ACQ:STAT RUN", "*idn?", ":SYST:LOCK ON"}));
    const QStringList notes = restNotes();
    ASSERT_EQ(notes.size(), 1) << errorLogText().toStdString();
    EXPECT_TRUE(notes[0].contains(QStringLiteral(
        "The instrument on COM2 kept sending after a reply or block had ended early: ")))
        << notes[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialBlockRest, ::testing::Values(Interface::Serial),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

// The close that follows a read the window took fails: the error list gets
// no answer, or the instrument goes away as the acquisition is restarted or
// as the keys are unlocked. One box says that the traces were read and what
// the close could not do, and the window holds the new read.
struct CloseFault {
    const char* name;
    const char* pattern;  // the line at which the instrument fails, once the trace source was chosen
    sim::ReplyFault fault;
    const char* what;     // what the box says the close could not do
};
const CloseFault kCloseFaults[] = {
    {"ErrorListSilent", ":SYST:ELIST?", sim::ReplyFault::Silence, "no answer to \":SYST:ELIST?\" within "},
    {"GoneAtRestart", ":ACQ:STAT", sim::ReplyFault::Gone, ""},
    {"GoneAtUnlock", ":SYST:LOCK", sim::ReplyFault::Gone, ""},
};

class TakenReadClose : public TrevioTest, public ::testing::WithParamInterface<std::tuple<Interface, int>> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<SimWindow>(std::get<0>(GetParam()), ModelId::QVDarvo, kSlot, folder());
        ASSERT_TRUE(sim_->ready());
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    std::unique_ptr<SimWindow> sim_;
};

TEST_P(TakenReadClose, OneBoxSaysTheReadWasTakenAndWhatTheCloseCouldNotDo) {
    const CloseFault& k = kCloseFaults[std::get<1>(GetParam())];
    sim::SimEngine& engine = sim_->engine();
    InstrumentWindow& w = sim_->window();
    engine.setSetting(":CHAN1:STAT", "ON");
    engine.traces().setRecordLength(kRecord);
    sim::SimFaults f;
    f.reply = k.fault;
    f.replyFaultFor = k.pattern;
    faultsAfterSources(engine, 0, f);
    QTest::mouseClick(w.control<QPushButton>(QStringLiteral("Command6")), Qt::LeftButton);
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1) << reportedText(ui()).toStdString();
    const QString place = sim_->connection().transport()->linkPlace();
    EXPECT_TRUE(m.front().text.startsWith(
        QStringLiteral("The traces and settings were read from %1 and are shown, but the close of the link that followed failed: ")
            .arg(place)))
        << m.front().text.toStdString();
    EXPECT_TRUE(m.front().text.contains(QString::fromUtf8(k.what))) << m.front().text.toStdString();
    EXPECT_EQ(w.settings().lSignal_A_Datencount, kRecord);
    EXPECT_FALSE(sim_->connection().boLinkOpen);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, TakenReadClose,
                         ::testing::Combine(::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                                            ::testing::Range(0, int(std::size(kCloseFaults)))),
                         [](const auto& info) {
                             return std::string(interfaceName(std::get<0>(info.param))) +
                                    kCloseFaults[std::get<1>(info.param)].name;
                         });

}  // namespace
}  // namespace trevio::test
