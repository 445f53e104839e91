// The serial query and command exchange over a raw pseudo-terminal: the
// bytes on the wire, the reply framing, the limit between bytes, the port
// checks and a reply that never ends.
#include <QFile>

#include <algorithm>
#include <thread>

#include "core/Global.h"
#include "core/Texts.h"
#include "link/SerialPort.h"
#include "link/SerialTransport.h"
#include "LinkFixture.h"
#include "PtyInstrument.h"
#include "support/ErrorLogFile.h"

namespace trevio::test {
namespace {

class SerialTransportTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        pty = std::make_unique<PtyInstrument>(3);
        conn = makeConnection();
        ASSERT_TRUE(fnc_Com_Sio_open(conn->ownerToken(), 3, 115200, 8, 0, 0, false, true));
        serial = static_cast<SerialTransport*>(conn->transport());
        ASSERT_NE(serial, nullptr);
    }
    // The instrument answers every line with these chunks.
    void answer(Chunks chunks) {
        pty->setHandler([chunks](const QByteArray&) { return chunks; });
    }
    std::unique_ptr<PtyInstrument> pty;
    std::unique_ptr<Connection> conn;
    SerialTransport* serial = nullptr;
};

QString latin1(const char* bytes, int size) { return QString::fromLatin1(bytes, size); }

TEST_F(SerialTransportTest, RepliesAreFramedByLfCr) {
    struct Case {
        const char* name;
        Chunks reply;
        QString expected;
    };
    const Case cases[] = {
        {"text LF CR", {{"RUN\n\r"}}, "RUN"},
        {"CR not after LF is text", {{"A\rB\n\r"}}, latin1("A\rB", 3)},
        {"LF and the next byte are dropped", {{"A\nXB\n\r"}}, "AB"},
        {"LF LF CR keeps the CR", {{"\n\n\rC\n\r"}}, latin1("\rC", 2)},
        {"NUL is text", {{QByteArray("A\0B\n\r", 5)}}, latin1("A\0B", 3)},
        {"bytes above 127 are text", {{"\xb5\xff\n\r"}}, latin1("\xb5\xff", 2)},
        {"LF CR alone", {{"\n\r"}}, ""},
        {"split across reads", {{"R"}, {"UN\n", 10}, {"\r", 10}}, "RUN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.reply);
        pty->clearReceived();
        EXPECT_EQ(serial->fnc_Com_Sendcmd(":ACQ:STAT?\r"), c.expected);
        EXPECT_EQ(pty->received(), QByteArray(":ACQ:STAT?\r"));
    }
    EXPECT_TRUE(errorLogText().isEmpty()) << errorLogText().toStdString();
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(SerialTransportTest, BytesAfterTheReplyStayUntilTheNextQueryPurgesThem) {
    pty->setHandler([](const QByteArray& line) -> Chunks {
        if (line == "Q1") return {{"ONE\n\rLEFT\n\r"}};
        if (line == "Q2") return {{"TWO\n\r"}};
        return {};
    });
    EXPECT_EQ(serial->fnc_Com_Sendcmd("Q1\r"), "ONE");
    // A command in between reads nothing and purges nothing.
    EXPECT_TRUE(serial->fnc_Com_Sendtxt("CMD\r"));
    const ReadResult left = serial->readLine();
    EXPECT_TRUE(left.ok());
    EXPECT_EQ(left.data, "LEFT");

    EXPECT_EQ(serial->fnc_Com_Sendcmd("Q1\r"), "ONE");
    EXPECT_EQ(serial->fnc_Com_Sendcmd("Q2\r"), "TWO") << "the purge dropped LEFT";
}

TEST_F(SerialTransportTest, TheLimitCountsBetweenBytes) {
    struct Case {
        const char* name;
        Chunks reply;
        int language;
        QString expected;
        bool timeout;
    };
    // Twelve pauses of a tenth of the limit: more than the limit in all.
    Chunks addingUp{{"A"}};
    for (char b = 'B'; b <= 'M'; ++b) addingUp.push_back({QByteArray(1, b), 100});
    addingUp.push_back({"\n\r", 100});
    const Case cases[] = {
        {"a pause of a tenth of the limit passes", {{"AB"}, {"C\n\r", 100}}, 2000, "ABC", false},
        {"such pauses add up past the limit", addingUp, 2000, "ABCDEFGHIJKLM", false},
        {"a pause of twice the limit fails", {{"AB"}, {"C\n\r", 2000}}, 2000, "", true},
        {"German texts", {{"AB"}, {"C\n\r", 2000}}, 1000, "", true},
        {"no reply at all", {}, 2000, "", true},
    };
    // 1 s between bytes stands for the 5 s of the program. A pause that is to
    // pass is a tenth of it, one that is to fail twice it, so that a loaded
    // machine, which only makes bytes come later, cannot turn a case around.
    conn->setTimeouts({std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g().iLanguageOffset = static_cast<int16_t>(c.language);
        clearErrorLog();
        ui().clear();
        answer(c.reply);
        EXPECT_EQ(serial->fnc_Com_Sendcmd(":ACQ:STAT?\r"), c.expected);
        if (!c.timeout) {
            EXPECT_TRUE(errorLogText().isEmpty());
            continue;
        }
        const QStringList entries = errorLogEntries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].contains("\tTimeout Error in procedure fnc_Com_Sendcmd of Modul QVDarvo - Filename: "));
        EXPECT_TRUE(entries[0].contains(QLatin1Char('\t') + fncText(904) + "( Com:3 : :ACQ:STAT?"))
            << entries[0].toStdString();
        EXPECT_TRUE(entries[0].contains(c.reply.empty() ? QString("Received:") : QString("Received: AB")));
        EXPECT_EQ(ui().messages().size(), 1) << "shown";
        // Let the late bytes arrive; the next query's purge drops them.
        ASSERT_TRUE(pty->waitForReplies(30000));
    }
}

// A reply that stops half-way and then goes on trickling for longer than
// the bound of ten byte gaps: the next query is not sent, and one box says
// that the instrument keeps sending; the query after that waits out the
// rest, writes that down once, and gets its reply.
TEST_F(SerialTransportTest, AnInstrumentThatKeepsSendingIsWaitedOutWithinABound) {
    // A byte gap a hundred times the trickle's pauses, so that a loaded
    // machine does not make a pause of the trickle look like its end.
    conn->setTimeouts({std::chrono::milliseconds(500), std::chrono::milliseconds(500)});
    pty->setHandler([](const QByteArray& line) -> Chunks {
        // The reply to Q1 stops after two bytes, and the byte gap runs out.
        if (line == "Q1") return {{"AB"}};
        return {{line + "\n\r"}};
    });
    EXPECT_EQ(serial->fnc_Com_Sendcmd("Q1\r"), QString());
    EXPECT_TRUE(serial->outOfStep());
    clearErrorLog();
    ui().clear();
    pty->clearReceived();
    // Then the instrument sends on, one byte every 5 ms for at least 7 s: far
    // closer than the gap, and longer than the bound of 5 s.
    Chunks rest;
    for (int i = 0; i < 1400; ++i) rest.push_back({"D", 5});
    pty->sendLater(rest);
    EXPECT_EQ(serial->fnc_Com_Sendcmd("Q2\r"), QString());
    EXPECT_TRUE(pty->received().isEmpty()) << "not sent";
    ASSERT_EQ(ui().messages().size(), 1) << reportedText(ui()).toStdString();
    EXPECT_TRUE(ui().messages().front().text.startsWith(
        "The instrument on COM3 keeps sending after a reply or block had ended early, and did not stop within 5 s."))
        << ui().messages().front().text.toStdString();
    // Once the instrument has stopped, what it sent meanwhile goes and the
    // next query is answered, without a box.
    ASSERT_TRUE(pty->waitForReplies(60000));
    ui().clear();
    pty->clearReceived();
    EXPECT_EQ(serial->fnc_Com_Sendcmd("Q3\r"), QString("Q3"));
    EXPECT_EQ(pty->received(), QByteArray("Q3\r"));
    EXPECT_TRUE(ui().messages().isEmpty()) << reportedText(ui()).toStdString();
}

TEST_F(SerialTransportTest, BlocksArriveWhole) {
    // A definite-length block: the block reader reads the header and then
    // exactly the announced bytes, which may hold any byte value.
    QByteArray data;
    for (int i = 0; i < 3000; ++i) data.append(static_cast<char>(i % 256));
    answer({{"#43000" + data.left(1000)}, {data.mid(1000), 20}, {"\n\r", 20}});
    ASSERT_TRUE(serial->purge());
    ASSERT_TRUE(serial->command(":TRAC:DATA?\r"));
    const ReadResult head = serial->readBlock(2);
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(head.data, "#4");
    const ReadResult length = serial->readBlock(4);
    ASSERT_EQ(length.data, "3000");
    std::vector<qsizetype> progress;
    const ReadResult block = serial->readBlock(3000, [&](qsizetype got, qsizetype total) {
        EXPECT_EQ(total, 3000);
        progress.push_back(got);
    });
    ASSERT_TRUE(block.ok());
    EXPECT_EQ(block.data, data);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 3000);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    const ReadResult end = serial->readLine();
    EXPECT_TRUE(end.ok());
    EXPECT_EQ(end.data, "");

    // A block that stops short ends after the limit with what came.
    answer({{"12345"}});
    ASSERT_TRUE(serial->command("Q\r"));
    const ReadResult shortBlock = serial->readBlock(10);
    EXPECT_EQ(shortBlock.status, ReadStatus::Timeout);
    EXPECT_EQ(shortBlock.data, "12345");
}

// The program's own limit between two bytes, 5 s: a pause of a tenth of it
// passes; a reply that stops after its first bytes is given up, and not
// before 5 s have passed since the query (its bytes came after it).
TEST_F(SerialTransportTest, TheRealLimitWaitsFiveSecondsForTheNextByte) {
    conn->setTimeouts({});
    answer({{"RU"}, {"N\n\r", 500}});
    EXPECT_EQ(serial->fnc_Com_Sendcmd(":ACQ:STAT?\r"), "RUN");
    EXPECT_TRUE(errorLogText().isEmpty());
    answer({{"RU"}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(serial->fnc_Com_Sendcmd(":ACQ:STAT?\r"), QString());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << errorLogText().toStdString();
    EXPECT_TRUE(entries[0].contains("\tTimeout Error in procedure fnc_Com_Sendcmd of Modul QVDarvo - Filename: "));
}

TEST_F(SerialTransportTest, PortChecksComeBeforeAnyTraffic) {
    struct Case {
        const char* name;
        uint8_t port;
        intptr_t tableOwner;
        int message;
        QString portText;
    };
    const Case cases[] = {
        {"port 0", 0, 0, 900, "0"},
        {"port 16", 16, 0, 900, "16"},
        {"another window's port", 3, 0x999, 901, "3"},
    };
    answer({{"RUN\n\r"}});
    const intptr_t mine = g().ComPortTable[3].lOwnerToken;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g().InstrumentList[1].bComPort = c.port;
        g().ComPortTable[3].lOwnerToken = c.tableOwner ? c.tableOwner : mine;
        for (const char* proc : {"fnc_Com_Sendcmd", "fnc_Com_Sendtxt", "fnc_Com_Sendbyte"}) {
            clearErrorLog();
            pty->clearReceived();
            const QString procName = QString::fromLatin1(proc);
            if (procName == "fnc_Com_Sendcmd") {
                EXPECT_EQ(serial->fnc_Com_Sendcmd(":ACQ:STAT?\r"), "");
            } else if (procName == "fnc_Com_Sendtxt") {
                EXPECT_FALSE(serial->fnc_Com_Sendtxt(":ACQ:STAT RUN\r"));
            } else {
                EXPECT_FALSE(serial->fnc_Com_Sendbyte('X'));
            }
            const QStringList entries = errorLogEntries();
            ASSERT_EQ(entries.size(), 1);
            EXPECT_TRUE(entries[0].contains("\tError in procedure " + procName + " of Modul QVDarvo - Filename: "));
            EXPECT_TRUE(entries[0].contains(QLatin1Char('\t') + fncText(c.message) + "( Com:" + c.portText + " )\t"))
                << entries[0].toStdString();
        }
        pty->waitForLines(1, 30);
        EXPECT_TRUE(pty->received().isEmpty());
    }
}

TEST_F(SerialTransportTest, CommandsGoOutAsGivenAndUnencodableTextIsTrapped) {
    EXPECT_TRUE(serial->fnc_Com_Sendtxt(""));
    EXPECT_TRUE(serial->fnc_Com_Sendtxt(":ACQ:STAT RUN\r"));
    EXPECT_TRUE(serial->fnc_Com_Sendbyte(0x0D));
    ASSERT_TRUE(pty->waitForLines(2));
    EXPECT_EQ(pty->received(), QByteArray(":ACQ:STAT RUN\r\r"));

    EXPECT_FALSE(serial->fnc_Com_Sendtxt(QString::fromUtf8(":DISP:TEXT \u20ac\r")));
    const QStringList entries = errorLogEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains("\tError in procedure fnc_com_Sendtxt of Formular frmQVDarvo - Filename: "));
    EXPECT_TRUE(ui().messages().isEmpty()) << "not shown";
}

TEST_F(SerialTransportTest, AReplyThatNeverEndsIsCutOffAndMarksTheLinkBroken) {
    struct Case {
        const char* name;
        QByteArray byte;
    };
    const Case cases[] = {{"printable flood", "U"}, {"control-character flood", QByteArray("\x01\x1b\x00\r", 4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearErrorLog();
        Chunks flood;
        for (int i = 0; i < 12; ++i) flood.push_back({c.byte.repeated(4096 / c.byte.size())});
        answer(flood);
        EXPECT_EQ(serial->fnc_Com_Sendcmd(":ACQ:STAT?\r"), "");
        EXPECT_TRUE(serial->broken());
        const QStringList entries = errorLogEntries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].contains("\tRead Error in procedure fnc_Com_Sendcmd of Modul QVDarvo - Filename: "));
        EXPECT_TRUE(entries[0].contains("Reply longer than 32768 bytes"));
        EXPECT_LT(entries[0].size(), 40000) << "the log entry stays bounded";
        ASSERT_TRUE(fnc_Com_Sio_close(3, conn->ownerToken()));
        ASSERT_TRUE(fnc_Com_Sio_open(conn->ownerToken(), 3, 115200, 8, 0, 0, false, true));
    }
}

}  // namespace
}  // namespace trevio::test
