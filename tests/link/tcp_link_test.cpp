// The window's TCP link through the connection layer, against simulated
// instruments on loopback: the open and close exchange on the wire, the
// acceptance of the instrument, the reply framing, time limits and the
// rediscovery of an instrument that moved.
#include "tcp_sim_fixture.h"

#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/EthCommon.h"
#include "workspace/InfoBox.h"
#include "support/ErrorLogFile.h"

namespace trevio::test {
namespace {

// Drives the window's TCP link against simulated instruments and checks what goes over the wire,
// what lands in the error log and which message boxes appear. The fixture joins a connection for
// list entry 1 with a discovery attached to it, so a refused or failed open can go on to search
// the network. Tests first add an instrument and fill the list entry, then open, either through
// the connection or directly on its transport. The query tests start from an open link and choose
// the raw reply bytes for each query. Error log, message list and instrument list are shared state
// outside the fixture, so a test has to set its entry before it opens.
class TcpLinkTest : public EthTest {
protected:
    // The base setup comes first because it registers the TCP transport and sets the loopback
    // discovery address. The discovery is built from the connection, so the connection has to
    // exist before it.
    void SetUp() override {
        EthTest::SetUp();
        connection_ = std::make_unique<Connection>(setupFor(QStringLiteral("QVDarvo")));
        // The program's own limits and discovery times, which no loaded
        // machine overruns; a test of a silent exchange shortens them for it.
        connection_->setTimeouts({});
        discovery_ = std::make_unique<EthDiscovery>(discoverySetupFor(*connection_));
        discovery_->setTimes({});
        discovery_->attachTo(*connection_);
    }
    // Takes things down against the order of setup: the discovery goes before the connection it is
    // attached to, and the simulators go last so that the link's own end is gone before its
    // servers are.
    void TearDown() override {
        discovery_.reset();
        connection_.reset();
        instruments_.clear();
        EthTest::TearDown();
    }
    // The reference cast throws std::bad_cast if the connection carries another kind of transport,
    // so a wrong setup fails the test at once.
    TcpTransport& tcp() { return dynamic_cast<TcpTransport&>(*connection_->transport()); }

    std::unique_ptr<Connection> connection_;
    // Declared after connection_, so it is also destroyed first if the members go without TearDown
    // having reset them.
    std::unique_ptr<EthDiscovery> discovery_;
};

TEST_F(TcpLinkTest, OpenAndCloseExchangeOnTheWire) {
    SimInstrument& s = add(QStringLiteral("127.0.0.2"), "QVDarvo", "12345");
    entry(QStringLiteral("127.0.0.2"), s.port, QStringLiteral("QVDarvo"), QStringLiteral("12345"));

    ASSERT_TRUE(connection_->fnc_Communication_open());
    EXPECT_TRUE(connection_->boLinkOpen);
    EXPECT_TRUE(s.engine.keysLocked());
    EXPECT_EQ(connection_->fnc_Sendcmd(QStringLiteral("*idn?")), QString::fromLatin1(s.id));
    ASSERT_TRUE(connection_->fnc_Communication_close());
    EXPECT_FALSE(connection_->boLinkOpen);
    EXPECT_FALSE(s.engine.keysLocked());
    EXPECT_FALSE(tcp().connected());

    // The opening's own query carries the terminator twice: it comes with
    // one and the connection layer appends another.
    EXPECT_EQ(s.engine.receivedBytes(),
              QByteArray("*idn?\r\r:SYST:LOCK ON\r:SYST:ELIST?\r*idn?\r:SYST:LOCK OFF\r:ACQ:STAT RUN\r:SYST:ELIST?\r"));
    // The server learns of the close only when the event loop runs, so the count is waited for.
    // The accepted total of 1 then shows that the opening did not reconnect.
    EXPECT_TRUE(waitFor([&] { return s.tcpServer->connectionsOpen() == 0; }));
    EXPECT_EQ(s.tcpServer->connectionsAccepted(), 1);
    EXPECT_TRUE(errorLogText().isEmpty());
    EXPECT_TRUE(ui().messages().isEmpty());
}

// One identification reply set against one list entry. The reply and the entry vary independently,
// so a case can differ in model, serial or mere spelling.
struct AcceptCase {
    const char* name;
    QByteArray reply;       // the instrument's identification
    QString entryModel;     // what the window's entry records
    QString entrySerial;
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AcceptCase. Without it a failure would print the case as raw bytes.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class TcpAcceptanceTest : public TcpLinkTest, public ::testing::WithParamInterface<AcceptCase> {};

TEST_P(TcpAcceptanceTest, ModelAndSerialDecide) {
    const AcceptCase& c = GetParam();
    // The last argument leaves out the UDP responder, so nothing answers a search and a rejected
    // instrument ends as not found.
    SimInstrument& s = add(QStringLiteral("127.0.0.2"), "QVDarvo", "1", true, false);
    // Replaces the identification built by add(). The simulator reads it at each query, so setting
    // it before the open is early enough.
    s.setId(c.reply);
    entry(QStringLiteral("127.0.0.2"), s.port, c.entryModel, c.entrySerial);

    EXPECT_EQ(tcp().fnc_ETH_open(), c.accepted);
    EXPECT_EQ(tcp().connected(), c.accepted);
    if (!c.accepted) {
        // Not the recorded instrument: the rediscovery found nothing.
        EXPECT_TRUE(errorLogText().contains(QStringLiteral(
            "Error in procedure fnc_ETH_open of Formular frmQVDarvo - Filename: ")));
        EXPECT_TRUE(errorLogText().contains(QStringLiteral("\tInstrument not found\t")));
        // The count is the index of the last device found: -1 is an empty list and 0 means one
        // device, at index 0.
        EXPECT_EQ(discovery_->iEthDeviceCount, -1);
    } else {
        EXPECT_TRUE(errorLogText().isEmpty());
    }
}

// Model and serial match in spite of blanks, letter case and leading zeros: "  qvdarvo   " accepts
// QVDarvo and "12345   " accepts 012345. Text before a semicolon, as in HELLO;VORLAN, does not
// count. With a reported serial of 0 the synthetic 9999995 is what gets compared, so a recorded 0
// is refused. The case names become part of the test names and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TcpAcceptanceTest,
    ::testing::Values(
        AcceptCase{"NumbersAndCase", "VORLAN,QVDarvo,012345,A2,1.0", QStringLiteral("  qvdarvo   "),
                   QStringLiteral("12345   "), true},
        AcceptCase{"WordBeforeSemicolon", "HELLO;VORLAN,QVDarvo,012345,A2,1.0", QStringLiteral("QVDarvo"),
                   QStringLiteral("12345"), true},
        AcceptCase{"OtherModel", "VORLAN,QVDarvo,12345,A2,1.0", QStringLiteral("QVDarvo_2"),
                   QStringLiteral("12345"), false},
        AcceptCase{"OtherSerial", "VORLAN,QVDarvo,12346,A2,1.0", QStringLiteral("QVDarvo"),
                   QStringLiteral("12345"), false},
        // Serial 0: the synthetic serial 999999 followed by the adjustment value 5.
        AcceptCase{"ZeroSerialSynthetic", "VORLAN,QVDarvo,0,A2,1.0", QStringLiteral("QVDarvo"),
                   QStringLiteral("9999995"), true},
        AcceptCase{"ZeroSerialAgainstZero", "VORLAN,QVDarvo,0,A2,1.0", QStringLiteral("QVDarvo"),
                   QStringLiteral("0"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TcpLinkTest, ZeroSerialAsksTheServiceQueryWithTheConfiguredWordAndMasksIt) {
    SimInstrument& s = add(QStringLiteral("127.0.0.2"), "QVDarvo", "0", true, false);
    entry(QStringLiteral("127.0.0.2"), s.port, QStringLiteral("QVDarvo"), QStringLiteral("9999995"));
    // Has to be set before the open, since the exchange is written to the info box while it runs.
    g().boDebugInfo = true;

    ASSERT_TRUE(tcp().fnc_ETH_open());
    // The word goes out in full on the wire, while the info box shows three asterisks in its
    // place. As with the opening query, the terminator arrives twice.
    EXPECT_TRUE(s.engine.receivedBytes().contains(":SERV:MODE ABC;:DISP:TROT:ADJ?\r\r"));
    ASSERT_EQ(s.serviceWords.size(), 1u);
    EXPECT_EQ(s.serviceWords[0], "ABC");
    ASSERT_NE(infoBox(), nullptr);
    EXPECT_FALSE(infoBox()->logText().contains(QStringLiteral("ABC")));
    EXPECT_TRUE(infoBox()->logText().contains(QStringLiteral(":SERV:MODE ***;:DISP:TROT:ADJ?")));
    infoBox()->close();
}

TEST_F(TcpLinkTest, ZeroSerialWithoutServiceReplyMatchesOnlyAnEmptyRecord) {
    SimInstrument& s = add(QStringLiteral("127.0.0.2"), "QVDarvo", "0", true, false);
    // Without an adjustment value the simulator stays silent on that query, so the service
    // exchange runs into its limit. The open still succeeds because the entry records no serial.
    s.adjust.reset();
    entry(QStringLiteral("127.0.0.2"), s.port, QStringLiteral("QVDarvo"), QString());
    EXPECT_TRUE(tcp().fnc_ETH_open());
    // The service query timed out on the way.
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("\tTimeout Error\t")));
    // The timed-out command contained the service word, so both the log entry and the message
    // boxes are searched for it.
    EXPECT_FALSE(errorLogText().contains(QStringLiteral("ABC")));
    for (const QString& m : messageTexts()) EXPECT_FALSE(m.contains(QStringLiteral("ABC")));
}

TEST_F(TcpLinkTest, ThreeFieldReplyIsARunTimeFailure) {
    SimInstrument& s = add(QStringLiteral("127.0.0.2"), "QVDarvo", "1", true, false);
    // The serial equals the recorded one, so the refusal comes from the shortened reply: the
    // identifications accepted elsewhere have five fields, this one three.
    s.setId("VORLAN,QVDarvo,12345");
    entry(QStringLiteral("127.0.0.2"), s.port, QStringLiteral("QVDarvo"), QStringLiteral("12345"));
    EXPECT_FALSE(tcp().fnc_ETH_open());
    const QString log = errorLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in procedure fnc_ETH_open of Formular frmQVDarvo")));
    EXPECT_TRUE(log.contains(QStringLiteral("\t5 -> ")));
    EXPECT_TRUE(log.contains(QStringLiteral("\t-\r\n")));
    EXPECT_EQ(ui().messages().size(), 1);
}

TEST_F(TcpLinkTest, PortOutsideRangeIsRefusedWithALogEntry) {
    // The values lie on both sides of the valid range of 1 to 65535. The log is cleared on each
    // pass so that an entry from an earlier port cannot satisfy the check for a later one.
    for (int port : {0, -1, 65536}) {
        clearErrorLog();
        entry(QStringLiteral("127.0.0.2"), port, QStringLiteral("QVDarvo"), QStringLiteral("1"));
        EXPECT_FALSE(connection_->fnc_Communication_open());
        EXPECT_TRUE(errorLogText().contains(QStringLiteral("fnc_ETH_open of Formular frmQVDarvo")));
        EXPECT_TRUE(errorLogText().contains(QStringLiteral("380 -> Invalid property value"))) << port;
    }
}

TEST_F(TcpLinkTest, NothingListeningWithRecordedSerialRediscoversWithoutAsking) {
    // The port was just released by a closed server, so the connection is refused at once instead
    // of waiting for a limit. The recorded serial is what lets the search start without a
    // question.
    entry(QStringLiteral("127.0.0.3"), deadPort(), QStringLiteral("QVDarvo"), QStringLiteral("12345"));
    EXPECT_FALSE(tcp().fnc_ETH_open());
    const auto messages = ui().messages();
    ASSERT_EQ(messages.size(), 1);
    // The box says where the instrument was not reached, why, and that the
    // search for it found nothing.
    const int port = g().InstrumentList[1].lIPPort;
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("The instrument of this window was not reached at 127.0.0.3:%1: connection refused. A search "
                       "of the network did not find it.\r\n\r\nError logged in File: ")
            .arg(port)))
        << messages[0].text.toStdString();
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("\tInstrument not found\t")));
    EXPECT_FALSE(tcp().connected());
}

TEST_F(TcpLinkTest, NothingListeningWithoutSerialAsksAndNoEndsQuietly) {
    entry(QStringLiteral(" 127.0.0.3 "), deadPort(), QStringLiteral("QVDarvo"), QString());
    // The answer must be queued before the open, since the question comes up inside that call.
    ui().answerMessage(vbNo);
    EXPECT_FALSE(tcp().fnc_ETH_open());
    const auto messages = ui().messages();
    ASSERT_EQ(messages.size(), 1);
    // The recorded address has a blank on each side, and the question shows it trimmed.
    EXPECT_EQ(messages[0].text, QStringLiteral("Instrument not found. IP: 127.0.0.3 Search for it?"));
    EXPECT_EQ(messages[0].title, QStringLiteral("Open Port"));
    // The low three bits of a message box style select the buttons; the mask drops the icon and
    // other flags.
    EXPECT_EQ(messages[0].style & 7, vbYesNo);
    EXPECT_TRUE(errorLogText().isEmpty());
}

// A listener whose accept queue is full: further connections stay pending.
struct FullListener {
    // Nothing ever calls accept, and Linux still queues one finished connection for a backlog of
    // 0. The first filler takes that place and the later ones stay pending. Binding to port 0 lets
    // the system choose a free port.
    FullListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.4", &sa.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(fd, 0);
        // Overwrites the address with the port the system chose. The fillers connect through this
        // same structure, so the call must come before them.
        socklen_t len = sizeof sa;
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        for (int& f : fillers) {
            // Non-blocking, because a connect that never completes would otherwise hold up the
            // constructor.
            f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(f, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        }
    }
    // The first filler's connection is made: the accept queue is full.
    bool full() const {
        // A socket turns writable when its connect ends, whether it succeeded or failed, so
        // SO_ERROR is read to tell the two apart. The zero wait makes this a plain check that can
        // be repeated.
        pollfd p{fillers[0], POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        return ::poll(&p, 1, 0) == 1 && getsockopt(fillers[0], SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    ~FullListener() {
        for (int f : fillers) ::close(f);
        ::close(fd);
    }
    int fd = -1;
    int port = 0;
    int fillers[3] = {-1, -1, -1};
};

TEST_F(TcpLinkTest, ConnectionThatNeverCompletesEndsAtTheLimit) {
    FullListener listener;
    // Opening before the queue is full could let the tested connection complete and never reach
    // the limit.
    ASSERT_TRUE(waitFor([&] { return listener.full(); }));
    entry(QStringLiteral("127.0.0.4"), listener.port, QStringLiteral("QVDarvo"), QStringLiteral("1"));
    // The connection never completes: the limit runs out whatever the load.
    connection_->setTimeouts({400ms, 400ms});
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(tcp().fnc_ETH_open());
    EXPECT_GE(t.elapsed(), 400);
    // Ended by the limit (and the search after it), long before the system
    // itself would give up on the connection (minutes).
    EXPECT_LT(t.elapsed(), 30000);
    // The connection wait itself is not logged; the search that follows
    // found nothing.
    EXPECT_FALSE(errorLogText().contains(QStringLiteral("Timeout Error")));
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("\tInstrument not found\t")));
    EXPECT_FALSE(tcp().connected());
}

TEST_F(TcpLinkTest, SilentInstrumentTimesOutAndIsLogged) {
    SimInstrument& s = add(QStringLiteral("127.0.0.2"), "QVDarvo", "12345", true, false);
    sim::SimFaults f;
    f.reply = sim::ReplyFault::Silence;
    // The TCP connection itself still succeeds; only the replies are missing. This separates a
    // silent instrument from a connection that never completes.
    s.engine.setFaults(f);
    entry(QStringLiteral("127.0.0.2"), s.port, QStringLiteral("QVDarvo"), QStringLiteral("12345"));
    // The instrument is silent from the first query on: the limit runs out
    // whatever the load.
    connection_->setTimeouts({400ms, 400ms});
    EXPECT_FALSE(tcp().fnc_ETH_open());
    // One failure leaves two entries: the query logs its timeout, and the open logs that it got no
    // identification.
    const QString log = errorLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in procedure fnc_ETH_Sendcmd of Formular frmQVDarvo")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tTimeout Error\tNo Instrumentinfo")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error in procedure fnc_ETH_open of Formular frmQVDarvo")));
}

// A connected transport whose instrument answers "*QRY?" with raw bytes.
class TcpQueryTest : public TcpLinkTest {
protected:
    // The handler reads raw_ when the query arrives, so a test can change it between queries. The
    // false keeps the simulator from adding its own line end. The handler holds a pointer to this
    // fixture, and the instruments are cleared in TearDown while raw_ still exists.
    void SetUp() override {
        TcpLinkTest::SetUp();
        SimInstrument& s = add(QStringLiteral("127.0.0.2"), "QVDarvo", "12345", true, false);
        s.engine.addCommand("*QRY?", [this](sim::SimEngine&, const sim::SimCommand&) -> std::optional<sim::SimReply> {
            return sim::SimReply(raw_, false);
        });
        entry(QStringLiteral("127.0.0.2"), s.port, QStringLiteral("QVDarvo"), QStringLiteral("12345"));
        ASSERT_TRUE(tcp().fnc_ETH_open());
    }
    QByteArray raw_;
};

// A lone LF does not end the reply but does end its text: "first\nsecond\n\r" is received whole,
// yet only "first" is returned. The receive buffer keeps all the bytes, line end included.
TEST_F(TcpQueryTest, ReplyEndsAtLfCrAndIsTheTextBeforeTheFirstLf) {
    const struct {
        QByteArray raw;
        QString reply;
    } cases[] = {
        {"some text\n\r", QStringLiteral("some text")},
        {"first\nsecond\n\r", QStringLiteral("first")},
        {"\n\r", QString()},
    };
    for (const auto& c : cases) {
        raw_ = c.raw;
        EXPECT_EQ(tcp().fnc_ETH_Sendcmd(QStringLiteral("*QRY?\r")), c.reply) << c.raw.toStdString();
        EXPECT_EQ(tcp().sEthReceive(), c.raw);
    }
    // An empty reply and a failed query return the same empty string; the empty log shows that
    // "\n\r" counted as a proper reply.
    EXPECT_TRUE(errorLogText().isEmpty());
}

TEST_F(TcpQueryTest, CrLfNeverCompletesAndTimesOut) {
    // CR LF holds the same two bytes in the wrong order, so the sequence LF CR never appears.
    raw_ = "text\r\n";
    // The reply never ends: the limit runs out whatever the load.
    connection_->setTimeouts({400ms, 400ms});
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(tcp().fnc_ETH_Sendcmd(QStringLiteral("*QRY?\r")), QString());
    EXPECT_GE(t.elapsed(), 400);
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("\tTimeout Error\t")));
    EXPECT_EQ(ui().messages().size(), 1);
}

TEST_F(TcpQueryTest, ReplyWithoutEndIsBoundedAndBreaksTheLink) {
    // With no LF CR in it, the reply can end only at the bound; the extra 5000 bytes make sure the
    // bound is crossed.
    raw_ = QByteArray(kMaxReplyBytes + 5000, 'x');
    EXPECT_EQ(tcp().fnc_ETH_Sendcmd(QStringLiteral("*QRY?\r")), QString());
    EXPECT_TRUE(tcp().broken());
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("Reply longer than")));
}

TEST_F(TcpQueryTest, BlockReadGivesBackEveryByteValue) {
    // The length is given because the literal starts with a zero byte, where a plain C string
    // would end.
    raw_ = QByteArray("\x00\x41\xff", 3) + "rest";
    ASSERT_TRUE(tcp().fnc_ETH_Sendtxt(QStringLiteral("*QRY?\r")));
    std::vector<qsizetype> progress;
    // Takes three bytes and leaves "rest" waiting. The callback's first argument is the running
    // total, so its last value is 3.
    const ReadResult r = tcp().readBlock(3, [&](qsizetype got, qsizetype) { progress.push_back(got); });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.data, QByteArray("\x00\x41\xff", 3));
    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 3);
    // The rest is shorter than asked for: the limit runs out whatever the load.
    connection_->setTimeouts({400ms, 400ms});
    // Only the four bytes of "rest" remain, so a request for ten cannot be met.
    EXPECT_EQ(tcp().readBlock(10).status, ReadStatus::Timeout);
}

TEST_F(TcpQueryTest, ALongReplyTakenInPiecesKeepsItsBytesInOrder) {
    // Three megabytes that never repeat within 251 bytes, then a reply line.
    QByteArray block(3 * 1024 * 1024, Qt::Uninitialized);
    // 251 does not divide the usual power-of-two buffer sizes, so a lost or doubled buffer shifts
    // the pattern: 4096 bytes would shift it by 80.
    for (qsizetype i = 0; i < block.size(); ++i) block[i] = char(i % 251);
    raw_ = block + "done\n\r";
    ASSERT_TRUE(tcp().fnc_ETH_Sendtxt(QStringLiteral("*QRY?\r")));
    // The first bytes through the receive text, the rest straight into the
    // caller's buffer in pieces of every size, then the line after them.
    QByteArray got = tcp().readSome(2, std::chrono::milliseconds(5000)).data;
    std::vector<char> piece(72000);
    // The sizes run 1, 998, 1995 and so on up to 70788, then wrap to 1784. No size can exceed
    // 70000 + 997 = 70997, which fits the 72000-byte piece. The request is also cut to what is
    // left of the block, so the closing line stays unread for readLine().
    for (qsizetype size = 1; got.size() < block.size(); size = size % 70001 + 997) {
        const ReadInto r = tcp().readInto(piece.data(), std::min<qsizetype>(size, block.size() - got.size()),
                                          std::chrono::milliseconds(5000));
        ASSERT_TRUE(r.ok());
        // A successful read of no bytes would leave the loop condition unchanged and repeat
        // without end.
        ASSERT_GT(r.count, 0) << "nothing came after " << got.size() << " bytes";
        got.append(piece.data(), r.count);
    }
    // Compared as a plain truth value, since EXPECT_EQ would print both three-megabyte arrays on a
    // mismatch.
    EXPECT_TRUE(got == block);
    const ReadResult line = tcp().readLine();
    ASSERT_TRUE(line.ok());
    EXPECT_EQ(line.data, QByteArray("done"));
    // The link is in step for the next query.
    raw_ = "next\n\r";
    EXPECT_EQ(tcp().fnc_ETH_Sendcmd(QStringLiteral("*QRY?\r")), QStringLiteral("next"));
}

TEST_F(TcpQueryTest, NotConnectedSendsNothingAndKeepsTheBuffer) {
    raw_ = "left over\n\r";
    ASSERT_EQ(tcp().fnc_ETH_Sendcmd(QStringLiteral("*QRY?\r")), QStringLiteral("left over"));
    ASSERT_TRUE(tcp().fnc_ETH_close());
    // Holds the last reply. Both calls below have to fail without touching it, and without a log
    // entry, because this link was closed on request.
    const QByteArray before = tcp().sEthReceive();
    EXPECT_EQ(tcp().fnc_ETH_Sendcmd(QStringLiteral("*QRY?\r")), QString());
    EXPECT_FALSE(tcp().fnc_ETH_Sendtxt(QStringLiteral(":SYST:LOCK ON\r")));
    EXPECT_EQ(tcp().sEthReceive(), before);
    EXPECT_TRUE(errorLogText().isEmpty());
}

TEST_F(TcpQueryTest, DroppedConnectionIsReportedOnceWithItsCause) {
    instruments_[0]->tcpServer->dropConnections();
    // The drop is noticed only while events are processed, so the queries wait until the transport
    // has seen it.
    EXPECT_TRUE(waitFor([&] { return !tcp().connected(); }));
    EXPECT_EQ(tcp().fnc_ETH_Sendcmd(QStringLiteral("*QRY?\r")), QString());
    EXPECT_FALSE(tcp().fnc_ETH_Sendtxt(QStringLiteral("X\r")));
    EXPECT_EQ(tcp().fnc_ETH_Sendcmd(QStringLiteral("*QRY?\r")), QString());
    // The first exchange that finds the connection gone tells the user why;
    // the link's later exchanges fail quietly.
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("Error in procedure fnc_ETH_Sendcmd of Formular frmQVDarvo")));
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("\tConnection lost: ")));
    // Three exchanges fail after the drop but only one box appears. The assertion also guards the
    // access to the first message below.
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_TRUE(ui().messages()[0].text.startsWith(QStringLiteral("Connection lost: ")));
}

TEST_F(TcpLinkTest, QVBorlaQueryWithoutConnectionLogsWithoutBox) {
    Connection borla(setupFor(QStringLiteral("QVBorla")));
    entry(QStringLiteral("127.0.0.2"), 50000, QStringLiteral("QVBorla"), QStringLiteral("1"));
    // A second transport made by hand for the other window model and never opened. Here the failed
    // query is logged but shows no box.
    TcpTransport t(borla);
    EXPECT_EQ(t.fnc_ETH_Sendcmd(QStringLiteral("*idn?\r")), QString());
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("Error in procedure fnc_ETH_Sendcmd of Formular frmQVBorla")));
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("40006 -> ")));
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(TcpLinkTest, RediscoveryFollowsAnInstrumentToItsNewAddress) {
    SimInstrument& s = add(QStringLiteral("127.0.0.5"), "QVDarvo", "777");
    // The recorded address has nothing on the port.
    InstListEntry& e = entry(QStringLiteral("127.0.0.9"), s.port, QStringLiteral("QVDarvo"), QStringLiteral("0777"));
    QStringList items;
    QString listText, address, portText;
    // The callbacks capture this test's local variables by reference, so they may run only while
    // the test body does.
    discovery_->setPanel({[&] { items.clear(); }, [&](const QString& t) { items << t; },
                          [&](const QString& t) { listText = t; }, [&](const QString& t) { address = t; },
                          [&](const QString& t) { portText = t; }});

    ASSERT_TRUE(connection_->fnc_Communication_open());
    EXPECT_EQ(trimBlanks(e.sIPAdress), QStringLiteral("127.0.0.5"));
    // The new address is stored padded with blanks to 80 characters, while the serial keeps its
    // recorded spelling, leading zero included.
    EXPECT_EQ(e.sIPAdress.size(), 80);
    EXPECT_EQ(trimBlanks(e.sSerialNo), QStringLiteral("0777"));
    EXPECT_EQ(address, QStringLiteral("127.0.0.5"));
    EXPECT_EQ(portText, QString::number(s.port));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(listText, items[0]);
    // A list line is the address, the port and the identification, joined by semicolons.
    EXPECT_TRUE(listText.startsWith(QStringLiteral("127.0.0.5;") + QString::number(s.port) +
                                    QStringLiteral(";VORLAN,QVDarvo,777,")));
    EXPECT_TRUE(s.engine.keysLocked());
    EXPECT_TRUE(connection_->fnc_Communication_close());
    EXPECT_TRUE(errorLogText().isEmpty());
}

TEST_F(TcpLinkTest, RediscoveryThatKeepsFindingAWrongInstrumentEndsAtTheBound) {
    // The discovery says serial 777; the command port says 778.
    SimInstrument& s = add(QStringLiteral("127.0.0.6"), "QVDarvo", "778");
    // Changes only the discovery's answer; setId() would change the reply on the command port too
    // and remove the contradiction.
    s.udpResponder->setAnswers({"VORLAN,QVDarvo,777,A2,1.0\n"});
    entry(QStringLiteral("127.0.0.6"), s.port, QStringLiteral("QVDarvo"), QStringLiteral("777"));
    tcp().setMaxReconnects(2);
    EXPECT_FALSE(tcp().fnc_ETH_open());
    // The first connection and two reconnects make three. Each one reads serial 778 and is
    // rejected, and each rejection starts a search, so there are three queries as well. The third
    // search finds the instrument again, but no reconnect is left.
    EXPECT_EQ(s.tcpServer->connectionsAccepted(), 3);
    EXPECT_EQ(s.udpResponder->queriesReceived(), 3);
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("\tInstrument not found\t")));
    EXPECT_FALSE(tcp().connected());
}

}  // namespace
}  // namespace trevio::test
