// A failure is told once, in its own window. Window A holds back the
// repeated boxes of its own failure (its auto-read failing tick after tick,
// the wait for its TCP identification, the close after its read); window B,
// on a serial port of its own, fails meanwhile: B's failing Save and B's
// failing Read scope each show their box at once, B keeps the traces it had,
// and a command of A that A refuses while busy says so. An auto-read tick
// that loses its link shows one box and sends nothing more on it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include <memory>
#include <ostream>
#include <vector>

#include "core/Global.h"
#include "link/Connection.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/InstrumentWindow.h"
#include "window/WindowParts.h"

namespace trevio::test {
namespace {

const QString kBusy = "This window is busy. Please wait until its running command has ended, then try again.";
const QString kSaveTitle = "Save measurements / settings";
const QString kLogged = "\r\n\r\nError logged in File: ";

void showOnlyChannel1(sim::SimEngine& engine) {
    engine.setSetting(":CHAN1:STAT", "ON");
    for (const char* key : {":CHAN2:STAT", ":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"})
        engine.setSetting(key, "OFF");
}

void replyFault(sim::SimEngine& engine, sim::ReplyFault fault, const QByteArray& pattern, int pauseMs = 6000) {
    sim::SimFaults f;
    f.reply = fault;
    f.replyFaultFor = pattern;
    f.pauseMs = pauseMs;
    engine.setFaults(f);
}

void click(InstrumentWindow& w, const char* button) { w.control<QPushButton>(QString::fromLatin1(button))->click(); }

QStringList texts(const QList<RecordedDialog>& boxes) {
    QStringList out;
    for (const RecordedDialog& m : boxes) out << m.text;
    return out;
}

// Window A on the interface asked for (list entry 4), window B on COM3
// (entry 5) after a Read scope of its own.
class TwoWindows : public TrevioTest {
protected:
    void openWindows(Interface aInterface) {
        a_ = std::make_unique<SimWindow>(aInterface, ModelId::QVDarvo, 4, folder());
        ASSERT_TRUE(a_->ready());
        b_ = std::make_unique<SimWindow>(Interface::Serial, ModelId::QVDarvo, 5, folder(), 3);
        ASSERT_TRUE(b_->ready());
        showOnlyChannel1(a_->engine());
        showOnlyChannel1(b_->engine());
        click(b(), "Command6");
        ASSERT_GT(b().settings().lSignal_A_Datencount, 0);
        ASSERT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
        bTraces_ = b().parts().traces().iInstData_Signal_A;
        bCount_ = b().settings().lSignal_A_Datencount;
    }
    void TearDown() override {
        b_.reset();
        a_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& a() { return a_->window(); }
    InstrumentWindow& b() { return b_->window(); }
    sim::SimEngine& aEngine() { return a_->engine(); }
    // Where A's read failed, as its box names the link.
    QString aPlace() {
        const InstListEntry& e = a_->connection().entry();
        if (e.bInterfaceMode == kInterfaceUsb) return QStringLiteral("USB device %1").arg(e.lUSBIndex);
        return a_->connection().transport()->linkPlace();
    }

    // B's Save into a folder that does not exist, then B's Read scope of a
    // trace that holds no data: each fails.
    void failInB() {
        ui().answerFile(QDir(folder()).filePath("no/such/folder/b.mes"));
        click(b(), "Command3");
        spoilBlocks(b_->engine(), "header=zero,for=CH1,count=1");
        click(b(), "Command6");
    }
    // The boxes of B's two failures, in order, from `from` on; B's traces
    // are those of its read before.
    void expectBsBoxes(const QList<RecordedDialog>& boxes, qsizetype from) {
        ASSERT_GE(boxes.size(), from + 2) << texts(boxes).join('\n').toStdString();
        const RecordedDialog& save = boxes[from];
        EXPECT_TRUE(save.text.contains("Path not found") && save.text.contains("b_QVDarvo.mes"))
            << save.text.toStdString();
        const RecordedDialog& read = boxes[from + 1];
        EXPECT_EQ(read.text, "Read signal data");
        EXPECT_EQ(read.title, "No valid data received");
        EXPECT_EQ(b().settings().lSignal_A_Datencount, bCount_);
        EXPECT_EQ(b().parts().traces().iInstData_Signal_A, bTraces_);
    }
    // Ends A's auto-read on an instrument that answers again.
    void endAutoRead(SimWindow& s) {
        s.engine().setFaults({});
        spoilBlocks(s.engine(), "");
        s.window().control<QCheckBox>("ckAutoRead")->click();
        ASSERT_TRUE(waitFor([&] { return !s.window().AutoReadTimer()->isActive(); }, 60000));
    }

    std::unique_ptr<SimWindow> a_, b_;
    std::vector<int16_t> bTraces_;
    int32_t bCount_ = 0;
};

// A's auto-read reads a silent instrument: each tick waits the program's
// own 5 s for the trace block. The first failing tick shows its box; B fails
// while the next one waits, its box held.
class AutoReadHold : public TwoWindows, public ::testing::WithParamInterface<Interface> {};

TEST_P(AutoReadHold, AnotherWindowsFailuresShowTheirBoxesAtOnce) {
    ASSERT_NO_FATAL_FAILURE(openWindows(GetParam()));
    ASSERT_NO_FATAL_FAILURE(startAutoRead(a()));
    replyFault(aEngine(), sim::ReplyFault::Silence, ":TRAC:DATA?");
    ASSERT_TRUE(waitFor([&] { return ui().messages().size() == 1; }, 60000)) << reportedText(ui()).toStdString();
    When held(asked(aEngine(), ":TRAC:DATA?"), [&] { failInB(); });
    ASSERT_TRUE(waitFor([&] { return held.ran(); }, 60000));
    // The held tick ends and the next one asks again: A's failure is still
    // told once.
    const auto next = asked(aEngine(), ":TRAC:DATA?");
    ASSERT_TRUE(waitFor(next, 60000));
    const QList<RecordedDialog> boxes = ui().messages();
    ASSERT_EQ(boxes.size(), 3) << texts(boxes).join('\n').toStdString();
    EXPECT_TRUE(boxes[0].text.startsWith("No trace was read from " + aPlace() + ": no answer within 5 s."))
        << boxes[0].text.toStdString();
    expectBsBoxes(boxes, 1);
    ASSERT_NO_FATAL_FAILURE(endAutoRead(*a_));
}

INSTANTIATE_TEST_SUITE_P(Interfaces, AutoReadHold,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

// Both windows read automatically and both fail: B's ticks fail (a trace
// without data) while A's held tick waits. Each window tells its own
// failure once, whatever number of its ticks fail after it.
class TwoAutoReads : public AutoReadHold {};

TEST_P(TwoAutoReads, EachFailingWindowTellsItsOwnFailureOnce) {
    ASSERT_NO_FATAL_FAILURE(openWindows(GetParam()));
    ASSERT_NO_FATAL_FAILURE(startAutoRead(a()));
    ASSERT_NO_FATAL_FAILURE(startAutoRead(b()));
    replyFault(aEngine(), sim::ReplyFault::Silence, ":TRAC:DATA?");
    ASSERT_TRUE(waitFor([&] { return ui().messages().size() == 1; }, 60000)) << reportedText(ui()).toStdString();
    std::function<bool()> bFailed;
    When held(asked(aEngine(), ":TRAC:DATA?"), [&] {
        // B's next three blocks are empty.
        bFailed = [&, n = timesAsked(b_->engine(), ":TRAC:DATA?")] {
            return timesAsked(b_->engine(), ":TRAC:DATA?") >= n + 4;
        };
        spoilBlocks(b_->engine(), "header=zero,for=CH1,count=3");
    });
    ASSERT_TRUE(waitFor([&] { return held.ran() && bFailed(); }, 60000));
    const auto next = asked(aEngine(), ":TRAC:DATA?");
    ASSERT_TRUE(waitFor(next, 60000));
    const QList<RecordedDialog> boxes = ui().messages();
    ASSERT_EQ(boxes.size(), 2) << texts(boxes).join('\n').toStdString();
    EXPECT_TRUE(boxes[0].text.startsWith("No trace was read from " + aPlace() + ": ")) << boxes[0].text.toStdString();
    EXPECT_EQ(boxes[1].text, "Read signal data");
    EXPECT_EQ(boxes[1].title, "No valid data received");
    ASSERT_NO_FATAL_FAILURE(endAutoRead(*b_));
    ASSERT_NO_FATAL_FAILURE(endAutoRead(*a_));
}

INSTANTIATE_TEST_SUITE_P(Interfaces, TwoAutoReads, ::testing::Values(Interface::Ethernet),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });


// A's Read scope waits for an answer that comes 1.5 s late and is taken:
// the identification of its TCP link, or the error list of the close after
// its read over USB (the second time the instrument is asked for it). A's
// Save and B's failing commands are clicked meanwhile.
struct LateAnswer {
    const char* name;
    Interface iface;
    const char* line;
    int nth;
};
void PrintTo(const LateAnswer& k, std::ostream* os) { *os << k.name; }
const LateAnswer kLateAnswers[] = {
    {"TcpIdentification", Interface::Ethernet, "*idn?", 1},
    {"UsbCloseAfterTheRead", Interface::Usb, ":SYST:ELIST?", 2},
};

class WaitHold : public TwoWindows, public ::testing::WithParamInterface<LateAnswer> {};

TEST_P(WaitHold, TheWindowsRefusalAndAnotherWindowsFailuresShowTheirBoxes) {
    const LateAnswer& k = GetParam();
    ASSERT_NO_FATAL_FAILURE(openWindows(k.iface));
    // A read of A's own enables its Save.
    click(a(), "Command6");
    ASSERT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
    sim::SimFaults f;
    f.reply = sim::ReplyFault::Late;
    f.pauseMs = 1500;
    f.replyFaultFor = k.line;
    f.replyFaultCount = 1;
    if (k.nth == 1) aEngine().setFaults(f);
    else faultsAfterSources(aEngine(), 0, f);
    const int before = timesAsked(aEngine(), k.line);
    When waiting([&] { return timesAsked(aEngine(), k.line) >= before + k.nth; }, [&] {
        click(a(), "Command3");
        failInB();
    });
    click(a(), "Command6");
    ASSERT_TRUE(waiting.ran());
    const QList<RecordedDialog> boxes = ui().messages();
    ASSERT_EQ(boxes.size(), 3) << texts(boxes).join('\n').toStdString();
    EXPECT_EQ(boxes[0].text, kBusy);
    EXPECT_EQ(boxes[0].title, kSaveTitle);
    expectBsBoxes(boxes, 1);
    // A's read was taken.
    EXPECT_GT(a().settings().lSignal_A_Datencount, 0);
    EXPECT_FALSE(a_->connection().boLinkOpen);
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitHold, ::testing::ValuesIn(kLateAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// An auto-read tick whose link fails as the trace's data is asked for: one
// box, which names the link and the cause; the close after it is no close
// after a read taken (the tick before took its read, this one did not),
// and it sends nothing on the failed link; the ticks after it add no box.
class TickLosesItsLink : public TrevioTest, public ::testing::WithParamInterface<Interface> {};

TEST_P(TickLosesItsLink, OneBoxAndNothingSentOnTheFailedLink) {
    SimWindow sim(GetParam(), ModelId::QVDarvo, 4, folder());
    ASSERT_TRUE(sim.ready());
    showOnlyChannel1(sim.engine());
    ASSERT_NO_FATAL_FAILURE(startAutoRead(sim.window()));
    const QString place = sim.connection().transport()->linkPlace();
    clearErrorLog();
    replyFault(sim.engine(), sim::ReplyFault::Gone, ":TRAC:DATA?");
    if (GetParam() == Interface::Serial) {
        // The terminal goes with the instrument, and its name may soon serve
        // another program's terminal: the port's link in the program folder
        // leads nowhere from now on (the open port stays as it is).
        const QString link = folder() + QStringLiteral("/COM%1").arg(sim.connection().entry().bComPort);
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::link(folder() + "/no-terminal", link));
    }
    ASSERT_TRUE(waitFor([&] { return !ui().messages().isEmpty(); }, 60000));
    int ticks = 0;
    QObject::connect(sim.window().AutoReadTimer(), &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(waitFor([&] { return ticks >= 3; }, 60000));
    const QList<RecordedDialog> boxes = ui().messages();
    ASSERT_EQ(boxes.size(), 1) << texts(boxes).join('\n').toStdString();
    const QString cause = GetParam() == Interface::Serial ? "the port failed (Input/output error)"
                                                          : "the connection was lost";
    EXPECT_TRUE(boxes[0].text.startsWith("No trace was read from " + place + ": " + cause +
                                         ". The traces shown so far are kept." + kLogged))
        << boxes[0].text.toStdString();
    const QString log = errorLogText();
    EXPECT_FALSE(log.contains(":SYST:LOCK OFF")) << log.toStdString();
    EXPECT_FALSE(log.contains(":ACQ:STAT RUN")) << log.toStdString();
    sim.window().control<QCheckBox>("ckAutoRead")->click();
    ASSERT_TRUE(waitFor([&] { return !sim.window().AutoReadTimer()->isActive(); }, 60000));
    EXPECT_EQ(ui().messages().size(), 1) << reportedText(ui()).toStdString();
    EXPECT_FALSE(g().boCommBusy);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, TickLosesItsLink, ::testing::Values(Interface::Serial, Interface::Ethernet),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test
