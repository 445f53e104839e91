// Acquisition stop and start over the simulated instrument: the halt and
// the wait for a complete record, the wait button, a failing status query
// and the restart only when the stop halted a running acquisition.
#include <QFile>
#include <QTimer>

#include "core/Global.h"
#include "core/Waits.h"
#include "LinkFixture.h"
#include "support/When.h"

namespace trevio::test {
namespace {

using Lines = std::vector<QByteArray>;

class AcquisitionTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        sim = simOn(3);
        conn = makeWindowConnection();
    }
    // A connection with the wait button's hooks recorded.
    std::unique_ptr<Connection> makeWindowConnection() {
        setSerialEntry(1, 3);
        return makeConnection(WindowSetup(ModelId::QVDarvo)
                                  .waitButton([this](bool visible) { button.push_back(visible ? "show" : "hide"); },
                                              [this](const QColor& c) { colors.push_back(c); }));
    }
    void openQuietly() {
        ASSERT_TRUE(conn->fnc_Communication_open());
        sim->engine().clearLog();
    }
    Lines received() const { return sim->engine().receivedLines(); }

    std::unique_ptr<SimPort> sim;
    std::unique_ptr<Connection> conn;
    std::vector<QByteArray> button;
    std::vector<QColor> colors;
    // The context of the tests' timers: one that has not fired when its test
    // ends goes with the fixture instead of firing into a later test.
    QObject timers;
};

TEST_F(AcquisitionTest, ARunningAcquisitionIsHaltedAndRestarted) {
    openQuietly();
    sim->engine().setStopPollsBeforeComplete(3);
    EXPECT_TRUE(conn->fnc_SetInstStop());
    EXPECT_EQ(received(), (Lines{":ACQ:STAT?", ":ACQ:STAT STOP", ":ACQ:STAT?", ":ACQ:STAT?", ":ACQ:STAT?",
                                 ":ACQ:STAT?"}));
    EXPECT_FALSE(conn->boAcqWasStopped);
    EXPECT_EQ(button, (std::vector<QByteArray>{"show", "hide"}));
    EXPECT_EQ(colors, (std::vector<QColor>{QColor(255, 100, 100), QColor(200, 100, 100), QColor(255, 100, 100)}));
    EXPECT_TRUE(conn->boLinkOpen);

    sim->engine().clearLog();
    EXPECT_TRUE(conn->fnc_SetInstStart());
    ASSERT_TRUE(sim->engine().waitForLines(1, 10000));
    EXPECT_EQ(received(), (Lines{":ACQ:STAT RUN"}));
    EXPECT_EQ(sim->engine().acquisition(), sim::AcqState::Run);
}

TEST_F(AcquisitionTest, ACompleteAcquisitionIsLeftAloneAndNotRestarted) {
    sim->engine().setAcquisition(sim::AcqState::Complete);
    openQuietly();
    EXPECT_TRUE(conn->fnc_SetInstStop());
    EXPECT_EQ(received(), (Lines{":ACQ:STAT?", ":ACQ:STAT?"}));
    EXPECT_TRUE(conn->boAcqWasStopped);

    sim->engine().clearLog();
    EXPECT_TRUE(conn->fnc_SetInstStart());
    EXPECT_TRUE(conn->fnc_Communication_close());
    EXPECT_EQ(received(), (Lines{":SYST:LOCK OFF", ":SYST:ELIST?"})) << "no restart, also not in the close";
}

TEST_F(AcquisitionTest, RepliesInSmallLettersCount) {
    int polls = 0;
    sim->engine().addCommand(":ACQuire:STATe?", [&polls](sim::SimEngine&, const sim::SimCommand&) {
        return std::optional<sim::SimReply>(polls++ == 0 ? "run" : "comp");
    });
    openQuietly();
    EXPECT_TRUE(conn->fnc_SetInstStop());
    EXPECT_EQ(received(), (Lines{":ACQ:STAT?", ":ACQ:STAT STOP", ":ACQ:STAT?"}));
    EXPECT_FALSE(conn->boAcqWasStopped);
}

TEST_F(AcquisitionTest, TheWaitButtonEndsTheWaitWithSuccess) {
    openQuietly();
    sim->engine().setStopPollsBeforeComplete(-1);
    std::size_t pollsAtClick = 0;
    // Clicked once the wait has polled: the query, the stop and a poll.
    test::When polled([&] { return received().size() > 2; }, [&] {
        pollsAtClick = received().size();
        conn->buWaitfortrigger_Click();
    });
    EXPECT_TRUE(conn->fnc_SetInstStop());
    ASSERT_TRUE(polled.ran());
    EXPECT_GT(pollsAtClick, 2u);
    EXPECT_LE(received().size(), pollsAtClick + 1) << "at most one further status query";
    EXPECT_TRUE(conn->boLinkOpen);
    EXPECT_FALSE(conn->boWaitForData);
    EXPECT_EQ(button.back(), "hide");
}

TEST_F(AcquisitionTest, AFailingStatusQueryEndsTheWaitAndClosesTheLink) {
    openQuietly();
    conn->setTimeouts(expiring());  // the silent instrument's queries time out
    sim->engine().setStopPollsBeforeComplete(-1);
    QTimer::singleShot(30, &timers, [&] {
        sim::SimFaults silent;
        silent.reply = sim::ReplyFault::Silence;
        sim->engine().setFaults(silent);
    });
    EXPECT_FALSE(conn->fnc_SetInstStop());
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_FALSE(g().ComPortTable[3].boInUse);
    EXPECT_EQ(button.back(), "hide");
    EXPECT_FALSE(ui().busy());
}

TEST_F(AcquisitionTest, ClosingTheWindowAbortsTheWait) {
    openQuietly();
    sim->engine().setStopPollsBeforeComplete(-1);
    QTimer::singleShot(30, &timers, [&] { conn->abortWait(); });
    EXPECT_FALSE(conn->fnc_SetInstStop());
    EXPECT_EQ(button.back(), "hide");
}

TEST_F(AcquisitionTest, AWindowThatClosesOrGoesAwayEndsTheWait) {
    QObject window;
    setSerialEntry(1, 3);
    auto owned = std::make_unique<Connection>(WindowSetup(ModelId::QVDarvo).ownedBy(0x3003).waitOwner(window));
    owned->setTimeouts(patient());
    owned->setPollIntervalMs(20);
    ASSERT_TRUE(owned->fnc_Communication_open());
    sim->engine().setStopPollsBeforeComplete(-1);
    QObject localTimers;  // goes before the locals its timers use

    QTimer::singleShot(50, &localTimers, [&] { cancelWaits(&window); });
    EXPECT_FALSE(owned->fnc_SetInstStop()) << "the window's close cancels its waits";

    // The window (and with it its connection) destroyed during the wait.
    Connection* raw = owned.get();
    QTimer::singleShot(50, &localTimers, [&] { owned.reset(); });
    EXPECT_FALSE(raw->fnc_SetInstStop());
    EXPECT_EQ(owned, nullptr);
    EXPECT_FALSE(g().ComPortTable[3].boInUse) << "its port was freed";
}

TEST_F(AcquisitionTest, AWindowThatClosesBetweenTwoWaitsStillEndsTheWait) {
    // The close comes while no wait runs (here from the button's colour
    // change, between the status query and the pause): it must not be lost.
    QObject window;
    setSerialEntry(1, 3);
    int changes = 0;
    Connection c(WindowSetup(ModelId::QVDarvo).ownedBy(0x3003).waitOwner(window).waitButton({}, [&](const QColor&) {
        if (++changes == 2) cancelWaits(&window);
    }));
    c.setTimeouts(patient());
    c.setPollIntervalMs(1);
    ASSERT_TRUE(c.fnc_Communication_open());
    sim->engine().clearLog();
    sim->engine().setStopPollsBeforeComplete(50);  // a lost close would end in completion
    EXPECT_FALSE(c.fnc_SetInstStop());
    EXPECT_EQ(received().size(), 4u) << "the stop and two status polls after the first query";
    EXPECT_TRUE(c.boLinkOpen);
}

TEST_F(AcquisitionTest, AFailedOpenSendsNothing) {
    g().InstrumentList[1].bComPort = 9;  // no device there
    conn->boAcqWasStopped = true;
    EXPECT_FALSE(conn->fnc_SetInstStop());
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(conn->boAcqWasStopped);
    EXPECT_EQ(button, (std::vector<QByteArray>{"hide"})) << "never shown";
    EXPECT_FALSE(ui().busy());
}

TEST_F(AcquisitionTest, StartAfterAStoppedFindingOnlyOpensTheLink) {
    conn->boAcqWasStopped = true;
    EXPECT_TRUE(conn->fnc_SetInstStart());
    EXPECT_EQ(received(), (Lines{"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?"}));
    EXPECT_TRUE(conn->boLinkOpen);
}

}  // namespace
}  // namespace trevio::test
