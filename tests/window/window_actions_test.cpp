// The instrument commands of the instrument windows against the simulator:
// Auto Set, the memory commands and "Read scope" clicked in the window, with
// the commands on the wire, their waits, the record read back, the toolbar
// and the busy flag around them, the debug log's entries; and
// a window closed while one of its actions waits, over a pseudo-terminal and
// over the test D2XX library: no crash, the instrument unlocked by the
// connection's close exchange, the port or device free for the next window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "core/Global.h"
#include "link/Connection.h"
#include "link/SerialPort.h"
#include "link/USB_Routines.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "SimSettings.h"
#include "support/ErrorLogFile.h"
#include "support/SimPort.h"
#include "support/TestD2xx.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "support/WindowSetup.h"
#include "window/ConnectionPanel.h"
#include "window/WindowLink.h"
#include "window/InstrumentWindow.h"
#include "window/ShadedButton.h"
#include "window/WindowActions.h"
#include "workspace/InfoBox.h"

namespace trevio::test {
namespace {

using namespace std::chrono_literals;

const char* const kCommandButtons[] = {"Command6", "Command7", "cbAutoSet"};

class ActionWindowTest : public TrevioTest {
protected:
    static constexpr int kSlot = 1;
    static constexpr int kPort = 3;

    void SetUp() override {
        TrevioTest::SetUp();
        setSerialSettleMs(10);
        serialWindowEntry(kSlot, kPort).sKey = QStringLiteral("K1");
    }
    void TearDown() override {
        delete window_.data();
        sim_.reset();
        g().boDebugInfo = false;
        if (InfoBox* box = infoBox()) {
            box->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        setSerialSettleMs(300);
        TrevioTest::TearDown();
    }

    void startSim(sim::ModelTag model) {
        sim_ = simPort(kPort, model);
        ASSERT_TRUE(sim_->isReady());
    }

    // A shown window of the model bound to slot 1, deleted on close. Its
    // commands' fixed waits are cut to waitLimitMs (kFullWaits: none cut).
    static constexpr long kFullWaits = 1L << 30;
    InstrumentWindow& open(const QString& tag, long waitLimitMs = 40) {
        const ModelDescription* p = findModel(tag);
        EXPECT_NE(p, nullptr);
        auto* w = new InstrumentWindow(*p);
        window_ = w;
        w->subFormDataSetup(kSlot);
        w->show();
        WindowLink* link = w->parts().link();
        EXPECT_NE(link, nullptr);
        link->connection().setPollIntervalMs(10);
        closeExchange_ = {":SYST:LOCK OFF"};
        if (link->connection().profile().link.restartOnClose) closeExchange_.push_back(":ACQ:STAT RUN");
        closeExchange_.push_back(":SYST:ELIST?");
        WindowActions* actions = w->parts().actions();
        EXPECT_NE(actions, nullptr);
        actions->setWaitLimitMs(waitLimitMs);
        return *w;
    }

    InstListEntry& entry() { return g().InstrumentList[kSlot]; }
    InstrumentWindow& w() { return *window_; }
    Connection& connection() { return w().parts().link()->connection(); }
    WindowActions& actions() { return *w().parts().actions(); }
    template <typename T> T* c(const char* name) { return w().control<T>(QString::fromLatin1(name)); }

    std::vector<QByteArray> lines() const { return sim_->engine().receivedLines(); }
    static bool contains(const std::vector<QByteArray>& l, const char* line) {
        return std::find(l.begin(), l.end(), QByteArray(line)) != l.end();
    }
    static long count(const std::vector<QByteArray>& l, const char* line) {
        return std::count(l.begin(), l.end(), QByteArray(line));
    }
    // The lines after the first one equal to line.
    static std::vector<QByteArray> after(const std::vector<QByteArray>& l, const char* line) {
        const auto it = std::find(l.begin(), l.end(), QByteArray(line));
        return it == l.end() ? std::vector<QByteArray>{} : std::vector<QByteArray>(it + 1, l.end());
    }
    // What the instrument received once the link was open and locked (the
    // open ends with reading the error list away).
    std::vector<QByteArray> linesAfterOpen() const { return after(lines(), ":SYST:ELIST?"); }

    QString debugLog() const { return infoBox() ? infoBox()->logText() : QString(); }
    // The wait entry of subWaitMs for a wait named label.
    static QString waitEntry(const char* label) {
        return QStringLiteral("************************************") + QString::fromLatin1(label) +
               QStringLiteral(" :     Wait x ms: ");
    }

    // Everything is back at rest after a command: the three buttons enabled,
    // nothing busy, the link closed and free for the next command.
    void expectRestored() {
        EXPECT_TRUE(buttonsEnabled(true));
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_FALSE(ui().busy());
        EXPECT_FALSE(connection().boLinkOpen);
        EXPECT_FALSE(actions().link().actionRunning());
        EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
    }

    // The close exchange of the window's model as the connection sends it.
    const std::vector<QByteArray>& closeExchange() const { return closeExchange_; }
    static std::vector<QByteArray> tail(const std::vector<QByteArray>& l, std::size_t n) {
        return {l.end() - std::ptrdiff_t(std::min(n, l.size())), l.end()};
    }

    bool buttonsEnabled(bool enabled) {
        for (const char* n : kCommandButtons)
            if (c<QPushButton>(n)->isEnabled() != enabled) return false;
        return true;
    }

    // Runs the event loop until the window is gone (its deferred deletion).
    bool waitUntilDeleted() { return waitForDeletion(window_); }

    // Samples the toolbar and the busy flag whenever the event loop runs
    // during a command.
    struct Sampler {
        QTimer timer;
        std::vector<std::pair<bool, bool>> samples;  // (all three disabled, busy)
    };
    void sample(Sampler& s) {
        s.timer.setInterval(2);
        QObject::connect(&s.timer, &QTimer::timeout, [this, &s] {
            if (!window_) return;
            s.samples.emplace_back(buttonsEnabled(false), g().boCommBusy);
        });
        s.timer.start();
    }

    // Closes the window as soon as the instrument has received line;
    // sinceClose_ counts from that close.
    void closeOnLine(QTimer& t, const char* line) {
        t.setInterval(2);
        QObject::connect(&t, &QTimer::timeout, [this, &t, line] {
            if (window_ && contains(lines(), line)) {
                t.stop();
                sinceClose_.start();
                window_->close();
            }
        });
        t.start();
    }
    QElapsedTimer sinceClose_;

    QPointer<InstrumentWindow> window_;
    std::unique_ptr<SimPort> sim_;
    std::vector<QByteArray> closeExchange_;
};

// ---------------------------------------------------------------- Auto Set and memories

TEST_F(ActionWindowTest, AutoSetClickSendsTheCommandReadsBackAndCloses) {
    for (const char* tag : {"QVDarvo_2", "QVFosca", "QVBorla"}) {
        SCOPED_TRACE(tag);
        startSim(simModelOf(QString::fromLatin1(tag)));
        open(QString::fromLatin1(tag));
        Sampler s;
        sample(s);
        c<QPushButton>("cbAutoSet")->click();
        s.timer.stop();

        const auto wire = lines();
        ASSERT_GE(wire.size(), 8u);
        // The open exchange, the command, the readback (it identifies first).
        EXPECT_EQ(std::vector<QByteArray>(wire.begin() + 1, wire.begin() + 5),
                  (std::vector<QByteArray>{":SYST:LOCK ON", ":SYST:ELIST?", ":SYST:SET:AUTO", "*idn?"}));
        EXPECT_EQ(wire[0].toLower(), QByteArray("*idn?"));
        EXPECT_EQ(tail(wire, closeExchange().size()), closeExchange());
        EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray(":SYST:SET:AUTO")), 1);
        EXPECT_FALSE(sim_->engine().keysLocked());

        // During the command the three buttons were disabled and the flag set.
        ASSERT_FALSE(s.samples.empty());
        for (const auto& [disabled, busy] : s.samples) {
            EXPECT_TRUE(disabled);
            EXPECT_TRUE(busy);
        }
        // Afterwards: all three enabled ("Set scope" too), not busy, port free.
        EXPECT_TRUE(buttonsEnabled(true));
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_FALSE(ui().busy());
        EXPECT_FALSE(connection().boLinkOpen);
        EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
        // The window's record and identification show the instrument after Auto Set.
        EXPECT_TRUE(w().settings().boViewSignal_A);
        EXPECT_TRUE(w().sInstrumentInfo.contains(QStringLiteral("VORLAN"))) << w().sInstrumentInfo.toStdString();
        EXPECT_EQ(w().sInstrumentInfo, connection().identity().sInstrumentInfo);
        EXPECT_TRUE(ui().messages().isEmpty());

        delete window_.data();
        sim_.reset();
    }
}

TEST_F(ActionWindowTest, MemoryCommandsSendOnlyTheNumbersTheUpDownOffers) {
    startSim(sim::ModelTag::QVDarvo);
    open(QStringLiteral("QVDarvo"));
    auto* box = c<QLineEdit>("txtSaveRecall");
    EXPECT_EQ(box->text(), "1");
    int shown = 0;
    for (const char* typed : {"12", "0", "10", "x", "a", "", "3;:SYST:LOCK ON", "3;*RST", "3\r:SYST:SET:AUTO",
                              "\u0663", "-1", "+3"}) {
        SCOPED_TRACE(typed);
        box->setText(QString::fromUtf8(typed));
        c<QPushButton>("cbReadset")->click();
        c<QPushButton>("cbSaveset")->click();
        EXPECT_TRUE(lines().empty());
        shown += 2;
        ASSERT_EQ(ui().messages().size(), shown);
        EXPECT_EQ(ui().messages().back().text, "Memory number 1 .. 9 expected");
        EXPECT_TRUE(c<QPushButton>("Command6")->isEnabled());
        EXPECT_TRUE(c<QPushButton>("cbAutoSet")->isEnabled());
        EXPECT_FALSE(c<QPushButton>("Command7")->isEnabled());  // no command ran
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
    }
    // The up-down control writes its number into the box; the number, between
    // blanks too, reaches the instrument.
    c<QScrollBar>("udSaveRecall")->setValue(4);
    EXPECT_EQ(box->text(), "4");
    c<QPushButton>("cbSaveset")->click();
    box->setText(QStringLiteral(" 7 "));
    c<QPushButton>("cbReadset")->click();
    const auto wire = lines();
    EXPECT_TRUE(contains(wire, ":SYST:FPAN:SAVE 4"));
    EXPECT_TRUE(contains(wire, ":SYST:FPAN:REC 7"));
    EXPECT_EQ(ui().messages().size(), shown);
    EXPECT_TRUE(buttonsEnabled(true));
    EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
}

TEST_F(ActionWindowTest, ReadScopeRunsTheReadbackAndTheRepaintStepEachTime) {
    startSim(sim::ModelTag::QVArlen_2);
    open(QStringLiteral("QVArlen_2"));
    g().boDebugInfo = true;
    const QString drawn = QStringLiteral("****> Daten zeichnen: ");
    EXPECT_FALSE(c<QPushButton>("Command7")->isEnabled());
    c<QPushButton>("Command6")->click();
    auto wire = lines();
    // The read is the settings readback (it asks the mode once), then the
    // repaint step and the close.
    EXPECT_EQ(count(wire, ":INST:SEL?"), 1);
    EXPECT_EQ(tail(wire, closeExchange().size()), closeExchange());
    EXPECT_EQ(debugLog().count(drawn), 1);
    EXPECT_TRUE(buttonsEnabled(true));
    EXPECT_TRUE(c<QPushButton>("Command3")->isEnabled());  // this design's read enables Store
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(g().ComPortTable[kPort].boInUse);

    // A second read runs the readback and the repaint step again.
    sim_->engine().clearLog();
    c<QPushButton>("Command6")->click();
    wire = lines();
    EXPECT_EQ(count(wire, ":INST:SEL?"), 1);
    EXPECT_EQ(debugLog().count(drawn), 2);
    EXPECT_EQ(tail(wire, closeExchange().size()), closeExchange());
    expectRestored();
}

TEST_F(ActionWindowTest, TheTesterNoticeFollowsTheModeTheReadbackFound) {
    // The QVDarvo-2 window names the overlay after the mode: "Component
    // tester activ" in the component tester mode, "FFT Mode" otherwise.
    struct Case { const char* mode; bool tester; const char* notice; };
    startSim(sim::ModelTag::QVDarvo_2);
    open(QStringLiteral("QVDarvo_2"));
    for (const Case& k : {Case{"CT", true, "Component tester activ"}, Case{"DSO", false, "FFT Mode"},
                          Case{"CT", true, "Component tester activ"}}) {
        SCOPED_TRACE(k.mode);
        sim_->engine().setSetting(":INST:SEL", k.mode);
        c<QPushButton>("Command6")->click();
        EXPECT_EQ(w().settings().boCombotestOn, k.tester);
        w().subChange_Language();
        EXPECT_EQ(c<QLabel>("lbCTMode")->text(), k.notice);
    }
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(ActionWindowTest, ReadScopeWithoutAnInstrumentRestoresEverything) {
    startSim(sim::ModelTag::QVDarvo);
    sim_->switchOff();
    open(QStringLiteral("QVDarvo"));
    connection().setTimeouts({50ms, 100ms});
    c<QPushButton>("Command6")->click();
    EXPECT_FALSE(ui().messages().isEmpty());  // the link layer reports the failure
    EXPECT_TRUE(buttonsEnabled(true));
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(ui().busy());
    EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
}

// ---------------------------------------------------------------- waits, readback and restore

// Records, whenever the event loop runs during a command, what the
// instrument received last, the busy flag and whether the three buttons
// were disabled.
struct WaitSample {
    QByteArray lastLine;
    bool busy;
    bool disabled;
};

TEST_F(ActionWindowTest, AutoSetWaitsTwoSecondsAfterTheCommandThenReadsBackAndCloses) {
    startSim(sim::ModelTag::QVDarvo_2);
    open(QStringLiteral("QVDarvo_2"), kFullWaits);
    g().boDebugInfo = true;
    std::vector<WaitSample> samples;
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] {
        const auto l = lines();
        samples.push_back({l.empty() ? QByteArray() : l.back(), g().boCommBusy, buttonsEnabled(false)});
    });
    t.start();
    c<QPushButton>("cbAutoSet")->click();
    t.stop();

    const auto wire = linesAfterOpen();
    ASSERT_GE(wire.size(), 3u);
    EXPECT_EQ(wire[0], QByteArray(":SYST:SET:AUTO"));
    EXPECT_EQ(wire[1], QByteArray("*idn?"));
    EXPECT_EQ(wire.back(), QByteArray(":SYST:ELIST?"));  // the close reads the error list last
    // One wait of 2000 ms, after the command and before the readback, busy
    // and with the buttons disabled; then one repaint step.
    EXPECT_EQ(debugLog().count(waitEntry("****** Wait after Autoset")), 1);
    EXPECT_TRUE(debugLog().contains(waitEntry("****** Wait after Autoset") + QStringLiteral("2000  ->  ")));
    EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](const WaitSample& s) {
        return s.lastLine == ":SYST:SET:AUTO" && s.busy && s.disabled;
    }));
    EXPECT_EQ(debugLog().count(QStringLiteral("****> Autoset & Daten zeichnen: ")), 1);

    // The record shows what Auto Set did.
    for (const auto& [key, value] : sim::autoSetState()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(sim_->engine().setting(key), value);
    }
    const SettingsRecord& rec = w().settings();
    EXPECT_DOUBLE_EQ(rec.dTimebase_A, 2e-4);
    EXPECT_DOUBLE_EQ(rec.dSignal_A_VoltMult, 0.2);
    EXPECT_TRUE(rec.boViewSignal_A);
    EXPECT_EQ(rec.sTrigger_A_Edge_Source, QStringLiteral("CH1"));
    expectRestored();
    EXPECT_TRUE(errorLogBytes().isEmpty());
}

TEST_F(ActionWindowTest, SettingMemorySaveAndRecallWaitOneSecondEach) {
    startSim(sim::ModelTag::QVBorla);
    open(QStringLiteral("QVBorla"), kFullWaits);
    g().boDebugInfo = true;
    sim_->engine().setSetting(":HOR:MAIN:SCAL", "5.000E-06");
    c<QLineEdit>("txtSaveRecall")->setText(QStringLiteral(" 3 "));
    c<QPushButton>("cbSaveset")->click();
    EXPECT_EQ(linesAfterOpen().front(), QByteArray(":SYST:FPAN:SAVE 3"));
    EXPECT_DOUBLE_EQ(w().settings().dTimebase_A, 5e-6);

    sim_->engine().setSetting(":HOR:MAIN:SCAL", "1.000E-01");
    sim_->engine().clearLog();
    c<QLineEdit>("txtSaveRecall")->setText(QStringLiteral("3"));
    c<QPushButton>("cbReadset")->click();
    EXPECT_EQ(linesAfterOpen().front(), QByteArray(":SYST:FPAN:REC 3"));
    EXPECT_DOUBLE_EQ(w().settings().dTimebase_A, 5e-6);

    EXPECT_EQ(debugLog().count(QStringLiteral(" :     Wait x ms: 1000  ->  ")), 2);
    const QString save = waitEntry("****** Wait after Save Setting");
    const QString recall = waitEntry("****** Wait after Recall Setting");
    EXPECT_TRUE(debugLog().contains(save + QStringLiteral("1000  ->  ")));
    EXPECT_TRUE(debugLog().contains(recall + QStringLiteral("1000  ->  ")));
    EXPECT_LT(debugLog().indexOf(save), debugLog().indexOf(recall));
    expectRestored();
}

TEST_F(ActionWindowTest, ReferenceMemoriesOfTheQVFoscaWindow) {
    startSim(sim::ModelTag::QVFosca);
    open(QStringLiteral("QVFosca"));
    g().boDebugInfo = true;
    c<QLineEdit>("txtreference")->setText(QStringLiteral("2"));
    c<QPushButton>("cbSaveRef")->click();
    EXPECT_FALSE(w().settings().Ref[2].boViewSignal);
    c<QPushButton>("cbReadRef")->click();
    EXPECT_TRUE(w().settings().Ref[2].boViewSignal);
    const auto all = lines();
    EXPECT_TRUE(contains(all, ":TRAC:REF:SAVE 2"));
    EXPECT_TRUE(contains(all, ":TRAC:REF:REC 2"));
    const QString save = waitEntry("****** Wait after Save Reference");
    const QString recall = waitEntry("****** Wait after Recall Reference");
    EXPECT_EQ(debugLog().count(save), 1);
    EXPECT_EQ(debugLog().count(recall), 1);
    EXPECT_LT(debugLog().indexOf(save), debugLog().indexOf(recall));
    EXPECT_TRUE(errorLogBytes().isEmpty());  // the instrument found nothing wrong
    expectRestored();

    // A window without reference memories sends nothing.
    delete window_.data();
    sim_.reset();
    startSim(sim::ModelTag::QVDarvo);
    open(QStringLiteral("QVDarvo"));
    c<QLineEdit>("txtreference")->setText(QStringLiteral("2"));
    c<QPushButton>("cbReadRef")->click();
    c<QPushButton>("cbSaveRef")->click();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(ui().messages().isEmpty());
}

// After Read scope the timebase and trigger tab offers the reference
// memory frame only where the instrument keeps reference memories.
TEST_F(ActionWindowTest, ReferenceFrameShowsAfterAReadOnlyWhereTheInstrumentKeepsReferences) {
    const struct { const char* tag; sim::ModelTag sim; bool offered; } cases[] = {
        {"QVDarvo", sim::ModelTag::QVDarvo, false},   {"QVDarvo_2", sim::ModelTag::QVDarvo_2, false},
        {"QVBorla", sim::ModelTag::QVBorla, false},   {"QVBorla_2", sim::ModelTag::QVBorla_2, false},
        {"QVFosca", sim::ModelTag::QVFosca, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tag);
        startSim(k.sim);
        open(QString::fromLatin1(k.tag));
        c<QPushButton>("Command6")->click();
        QWidget* frame = w().control(QStringLiteral("frmReference"));
        ASSERT_NE(frame, nullptr);
        QTabWidget* tabs = w().tabs();
        ASSERT_TRUE(tabs->isTabVisible(w().profile().tabs.timebase));
        tabs->setCurrentIndex(w().profile().tabs.timebase);
        QApplication::processEvents();
        EXPECT_EQ(frame->isVisible(), k.offered);
        if (k.offered) {
            // Its buttons reach the instrument.
            sim_->engine().clearLog();
            QTest::mouseClick(c<QPushButton>("cbReadRef"), Qt::LeftButton);
            EXPECT_TRUE(contains(lines(), ":TRAC:REF:REC 1"));
        }
        EXPECT_TRUE(ui().messages().isEmpty());
        delete window_.data();
        sim_.reset();
    }
}

TEST_F(ActionWindowTest, WithoutAnInstrumentNothingWaitsAndEverythingIsRestored) {
    startSim(sim::ModelTag::QVDarvo);
    open(QStringLiteral("QVDarvo"));
    g().boDebugInfo = true;
    entry().bComPort = 9;
    c<QPushButton>("cbAutoSet")->click();
    EXPECT_EQ(debugLog().count(waitEntry("****** Wait after Autoset")), 0);
    EXPECT_FALSE(debugLog().contains(QStringLiteral("Daten zeichnen")));
    EXPECT_TRUE(lines().empty());
    expectRestored();
}

TEST_F(ActionWindowTest, AFailedReadbackLeavesTheWindowUnpaintedAndTheLinkClosed) {
    startSim(sim::ModelTag::QVElsin_2);
    open(QStringLiteral("QVElsin_2"));
    g().boDebugInfo = true;
    sim_->engine().addCommand(":ADD:STATe?", [](sim::SimEngine&, const sim::SimCommand&)
                                                 -> std::optional<sim::SimReply> { return sim::SimReply(""); });
    c<QPushButton>("cbAutoSet")->click();
    EXPECT_EQ(debugLog().count(waitEntry("****** Wait after Autoset")), 1);
    EXPECT_FALSE(debugLog().contains(QStringLiteral("Daten zeichnen")));
    expectRestored();
    // The readback closed the link; the command's own close found it closed.
    EXPECT_EQ(count(linesAfterOpen(), ":SYST:LOCK OFF"), 1);
}

TEST_F(ActionWindowTest, ARunTimeErrorInTheReadbackIsLoggedOnceAndEverythingRestored) {
    startSim(sim::ModelTag::QVDarvo);
    open(QStringLiteral("QVDarvo"));
    // The link's own identification is answered as usual, the readback's
    // with too few fields: the readback's run-time error.
    auto idn = std::make_shared<int>(0);
    const QByteArray normal = sim_->engine().identification();
    sim_->engine().addCommand("*IDN?", [idn, normal](sim::SimEngine&, const sim::SimCommand&)
                                           -> std::optional<sim::SimReply> {
        return sim::SimReply((*idn)++ == 0 ? normal : QByteArray("Vorlan,QVDarvo,77,A2"));
    });
    c<QPushButton>("cbAutoSet")->click();
    expectRestored();
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_TRUE(ui().messages()[0].text.contains(QStringLiteral("Error logged in File: ")));
    const QString log = errorLogText();
    EXPECT_EQ(log.count(QStringLiteral("Error in procedure ")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Error in procedure fnc_com_ReadSettings of Formular frmQVDarvo - Filename: ")));
    EXPECT_TRUE(contains(lines(), ":SYST:SET:AUTO"));
}

TEST_F(ActionWindowTest, ASecondCommandCannotStartWhileOneWaits) {
    startSim(sim::ModelTag::QVDarvo);
    open(QStringLiteral("QVDarvo"), kFullWaits);
    g().boDebugInfo = true;
    bool clicked = false;
    QTimer t;
    t.setInterval(2);
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (!contains(lines(), ":SYST:SET:AUTO")) return;
        t.stop();
        clicked = true;
        c<QPushButton>("cbSaveset")->click();
    });
    t.start();
    c<QPushButton>("cbAutoSet")->click();
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(contains(lines(), ":SYST:FPAN:SAVE 1"));
    EXPECT_EQ(debugLog().count(waitEntry("****** Wait after Autoset")), 1);
    EXPECT_EQ(debugLog().count(waitEntry("****** Wait after Save Setting")), 0);
    EXPECT_TRUE(ui().messages().isEmpty());
    expectRestored();
    // Afterwards the link is free again.
    actions().setWaitLimitMs(40);
    c<QPushButton>("cbSaveset")->click();
    EXPECT_TRUE(contains(lines(), ":SYST:FPAN:SAVE 1"));
    expectRestored();
}

TEST_F(ActionWindowTest, AnotherActionsBusyFlagIsKept) {
    startSim(sim::ModelTag::QVDarvo);
    open(QStringLiteral("QVDarvo"));
    g().boCommBusy = true;  // another window's auto-read
    c<QPushButton>("cbAutoSet")->click();
    EXPECT_TRUE(contains(lines(), ":SYST:SET:AUTO"));
    EXPECT_TRUE(g().boCommBusy);
    g().boCommBusy = false;
}

TEST_F(ActionWindowTest, ASuccessfulCommandLeavesOneTimingEntryAFailedOneNone) {
    startSim(sim::ModelTag::QVDarvo);
    open(QStringLiteral("QVDarvo"));
    g().boDebugInfo = true;
    c<QLineEdit>("txtSaveRecall")->setText(QStringLiteral("4"));
    c<QPushButton>("cbReadset")->click();  // memory 4 is empty: the error list says so
    const QRegularExpression timing(QStringLiteral("\\*\\*\\*\\*> Read Settings & Daten zeichnen: \\d+[.,]\\d{3}  ->  \r\n"));
    EXPECT_EQ(debugLog().count(timing), 1);

    infoBox()->clearLog();
    entry().bComPort = 9;
    ui().clear();
    c<QPushButton>("cbAutoSet")->click();
    EXPECT_FALSE(debugLog().contains(QStringLiteral("Daten zeichnen")));
}

// ---------------------------------------------------------------- closing during an action

TEST_F(ActionWindowTest, CloseDuringTheAutoSetWaitUnlocksFreesThePortAndDeletesTheWindow) {
    startSim(sim::ModelTag::QVDarvo_2);
    open(QStringLiteral("QVDarvo_2"), 5000);
    QTimer closer;
    closeOnLine(closer, ":SYST:SET:AUTO");
    c<QPushButton>("cbAutoSet")->click();
    // The close ended the two-second wait: the click returned sooner.
    ASSERT_TRUE(sinceClose_.isValid());
    EXPECT_LT(sinceClose_.elapsed(), 2000);
    // The click has returned; the window waits for its deletion and has not
    // released its link in the middle of the command.
    ASSERT_TRUE(window_);
    EXPECT_TRUE(w().closing());
    EXPECT_FALSE(w().isVisible());
    EXPECT_FALSE(contains(lines(), ":SYST:LOCK OFF"));
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(ui().busy());
    // The closing window is left alone: its buttons stay as the command set them.
    EXPECT_TRUE(buttonsEnabled(false));

    ASSERT_TRUE(waitUntilDeleted());
    const auto wire = lines();
    // No readback after the command; the close exchange unlocks the keys.
    const auto cmd = std::find(wire.begin(), wire.end(), QByteArray(":SYST:SET:AUTO"));
    ASSERT_NE(cmd, wire.end());
    const std::vector<QByteArray> after(cmd + 1, wire.end());
    EXPECT_EQ(after, closeExchange());
    EXPECT_FALSE(sim_->engine().keysLocked());
    EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
    EXPECT_EQ(g().ComPortTable[kPort].lHandle, -1);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(ui().busy());
    EXPECT_TRUE(entry().sKey.isEmpty());
    EXPECT_TRUE(ui().messages().isEmpty());

    // The port opens again for the next window.
    open(QStringLiteral("QVDarvo_2"));
    c<QPushButton>("cbAutoSet")->click();
    const auto again = lines();
    ASSERT_GT(again.size(), wire.size());
    EXPECT_EQ(std::count(again.begin() + std::ptrdiff_t(wire.size()), again.end(), QByteArray("*idn?")), 2);
    EXPECT_EQ(tail(again, closeExchange().size()), closeExchange());
    EXPECT_TRUE(buttonsEnabled(true));
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(ActionWindowTest, CloseDuringTheOpensSettleWaitSendsNoCommandAndClosesTheLink) {
    startSim(sim::ModelTag::QVDarvo);
    setSerialSettleMs(150);
    open(QStringLiteral("QVDarvo"));
    QTimer::singleShot(40, &w(), [this] { window_->close(); });
    c<QPushButton>("cbSaveset")->click();
    ASSERT_TRUE(window_);
    ASSERT_TRUE(waitUntilDeleted());
    const auto wire = lines();
    EXPECT_FALSE(contains(wire, ":SYST:FPAN:SAVE 1"));
    EXPECT_TRUE(contains(wire, ":SYST:LOCK ON"));  // the open went on after its settle wait
    EXPECT_EQ(tail(wire, closeExchange().size()), closeExchange());
    EXPECT_FALSE(sim_->engine().keysLocked());
    EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(ui().busy());
}

// A close during the wait for the trigger ends the wait at once; the window
// goes, the acquisition runs again and the keys are unlocked, wherever in
// the wait the close comes. Between two polls of the acquisition state (the
// wait button has taken its blink colour) the close exchange reads the error
// list as ever. While the instrument has not yet answered a poll, the list is
// not asked for: that reply may still come and would be taken for it, and
// Error.log says so.
TEST_F(ActionWindowTest, CloseDuringTheWaitForDataEndsItAndRestartsTheAcquisition) {
    const QColor waitRed(255, 100, 100);
    const QString notRead = QStringLiteral("Errorlist (Instrument) not read: ");
    const struct {
        const char* when;
        bool replyDue;
        std::vector<QByteArray> afterLastPoll;
    } cases[] = {
        {"between two polls", false, {":SYST:LOCK OFF", ":ACQ:STAT RUN", ":SYST:ELIST?"}},
        {"while a poll's reply is due", true, {":SYST:LOCK OFF", ":ACQ:STAT RUN"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.when);
        sim_.reset();
        startSim(sim::ModelTag::QVFosca);
        sim_->engine().setStopPollsBeforeComplete(-1);  // the trigger never comes
        if (k.replyDue) {
            // Once stopped, the instrument leaves the state query unanswered.
            sim_->engine().addCommand(":ACQuire:STATe?", [](sim::SimEngine& e, const sim::SimCommand&) {
                return e.acquisition() == sim::AcqState::Run ? std::optional<sim::SimReply>("RUN") : std::nullopt;
            });
        }
        open(QStringLiteral("QVFosca"));
        connection().setTimeouts({60000ms, 60000ms});  // the unanswered poll ends by the close alone
        auto* button = c<ShadedButton>("buWaitfortrigger");
        ASSERT_TRUE(button);
        const long logged = errorLogText().count(notRead);
        When closer(
            [&] {
                if (!contains(lines(), ":ACQ:STAT STOP")) return false;
                if (k.replyDue) return count(lines(), ":ACQ:STAT?") == 2;  // the poll after the stop
                return button->face() == waitRed;  // a poll answered, the next not yet asked
            },
            [&] {
                sinceClose_.start();
                window_->close();
            });
        bool stopped = true;
        {
            // The trace read holds the window as every action does.
            InstrumentWindow::ActionScope action(w());
            stopped = connection().fnc_SetInstStop();
        }
        ASSERT_TRUE(closer.ran());
        EXPECT_FALSE(stopped);
        EXPECT_LT(sinceClose_.elapsed(), 2000);
        ASSERT_TRUE(waitUntilDeleted());
        // The restart needs no reply: the instrument takes it in its own time.
        ASSERT_TRUE(waitFor([&] { return contains(after(lines(), ":ACQ:STAT STOP"), ":ACQ:STAT RUN"); }, 60000));
        const auto wire = lines();
        const auto lastPoll = std::find(wire.rbegin(), wire.rend(), QByteArray(":ACQ:STAT?")).base();
        EXPECT_EQ(std::vector<QByteArray>(lastPoll, wire.end()), k.afterLastPoll);
        EXPECT_EQ(errorLogText().count(notRead) - logged, k.replyDue ? 1 : 0);
        EXPECT_EQ(sim_->engine().acquisition(), sim::AcqState::Run);
        EXPECT_FALSE(sim_->engine().keysLocked());
        EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_TRUE(ui().messages().isEmpty());
    }
}

TEST_F(ActionWindowTest, TheWaitButtonShowsWhileTheReadWaitsForTheTriggerAndItsClickEndsTheWait) {
    startSim(sim::ModelTag::QVDarvo);
    sim_->engine().setStopPollsBeforeComplete(-1);  // the trigger never comes
    open(QStringLiteral("QVDarvo"));
    auto* button = c<ShadedButton>("buWaitfortrigger");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isHidden());
    // Once the button shows the first colour of the wait, the user clicks it.
    const QColor red(255, 100, 100);
    const QColor dark(200, 100, 100);
    std::vector<QColor> colours;
    bool clicked = false;
    QTimer t;
    t.setInterval(2);
    QObject::connect(&t, &QTimer::timeout, [&] {
        if (!button->isVisible()) return;
        const QColor face = button->face().value_or(QColor());
        if (colours.empty() || colours.back() != face) colours.push_back(face);
        if (!clicked && face == dark) {
            clicked = true;
            QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    t.start();
    bool stopped = false;
    {
        InstrumentWindow::ActionScope action(w());
        stopped = connection().fnc_SetInstStop();
    }
    t.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(stopped);  // the read goes on with what the instrument holds
    EXPECT_FALSE(connection().boWaitForData);
    EXPECT_TRUE(button->isHidden());
    // The button comes up in its design colour, then takes the wait's red
    // (it did not show exactly that red) and then the dark red.
    std::erase(colours, QColor(255, 128, 128));
    ASSERT_GE(colours.size(), 2u);
    EXPECT_EQ(colours[0], red);
    EXPECT_EQ(colours[1], dark);
    EXPECT_TRUE(contains(lines(), ":ACQ:STAT STOP"));
    EXPECT_TRUE(ui().messages().isEmpty());
}

// ---------------------------------------------------------------- USB

class UsbActionWindowTest : public ActionWindowTest {
protected:
    void SetUp() override {
        ActionWindowTest::SetUp();
        if (!d2xx().available()) GTEST_SKIP() << "test D2XX library not built";
        d2xx().reset();
        d2xx().setReadWaitCap(2);
        entry().bInterfaceMode = kInterfaceUsb;
        ASSERT_TRUE(placeDriver(QStringLiteral("libQVD2XX.so")));
        ASSERT_TRUE(fnc_InitUSBFunctions());
        dev_ = d2xx().add("QVDarvo_2", "7001");
    }
    void TearDown() override {
        delete window_.data();
        fnc_USB_CloseDLL();
        setUsbWaitLimitMs(5000);
        ActionWindowTest::TearDown();
    }
    TestD2xx& d2xx() { return TestD2xx::instance(); }
    bool deviceOpen() const { return TestD2xx::instance().info(dev_, TREVIO_D2XX_INFO_OPEN) == 1; }

    // A QVDarvo_2 window bound to the device (its USB search adopts it).
    void openUsbWindow(long waitLimitMs = 40) {
        open(QStringLiteral("QVDarvo_2"), waitLimitMs);
        c<QPushButton>("Command13")->click();
        ASSERT_EQ(entry().sSerialNo.trimmed(), "7001");
    }
    // The window's Test button opens the device again.
    void expectDeviceOpensAgain() {
        openUsbWindow();
        c<QPushButton>("Command12")->click();
        EXPECT_TRUE(c<QLabel>("lbUSB_Test")->text().startsWith("VORLAN,")) << c<QLabel>("lbUSB_Test")->text().toStdString();
        EXPECT_FALSE(deviceOpen());
    }

    int dev_ = -1;
};

TEST_F(UsbActionWindowTest, CloseDuringTheAutoSetWaitClosesTheDeviceThroughTheConnection) {
    openUsbWindow(5000);
    d2xx().clearWritten(dev_);
    QTimer closer;
    closer.setInterval(2);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window_ && d2xx().written(dev_).contains(":SYST:SET:AUTO\r")) {
            closer.stop();
            window_->close();
        }
    });
    closer.start();
    c<QPushButton>("cbAutoSet")->click();
    ASSERT_TRUE(window_);
    EXPECT_TRUE(deviceOpen());  // released once the click has returned
    ASSERT_TRUE(waitUntilDeleted());
    const QByteArray written = d2xx().written(dev_);
    QByteArray expected(":SYST:SET:AUTO\r");
    for (const QByteArray& l : closeExchange()) expected += l + '\r';
    EXPECT_TRUE(written.endsWith(expected)) << written.toStdString();
    EXPECT_FALSE(deviceOpen());
    for (const UsbDeviceEntry& d : g().UsbDeviceTable) EXPECT_FALSE(d.boUsed);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_TRUE(ui().messages().isEmpty());
    expectDeviceOpensAgain();
}

TEST_F(UsbActionWindowTest, ADeviceTheConnectionLeftOpenIsClosedWhenTheWindowCloses) {
    openUsbWindow();
    const int index = entry().lUSBIndex;
    // The device is open for the window, but not as its connection's link
    // (as when the connection's close exchange broke off): the connection's
    // close has nothing to close and sends nothing.
    ASSERT_TRUE(fnc_Com_USB_open(w().ownerToken(), index, fixedField(entry().sDeviceName, 40), entry().sSerialNo));
    ASSERT_TRUE(deviceOpen());
    ASSERT_FALSE(connection().boLinkOpen);
    d2xx().clearWritten(dev_);
    w().close();
    ASSERT_TRUE(waitUntilDeleted());
    EXPECT_TRUE(d2xx().written(dev_).isEmpty()) << d2xx().written(dev_).toStdString();
    EXPECT_FALSE(deviceOpen());
    EXPECT_FALSE(g().UsbDeviceTable[size_t(index)].boUsed);
    EXPECT_EQ(g().UsbDeviceTable[size_t(index)].lOwnerToken, 0);
    EXPECT_EQ(g().UsbDeviceTable[size_t(index)].lHandle, nullptr);
    expectDeviceOpensAgain();
}

}  // namespace
}  // namespace trevio::test
