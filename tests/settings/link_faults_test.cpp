// Replies that stall, come late, never end or never come, over each wire
// (pseudo-terminal, test D2XX library, loopback TCP): a reply is never taken
// as the reply to another query, the readback ends on a reply that did not
// end, the close unlocks the keys on every way out and shows the instrument's
// own error list or nothing, and the program keeps handling events while a
// serial or USB reply is slow.
#include <algorithm>

#include <QTimer>

#include "core/Global.h"
#include "core/Texts.h"
#include "core/Waits.h"
#include "link/TcpTransport.h"
#include "SettingsFixture.h"

namespace trevio::test {
namespace {

using std::chrono::milliseconds;

// Limits of these tests: the program's own, which no reply that comes
// overruns on a loaded machine (the readback asks many queries before the
// one that fails); a stall is made twice as long as the limit.
constexpr milliseconds kLimit{5000};

class LinkFaults : public SettingsTest, public ::testing::WithParamInterface<Wire> {
protected:
    void startOn(Wire w) {
        start(ModelId::QVDarvo, w);
        ASSERT_FALSE(HasFatalFailure());
        conn->setTimeouts({kLimit, kLimit, milliseconds(500)});
    }
    // The reply fault hits only the first query of the pattern (channel 1 comes first).
    void faultOnce(const QByteArray& pattern, sim::ReplyFault fault, int pauseMs = 0) {
        sim::SimFaults f = engine().faults();
        f.reply = fault;
        f.pauseMs = pauseMs;
        f.replyFaultFor = pattern;
        f.replyFaultCount = 1;
        engine().setFaults(f);
    }
    QStringList shown() {
        QStringList out;
        for (const auto& m : ui().messages()) out << m.text;
        return out;
    }
    // The time-out text of a query, as each transport shows it.
    QString timeoutText(const QString& query) const {
        switch (wire) {
        case Wire::Pty: return fncText(904) + QStringLiteral("( Com:3 : ") + query;
        case Wire::Usb: return fncText(904) + QStringLiteral("( USB-ID:0 : ") + query;
        case Wire::Tcp: return QStringLiteral("Timeout Error");
        }
        return {};
    }
    static bool shows(const QStringList& texts, const QString& part) {
        for (const QString& t : texts) {
            if (t.contains(part)) return true;
        }
        return false;
    }
    QByteArray lineAfter(const QByteArray& query) const {
        const std::vector<QByteArray> all = lines();
        const auto at = std::find(all.begin(), all.end(), query);
        if (at == all.end() || at + 1 == all.end()) return {};
        return *(at + 1);
    }
};

// A reply that stalls past the limit after its first bytes, on a query whose
// empty reply the readback allows and on one whose empty reply ends it: the
// readback ends there with the time-out message, no later field takes the
// late rest, and the close unlocks the keys but shows no error list.
TEST_P(LinkFaults, AStalledReplyEndsTheReadbackAndIsNeverTakenForAnother) {
    const struct {
        const char* pattern;
        const char* query;
    } cases[] = {
        {":CHANnel#:BWLimit?", ":CHAN1:BWL?"},  // may reply empty
        {":CHANnel#:SCALe?", ":CHAN1:SCAL?"},   // may not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        TearDown();
        SetUp();
        startOn(GetParam());
        ASSERT_FALSE(HasFatalFailure());
        engine().setSetting(":CHAN1:BWL", "ON");
        engine().setSetting(":CHAN1:SCAL", "1.0E+00");
        engine().setSetting(":CHAN2:SCAL", "2.0E+00");
        ASSERT_TRUE(conn->fnc_Communication_open());
        engine().addError(-100, "COMMAND ERROR");  // what the close's error list must show, if anything
        faultOnce(c.pattern, sim::ReplyFault::Pause, 2 * int(kLimit.count()));
        rec.dSignal_B_VoltMult = 7;
        rec.dSignal_B_YPos_Div = 7;

        EXPECT_FALSE(readback->fnc_ReadSettings());
        EXPECT_FALSE(conn->boLinkOpen);
        EXPECT_FALSE(ui().busy());
        // The keys are unlocked once the instrument, done with its stalled
        // reply, has taken the close.
        EXPECT_TRUE(waitFor([&] { return !engine().keysLocked(); }, 60000));
        EXPECT_EQ(lineAfter(c.query), QByteArray(":SYST:LOCK OFF")) << "nothing asked after it";
        EXPECT_DOUBLE_EQ(rec.dSignal_B_VoltMult, 7);
        EXPECT_DOUBLE_EQ(rec.dSignal_B_YPos_Div, 7);

        // The time-out is shown; the late rest is never shown as the error
        // list, and the list is not asked for while its rest may still come.
        const QStringList texts = shown();
        EXPECT_TRUE(shows(texts, timeoutText(QString::fromLatin1(c.query)))) << texts.join('|').toStdString();
        EXPECT_FALSE(shows(texts, QStringLiteral("Errorlist (Instrument):"))) << texts.join('|').toStdString();
        const std::vector<QByteArray> wireLines = lines();
        EXPECT_EQ(std::count(wireLines.begin(), wireLines.end(), QByteArray(":SYST:ELIST?")), 1) << "the open's only";
        EXPECT_TRUE(errorLogEntries().join('\n').contains(QStringLiteral("Errorlist (Instrument) not read: ")));
    }
}

// A reply that comes whole, but only after the limit, even to a query whose
// empty reply the readback allows: no reply within the limit is a failed
// exchange, so the readback ends there with the one time-out box and asks
// nothing more; the late reply is never taken for another, and the next
// readback reads every field's own value.
TEST_P(LinkFaults, ALateReplyEndsTheReadbackAndIsNeverTakenForAnother) {
    startOn(GetParam());
    sim::SimEngine& e = engine();
    spreadNumbers(e);
    e.setSetting(":CHAN1:BWL", "ON");
    faultOnce(":CHANnel#:BWLimit?", sim::ReplyFault::Late, int(kLimit.count()) + 150);
    rec.boSignal_A_BWLimit = false;
    rec.dSignal_B_VoltMult = 7;

    EXPECT_FALSE(readback->fnc_ReadSettings());
    EXPECT_FALSE(conn->boLinkOpen);
    // The keys are unlocked once the instrument has taken the close.
    EXPECT_TRUE(waitFor([&] { return !e.keysLocked(); }, 30000));
    EXPECT_EQ(lineAfter(":CHAN1:BWL?"), QByteArray(":SYST:LOCK OFF")) << "nothing asked after it";
    EXPECT_FALSE(rec.boSignal_A_BWLimit) << "the flag is not taken from a reply that did not come";
    EXPECT_DOUBLE_EQ(rec.dSignal_B_VoltMult, 7);
    const QStringList texts = shown();
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(texts[0].contains(timeoutText(QStringLiteral(":CHAN1:BWL?"))));

    ui().clear();
    ASSERT_TRUE(readback->fnc_ReadSettings()) << shown().join('|').toStdString();
    EXPECT_TRUE(rec.boSignal_A_BWLimit);
    expectRecordMatchesSim(rec, model, e);
    EXPECT_TRUE(shown().isEmpty()) << shown().join('|').toStdString();
}

// A reply that never ends: the link is given up, and the unlock still goes
// out (after the pending input was dropped) before the port, device or
// socket closes.
TEST_P(LinkFaults, AReplyThatNeverEndsStillUnlocksTheKeys) {
    startOn(GetParam());
    ASSERT_TRUE(conn->fnc_Communication_open());
    ASSERT_TRUE(engine().keysLocked());
    sim::SimFaults f = engine().faults();
    f.floodBytes = int(kMaxReplyBytes) + 8000;  // what is left after the bound fits the line's buffers
    engine().setFaults(f);
    faultOnce(":CHANnel#:SCALe?", sim::ReplyFault::Flood);

    EXPECT_EQ(conn->fnc_Sendcmd(QStringLiteral(":CHAN1:SCAL?")), QString());
    EXPECT_TRUE(conn->lastQueryFailed());
    EXPECT_FALSE(conn->boLinkOpen);
    ASSERT_TRUE(waitFor([&] { return !engine().keysLocked(); })) << "the unlock reached the instrument";
    EXPECT_EQ(lines().back(), QByteArray(":SYST:LOCK OFF"));
    EXPECT_FALSE(g().ComPortTable[3].boInUse);
    EXPECT_FALSE(g().UsbDeviceTable[0].boUsed);
}

// An instrument that is gone: no empty error-list box, and the failure's own
// message names the cause (over Ethernet the lost connection).
TEST_P(LinkFaults, ALostInstrumentShowsItsCauseAndNoEmptyErrorList) {
    startOn(GetParam());
    ASSERT_TRUE(conn->fnc_Communication_open());
    if (wire == Wire::Tcp) {
        tcpFrontend->dropConnections();
        ASSERT_TRUE(waitFor([&] {
            auto* t = dynamic_cast<TcpTransport*>(conn->transport());
            return t && !t->connected();
        }));
    } else {
        sim::SimFaults f = engine().faults();
        f.reply = sim::ReplyFault::Silence;
        engine().setFaults(f);
        // Silent from the readback's first query on: a short limit runs out
        // whatever the load.
        conn->setTimeouts({milliseconds(400), milliseconds(400)});
    }

    EXPECT_FALSE(readback->fnc_ReadSettings());
    EXPECT_FALSE(conn->boLinkOpen);
    const QStringList texts = shown();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_FALSE(shows(texts, QStringLiteral("Errorlist (Instrument):"))) << texts.join('|').toStdString();
    if (wire == Wire::Tcp) {
        ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("Connection lost: ")));
    } else {
        EXPECT_TRUE(shows(texts, timeoutText(QStringLiteral("*idn?"))));
    }
}

// While a serial or USB reply is slow the event loop runs: a timer fires
// during the read, and a close of the window (cancelWaits) ends the read
// without waiting for the reply or the time limit.
TEST_P(LinkFaults, EventsRunDuringASlowReplyAndAClosingWindowEndsTheRead) {
    startOn(GetParam());
    QObject window;
    ConnectionSetup setup;
    setup.model = model;
    setup.sModelId = modelIdText(model);
    setup.iInstListIndex = 1;
    setup.ownerToken = 0x2001;
    setup.identity = &id;
    setup.waitOwner = &window;
    readback.reset();
    link.reset();
    conn = std::make_unique<Connection>(setup);
    // Patient: the slow reply is expected, and its pause is a tenth of the limits.
    conn->setTimeouts({milliseconds(15000), milliseconds(15000)});
    ASSERT_TRUE(conn->fnc_Communication_open());

    // A slow reply: a timer fires meanwhile, and the reply is still taken.
    engine().setSetting(":CHAN1:SCAL", "5.0E-01");
    faultOnce(":CHANnel#:SCALe?", sim::ReplyFault::Late, 1500);
    bool inQuery = false;
    bool firedDuringQuery = false;
    QObject timers;
    QTimer::singleShot(50, &timers, [&] { firedDuringQuery = inQuery; });
    inQuery = true;
    EXPECT_EQ(conn->fnc_Sendcmd(QStringLiteral(":CHAN1:SCAL?")), QStringLiteral("5.0E-01"));
    inQuery = false;
    EXPECT_TRUE(firedDuringQuery);

    // The window closes while a reply is awaited that would come much later.
    faultOnce(":CHANnel#:SCALe?", sim::ReplyFault::Late, 2500);
    QTimer::singleShot(50, &timers, [&] { cancelWaits(&window); });
    EXPECT_EQ(conn->fnc_Sendcmd(QStringLiteral(":CHAN1:SCAL?")), QString());
    EXPECT_TRUE(conn->lastQueryFailed());
    EXPECT_TRUE(ui().messages().isEmpty()) << "ended by the close, not by the time limit";

    // The close still unlocks, and does not read the reply that is on its way.
    engine().clearLog();
    EXPECT_TRUE(conn->fnc_Communication_close());
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_TRUE(ui().messages().isEmpty());
    // The instrument takes the close once it has sent its late reply.
    ASSERT_TRUE(waitFor([&] {
        const auto l = lines();
        return std::find(l.begin(), l.end(), QByteArray(":ACQ:STAT RUN")) != l.end();
    }, 30000));
    const std::vector<QByteArray> closing = lines();
    EXPECT_EQ(closing.front(), QByteArray(":SYST:LOCK OFF"));
    EXPECT_EQ(std::count(closing.begin(), closing.end(), QByteArray(":SYST:ELIST?")), 0);
    EXPECT_FALSE(engine().keysLocked());
    EXPECT_TRUE(errorLogEntries().join('\n').contains(QStringLiteral("Errorlist (Instrument) not read: ")));
}

INSTANTIATE_TEST_SUITE_P(Wires, LinkFaults, ::testing::Values(Wire::Pty, Wire::Usb, Wire::Tcp),
                         [](const auto& info) { return std::string(wireName(info.param)); });

}  // namespace
}  // namespace trevio::test
