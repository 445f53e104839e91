// The UDP discovery, the synthetic serial numbers and the finding of a known
// instrument again, against simulated instruments on 127.0.0.2.. that share
// one discovery port; the query goes to the loopback broadcast address.
#include "tcp_sim_fixture.h"

#include <QTimer>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QUdpSocket>
#include <algorithm>
#include <map>

#include "link/EthCommon.h"
#include "support/ErrorLogFile.h"

namespace trevio::test {
namespace {

class DiscoveryTest : public EthTest {
protected:
    // Builds the search as a window of that tag would own it. The tag and the model ID are given
    // separately because the ID decides which answers are listed, while the tag appears in log
    // entries.
    std::unique_ptr<EthDiscovery> window(const QString& tag, const QString& modelId) {
        EthDiscoverySetup s;
        s.modelTag = tag;
        s.formName = QStringLiteral("frm") + tag;
        s.sModelId = modelId;
        s.iInstListIndex = 1;
        auto d = std::make_unique<EthDiscovery>(s);
        // The program's own times, which no loaded machine overruns.
        d->setTimes({});
        return d;
    }
    std::unique_ptr<EthDiscovery> darvo() { return window(QStringLiteral("QVDarvo"), modelIdOf(QStringLiteral("QVDarvo"))); }

    // The listed entries by trimmed address: model and serial.
    static std::map<QString, std::pair<QString, QString>> listed(const EthDiscovery& d) {
        // iEthDeviceCount is the index of the last entry, not a count: -1 is an empty list and 0
        // is one entry, hence the <= in the loop. The map does away with the order of arrival, but
        // entries from one address would overwrite each other, so tests with several answers from
        // one instrument read EthDeviceList directly.
        std::map<QString, std::pair<QString, QString>> out;
        for (int i = 0; i <= d.iEthDeviceCount; ++i) {
            const EthDeviceEntry& e = d.EthDeviceList[static_cast<std::size_t>(i)];
            out[trimBlanks(e.sIPAdress)] = {e.sDeviceName, e.sSerialNo};
        }
        return out;
    }
    static QString addr(int n) { return QStringLiteral("127.0.0.%1").arg(n); }
};

TEST_F(DiscoveryTest, OneQueryToTheDiscoveryAddressListsTheWindowsModels) {
    add(addr(2), "QVDarvo", "101");
    add(addr(3), "QVDarvo", "0102");
    add(addr(4), "QVBorla", "103");
    add(addr(5), "qvdarvo", "104");
    add(addr(6), "QVDarvo-2", "105");
    // A listener on the broadcast address sees the query itself.
    QUdpSocket watcher;
    // Bound before the search so that the query is queued here, and with shared address options
    // because the simulated instruments use the same port.
    ASSERT_TRUE(watcher.bind(QHostAddress(QStringLiteral("127.255.255.255")), static_cast<quint16>(port()),
                             QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    auto d = darvo();

    d->subETH_FindAllDevices(port());

    ASSERT_TRUE(watcher.hasPendingDatagrams());
    EXPECT_EQ(watcher.receiveDatagram().data(), QByteArray("*IDN?;"));
    EXPECT_FALSE(watcher.hasPendingDatagrams());
    // One query per instrument: the search does not repeat its broadcast during the collection
    // time.
    for (const auto& s : instruments_) EXPECT_EQ(s->udpResponder->queriesReceived(), 1);

    // Hosts 4 and 6 answer too but are left out, as their models do not match this window. The
    // serial 0102 keeps its leading zero, since serials are stored as text.
    const std::map<QString, std::pair<QString, QString>> want = {
        {addr(2), {QStringLiteral("QVDarvo"), QStringLiteral("101")}},
        {addr(3), {QStringLiteral("QVDarvo"), QStringLiteral("0102")}},
        {addr(5), {QStringLiteral("qvdarvo"), QStringLiteral("104")}},
    };
    EXPECT_EQ(listed(*d), want);
    for (int i = 0; i <= d->iEthDeviceCount; ++i) {
        const EthDeviceEntry& e = d->EthDeviceList[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.lIPPort, port());
        // The line for the list box is padded with blanks to 80 characters, so it is trimmed
        // before its content is compared.
        EXPECT_EQ(e.sListText.size(), 80);
        // The reply's last character (its LF) is not part of the line.
        EXPECT_EQ(trimBlanks(e.sListText), trimBlanks(e.sIPAdress) + QLatin1Char(';') + QString::number(port()) +
                                               QStringLiteral(";VORLAN,") + e.sDeviceName + QLatin1Char(',') +
                                               e.sSerialNo + QStringLiteral(",A2,05.108-02.012"));
    }
    // Every answer with "QV" is recorded, listed or not.
    EXPECT_EQ(d->sUdpReplies.count(QStringLiteral("\r\n")), 5);
    // A record is address, port and the reply as received, closed by CR LF. The reply's own LF is
    // still in it, which is why the text ends in LF, CR, LF.
    EXPECT_TRUE(d->sUdpReplies.contains(addr(4) + QLatin1Char(';') + QString::number(port()) +
                                        QStringLiteral(";VORLAN,QVBorla,103,A2,05.108-02.012\n\r\n")));
    EXPECT_FALSE(d->boDiscoveryBusy);
    EXPECT_FALSE(ui().busy());
    EXPECT_TRUE(ui().messages().isEmpty());
}

// The model in the answer has to be contained in the window's model ID, not the other way round.
// QVDarvo is part of an ID that starts with QVDarvo-2, so the _2 window lists both models, while
// the plain window does not list qvdarvo-2. The leading blank of host 4 is not trimmed and spoils
// its match in both. Host 5 names no model, and an empty text is contained in any ID.
TEST_F(DiscoveryTest, ModelMatchIsContainmentInUpperCase) {
    add(addr(2), "QVDarvo", "1");
    add(addr(3), "qvdarvo-2", "2");
    add(addr(4), " QVDarvo", "3");
    // Without a model; the answer still needs "QV" somewhere to be taken.
    add(addr(5), "", "4").setId("VORLAN,,4,QV-A2,1");
    // The map is sorted by address, so its keys form a list that can be compared without regard to
    // which answer came first.
    auto keys = [](const std::map<QString, std::pair<QString, QString>>& m) {
        QStringList k;
        for (const auto& [a, v] : m) k << a;
        return k;
    };
    auto d1 = darvo();
    d1->subETH_FindAllDevices(port());
    EXPECT_EQ(keys(listed(*d1)), (QStringList{addr(2), addr(5)}));
    auto d2 = window(QStringLiteral("QVDarvo_2"), QStringLiteral("QVDarvo-2 (DEVELOP)#########"));
    d2->subETH_FindAllDevices(port());
    EXPECT_EQ(keys(listed(*d2)), (QStringList{addr(2), addr(3), addr(5)}));
}

// A serial that reads as zero, which includes an empty one and abc, makes the search connect to
// the instrument and ask for a number to build a synthetic serial from. If that connection or its
// reply fails, the entry stays in the list with 0.
TEST_F(DiscoveryTest, ZeroSerialsGetSyntheticNumbersOverTheirOwnConnection) {
    struct Case {
        int host;
        QByteArray serial;
        std::optional<QByteArray> adjust;  // nullopt: no reply
        bool tcp;
        QString stored;
    };
    // The reply's digits are put behind 999999: 5 gives 9999995 and 123 gives 999999123. A reply
    // of X reads as 0 and gives 9999990, while -3 adds nothing. 0042 is not zero, so it is kept as
    // it is, zeros included, and its reply is never asked for.
    const Case cases[] = {
        {2, "0", QByteArray("5"), true, QStringLiteral("9999995")},
        {3, "", QByteArray("123"), true, QStringLiteral("999999123")},
        {4, "abc", QByteArray("5"), false, QStringLiteral("0")},  // nothing on the command port
        {5, "0", QByteArray("-3"), true, QStringLiteral("999999")},
        {6, "0", QByteArray("X"), true, QStringLiteral("9999990")},
        {7, "0", QByteArray("1000"), true, QStringLiteral("9999991000")},
        {8, "0", std::nullopt, true, QStringLiteral("0")},
        {9, "0042", QByteArray("5"), true, QStringLiteral("0042")},
    };
    for (const Case& c : cases) add(addr(c.host), "QVDarvo", c.serial, c.tcp).adjust = c.adjust;
    auto d = darvo();
    d->subETH_FindAllDevices(port());

    // Eight entries: 7 is the last index.
    ASSERT_EQ(d->iEthDeviceCount, 7);
    const auto got = listed(*d);
    for (const Case& c : cases) {
        ASSERT_TRUE(got.count(addr(c.host))) << c.host;
        EXPECT_EQ(got.at(addr(c.host)).second, c.stored) << c.host;
    }
    // The instruments were added in the order of the cases, so one index serves both.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SimInstrument& s = *instruments_[i];
        const bool zero = ethValue(QString::fromLatin1(cases[i].serial)) == 0;
        if (!cases[i].tcp) continue;
        // The full byte comparison shows that one line was sent and no opening sequence with key
        // lock or error list around it. The instrument with a usable serial received nothing on
        // its command port.
        EXPECT_EQ(s.engine.receivedBytes(), zero ? QByteArray(":SERV:MODE ABC;:DISP:TROT:ADJ?\r\r") : QByteArray())
            << cases[i].host;
        // The server notices the closed connection a little later than the search does, so the
        // count is polled and not read once.
        EXPECT_TRUE(waitFor([&] { return s.tcpServer->connectionsOpen() == 0; }));
    }
    // The silent one: the query's time-out (shown) and the entry of the
    // serial query (not shown).
    const QString log = errorLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in procedure fnc_ETH_SerialNull of Formular frmQVDarvo")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tInstrument not found\t")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tTimeout Error\t")));
    // The line sent to the instruments contains the service word, and the entries about failed
    // queries must not repeat it.
    EXPECT_FALSE(log.contains(QStringLiteral("ABC")));
    // Two instruments failed, but only the time-out is shown; the one without a command port is
    // merely logged.
    EXPECT_EQ(ui().messages().size(), 1);
}

// The window is linked to one instrument while the search finds another that needs a synthetic
// serial. The serial query has to use a connection of its own: going through the window's link
// would ask the wrong instrument or cut the link off.
TEST_F(DiscoveryTest, ASearchNeverClosesTheWindowsOpenLink) {
    SimInstrument& a = add(addr(2), "QVDarvo", "1");
    SimInstrument& b = add(addr(3), "QVDarvo", "0");
    entry(addr(2), port(), QStringLiteral("QVDarvo"), QStringLiteral("1"));
    Connection c(setupFor(QStringLiteral("QVDarvo")));
    c.setTimeouts({});
    EthDiscovery d(discoverySetupFor(c));
    d.setTimes({});
    // Attached before the opening, so the search knows about the connection while both are active,
    // which is the situation under test.
    d.attachTo(c);
    ASSERT_TRUE(c.fnc_Communication_open());
    // Clears the opening lines, so that any byte found after the search would have come from the
    // search.
    a.engine.clearLog();

    d.subETH_FindAllDevices(port());
    EXPECT_EQ(listed(d).at(addr(3)).second, QStringLiteral("9999995"));
    EXPECT_EQ(b.tcpServer->connectionsAccepted(), 1);

    EXPECT_TRUE(c.boLinkOpen);
    // The cast to a reference throws if the transport is of another type, so a wrong set-up fails
    // here instead of passing unnoticed.
    EXPECT_TRUE(dynamic_cast<TcpTransport&>(*c.transport()).connected());
    EXPECT_TRUE(a.engine.receivedBytes().isEmpty());
    EXPECT_EQ(c.fnc_Sendcmd(QStringLiteral("*idn?")), QString::fromLatin1(a.id));
    EXPECT_TRUE(c.fnc_Communication_close());
}

// One instrument sends seven datagrams for one query, and each is judged by itself. Two are
// listed, the fourth and the last, and the rejected ones neither stop the collection nor lead to a
// message or a log entry.
TEST_F(DiscoveryTest, EachDatagramIsOneRecordAndBadOnesArePassedOver) {
    SimInstrument& s = add(addr(2), "QVDarvo", "1");
    const QByteArray longReply = "VORLAN,QVDarvo,77," + QByteArray(100, 'L') + '\n';
    s.udpResponder->setAnswers({
        "no model here\n",                                                       // no "QV": not recorded
        "VORLAN,QVDarvo,12\n",                                                   // two commas: passed over
        "VORLAN,QVDarvo,13," + QByteArray(kMaxDiscoveryDatagram, 'x') + '\n',    // too long: dropped
        "VORLAN,QVDarvo,5,x\r\n127.0.0.99;1;VORLAN,QVDarvo,666,y,z\n",          // its own CR LF forges nothing
        "VORLAN,QVDarvo,9e999,A2\n",                                             // serial too large to read
        "",                                                                      // empty
        longReply,
    });
    auto d = darvo();
    d->subETH_FindAllDevices(port());

    ASSERT_EQ(d->iEthDeviceCount, 1);
    const EthDeviceEntry& forged = d->EthDeviceList[0];
    EXPECT_EQ(trimBlanks(forged.sIPAdress), addr(2));
    EXPECT_EQ(forged.sSerialNo, QStringLiteral("5"));
    // The line ends at the first CR LF, and the character before that is cut off as if it were the
    // usual LF. Here that character is the x, so the text stops at the comma after the 5.
    EXPECT_EQ(trimBlanks(forged.sListText), addr(2) + QLatin1Char(';') + QString::number(port()) +
                                                QStringLiteral(";VORLAN,QVDarvo,5,"));
    const EthDeviceEntry& cut = d->EthDeviceList[1];
    EXPECT_EQ(cut.sSerialNo, QStringLiteral("77"));
    // Address, port and more than a hundred characters of reply exceed the 80 of a list line, so
    // the line is cut there. The serial 77 is still read correctly.
    EXPECT_EQ(cut.sListText, (addr(2) + QLatin1Char(';') + QString::number(port()) + QLatin1Char(';') +
                              QString::fromLatin1(longReply))
                                 .left(80));
    EXPECT_FALSE(d->sUdpReplies.contains(QStringLiteral("no model here")));
    // The oversized datagram is dropped before the recording, although it does contain QV.
    EXPECT_FALSE(d->sUdpReplies.contains(QStringLiteral("xxxx")));
    EXPECT_EQ(listed(*d).count(QStringLiteral("127.0.0.99")), 0u);
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_TRUE(errorLogText().isEmpty());
}

// Hosts 2 to 35 make 34 answers for 33 places. The last one runs into the subscript error, which
// is logged and shown, and the 33 entries before it stay usable with 32 as the last index. They
// are added without a command port, which their non-zero serials do not need.
TEST_F(DiscoveryTest, MoreThan33AnswersListTheFirst33AndSaySo) {
    for (int n = 2; n <= 35; ++n) add(addr(n), "QVDarvo", QByteArray::number(1000 + n), false);
    auto d = darvo();
    d->subETH_FindAllDevices(port());
    EXPECT_EQ(d->iEthDeviceCount, 32);
    EXPECT_EQ(listed(*d).size(), 33u);
    const auto messages = ui().messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("9 -> Subscript out of range")));
    EXPECT_TRUE(errorLogText().contains(QStringLiteral("Error in procedure subETH_FindAllDevices of Modul QVDarvo")));
    // The error leaves the search in the middle of its work, so these checks make sure that the
    // flag and the busy state are taken back on that path too.
    EXPECT_FALSE(d->boDiscoveryBusy);
    EXPECT_FALSE(ui().busy());
}

TEST_F(DiscoveryTest, NoAnswerListsNothingAndSaysNothing) {
    auto d = darvo();
    // Preset to one entry, so that the -1 below must come from this search.
    d->iEthDeviceCount = 0;
    d->subETH_FindAllDevices(deadPort());
    EXPECT_EQ(d->iEthDeviceCount, -1);
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_FALSE(ui().busy());
}

TEST_F(DiscoveryTest, PortOutsideRangeIsRefusedWithALogEntry) {
    auto d = darvo();
    // The nearest values on either side of the valid ports 1 to 65535. Each refusal empties the
    // list, logs one entry and shows one message.
    for (int p : {0, 65536}) {
        d->subETH_FindAllDevices(p);
        EXPECT_EQ(d->iEthDeviceCount, -1);
        EXPECT_FALSE(d->boDiscoveryBusy);
    }
    EXPECT_EQ(errorLogText().count(QStringLiteral("380 -> Invalid property value")), 2);
    EXPECT_EQ(ui().messages().size(), 2);
}

TEST_F(DiscoveryTest, ASecondRequestDuringTheWaitReturnsAtOnce) {
    add(addr(2), "QVDarvo", "1");
    auto d = darvo();
    d->subETH_FindAllDevices(port());
    ASSERT_EQ(d->iEthDeviceCount, 0);
    // A changed serial tells the second list from the first, which held 1.
    instruments_[0]->setId("VORLAN,QVDarvo,2,A2,1");

    bool ran = false;
    qint64 innerMs = -1;
    int countInside = -2;
    // The timer is bound to this object, so if the test ends early its destruction cancels a shot
    // that would otherwise use variables that are gone.
    QObject timers;
    // The search handles events while it waits, so this fires 50 ms into the outer call and enters
    // the same object again.
    QTimer::singleShot(50, &timers, [&] {
        QElapsedTimer t;
        t.start();
        d->subETH_FindAllDevices(port());
        innerMs = t.elapsed();
        countInside = d->iEthDeviceCount;
        // Takes the value of the busy flag and not just true: it proves that the timer fired and
        // that the outer search was still running after the inner call had returned.
        ran = d->boDiscoveryBusy;
    });
    d->subETH_FindAllDevices(port());
    EXPECT_TRUE(ran);
    EXPECT_LT(innerMs, 1000) << "it did not wait a collection time of its own (2 s)";
    EXPECT_EQ(countInside, 0);  // the earlier list stays until the wait is over
    // One query from each of the two outer searches; the inner call sent none.
    EXPECT_EQ(instruments_[0]->udpResponder->queriesReceived(), 2);
    EXPECT_EQ(d->EthDeviceList[0].sSerialNo, QStringLiteral("2"));
}

// The rediscovery's panel and entry.
class FindInstrumentTest : public DiscoveryTest {
protected:
    void SetUp() override {
        DiscoveryTest::SetUp();
        d_ = darvo();
        // Five callbacks stand in for the window's controls: clear the list, add a line, set the
        // list text, the address and the port.
        d_->setPanel({[&] { items_.clear(); }, [&](const QString& t) { items_ << t; },
                      [&](const QString& t) { listText_ = t; }, [&](const QString& t) { address_ = t; },
                      [&](const QString& t) { port_ = t; }});
    }
    std::unique_ptr<EthDiscovery> d_;
    QStringList items_;
    // The start value shows whether a field was written at all, which an empty one could not.
    QString listText_, address_ = QStringLiteral("untouched"), port_ = QStringLiteral("untouched");
};

TEST_F(FindInstrumentTest, NothingFoundShowsDashes) {
    InstListEntry& e = entry(addr(9), deadPort(), QStringLiteral("QVDarvo"), QStringLiteral("5"));
    // A copy, because e refers to the entry in the list that the search would change.
    const InstListEntry before = e;
    EXPECT_FALSE(d_->fnc_ETH_FindInstrument());
    EXPECT_TRUE(items_.isEmpty());
    EXPECT_EQ(listText_, QStringLiteral("   ---"));
    EXPECT_EQ(e.sIPAdress, before.sIPAdress);
    EXPECT_FALSE(ui().busy());
}

TEST_F(FindInstrumentTest, NoMatchListsAllAndSaysNotSet) {
    SimInstrument& s = add(addr(2), "QVDarvo", "1");
    // Three serials from one address, none of them the 99 of the entry. All are offered in the
    // list, but neither the fields nor the stored address change.
    s.udpResponder->setAnswers({"V,QVDarvo,11,a\n", "V,QVDarvo,12,a\n", "V,QVDarvo,13,a\n"});
    InstListEntry& e = entry(addr(9), s.port, QStringLiteral("QVDarvo"), QStringLiteral("99"));
    EXPECT_FALSE(d_->fnc_ETH_FindInstrument());
    EXPECT_EQ(items_.size(), 3);
    EXPECT_EQ(listText_, QStringLiteral("->  Not set"));
    EXPECT_EQ(address_, QStringLiteral("untouched"));
    EXPECT_EQ(port_, QStringLiteral("untouched"));
    EXPECT_EQ(e.sIPAdress, addr(9));
    EXPECT_TRUE(errorLogText().isEmpty());
}

// The serials are compared as numbers: 012 in the entry matches the reply's 12, and the name x
// does not stand in the way. Address and model are taken over from the answer, while the serial
// keeps its stored form. The third answer has the same serial but is not listed, because the list
// ends at the match.
TEST_F(FindInstrumentTest, FirstMatchIsAdoptedAndEndsTheList) {
    SimInstrument& s = add(addr(2), "QVDarvo", "1");
    s.udpResponder->setAnswers({"V,QVDarvo,11,a\n", "V,QVDarvo,12,b\n", "V,QVDarvo,12,c\n"});
    InstListEntry& e = entry(addr(9), 1, QStringLiteral("x"), QStringLiteral("012"));
    e.lIPPort = s.port;
    EXPECT_TRUE(d_->fnc_ETH_FindInstrument());
    const QString head = addr(2) + QLatin1Char(';') + QString::number(s.port) + QLatin1Char(';');
    const QString line = head + QStringLiteral("V,QVDarvo,12,b");
    EXPECT_EQ(items_, (QStringList{head + QStringLiteral("V,QVDarvo,11,a"), line}));
    EXPECT_EQ(listText_, line);
    EXPECT_EQ(address_, addr(2));
    EXPECT_EQ(port_, QString::number(s.port));
    EXPECT_EQ(trimBlanks(e.sIPAdress), addr(2));
    EXPECT_EQ(trimBlanks(e.sDeviceName), QStringLiteral("QVDarvo"));
    EXPECT_EQ(e.sSerialNo, QStringLiteral("012"));
}

// The numbers fit shifting 999999 by the digits of the value and adding it: 999999000 + 123 for
// 123. Halves go to the even neighbour: 9999992.5 becomes 9999992, and 999999.5 becomes 1000000.
// For 1e20 the result would not fit into 64 bits, so there is none.
TEST(SyntheticSerial, OneComputationForDiscoveryAndOpening) {
    const struct {
        double v;
        std::optional<int64_t> serial;
    } cases[] = {
        {5, 9999995},         {0, 9999990},  {123, 999999123}, {-3, 999999},
        {1000, 9999991000LL}, {0.5, 1000000}, {2.5, 9999992},   {1e20, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(syntheticSerial(c.v), c.serial) << c.v;
}

}  // namespace
}  // namespace trevio::test

namespace trevio::test {
namespace {

TEST(EthSettings, DefaultsAndTheMaskOfTheServiceWord) {
    setEthDiscoveryAddress(QString());
    EXPECT_EQ(ethDiscoveryAddress(), QStringLiteral("255.255.255.255"));
    // Blanks around the address are removed when it is set.
    setEthDiscoveryAddress(QStringLiteral(" 127.255.255.255 "));
    EXPECT_EQ(ethDiscoveryAddress(), QStringLiteral("127.255.255.255"));

    setEthServiceWord(QString());
    const QString word = ethServiceWord();
    // The default word is checked by its form, three capital letters, and then used through the
    // variable, so the test does not depend on which word it is.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{3}$")).match(word).hasMatch());
    EXPECT_EQ(maskServiceWord(QStringLiteral(":SERV:MODE ") + word + QStringLiteral(";") + word),
              QStringLiteral(":SERV:MODE ***;***"));
    setEthServiceWord(QStringLiteral("QRS"));
    EXPECT_EQ(ethServiceWord(), QStringLiteral("QRS"));
    // The mask follows the word currently set: once it is QRS, the earlier word passes through
    // unchanged.
    EXPECT_EQ(maskServiceWord(word), word);
    // The word is shared by the whole program, so the default is restored for later tests.
    setEthServiceWord(QString());
}

}  // namespace
}  // namespace trevio::test
