// An instrument that stops answering, seen through a real window over the
// serial line, loopback TCP and the test D2XX library: one failure shows one
// box, also when it happens as auto-read starts and when the user then
// unticks auto-read; over TCP the box names the cause and the address.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "core/Global.h"
#include "link/Connection.h"
#include "SimEngine.h"
#include "support/ErrorLogFile.h"
#include "support/InterfaceInstrument.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"
#include "window/WindowParts.h"
#include "readout/TraceReadout.h"

namespace trevio::test {
namespace {

constexpr int kSlot = 4;

class LostInstrument : public SimWindowTest {
protected:
    LostInstrument() : SimWindowTest(kSlot) {}
    void SetUp() override {
        SimWindowTest::SetUp();
        if (!HasFatalFailure()) engine().setSetting(":CHAN1:STAT", "ON");
    }
    QCheckBox* autoBox() { return w().control<QCheckBox>(QStringLiteral("ckAutoRead")); }
    void clickAuto() { QTest::mouseClick(autoBox(), Qt::LeftButton, {}, QPoint(5, autoBox()->height() / 2)); }
    // The window has nothing running: no read, no command, no tick.
    bool idle() {
        return !w().parts().actions()->readout().boReading && !connection().boLinkOpen;
    }
    // No reply to any query that matches pattern (empty: every query).
    void silenceFrom(const QByteArray& pattern) {
        sim::SimFaults f;
        f.reply = sim::ReplyFault::Silence;
        f.replyFaultFor = pattern;
        engine().setFaults(f);
    }
    QString address() const {
        return QStringLiteral("127.0.0.1:%1").arg(sim_->connection().entry().lIPPort);
    }
};

// The instrument stops answering as auto-read starts, at a step of its
// start (the open, the acquisition stop, the trace preamble): one box in
// all, also after the user unticks the box; the untick opens no link to
// unlock keys that the failure's close has freed.
TEST_P(LostInstrument, AFailureAsAutoReadStartsShowsOneBox) {
    const char* steps[] = {"", ":ACQ:STAT?", ":TRAC:YINC?"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        engine().setFaults({});
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        ui().clear();
        clearErrorLog();
        silenceFrom(step);
        int ticks = 0;
        const auto counted = QObject::connect(w().AutoReadTimer(), &QTimer::timeout, [&] { ++ticks; });
        clickAuto();
        // The start's failure box, then whatever tick follows it, whole.
        ASSERT_TRUE(waitFor([&] { return !ui().messages().empty(); })) << "no failure shown";
        const int shownAt = ticks;
        ASSERT_TRUE(waitFor([&] { return ticks > shownAt || !w().AutoReadTimer()->isActive(); }));
        QObject::disconnect(counted);
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        engine().clearLog();
        if (autoBox()->isChecked()) clickAuto();
        ASSERT_TRUE(waitFor([&] { return !w().AutoReadTimer()->isActive() && idle(); }));
        const std::vector<QByteArray> lines = engine().receivedLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), QByteArray("*idn?")), 0) << "the untick opened the link";
        EXPECT_EQ(ui().messages().size(), 1u) << reportedText(ui()).toStdString();
        EXPECT_FALSE(g().boCommBusy);
        if (GetParam() == Interface::Ethernet && !ui().messages().empty()) {
            EXPECT_TRUE(ui().messages().front().text.contains(address())) << ui().messages().front().text.toStdString();
        }
    }
}

// The instrument goes away in the middle of an action (switched off, its
// simulator killed, its cable pulled): one box, which names the port and
// the cause and shows the command without its CR; the close that follows
// sends nothing that fails again; Error.log keeps the failed exchange in its
// own words.
class GoneInstrument : public LostInstrument {
protected:
    // The instrument goes away at the line goneAt as `control` runs; the
    // exchange failedAt finds it gone (over the serial line at its purge,
    // write or read, as the hang-up reaches the port); usbLog: what Error.log
    // keeps of that exchange over USB.
    void goneDuring(const char* control, const QByteArray& goneAt, const QByteArray& failedAt, const char* usbLog) {
        sim::SimFaults f;
        f.reply = sim::ReplyFault::Gone;
        f.replyFaultFor = goneAt;
        engine().setFaults(f);
        if (QByteArray(control) == "ckAutoRead") {
            clickAuto();
        } else {
            QTest::mouseClick(w().control<QPushButton>(QString::fromLatin1(control)), Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] { return idle() && !ui().messages().empty(); }))
            << reportedText(ui()).toStdString();
        ASSERT_TRUE(waitFor([&] { return !w().AutoReadTimer()->isActive(); }));
        const auto m = ui().messages();
        ASSERT_EQ(m.size(), 1u) << reportedText(ui()).toStdString();
        const QString text = m.front().text;
        const QString told = text.left(text.indexOf(QStringLiteral("\r\n\r\nError logged in File: ")));
        EXPECT_FALSE(told.contains(QLatin1Char('\r')) || told.contains(QLatin1Char('\n'))) << text.toStdString();
        const InstListEntry& e = connection().entry();
        const QString log = errorLogText();
        switch (GetParam()) {
            case Interface::Serial:
                EXPECT_TRUE(told.contains(QStringLiteral("COM%1").arg(e.bComPort))) << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("Input/output error"))) << told.toStdString();
                EXPECT_TRUE(told.contains(QLatin1String(failedAt))) << told.toStdString();
                EXPECT_TRUE(log.contains(QStringLiteral("( Com:%1 : ").arg(e.bComPort) + QLatin1String(failedAt) +
                                         QStringLiteral("<0D> )")))
                    << log.toStdString();
                break;
            case Interface::Usb:
                EXPECT_TRUE(told.contains(QStringLiteral("USB-ID:%1").arg(e.lUSBIndex))) << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("driver status 4"))) << told.toStdString();
                EXPECT_TRUE(told.contains(QLatin1String(failedAt))) << told.toStdString();
                EXPECT_TRUE(log.contains(QLatin1String(usbLog))) << log.toStdString();
                break;
            case Interface::Ethernet:
                EXPECT_TRUE(told.contains(address())) << told.toStdString();
                break;
        }
        // The close unlocked nothing and restarted nothing on the dead link.
        EXPECT_FALSE(log.contains(QStringLiteral(":SYST:LOCK OFF"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral(":ACQ:STAT RUN"))) << log.toStdString();
        EXPECT_FALSE(connection().boLinkOpen);
        EXPECT_FALSE(g().boCommBusy);
    }
};

// "Read scope": the reply to a query of the settings read never comes.
TEST_P(GoneInstrument, DuringReadScope) {
    goneDuring("Command6", ":LOG1:PROB?", ":LOG1:PROB?", "Read Error in procedure fnc_usb_Sendcmd of Modul QVDarvo");
}

// Auto-read halts the acquisition (":ACQ:STAT STOP"); the next query finds the
// link dead.
TEST_P(GoneInstrument, AsAutoReadStarts) {
    goneDuring("ckAutoRead", ":ACQ:STAT", ":ACQ:STAT?", "Error in procedure fnc_usb_Purge of Modul QVDarvo");
}

// The instrument goes away as the trace's data request reaches it: the
// block read tells it in one box, which names the link and the cause, and
// nothing more goes out on the dead link (no unlock, no restart).
TEST_P(GoneInstrument, AtTheTracesDataRequest) {
    sim::SimFaults f;
    f.reply = sim::ReplyFault::Gone;
    f.replyFaultFor = ":TRAC:DATA?";
    engine().setFaults(f);
    QTest::mouseClick(w().control<QPushButton>(QStringLiteral("Command6")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return idle() && !ui().messages().empty(); }));
    const InstListEntry& e = connection().entry();
    const QString told = GetParam() == Interface::Serial ? QStringLiteral("COM%1: the port failed (Input/output error)").arg(e.bComPort)
                         : GetParam() == Interface::Usb  ? QStringLiteral("USB device %1: the read failed, driver status 4").arg(e.lUSBIndex)
                                                         : address() + QStringLiteral(": the connection was lost");
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1u) << reportedText(ui()).toStdString();
    EXPECT_TRUE(m.front().text.startsWith(QStringLiteral("No trace was read from ") + told + QStringLiteral(". ")))
        << m.front().text.toStdString();
    const QString log = errorLogText();
    EXPECT_FALSE(log.contains(QStringLiteral(":SYST:LOCK OFF"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral(":ACQ:STAT RUN"))) << log.toStdString();
    EXPECT_FALSE(connection().boLinkOpen);
    EXPECT_FALSE(g().boCommBusy);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, GoneInstrument,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

INSTANTIATE_TEST_SUITE_P(Interfaces, LostInstrument,
                         ::testing::Values(Interface::Serial, Interface::Ethernet, Interface::Usb),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

// Over TCP the one box says what happened and where.
class LostTcpInstrument : public LostInstrument {};

// Silent during "Read scope": no answer from the instrument's address.
TEST_P(LostTcpInstrument, ASilentInstrumentIsNamedWithItsAddress) {
    silenceFrom(":TRAC:YINC?");
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1u) << reportedText(ui()).toStdString();
    EXPECT_TRUE(m.front().text.contains(QStringLiteral("no answer from ") + address() + QStringLiteral(" within")))
        << m.front().text.toStdString();
}

// Nothing listens any more at the instrument's address, and no search finds
// it: the box names the address, the refused connection and the search.
TEST_P(LostTcpInstrument, AnInstrumentThatIsGoneIsNamedWithTheCauseAndTheSearch) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    const int deadPort = closed.serverPort();
    closed.close();
    connection().entry().lIPPort = deadPort;
    w().control<QPushButton>(QStringLiteral("Command6"))->click();
    const auto m = ui().messages();
    ASSERT_EQ(m.size(), 1u) << reportedText(ui()).toStdString();
    const QString text = m.front().text;
    EXPECT_TRUE(text.contains(address())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("connection refused"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("search"))) << text.toStdString();
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("\tInstrument not found\t")));
}

INSTANTIATE_TEST_SUITE_P(Tcp, LostTcpInstrument, ::testing::Values(Interface::Ethernet),
                         [](const auto& info) { return std::string(interfaceName(info.param)); });

}  // namespace
}  // namespace trevio::test
