// The instrument commands of the instrument windows against the simulator:
// Auto Set, the memory commands and "Read scope" clicked in the window, with
// the commands on the wire, the toolbar and the busy flag around them; and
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
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "core/ErrorLog.h"
#include "core/Global.h"
#include "link/Connection.h"
#include "link/SerialPort.h"
#include "link/UsbTestSupport.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "SimSerialInstrument.h"
#include "SimSettings.h"
#include "support/TestEnv.h"
#include "window/ConnectionPanel.h"
#include "window/WindowLink.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace trevio::test {
namespace {

using namespace std::chrono_literals;

QString field(const QString& s, int width) { return s.leftJustified(width, QLatin1Char(' '), true); }

const char* const kCommandButtons[] = {"Command6", "Command7", "cbAutoSet"};

class ActionWindowTest : public TrevioTest {
protected:
    static constexpr int kSlot = 1;
    static constexpr int kPort = 3;

    void SetUp() override {
        TrevioTest::SetUp();
        InstrumentWindowHooks hooks;
        hooks.usbDriverLoaded = [] { return true; };
        setInstrumentWindowHooks(hooks);
        setSerialSettleMs(10);
        InstListEntry& e = entry();
        e.sKey = QStringLiteral("K1");
        e.bInterfaceMode = kInterfaceSerial;
        e.bComPort = kPort;
        e.lBaudrate = 115200;
        e.bDataBits = 8;
        e.boCtsRts = false;
        e.lIPPort = 50000;
        e.sSerialNo = field(QString(), 40);
        e.sDeviceName = field(QString(), 40);
        e.sIPAdress = field(QString(), 80);
    }
    void TearDown() override {
        delete window_.data();
        sim_.reset();
        setSerialSettleMs(300);
        setInstrumentWindowHooks({});
        TrevioTest::TearDown();
    }

    void startSim(sim::ModelTag model) {
        sim_ = std::make_unique<sim::SimSerialInstrument>(model, folder(), kPort);
        ASSERT_TRUE(sim_->isReady()) << sim_->errorString().toStdString();
    }

    // A shown window of the model bound to slot 1, deleted on close.
    InstrumentWindow& open(const QString& tag, long waitLimitMs = 40) {
        const ModelProfile* p = findModelProfile(tag);
        EXPECT_NE(p, nullptr);
        auto* w = new InstrumentWindow(*p);
        window_ = w;
        w->subFormDataSetup(kSlot);
        w->show();
        WindowLink* link = w->parts().link();
        EXPECT_NE(link, nullptr);
        link->connection().setTimeouts({300ms, 1500ms});
        link->connection().setPollIntervalMs(10);
        closeExchange_ = {":SYST:LOCK OFF"};
        if (link->connection().profile().restartOnClose) closeExchange_.push_back(":ACQ:STAT RUN");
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
    bool waitUntilDeleted() {
        for (int i = 0; i < 20 && window_; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return window_.isNull();
    }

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

    // Closes the window as soon as the instrument has received line.
    void closeOnLine(QTimer& t, const char* line) {
        t.setInterval(2);
        QObject::connect(&t, &QTimer::timeout, [this, &t, line] {
            if (window_ && contains(lines(), line)) {
                t.stop();
                window_->close();
            }
        });
        t.start();
    }

    QPointer<InstrumentWindow> window_;
    std::unique_ptr<sim::SimSerialInstrument> sim_;
    std::vector<QByteArray> closeExchange_;
};

// ---------------------------------------------------------------- Auto Set and memories

TEST_F(ActionWindowTest, AutoSetClickSendsTheCommandReadsBackAndCloses) {
    struct Case { const char* tag; sim::ModelTag model; };
    for (const Case& k : {Case{"QVDarvo_2", sim::ModelTag::QVDarvo_2}, Case{"QVFosca", sim::ModelTag::QVFosca},
                          Case{"QVBorla", sim::ModelTag::QVBorla}}) {
        SCOPED_TRACE(k.tag);
        startSim(k.model);
        open(QString::fromLatin1(k.tag));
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
    for (const char* typed : {"12", "0", "x", "", "3;:SYST:LOCK ON", "-1"}) {
        SCOPED_TRACE(typed);
        box->setText(QString::fromLatin1(typed));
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

TEST_F(ActionWindowTest, ReadScopeRunsTheReadbackAndItsHook) {
    startSim(sim::ModelTag::QVArlen_2);
    open(QStringLiteral("QVArlen_2"));
    int repaints = 0;
    actions().reduceAndRepaint = [&] { ++repaints; };
    EXPECT_FALSE(c<QPushButton>("Command7")->isEnabled());
    c<QPushButton>("Command6")->click();
    auto wire = lines();
    EXPECT_EQ(tail(wire, closeExchange().size()), closeExchange());
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(buttonsEnabled(true));
    EXPECT_TRUE(c<QPushButton>("Command3")->isEnabled());  // this design's read enables Store
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(g().ComPortTable[kPort].boInUse);

    // The read-all hook replaces the settings readback.
    sim_->engine().clearLog();
    int reads = 0;
    actions().readAll = [&] {
        ++reads;
        return !connection().fnc_Sendcmd(QStringLiteral("*idn?")).isEmpty();
    };
    c<QPushButton>("Command6")->click();
    wire = lines();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(std::count(wire.begin(), wire.end(), QByteArray("*idn?")), 2);  // the open's and the hook's
    EXPECT_EQ(tail(wire, closeExchange().size()), closeExchange());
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

// ---------------------------------------------------------------- closing during an action

TEST_F(ActionWindowTest, CloseDuringTheAutoSetWaitUnlocksFreesThePortAndDeletesTheWindow) {
    startSim(sim::ModelTag::QVDarvo_2);
    open(QStringLiteral("QVDarvo_2"), 5000);
    QTimer closer;
    closeOnLine(closer, ":SYST:SET:AUTO");
    QElapsedTimer t;
    t.start();
    c<QPushButton>("cbAutoSet")->click();
    EXPECT_LT(t.elapsed(), 2000);
    // The click has returned; the window waits for its deletion and has not
    // released its link in the middle of the command.
    ASSERT_TRUE(window_);
    EXPECT_TRUE(w().closing());
    EXPECT_FALSE(w().isVisible());
    EXPECT_FALSE(contains(lines(), ":SYST:LOCK OFF"));
    EXPECT_FALSE(g().boCommBusy);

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

TEST_F(ActionWindowTest, CloseDuringTheWaitForDataEndsItAndRestartsTheAcquisition) {
    startSim(sim::ModelTag::QVFosca);
    sim_->engine().setStopPollsBeforeComplete(-1);  // the trigger never comes
    open(QStringLiteral("QVFosca"));
    bool stopped = true;
    QTimer closer;
    closeOnLine(closer, ":ACQ:STAT STOP");
    QElapsedTimer t;
    t.start();
    {
        // The trace read holds the window as every action does.
        InstrumentWindow::ActionScope action(w());
        stopped = connection().fnc_SetInstStop();
    }
    EXPECT_FALSE(stopped);
    EXPECT_LT(t.elapsed(), 2000);
    ASSERT_TRUE(waitUntilDeleted());
    const auto wire = lines();
    EXPECT_EQ(tail(wire, closeExchange().size()), (std::vector<QByteArray>{":SYST:LOCK OFF", ":ACQ:STAT RUN", ":SYST:ELIST?"}));
    EXPECT_EQ(sim_->engine().acquisition(), sim::AcqState::Run);
    EXPECT_FALSE(sim_->engine().keysLocked());
    EXPECT_FALSE(g().ComPortTable[kPort].boInUse);
    EXPECT_FALSE(g().boCommBusy);
}

// ---------------------------------------------------------------- USB

class UsbActionWindowTest : public ActionWindowTest {
protected:
    void SetUp() override {
        ActionWindowTest::SetUp();
        if (!d2xx().available()) GTEST_SKIP() << "test D2XX library not built";
        d2xx().reset();
        d2xx().setReadWaitCap(2);
        setUsbWaitLimitMs(300);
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
