// Auto Set and the memory commands against the simulator: the command on the
// wire, the wait between it and the readback, the record afterwards, the
// busy state and the link restored on every way out, memory numbers.
#include <QTimer>

#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Waits.h"
#include "settings/InstrumentActions.h"
#include "SettingsFixture.h"
#include "SimSettings.h"
#include "strings/StringTable.h"

namespace trevio::test {
namespace {

class ActionsTest : public SettingsTest {
protected:
    struct Wait {
        long ms;
        QString label;
        QByteArray lastLine;  // what the instrument had received when the wait began
        bool busy;
    };

    void startActions(ModelId m) {
        start(m);
        InstrumentActionHooks hooks;
        hooks.reduceAndRepaint = [this] { ++repaints; };
        hooks.setToolbarEnabled = [this](bool on) { toolbar.push_back(on); };
        hooks.wait = [this](long ms, const QString& label) {
            // The command has no reply: give the simulator's thread the moment
            // it needs to take it off the line (the link's open ends with the
            // error-list query).
            auto l = sim->engine.receivedLines();
            if (!l.empty() && l.back() == ":SYST:ELIST?") {
                sim->engine.waitForLines(l.size() + 1, 5000);
                l = sim->engine.receivedLines();
            }
            waits.push_back({ms, label, l.empty() ? QByteArray() : l.back(), g().boCommBusy});
            if (duringWait) duringWait();
            return true;
        };
        actions = std::make_unique<InstrumentActions>(*link, *readback, hooks);
    }

    // Everything is back to rest: buttons enabled, not busy, link closed.
    void expectRestored() {
        ASSERT_FALSE(toolbar.empty());
        EXPECT_FALSE(toolbar.front());
        EXPECT_TRUE(toolbar.back());
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_FALSE(ui().busy());
        EXPECT_FALSE(conn->boLinkOpen);
        EXPECT_FALSE(link->actionRunning());
    }

    std::unique_ptr<InstrumentActions> actions;
    std::vector<Wait> waits;
    std::vector<bool> toolbar;
    int repaints = 0;
    std::function<void()> duringWait;
};

TEST_F(ActionsTest, AutoSetSendsWaitsReadsBackAndCloses) {
    startActions(ModelId::QVDarvo_2);
    ASSERT_TRUE(actions->cbAutoSet_Click());

    const auto wire = linesAfterOpen();
    ASSERT_GE(wire.size(), 3u);
    EXPECT_EQ(wire[0], QByteArray(":SYST:SET:AUTO"));
    EXPECT_EQ(wire[1], QByteArray("*idn?"));
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].ms, 2000);
    EXPECT_EQ(waits[0].label, QStringLiteral("****** Wait after Autoset"));
    EXPECT_EQ(waits[0].lastLine, QByteArray(":SYST:SET:AUTO"));
    EXPECT_TRUE(waits[0].busy);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(wire.back(), QByteArray(":SYST:ELIST?"));  // the close reads the error list last

    // The record shows what Auto Set did.
    for (const auto& [key, value] : sim::autoSetState()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(sim->engine.setting(key), value);
    }
    EXPECT_DOUBLE_EQ(rec.dTimebase_A, 2e-4);
    EXPECT_DOUBLE_EQ(rec.dSignal_A_VoltMult, 0.2);
    EXPECT_TRUE(rec.boViewSignal_A);
    EXPECT_EQ(rec.sTrigger_A_Edge_Source, QStringLiteral("CH1"));
    expectRestored();
    EXPECT_TRUE(logEntries().isEmpty());
}

TEST_F(ActionsTest, SettingMemorySaveAndRecall) {
    startActions(ModelId::QVBorla);
    sim->engine.setSetting(":HOR:MAIN:SCAL", "5.000E-06");
    ASSERT_TRUE(actions->cbSaveset_Click(QStringLiteral(" 3 ")));
    EXPECT_EQ(linesAfterOpen().front(), QByteArray(":SYST:FPAN:SAVE 3"));
    EXPECT_DOUBLE_EQ(rec.dTimebase_A, 5e-6);

    sim->engine.setSetting(":HOR:MAIN:SCAL", "1.000E-01");
    sim->engine.clearLog();
    ASSERT_TRUE(actions->cbReadset_Click(QStringLiteral("3")));
    EXPECT_EQ(linesAfterOpen().front(), QByteArray(":SYST:FPAN:REC 3"));
    EXPECT_DOUBLE_EQ(rec.dTimebase_A, 5e-6);

    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].ms, 1000);
    EXPECT_EQ(waits[0].label, QStringLiteral("****** Wait after Save Setting"));
    EXPECT_EQ(waits[1].ms, 1000);
    EXPECT_EQ(waits[1].label, QStringLiteral("****** Wait after Recall Setting"));
    EXPECT_EQ(waits[1].lastLine, QByteArray(":SYST:FPAN:REC 3"));
    expectRestored();
}

TEST_F(ActionsTest, ReferenceMemoriesOfTheQVFoscaWindow) {
    startActions(ModelId::QVFosca);
    ASSERT_TRUE(actions->cbSaveRef_Click(QStringLiteral("2")));
    EXPECT_FALSE(rec.Ref[2].boViewSignal);
    ASSERT_TRUE(actions->cbReadRef_Click(QStringLiteral("2")));
    EXPECT_TRUE(rec.Ref[2].boViewSignal);
    const auto all = lines();
    EXPECT_NE(std::find(all.begin(), all.end(), QByteArray(":TRAC:REF:SAVE 2")), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), QByteArray(":TRAC:REF:REC 2")), all.end());
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].label, QStringLiteral("****** Wait after Save Reference"));
    EXPECT_EQ(waits[1].label, QStringLiteral("****** Wait after Recall Reference"));
    EXPECT_TRUE(logEntries().isEmpty());  // the instrument found nothing wrong

    // A window without reference memories sends nothing.
    TearDown();
    SetUp();
    startActions(ModelId::QVDarvo);
    EXPECT_FALSE(actions->cbReadRef_Click(QStringLiteral("2")));
    EXPECT_TRUE(lines().empty());
}

TEST_F(ActionsTest, OnlyTheDigitsTheControlOffersReachTheInstrument) {
    startActions(ModelId::QVDarvo);
    for (const QString& box : {QString(), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("3;*RST"),
                               QStringLiteral("3\r:SYST:SET:AUTO"), QStringLiteral("a"), QStringLiteral("\u0663"),
                               QStringLiteral("-1"), QStringLiteral("+3")}) {
        SCOPED_TRACE(box.toStdString());
        ui().clear();
        EXPECT_FALSE(actions->cbReadset_Click(box));
        EXPECT_FALSE(actions->cbSaveset_Click(box));
        EXPECT_EQ(ui().messages().size(), 2);
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(toolbar.empty());
    EXPECT_FALSE(g().boCommBusy);

    for (int n = 1; n <= 9; ++n) EXPECT_EQ(InstrumentActions::fncMemoryNumber(QString::number(n)), n);
    EXPECT_EQ(InstrumentActions::fncMemoryNumber(QStringLiteral("\t7 ")), 7);
}

TEST_F(ActionsTest, WithoutAnInstrumentNothingWaitsAndEverythingIsRestored) {
    startActions(ModelId::QVDarvo);
    g().InstrumentList[1].bComPort = 9;
    EXPECT_FALSE(actions->cbAutoSet_Click());
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(repaints, 0);
    expectRestored();
}

TEST_F(ActionsTest, AFailedReadbackLeavesTheWindowUnpaintedAndTheLinkClosed) {
    startActions(ModelId::QVElsin_2);
    sim->engine.addCommand(":ADD:STATe?", [](sim::SimEngine&, const sim::SimCommand&)
                                              -> std::optional<sim::SimReply> { return sim::SimReply(""); });
    EXPECT_FALSE(actions->cbAutoSet_Click());
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(repaints, 0);
    expectRestored();
    const auto wire = linesAfterOpen();
    // The readback closed the link; the command's own close found it closed.
    EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray(":SYST:LOCK OFF")), 1);
}

TEST_F(ActionsTest, ASecondCommandCannotStartWhileOneRuns) {
    startActions(ModelId::QVDarvo);
    bool second = true;
    duringWait = [&] {
        duringWait = nullptr;
        second = actions->cbSaveset_Click(QStringLiteral("1"));
    };
    ASSERT_TRUE(actions->cbAutoSet_Click());
    EXPECT_FALSE(second);
    const auto all = lines();
    EXPECT_EQ(std::find(all.begin(), all.end(), QByteArray(":SYST:FPAN:SAVE 1")), all.end());
    EXPECT_EQ(waits.size(), 1u);
    expectRestored();
    // Afterwards the link is free again.
    EXPECT_TRUE(actions->cbSaveset_Click(QStringLiteral("1")));
}

TEST_F(ActionsTest, AnErrorInsideTheCommandIsLoggedAndEverythingRestored) {
    start(ModelId::QVBorla_2);
    InstrumentActionHooks hooks;
    hooks.readAll = [this]() -> bool {
        readback->fnc_ReadSettings();
        throw ProcError(13, QStringLiteral("Type mismatch"));
    };
    hooks.setToolbarEnabled = [this](bool on) { toolbar.push_back(on); };
    hooks.wait = [](long, const QString&) { return true; };
    actions = std::make_unique<InstrumentActions>(*link, *readback, hooks);
    EXPECT_FALSE(actions->cbAutoSet_Click());
    expectRestored();
    const QStringList log = logEntries();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("Error in procedure cbAutoSet_Click of Formular frmQVDarvo-2 - Filename: ")));
    EXPECT_TRUE(log[0].contains(QStringLiteral("13 -> Type mismatch\t-")));
    EXPECT_EQ(ui().messages().size(), 1);
}

TEST_F(ActionsTest, AWindowClosingDuringTheWaitEndsTheCommandWithoutTouchingIt) {
    start(ModelId::QVDarvo);
    QObject window;
    InstrumentActionHooks hooks;
    hooks.setToolbarEnabled = [this](bool on) { toolbar.push_back(on); };
    hooks.waitOwner = &window;  // the real wait, ended by the window's close
    actions = std::make_unique<InstrumentActions>(*link, *readback, hooks);
    QTimer::singleShot(30, &window, [&window] { cancelWaits(&window); });
    EXPECT_FALSE(actions->cbAutoSet_Click());
    // The wait ended by the close, not by its time: no readback followed, and
    // the closing window is left alone.
    EXPECT_EQ(toolbar, std::vector<bool>{false});
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(ui().busy());
    const auto wire = linesAfterOpen();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray("*idn?")), 0);
}

TEST_F(ActionsTest, AnotherActionsBusyFlagIsKept) {
    startActions(ModelId::QVDarvo);
    g().boCommBusy = true;  // another window's auto-read
    ASSERT_TRUE(actions->cbAutoSet_Click());
    EXPECT_TRUE(g().boCommBusy);
    g().boCommBusy = false;
}

}  // namespace
}  // namespace trevio::test
