// The connection layer over the simulated instrument on a pseudo-terminal:
// the open and close exchanges in their order, the error list, the framing
// of commands and values, the choice of transport by interface mode, a dead
// instrument and a reply that never ends.
#include <QFile>
#include <QLocale>

#include <thread>

#include "core/Global.h"
#include "link/SerialPort.h"
#include "LinkFixture.h"
#include "strings/StringTable.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "workspace/InfoBox.h"

namespace trevio::test {
namespace {

using Lines = std::vector<QByteArray>;

// Each test gets a fresh simulator under the number 3, which is also the index of its port in
// ComPortTable, so a test can check both what went over the wire and whether the port is marked as
// taken.
class ConnectionTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        sim = simOn(3);
    }
    // The lines the instrument received since the last clear.
    Lines received() const { return sim->engine().receivedLines(); }
    std::unique_ptr<SimPort> sim;
};

// What an opening over the serial port sends, in order: identify, lock the keys, read the error
// list. Tests compare whole vectors, so a missing, extra or swapped line fails them.
const Lines kOpenLines = {"*idn?", ":SYST:LOCK ON", ":SYST:ELIST?"};

// Takes the left operand by value: the copy is extended and kOpenLines stays as it is for the next
// test.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The query itself triggers the opening, so its line comes fourth, after the three opening lines.
// The received lines carry no terminator, hence the second comparison on raw bytes, which shows
// that one CR follows each of them.
TEST_F(ConnectionTest, AQueryOnAClosedLinkOpensItFirst) {
    auto conn = makeConnection();
    EXPECT_EQ(conn->fnc_Sendcmd(":ACQ:STAT?"), "RUN");
    EXPECT_EQ(received(), kOpenLines + Lines{":ACQ:STAT?"});
    EXPECT_EQ(sim->engine().receivedBytes(), QByteArray("*idn?\r:SYST:LOCK ON\r:SYST:ELIST?\r:ACQ:STAT?\r"));
    EXPECT_TRUE(conn->boLinkOpen);
    EXPECT_TRUE(sim->engine().keysLocked());

    // The log is cleared so that the empty list below can speak only for the second open, which
    // has to succeed from the link's state alone.
    sim->engine().clearLog();
    EXPECT_TRUE(conn->fnc_Communication_open());
    EXPECT_TRUE(received().empty()) << "an open link sends nothing";
}

class ConnectionEveryWindow : public ConnectionTest, public ::testing::WithParamInterface<ModelId> {};

TEST_P(ConnectionEveryWindow, ClosesInTheOrderOfItsModel) {
    const QString window = model(GetParam()).tag;
    // The simulator has to play the model that belongs to the window before the link opens,
    // because the opening already asks for the identity.
    sim->engine().setModel(simModelOf(window));
    auto conn = makeConnection(window);
    ASSERT_TRUE(conn->fnc_Communication_open());
    sim->engine().clearLog();
    EXPECT_TRUE(conn->fnc_Communication_close());
    // Windows whose tag has one of these three endings are closed without restarting the
    // acquisition. The whole ending counts, not the _2 alone: QVDarvo_2 still expects :ACQ:STAT
    // RUN between the unlock and the error list.
    const bool restart = !window.endsWith("Arlen_2") && !window.endsWith("Cendo_2") && !window.endsWith("Elsin_2");
    const Lines expected = restart ? Lines{":SYST:LOCK OFF", ":ACQ:STAT RUN", ":SYST:ELIST?"}
                                   : Lines{":SYST:LOCK OFF", ":SYST:ELIST?"};
    EXPECT_EQ(received(), expected) << errorLogText().toStdString();
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_FALSE(g().ComPortTable[3].boInUse);
    EXPECT_FALSE(sim->engine().keysLocked());
    EXPECT_TRUE(errorLogText().isEmpty()) << errorLogText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModels, ConnectionEveryWindow, everyModel(), modelName);

TEST_F(ConnectionTest, ClosingALinkThatIsNotOpenDoesNothing) {
    auto conn = makeConnection();
    // Set by hand to show that the close returns before it evaluates an error list. The flag has
    // to come out as it went in, unlike in a close of an open link, which reports its own result
    // there.
    conn->boOutOfRange = true;
    EXPECT_TRUE(conn->fnc_Communication_close());
    EXPECT_TRUE(received().empty());
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_TRUE(conn->boOutOfRange);
}

// A close reads the error list and sorts it into three outcomes. An empty list leaves no trace. A
// list with "out of range" in it, in capitals or not, sets boOutOfRange and is not logged, even
// when -113 stands beside it. Any other list tested here is logged and shown, and the flag stays
// false. The close returns true in all of these cases.
TEST_F(ConnectionTest, TheErrorListIsCheckedOnClose) {
    struct Case {
        const char* name;
        QString window;
        std::vector<sim::SimError> errors;
        bool outOfRange;
        QString logged;  // the upper-cased list in the entry; empty: no entry
        QString head;
    };
    const Case cases[] = {
        {"no error", "QVDarvo", {}, false, "", ""},
        {"out of range among others", "QVDarvo", {{-113, "Undefined header"}, {-222, "Out of range"}}, true, "", ""},
        {"out of range in small letters", "QVDarvo", {{-222, "out of range"}}, true, "", ""},
        {"another error", "QVDarvo_2", {{-113, "Undefined header"}}, false, "-113,\"UNDEFINED HEADER\"",
         "Error in procedure fnc_Communication_Close of Formular frmQVDarvo_2"},
        {"the QVBorla window names QVDarvo", "QVBorla", {{-113, "x"}}, false, "-113,\"X\"",
         "Error in procedure fnc_Communication_Close of Formular frmQVDarvo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearErrorLog();
        ui().clear();
        sim->engine().setModel(simModelOf(c.window));
        auto conn = makeConnection(c.window);
        ASSERT_TRUE(conn->fnc_Communication_open());
        // The errors are added after the opening because the opening sends :SYST:ELIST? too; added
        // earlier, they would meet that query first and not the one of the close.
        for (const auto& e : c.errors) sim->engine().addError(e.code, e.text);
        EXPECT_TRUE(conn->fnc_Communication_close());
        EXPECT_EQ(conn->boOutOfRange, c.outOfRange);
        const QStringList entries = errorLogEntries();
        // Cases without an expected entry end here, since the checks below read entries[0] and
        // messages()[0].
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(entries.isEmpty()) << errorLogText().toStdString();
            continue;
        }
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].contains(QLatin1Char('\t') + c.head + " - Filename: "));
        EXPECT_TRUE(entries[0].contains("\tErrorlist (Instrument):"));
        // The list appears in upper case, so the simulator's "x" is looked for as "X", and a tab
        // and the identity read at the opening follow it directly.
        EXPECT_TRUE(entries[0].contains(c.logged + QLatin1Char('\t') + conn->identity().sInstrumentInfo));
        ASSERT_EQ(ui().messages().size(), 1);
        EXPECT_TRUE(ui().messages()[0].text.startsWith("Errorlist (Instrument):\r\n" + c.logged));
    }
}

TEST_F(ConnectionTest, CommandsEndInOneCrAndValuesUseAPoint) {
    // German writes a decimal comma. With this default a conversion that followed the locale would
    // send 2,5 in place of 2.5, which a run under the C locale could not reveal.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto conn = makeConnection();
    ASSERT_TRUE(conn->fnc_Communication_open());
    struct Case {
        double value;
        QByteArray wire;
    };
    // The expected texts fix the number format: 15 significant digits (1/3 ends after fifteen
    // threes), no trailing zeros (100 stays 100), a capital E with a sign and at least two
    // exponent digits (5E-09, 1E+20), and plain notation for 1234567.5.
    const Case cases[] = {
        {2.5, ":CHAN1:POS 2.5\r"},       {-2.5, ":CHAN1:POS -2.5\r"},
        {100, ":CHAN1:POS 100\r"},       {5e-9, ":CHAN1:POS 5E-09\r"},
        {1.0 / 3, ":CHAN1:POS 0.333333333333333\r"}, {1234567.5, ":CHAN1:POS 1234567.5\r"},
        {1e20, ":CHAN1:POS 1E+20\r"},    {0.0, ":CHAN1:POS 0\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire.toStdString());
        sim->engine().clearLog();
        EXPECT_TRUE(conn->fnc_SendValue_dbl(":CHAN1:POS", c.value));
        // A sent value gets no reply, so the call can return before the simulator's thread has
        // read the line. Comparing the bytes without this wait would be a race; the queries
        // elsewhere need none, because their reply shows that the line was processed.
        ASSERT_TRUE(sim->engine().waitForLines(1, 10000));
        EXPECT_EQ(sim->engine().receivedBytes(), c.wire);
    }
    // The default locale belongs to the whole process and would otherwise carry over into the
    // tests that run after this one.
    QLocale::setDefault(QLocale::c());

    sim->engine().clearLog();
    EXPECT_TRUE(conn->fnc_SendTxt(":ACQ:STAT RUN"));
    ASSERT_TRUE(sim->engine().waitForLines(1, 10000));
    EXPECT_EQ(sim->engine().receivedBytes(), QByteArray(":ACQ:STAT RUN\r"));

    sim->engine().clearLog();
    // The CR is appended without a look at the text. A query that already ends in one therefore
    // goes out with two, and the instrument still answers it.
    EXPECT_FALSE(conn->fnc_Sendcmd("*idn?\r").isEmpty());
    EXPECT_EQ(sim->engine().receivedBytes(), QByteArray("*idn?\r\r"));

    // A value that is no number is not sent.
    sim->engine().clearLog();
    EXPECT_FALSE(conn->fnc_SendValue_dbl(":CHAN1:POS", std::nan("")));
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains("\tError in procedure fnc_SendValue_dbl of Formular frmQVDarvo - Filename: "));
    // Nothing should arrive, and that cannot be waited for. The short pause gives a wrongly sent
    // line time to reach the simulator before the log is found empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(sim->engine().receivedBytes().isEmpty());
}

// A transport that records what the layer asks of it.
struct RecordingTransport : Transport {
    // The log is held by reference and shared by all recorders of a test, which keeps the calls in
    // one sequence. It has to outlive the transports.
    explicit RecordingTransport(QStringList& log, QString name) : log_(log), name_(std::move(name)) {}
    // The comma operator appends to the log first and then yields the result, so a call is
    // recorded even when it is set to fail, as in close and command below.
    bool open() override { return log_ << name_ + " open", true; }
    bool close() override { return log_ << name_ + " close", closeResult; }
    QString query(const QString& t) override {
        log_ << name_ + " query " + t;
        // The error-list query gets an empty list as its answer, so that opening and closing over
        // this transport add no log entry of their own; other queries answer OK.
        return t.startsWith(":SYST:ELIST?") ? QStringLiteral("0,\"No error\"") : QStringLiteral("OK");
    }
    bool command(const QString& t) override { return log_ << name_ + " command " + t, !failCommands; }
    // Purges and reads are not recorded, so they do not show up in the sequences the tests expect.
    bool purge() override { return true; }
    ReadResult readLine() override { return {}; }
    ReadResult readSome(qsizetype, std::chrono::milliseconds) override { return {}; }
    QStringList& log_;
    QString name_;
    bool failCommands = false;
    bool closeResult = true;
};

// Installs a recording transport for Ethernet for the length of a test.
struct FakeEthernet {
    // registerTransport hands back the factory it replaces, which is kept for the destructor. The
    // new factory captures this object and the log, so neither may move or go away while it is
    // installed.
    explicit FakeEthernet(QStringList& log) {
        previous = registerTransport(TransportKind::Ethernet, [this, &log](Connection&) {
            auto t = std::make_unique<RecordingTransport>(log, "eth");
            // A plain pointer for switching failures on later. The connection owns the transport,
            // so the pointer is good only as long as that connection keeps it.
            last = t.get();
            return t;
        });
    }
    ~FakeEthernet() { registerTransport(TransportKind::Ethernet, std::move(previous)); }
    RecordingTransport* last = nullptr;
    TransportFactory previous;
};

TEST_F(ConnectionTest, AFailedKeyLockClosesTheLinkOnce) {
    QStringList log;
    // Declared before the connection and after the log: destruction runs in reverse, so the
    // connection goes first and can still write to the log while it closes.
    FakeEthernet eth(log);
    auto conn = makeConnection();
    g().InstrumentList[1].bInterfaceMode = kInterfaceEthernet;
    // Asking for the transport runs the factory, which sets eth.last before anything has been
    // sent. That is the moment to make the commands fail, ahead of the key lock.
    ASSERT_NE(conn->transport(), nullptr);
    eth.last->failCommands = true;
    EXPECT_FALSE(conn->fnc_Communication_open());
    // A refused lock leads into the normal closing steps, once. The unlock and the restart fail as
    // well, yet each is tried and the steps after them still run, down to the transport's close.
    // No *idn? is sent here, unlike over the serial port.
    EXPECT_EQ(log, QStringList({"eth open", "eth command :SYST:LOCK ON\r", "eth command :SYST:LOCK OFF\r",
                                "eth command :ACQ:STAT RUN\r", "eth query :SYST:ELIST?\r", "eth close"}));
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_FALSE(ui().busy());
}

TEST_F(ConnectionTest, AFailedTransportCloseKeepsTheLinkOpen) {
    QStringList log;
    FakeEthernet eth(log);
    auto conn = makeConnection();
    g().InstrumentList[1].bInterfaceMode = kInterfaceEthernet;
    ASSERT_TRUE(conn->fnc_Communication_open());
    // Only the transport's own close fails; the commands before it succeed. The link then counts
    // as open still, which is what lets the second close below do its work instead of returning
    // early.
    eth.last->closeResult = false;
    log.clear();
    EXPECT_FALSE(conn->fnc_Communication_close());
    EXPECT_TRUE(conn->boLinkOpen);
    eth.last->closeResult = true;
    EXPECT_TRUE(conn->fnc_Communication_close());
    EXPECT_EQ(log.count("eth command :SYST:LOCK OFF\r"), 2) << "the next close runs all its steps again";
    EXPECT_FALSE(conn->boLinkOpen);
}

TEST_F(ConnectionTest, AListIndexOutOfRangeIsTrapped) {
    // Built directly, so that the connection points at list entry 21, which does not exist. Both
    // calls have to open the link first and fail there, hence two entries, one for each call.
    Connection conn(WindowSetup(ModelId::QVDarvo).onEntry(21).ownedBy(0));
    EXPECT_FALSE(conn.fnc_SendTxt(":ACQ:STAT RUN"));
    EXPECT_EQ(conn.fnc_Sendcmd(":ACQ:STAT?"), "") << "no trap of its own, the open's trap caught it";
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].contains("\tError in procedure fnc_Communication_open of Formular frmQVDarvo - Filename: "));
    EXPECT_TRUE(entries[0].contains("\t9 -> Subscript out of range\tNo Instrumentinfo"));
}

TEST_F(ConnectionTest, TheInterfaceModeChoosesTheTransport) {
    QStringList log;
    // Holds the factories that were registered before and puts them back in its destructor, so a
    // failed assertion that leaves the test early does not hand the recorders on to other tests.
    // The initialisers run in member order, Ethernet and then USB.
    struct Restore {
        TransportFactory eth, usb;
        ~Restore() {
            registerTransport(TransportKind::Usb, std::move(usb));
            registerTransport(TransportKind::Ethernet, std::move(eth));
        }
    } restore{
        registerTransport(TransportKind::Ethernet,
                          [&](Connection&) { return std::make_unique<RecordingTransport>(log, "eth"); }),
        registerTransport(TransportKind::Usb,
                          [&](Connection&) { return std::make_unique<RecordingTransport>(log, "usb"); })};
    struct Case {
        uint8_t mode;
        QString name;
    };
    // Mode 1 selects Ethernet and 2 selects USB; 3 and 255 end up at USB too, so an unexpected
    // byte in the list entry still leads to a transport.
    for (const Case& c : {Case{1, "eth"}, Case{2, "usb"}, Case{3, "usb"}, Case{255, "usb"}}) {
        SCOPED_TRACE(c.mode);
        log.clear();
        auto conn = makeConnection();
        // Set after the connection was made and still decisive: the mode is read when the
        // transport is first needed, not at construction.
        g().InstrumentList[1].bInterfaceMode = c.mode;
        EXPECT_EQ(conn->fnc_Sendcmd(":ACQ:STAT?"), "OK");
        EXPECT_TRUE(conn->fnc_Communication_close());
        EXPECT_EQ(log, QStringList({c.name + " open", c.name + " command :SYST:LOCK ON\r",
                                    c.name + " query :SYST:ELIST?\r", c.name + " query :ACQ:STAT?\r",
                                    c.name + " command :SYST:LOCK OFF\r", c.name + " command :ACQ:STAT RUN\r",
                                    c.name + " query :SYST:ELIST?\r", c.name + " close"}));
    }
    // The instrument on the pseudo-terminal saw none of this traffic, so the serial transport was
    // not used alongside the recorders.
    EXPECT_TRUE(received().empty());

    // An interface without a transport fails the open, logged and shown.
    registerTransport(TransportKind::Usb, {});
    registerTransport(TransportKind::Ethernet, {});
    auto conn = makeConnection();
    g().InstrumentList[1].bInterfaceMode = 2;
    EXPECT_FALSE(conn->fnc_Communication_open());
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains("\tError in procedure fnc_Communication_open of Formular frmQVDarvo - Filename: "));
    EXPECT_EQ(ui().messages().size(), 1);
}

TEST_F(ConnectionTest, ADeadInstrumentIsClosedAfterOneAttemptAtEachStep) {
    auto conn = makeConnection();
    ASSERT_TRUE(conn->fnc_Communication_open());
    // Shortened only after the opening, which needs its normal times to succeed against a
    // simulator that is still answering.
    conn->setTimeouts(expiring());
    sim::SimFaults silent;
    silent.reply = sim::ReplyFault::Silence;
    sim->engine().setFaults(silent);
    sim->engine().clearLog();
    ui().clear();
    EXPECT_TRUE(conn->fnc_Communication_close());
    // Silence does not shorten or repeat the sequence: each line went out once. The close returns
    // true all the same, and the link and its port are given up.
    EXPECT_EQ(received(), (Lines{":SYST:LOCK OFF", ":ACQ:STAT RUN", ":SYST:ELIST?"}));
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_FALSE(g().ComPortTable[3].boInUse);
    // The error-list query timed out: its own entry says so, and no empty
    // error list is logged or shown after it.
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << errorLogText().toStdString();
    EXPECT_TRUE(entries[0].contains("\tTimeout Error in procedure fnc_Com_Sendcmd of Modul QVDarvo"));
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_FALSE(ui().messages()[0].text.contains("Errorlist (Instrument):"));
}

TEST_F(ConnectionTest, AReplyThatNeverEndsDropsTheLink) {
    auto conn = makeConnection();
    ASSERT_TRUE(conn->fnc_Communication_open());
    sim::SimFaults flood;
    flood.reply = sim::ReplyFault::Flood;
    // One byte past the bound: the reply is given up on the flood's last
    // byte, so the simulator has written all of it by then and nothing of it
    // can arrive after the next open's purge.
    flood.floodBytes = static_cast<int>(kMaxReplyBytes) + 1;
    // The fault is tied to this query and used up after one reply, so the opening lines and the
    // same query sent again further down are answered normally.
    flood.replyFaultFor = ":ACQ:STAT?";
    flood.replyFaultCount = 1;
    sim->engine().setFaults(flood);
    // The caller gets an empty string, and by the time it returns the link has been dropped and
    // the port released.
    EXPECT_EQ(conn->fnc_Sendcmd(":ACQ:STAT?"), "");
    EXPECT_FALSE(conn->boLinkOpen);
    EXPECT_FALSE(g().ComPortTable[3].boInUse) << "the port is free again";
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains("\tRead Error in procedure fnc_Com_Sendcmd of Modul QVDarvo"));
    EXPECT_TRUE(entries[0].contains("Reply longer than 32768 bytes")) << "given up on the length, not on time";
    // The link was dropped with its unlock; the simulator reads it on its own
    // thread, so it is waited for before the log is cleared.
    for (int i = 0; i < 500 && sim->engine().keysLocked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sim->engine().keysLocked()) << "the keys are unlocked";
    EXPECT_EQ(received().back(), QByteArray(":SYST:LOCK OFF"));

    // Once the flood is over the next query opens the link again.
    sim->engine().clearLog();
    EXPECT_EQ(conn->fnc_Sendcmd(":ACQ:STAT?"), "RUN");
    EXPECT_EQ(received(), kOpenLines + Lines{":ACQ:STAT?"});
}

TEST_F(ConnectionTest, AWindowThatGoesAwayFreesItsPort) {
    {
        auto conn = makeConnection();
        ASSERT_TRUE(conn->fnc_Communication_open());
        EXPECT_TRUE(g().ComPortTable[3].boInUse);
    }
    EXPECT_FALSE(g().ComPortTable[3].boInUse);
    // A further connection on port 3 can open it, which shows that the release is real and not
    // just a cleared flag.
    auto next = makeConnection("QVDarvo", 3, 0x2002);
    EXPECT_TRUE(next->fnc_Communication_open());
}

}  // namespace
}  // namespace trevio::test

namespace trevio::test {
namespace {

// Each traced line has the text, an arrow and the bytes in hexadecimal, each followed by a blank:
// the * of *idn? is 2A and the closing CR is 0D. Queries are followed by a line with their reply,
// commands by one with their status.
TEST_F(ConnectionTest, DebugModeTracesWhatGoesToTheInstrument) {
    g().boDebugInfo = true;
    auto conn = makeConnection();
    EXPECT_EQ(conn->fnc_Sendcmd(":ACQ:STAT?"), "RUN");
    EXPECT_TRUE(conn->fnc_SendTxt(":ACQ:STAT RUN"));
    ASSERT_NE(infoBox(), nullptr);
    const QString log = infoBox()->logText();
    EXPECT_TRUE(log.contains("SND: *idn?\r  ->  2A 69 64 6E 3F 0D \r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("RSD: " + conn->identity().sInstrumentInfo + "  ->  "));
    EXPECT_TRUE(log.contains("SND: :ACQ:STAT?\r  ->  3A 41 43 51 3A 53 54 41 54 3F 0D \r\nRSD: RUN  ->  52 55 4E \r\n"));
    EXPECT_TRUE(log.contains("SND: :ACQ:STAT RUN\r  ->  ") && log.contains("Satus: True  ->  \r\n"));

    // A command refused on an open link is traced with its status.
    infoBox()->clearLog();
    // With another token in the table the port looks like someone else's, so the command is
    // refused although the link is open. The line is traced nonetheless, with False as its status.
    g().ComPortTable[3].lOwnerToken = 0x999;
    EXPECT_FALSE(conn->fnc_SendTxt(":ACQ:STAT STOP"));
    EXPECT_TRUE(infoBox()->logText().contains("SND: :ACQ:STAT STOP\r  ->  "));
    EXPECT_TRUE(infoBox()->logText().contains("Satus: False  ->  \r\n"));
    // The own token goes back in, so that the port belongs to this connection again for what
    // follows.
    g().ComPortTable[3].lOwnerToken = conn->ownerToken();

    // Nothing is traced when the link does not open.
    auto closed = makeConnection("QVDarvo", 9, 0x5005);
    infoBox()->clearLog();
    EXPECT_FALSE(closed->fnc_SendTxt(":ACQ:STAT RUN"));
    EXPECT_FALSE(infoBox()->logText().contains("SND: "));
    infoBox()->close();
    g().InstrumentList[1].bComPort = 3;  // the first window's port again, for its close
}

}  // namespace
}  // namespace trevio::test
