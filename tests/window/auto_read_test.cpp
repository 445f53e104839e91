// Auto-read against the simulator over a pseudo-terminal: ticking "Auto"
// reads everything once, then the timer reads the traces alone and repaints
// the plot until the box is unticked (one more tick, then the keys are
// unlocked and the link closed); outside digital mode the box is unticked
// again; a failed tick ends auto-read only in the QVBorla window; the box is
// clear whenever auto-read has ended; the period box is bounded to 0 .. 5000 s.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "core/Global.h"
#include "core/ValueText.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/AutoRead.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

constexpr int kSlot = 6;

class AutoReadWindow : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), kSlot, folder());
        ASSERT_TRUE(sim_->ready());
        engine().setSetting(":CHAN1:STAT", "ON");
        for (const char* key : {":CHAN2:STAT", ":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"})
            engine().setSetting(key, "OFF");
    }
    void TearDown() override {
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    sim::SimEngine& engine() { return sim_->engine(); }
    QCheckBox* autoBox() { return w().control<QCheckBox>(QStringLiteral("ckAutoRead")); }
    QLineEdit* period() { return w().control<QLineEdit>(QStringLiteral("txtAutoRefresh")); }
    // The user types a period and presses Enter.
    void typePeriod(const QString& text) {
        period()->setText(text);
        QTest::keyClick(period(), Qt::Key_Return);
    }
    std::vector<QByteArray> wire() {
        std::vector<QByteArray> lines = engine().receivedLines();
        engine().clearLog();
        return lines;
    }
    static long count(const std::vector<QByteArray>& lines, const char* line) {
        return std::count(lines.begin(), lines.end(), QByteArray(line));
    }
    // Waits with the event loop running until the timer has fired `ticks`
    // more times than now (at most limitMs). The window's own handler of the
    // timer runs before this count's, so a counted tick has done its read.
    void waitForTicks(int ticks, int limitMs = 30000) {
        int fired = 0;
        const auto c = QObject::connect(w().AutoReadTimer(), &QTimer::timeout, [&] { ++fired; });
        // Callers check what the ticks did; running short of them is not an error here.
        (void)QTest::qWaitFor([&] { return fired >= ticks; }, limitMs);
        QObject::disconnect(c);
    }

    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(AutoReadWindow, TicksReadTheTracesAloneUntilTheBoxIsUnticked) {
    typePeriod(QStringLiteral("0"));
    ASSERT_EQ(w().settings().lAutoRefreshTime, 0);
    autoBox()->click();
    const auto start = wire();
    // The start: keys locked, everything read once, the commands hidden.
    EXPECT_GE(count(start, ":SYST:LOCK ON"), 1);
    EXPECT_EQ(count(start, ":INST:SEL?"), 1);
    EXPECT_EQ(count(start, ":TRAC:DATA?"), 1);
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    EXPECT_EQ(w().AutoReadTimer()->interval(), 500);
    EXPECT_TRUE(g().boCommBusy);
    for (const char* n : {"Command6", "Command7", "cbAutoSet", "Command8", "Command11"})
        EXPECT_FALSE(w().control(QString::fromLatin1(n))->isVisible()) << n;
    const QString overview = w().findChild<QPlainTextEdit*>(QStringLiteral("TxtBoxSettings"))->toPlainText();

    // Three ticks: samples only, no settings, no preamble; the plot drawn.
    waitForTicks(3);
    const auto ticks = wire();
    EXPECT_GE(count(ticks, ":TRAC:DATA?"), 3);
    EXPECT_EQ(count(ticks, ":INST:SEL?"), 0);
    EXPECT_EQ(count(ticks, ":TRAC:YINC?"), 0);
    EXPECT_EQ(count(ticks, ":SYST:LOCK OFF"), 0);
    EXPECT_TRUE(w().boSignalPainted);
    EXPECT_EQ(w().findChild<QPlainTextEdit*>(QStringLiteral("TxtBoxSettings"))->toPlainText(), overview);

    // Unticked between two ticks: auto-read ends at once, without another read.
    autoBox()->click();
    ASSERT_FALSE(autoBox()->isChecked());
    const auto last = wire();
    EXPECT_FALSE(w().AutoReadTimer()->isActive());
    EXPECT_EQ(count(last, ":TRAC:DATA?"), 0);
    EXPECT_GE(count(last, ":SYST:LOCK OFF"), 1);
    EXPECT_FALSE(w().boLinkOpen());
    EXPECT_FALSE(g().boCommBusy);
    for (const char* n : {"Command6", "Command7", "cbAutoSet"})
        EXPECT_TRUE(w().control(QString::fromLatin1(n))->isVisible()) << n;
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
}

// With the longest period the next tick is 5000 s away: unticking the box
// ends auto-read there and then, the keys unlocked, the link closed, the
// program no longer busy and the window's commands back.
TEST_P(AutoReadWindow, UntickingEndsAutoReadAtOnceWhateverThePeriod) {
    typePeriod(QStringLiteral("5000"));
    ASSERT_EQ(w().settings().lAutoRefreshTime, 5000);
    autoBox()->click();
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    ASSERT_TRUE(g().boCommBusy);
    ASSERT_FALSE(w().control(QStringLiteral("Command6"))->isVisible());
    engine().clearLog();

    autoBox()->click();
    EXPECT_FALSE(autoBox()->isChecked());
    EXPECT_FALSE(w().AutoReadTimer()->isActive());
    const auto lines = wire();
    EXPECT_GE(count(lines, ":SYST:LOCK OFF"), 1);
    EXPECT_EQ(count(lines, ":TRAC:DATA?"), 0);
    EXPECT_FALSE(w().boLinkOpen());
    EXPECT_FALSE(g().boCommBusy);
    for (const char* n : {"Command6", "Command7", "cbAutoSet", "Command3", "Command1"})
        EXPECT_TRUE(w().control(QString::fromLatin1(n))->isVisible()) << n;
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_P(AutoReadWindow, OutsideDigitalModeTheBoxIsUntickedAgain) {
    engine().setSetting(":INST:SEL", "AO");
    autoBox()->click();
    const auto lines = wire();
    EXPECT_FALSE(autoBox()->isChecked());
    EXPECT_FALSE(w().AutoReadTimer()->isActive());
    EXPECT_GE(count(lines, ":SYST:LOCK OFF"), 1);
    EXPECT_FALSE(w().boLinkOpen());
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(w().boSignalPainted);
    EXPECT_TRUE(w().control(QStringLiteral("Command6"))->isVisible());
}

TEST_P(AutoReadWindow, AFailedTickEndsAutoReadOnlyInTheQVBorlaWindow) {
    typePeriod(QStringLiteral("0"));
    autoBox()->click();
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    test::spoilBlocks(engine(), "header=zero,for=CH1,count=1");
    waitForTicks(1);
    const bool ends = model(GetParam()).failedTickEndsAutoRead;
    EXPECT_EQ(w().AutoReadTimer()->isActive(), !ends);
    // The box says whether auto-read still runs.
    EXPECT_EQ(autoBox()->isChecked(), !ends);
    // The read reports its failure (an empty block: the no-data box).
    EXPECT_EQ(ui().messages().size(), 1);
    EXPECT_EQ(g().boCommBusy, !ends);
    engine().clearLog();
    if (ends) {
        // Auto-read has ended: the commands are back, and a tick of the box
        // starts it again on the instrument, which answers again.
        EXPECT_TRUE(w().control(QStringLiteral("Command6"))->isVisible());
        autoBox()->click();
        EXPECT_TRUE(autoBox()->isChecked());
        EXPECT_TRUE(w().AutoReadTimer()->isActive());
    }
    // The next tick reads again.
    waitForTicks(1);
    EXPECT_GE(count(wire(), ":TRAC:DATA?"), 1);
    EXPECT_EQ(ui().messages().size(), 1);
}

// A start whose first read fails runs no auto-read: the box is clear
// again, the commands are back and the link is free.
TEST_P(AutoReadWindow, AFailedStartClearsTheBox) {
    test::spoilBlocks(engine(), "header=zero,for=CH1,count=1");
    autoBox()->click();
    EXPECT_EQ(ui().messages().size(), 1);
    EXPECT_FALSE(autoBox()->isChecked());
    EXPECT_FALSE(w().AutoReadTimer()->isActive());
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(w().boLinkOpen());
    EXPECT_TRUE(w().control(QStringLiteral("Command6"))->isVisible());
}

TEST_P(AutoReadWindow, FailingTicksShowOneBoxLogEveryFailureAndAGoodTickDrawsAgain) {
    if (model(GetParam()).failedTickEndsAutoRead) GTEST_SKIP() << "a failed tick ends auto-read here";
    typePeriod(QStringLiteral("0"));
    autoBox()->click();
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    const int logged = int(test::errorLogEntries().size());
    // The next five CH1 blocks are empty: the no-data failure.
    test::spoilBlocks(engine(), "header=zero,for=CH1,count=5");
    waitForTicks(5);
    EXPECT_EQ(ui().messages().size(), 1) << "one box for the run, not one per tick";
    EXPECT_GE(int(test::errorLogEntries().size()) - logged, 4) << "the failures after the shown one are logged";
    EXPECT_TRUE(w().AutoReadTimer()->isActive());
    EXPECT_TRUE(autoBox()->isChecked());

    // The instrument answers again: the next ticks read without a fault.
    engine().clearLog();
    const int before = int(test::errorLogEntries().size());
    waitForTicks(2);
    EXPECT_GE(count(wire(), ":TRAC:DATA?"), 1);
    EXPECT_EQ(int(test::errorLogEntries().size()), before);
    // A failure after a good tick is shown again.
    test::spoilBlocks(engine(), "header=zero,for=CH1,count=1");
    waitForTicks(2);
    EXPECT_EQ(ui().messages().size(), 2);
}

TEST_P(AutoReadWindow, TheWaitButtonEndsATicksWaitAndAClosedWindowFreesEverything) {
    typePeriod(QStringLiteral("0"));
    autoBox()->click();
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    // The instrument never completes its acquisition: a tick waits for the
    // trigger with the wait button shown until the user presses it. The wait
    // runs an event loop of its own, so the user's actions are made from
    // inside it, as soon as the button shows.
    engine().setStopPollsBeforeComplete(-1);
    auto* wait = w().control<QPushButton>(QStringLiteral("buWaitfortrigger"));
    auto whenWaiting = [&](std::function<void()> action) {
        auto* poll = new QTimer(&w());
        QObject::connect(poll, &QTimer::timeout, poll, [poll, wait, action] {
            if (!wait->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            action();
        });
        poll->start(20);
    };
    bool clicked = false;
    whenWaiting([&] {
        engine().clearLog();
        wait->click();
        clicked = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked; }, 30000));

    // Closed during the next tick's wait: the timer stops, the port is freed
    // and the busy flag given back.
    QPointer<InstrumentWindow> window(&w());
    const int port = g().InstrumentList[kSlot].bComPort;
    bool closed = false;
    long reads = -1;
    whenWaiting([&] {
        // The tick whose wait the button ended went on reading with what the
        // instrument holds.
        reads = count(wire(), ":TRAC:DATA?");
        window->close();
        closed = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 30000));
    EXPECT_GE(reads, 1);
    // The closed window's tick ends, and the window goes.
    EXPECT_TRUE(test::waitForDeletion(window));
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(g().ComPortTable[std::size_t(port)].boInUse);
    if (window) { EXPECT_FALSE(window->AutoReadTimer()->isActive()); }
}

INSTANTIATE_TEST_SUITE_P(Models, AutoReadWindow, ::testing::Values(ModelId::QVDarvo, ModelId::QVBorla),
                         test::modelName);

// The period box: Enter stores the typed seconds bounded to 0 .. 5000 (a
// text that is no number is refused with the error box); leaving the box
// with such a text stores 0.
TEST_P(AutoReadWindow, AutoIsRefusedWhileReadScopeWaitsForTheTrigger) {
    typePeriod(QStringLiteral("0"));
    engine().setStopPollsBeforeComplete(-1);
    auto* wait = w().control<QPushButton>(QStringLiteral("buWaitfortrigger"));
    // Read scope waits for a completed acquisition; meanwhile the user ticks
    // "Auto", then ends the wait.
    bool ticked = false, stillChecked = true, timerOn = true;
    long readsDuringWait = -1;
    auto* poll = new QTimer(&w());
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        if (!wait->isVisible()) return;
        poll->stop();
        engine().clearLog();
        autoBox()->click();
        ticked = true;
        stillChecked = autoBox()->isChecked();
        timerOn = w().AutoReadTimer()->isActive();
        readsDuringWait = count(wire(), ":INST:SEL?");
        wait->click();
    });
    poll->start(20);
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    ASSERT_TRUE(ticked);
    EXPECT_FALSE(stillChecked) << "the box is refused while another command of the window runs";
    EXPECT_FALSE(timerOn);
    EXPECT_EQ(readsDuringWait, 0) << "no second read on the link";
    // Read scope itself ends as ever.
    EXPECT_FALSE(w().boLinkOpen());
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(w().AutoReadTimer()->isActive());
}

// Over the network the link's waits let the timer fire during a slow Set
// scope, which five clicks on the toolbar strip make reachable while
// auto-read runs: those ticks are dropped whole and send nothing.
class AutoReadOverNetwork : public test::TrevioTest {};

TEST_F(AutoReadOverNetwork, TicksDuringASlowSetScopeSendNothing) {
    test::SimWindow sim(test::Interface::Ethernet, ModelId::QVDarvo, kSlot, folder());
    ASSERT_TRUE(sim.ready());
    InstrumentWindow& w = sim.window();
    auto* period = w.control<QLineEdit>(QStringLiteral("txtAutoRefresh"));
    period->setText(QStringLiteral("0"));
    QTest::keyClick(period, Qt::Key_Return);
    // A first Read scope enables Set scope.
    w.control<QPushButton>(QStringLiteral("Command6"))->click();
    w.control<QCheckBox>(QStringLiteral("ckAutoRead"))->click();
    ASSERT_TRUE(w.AutoReadTimer()->isActive());
    auto* set = w.control<QPushButton>(QStringLiteral("Command7"));
    ASSERT_FALSE(set->isVisible());
    for (int k = 0; k < 5; ++k) QTest::mouseClick(w.control(QStringLiteral("Picture1")), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(set->isVisible());
    ASSERT_TRUE(set->isEnabled());

    int fired = 0;
    QObject::connect(w.AutoReadTimer(), &QTimer::timeout, [&] { ++fired; });
    sim.engine().setReplyDelayMs(40);
    sim.engine().clearLog();
    set->click();
    const std::vector<QByteArray> during = sim.engine().receivedLines();
    sim.engine().setReplyDelayMs(0);
    EXPECT_GE(fired, 2) << "the write was too quick for the timer to fire during it";
    EXPECT_EQ(std::count(during.begin(), during.end(), QByteArray(":TRAC:DATA?")), 0);
    EXPECT_GT(std::count_if(during.begin(), during.end(), [](const QByteArray& l) { return !l.endsWith('?'); }), 20)
        << "the settings were sent";
    // Auto-read goes on after the write.
    sim.engine().clearLog();
    (void)QTest::qWaitFor([&] {
        const auto lines = sim.engine().receivedLines();
        return std::count(lines.begin(), lines.end(), QByteArray(":TRAC:DATA?")) > 0;
    }, 30000);
    const auto after = sim.engine().receivedLines();
    EXPECT_GE(std::count(after.begin(), after.end(), QByteArray(":TRAC:DATA?")), 1);
    w.control<QCheckBox>(QStringLiteral("ckAutoRead"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.AutoReadTimer()->isActive(); }, 30000));
}

TEST(AutoReadPeriod, TheTypedPeriodIsBounded) {
    struct Case { int seconds; int ms; };
    for (const Case& k : {Case{0, 500}, Case{7, 7000}, Case{5000, 5000000}, Case{99999, 5000000}, Case{-3, 500}})
        EXPECT_EQ(AutoRead::intervalMs(k.seconds), k.ms) << k.seconds;
}

class PeriodBox : public AutoReadWindow {};

TEST_P(PeriodBox, EnterAndLeavingTheBoxStoreTheBoundedPeriod) {
    struct Case { const char* typed; int stored; };
    for (const Case& k : {Case{"9999", 5000}, Case{"-4", 0}, Case{"12", 12}, Case{"99999999999", 5000}}) {
        SCOPED_TRACE(k.typed);
        typePeriod(QString::fromLatin1(k.typed));
        EXPECT_EQ(w().settings().lAutoRefreshTime, k.stored);
        EXPECT_EQ(period()->text().trimmed(), QString::number(k.stored));
    }
    EXPECT_TRUE(ui().messages().isEmpty());
    typePeriod(QStringLiteral("abc"));
    ASSERT_EQ(ui().messages().size(), 1);
    const QStringList entries = test::errorLogEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.front().contains(QStringLiteral("Error in procedure txtAutoRefresh_KeyDown of Formular frmQVDarvo")))
        << entries.front().toStdString();
    EXPECT_EQ(w().settings().lAutoRefreshTime, 5000);
    // Leaving the box with a text that is no number stores 0, silently.
    ui().clear();
    period()->setText(QStringLiteral("abc"));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(period(), &out);
    EXPECT_EQ(w().settings().lAutoRefreshTime, 0);
    EXPECT_TRUE(ui().messages().isEmpty());
}

// Enter on a period that is no number, typed into the shown box: the one
// error box comes up as a modal box, which takes the focus from the period
// box while it is open. The period and the box's text stay as they were,
// and auto-read started afterwards ticks at that period.
class PeriodBoxError : public AutoReadWindow {};

TEST_P(PeriodBoxError, EnterOnATextThatIsNoNumberLeavesThePeriodBehindItsBox) {
    w().show();
    QApplication::setActiveWindow(&w());
    ASSERT_NO_FATAL_FAILURE(test::chooseTab(w(), w().profile().tabs.settings));
    period()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return period()->hasFocus(); }, 30000));
    ASSERT_EQ(w().settings().lAutoRefreshTime, 5);
    period()->selectAll();
    QTest::keyClick(period(), Qt::Key_Backspace);
    QTest::keyClicks(period(), QStringLiteral("abc"));

    bool focusTaken = false;
    test::When answer([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                      [&] {
                          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                          (void)QTest::qWaitFor([&] { return !period()->hasFocus(); }, 5000);
                          focusTaken = !period()->hasFocus();
                          QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
                      });
    ui().showNextMessage();
    QTest::keyClick(period(), Qt::Key_Return);
    ASSERT_TRUE(answer.ran());
    EXPECT_TRUE(focusTaken) << "the box did not take the focus";
    EXPECT_FALSE(QApplication::activeModalWidget());
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_EQ(test::errorLogEntries().size(), 1);
    EXPECT_EQ(w().settings().lAutoRefreshTime, 5);
    EXPECT_EQ(period()->text(), QStringLiteral("abc"));

    autoBox()->click();
    ASSERT_TRUE(w().AutoReadTimer()->isActive());
    EXPECT_EQ(w().AutoReadTimer()->interval(), 5000);
    autoBox()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w().AutoReadTimer()->isActive(); }, 30000));
    EXPECT_EQ(ui().messages().size(), 1);
}

// A period with a fraction is rounded to whole seconds, a half to the even
// neighbour; "." and "," both stand for the decimal separator, whatever the
// locale's is.
class PeriodRounding : public AutoReadWindow {};

TEST_P(PeriodRounding, TypedFractionsRoundHalfToEvenWithEitherSeparator) {
    struct Case { const char* locale; const char* typed; int stored; };
    const Case cases[] = {{"C", "2.5", 2},     {"C", "3.5", 4},     {"C", "2,5", 2},  {"C", "2.6", 3},
                          {"de_DE", "2,5", 2}, {"de_DE", "2.5", 2}, {"de_DE", "4,5", 4}, {"de_DE", "7", 7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.locale) + " " + k.typed);
        setFormatLocale(QLocale(QString::fromLatin1(k.locale)));
        period()->setFocus();
        period()->selectAll();
        QTest::keyClick(period(), Qt::Key_Backspace);
        QTest::keyClicks(period(), QString::fromLatin1(k.typed));
        QTest::keyClick(period(), Qt::Key_Return);
        EXPECT_EQ(w().settings().lAutoRefreshTime, k.stored);
        EXPECT_EQ(period()->text().trimmed(), QString::number(k.stored));
    }
    resetFormatLocale();
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_TRUE(test::errorLogEntries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Models, PeriodBox, ::testing::Values(ModelId::QVDarvo), test::modelName);
INSTANTIATE_TEST_SUITE_P(Models, PeriodBoxError, ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2),
                         test::modelName);
INSTANTIATE_TEST_SUITE_P(Models, PeriodRounding,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2, ModelId::QVFosca, ModelId::QVBorla_2),
                         test::modelName);

}  // namespace
}  // namespace trevio
