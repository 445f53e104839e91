// Block faults of the simulator, as the bytes reach the program over each
// transport: headers that lie, ends other than LF CR, replies cut short or
// paused, a USB status in the middle, and which blocks they hit.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "SimBlockFaults.h"
#include "SimScreen.h"
#include "SimTraces.h"
#include "SimWire.h"

namespace trevio::sim::test {
namespace {

class Blocks : public ::testing::TestWithParam<Transport> {
protected:
    // A wire to a QVDarvo whose channel 1 trace has ten plain samples.
    void SetUp() override {
        wire_ = std::make_unique<Wire>(GetParam(), ModelTag::QVDarvo);
        if (!wire_->ready()) GTEST_SKIP() << "transport not available in this build";
        wire_->engine().traces().setRecordLength(10);
        wire_->send(":ACQ:PEAK OFF");
        wire_->send(":TRAC:SOUR CH1");
        wire_->sync();
        samples_ = traceFor(wire_->engine(), "CH1")->samples;
        ASSERT_EQ(samples_.size(), 10);
    }
    Wire& w() { return *wire_; }
    // Sets the faults as the text gives them (over USB through the driver
    // library's control, elsewhere on the engine).
    void setFaults(const QByteArray& spec) {
        if (GetParam() == Transport::Usb) {
            ASSERT_EQ(TestD2xx::instance().setBlockFaults(w().usbDevice(), spec.constData()), 1) << spec.toStdString();
            return;
        }
        SimBlockFaults f;
        QString error;
        ASSERT_TRUE(parseBlockFaults(spec, &f, &error)) << error.toStdString();
        w().engine().setBlockFaults(f);
    }
    // The bytes of one reply: expected.size() bytes, and whatever else the
    // instrument sent of it, which comes before the reply to an
    // identification asked next. That reply also shows the instrument has
    // handled the command, so that the next case's faults do not reach it,
    // however late a loaded machine lets the instrument get to it.
    QByteArray reply(const QByteArray& command, const QByteArray& expected) {
        w().send(command);
        QByteArray got = w().readCount(expected.size());
        const QByteArray after = w().query("*IDN?");
        const QByteArray id = w().engine().identification();
        EXPECT_TRUE(after.endsWith(id)) << after.toStdString();
        got += after.left(after.size() - id.size());
        return got;
    }
    QByteArray samples_;

private:
    std::unique_ptr<Wire> wire_;
};

TEST_P(Blocks, HeaderAndTerminatorFaults) {
    const QByteArray s = samples_;
    struct Case {
        const char* spec;
        QByteArray expected;
    };
    const Case cases[] = {
        {"", "#210" + s + "\n\r"},
        {"header=more:3", "#213" + s + "\n\r"},
        {"header=more", "#220" + s + "\n\r"},
        {"header=fewer:3", "#17" + s + "\n\r"},
        {"header=fewer:25", "#10" + s + "\n\r"},
        {"header=huge", "#9999999999" + s + "\n\r"},
        {"header=zero", "#0\n\r"},
        {"header=stray-lf", "\n#210" + s + "\n\r"},
        {"header=hash", "#2#10" + s + "\n\r"},
        {"terminator=cr", "#210" + s + "\r"},
        {"terminator=lf", "#210" + s + "\n"},
        {"terminator=crlf", "#210" + s + "\r\n"},
        {"terminator=junk", "#210" + s + QByteArray("\nZ#?\xff\x00\r", 7)},
        {"header=zero,terminator=cr", "#0\r"},
        {"cut=0", ""},
        {"cut=3", "#21"},
        {"cut=14", "#210" + s},
        {"cut=15,terminator=cr", "#210" + s + "\r"},
        {"cut=1000", "#210" + s + "\n\r"},
        {"header=stray-lf,cut=2", "\n#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        setFaults(c.spec);
        EXPECT_EQ(reply(":TRAC:DATA?", c.expected), c.expected);
    }
}

TEST_P(Blocks, PauseHoldsBackTheRestOfTheBlock) {
    // A long pause: the bytes before it come, the others not yet.
    setFaults("pause=6:60000");
    w().send(":TRAC:DATA?");
    EXPECT_EQ(w().readCount(6), "#210" + samples_.left(2));
    EXPECT_EQ(w().readFor(300), QByteArray());
    if (GetParam() == Transport::Usb) {
        EXPECT_EQ(TestD2xx::instance().info(w().usbDevice(), TREVIO_D2XX_INFO_PENDING), 10);
    }
}

TEST_P(Blocks, ShortPauseThenTheWholeBlock) {
    setFaults("pause=4:200");
    const QByteArray expected = "#210" + samples_ + "\n\r";
    EXPECT_EQ(reply(":TRAC:DATA?", expected), expected);
}

TEST_P(Blocks, UsbStatusAtAByte) {
    setFaults("usb-status=6:4");
    const QByteArray whole = "#210" + samples_ + "\n\r";
    if (GetParam() != Transport::Usb) {
        // Only the USB driver has a status to report.
        EXPECT_EQ(reply(":TRAC:DATA?", whole), whole);
        return;
    }
    w().send(":TRAC:DATA?");
    // The reads deliver the six bytes before the status, then one read
    // reports it, then the rest comes.
    QByteArray got;
    QByteArray part;
    while (got.size() < 6) {
        ASSERT_EQ(w().usbRead(&part, 100), 0u);
        got += part;
    }
    EXPECT_EQ(got, whole.left(6));
    EXPECT_EQ(w().usbRead(&part, 100), 4u);
    EXPECT_EQ(part, QByteArray());
    EXPECT_EQ(w().readCount(whole.size() - 6), whole.mid(6));
}

TEST_P(Blocks, FaultsHitTheChosenBlocksOnly) {
    const QByteArray normal = "#210" + samples_ + "\n\r";
    // The first CH2 block only: channel 1 before and after it is untouched.
    setFaults("header=zero,for=CH2,count=1");
    EXPECT_EQ(reply(":TRAC:DATA?", normal), normal);
    w().send(":TRAC:SOUR CH2");
    w().sync();
    const QByteArray ch2 = "#210" + traceFor(w().engine(), "CH2")->samples + "\n\r";
    EXPECT_EQ(reply(":TRAC:DATA?", "#0\n\r"), QByteArray("#0\n\r"));
    EXPECT_EQ(reply(":TRAC:DATA?", ch2), ch2);

    // The screen picture only.
    setFaults("cut=10,for=HCOP");
    EXPECT_EQ(reply(":TRAC:DATA?", ch2), ch2);
    const QByteArray picture = screenPicture(w().engine());
    const QByteArray head = "#" + QByteArray::number(QByteArray::number(picture.size()).size()) +
                            QByteArray::number(picture.size());
    EXPECT_EQ(reply(":HCOP:DATA?", (head + picture).left(10)), (head + picture).left(10));

    // Every block, twice.
    setFaults("terminator=lf,count=2");
    const QByteArray lf = ch2.chopped(2) + "\n";
    for (int i = 0; i < 2; ++i) EXPECT_EQ(reply(":TRAC:DATA?", lf), lf);
    EXPECT_EQ(reply(":TRAC:DATA?", ch2), ch2);
}

TEST_P(Blocks, RepliesOtherThanBlocksAreLeftAlone) {
    setFaults("cut=2,terminator=cr");
    EXPECT_EQ(w().query(":TRAC:SOUR?"), QByteArray("CH1"));
    EXPECT_EQ(w().query(":ACQ:STAT?"), QByteArray("RUN"));
}

INSTANTIATE_TEST_SUITE_P(Transports, Blocks, ::testing::Values(Transport::Pty, Transport::Tcp, Transport::Usb),
                         transportParamName);

TEST(BlockFaultText, ReadsEveryItemAndRefusesBadOnes) {
    SimBlockFaults f;
    QString error;
    ASSERT_TRUE(parseBlockFaults("cut=12, header=fewer:4 ,pause=3:250,terminator=junk,usb-status=7,for=zch1,count=2",
                                 &f, &error))
        << error.toStdString();
    EXPECT_EQ(f.cutAfter, 12);
    EXPECT_EQ(f.header, BlockHeaderFault::Fewer);
    EXPECT_EQ(f.headerDelta, 4);
    EXPECT_EQ(f.pauseAt, 3);
    EXPECT_EQ(f.pauseMs, 250);
    EXPECT_EQ(f.terminator, BlockTerminator::JunkCr);
    EXPECT_EQ(f.usbStatusAt, 7);
    EXPECT_EQ(f.usbStatus, 4u);
    EXPECT_EQ(f.source, QByteArray("ZCH1"));
    EXPECT_EQ(f.count, 2);

    for (const char* bad : {"cut=-1", "cut=", "header=sideways", "header=huge:3", "pause=5", "pause=a:1",
                            "terminator=cr lf", "usb-status=3:0", "count=-2", "colour=red", "cut"}) {
        SCOPED_TRACE(bad);
        SimBlockFaults kept = f;
        EXPECT_FALSE(parseBlockFaults(bad, &kept, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(kept.cutAfter, 12);  // nothing changed
        EXPECT_EQ(kept.terminator, BlockTerminator::JunkCr);
    }
}

TEST(BlockFaultText, D2xxConfigurationLineCarriesFaults) {
    TestD2xx& d = TestD2xx::instance();
    if (!d.available()) GTEST_SKIP() << "test D2XX library not built";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devices.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# model;serial;description;block faults\nQVDarvo;CONF1;Trevio USB;header=hash,terminator=cr\n");
    f.close();
    ASSERT_EQ(d.loadConfig(QFile::encodeName(path).constData()), 1);
    // The device just added is the last one.
    int index = 0;
    while (d.engine(index + 1)) ++index;
    auto* engine = static_cast<SimEngine*>(d.engine(index));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->blockFaults().header, BlockHeaderFault::HashInside);
    EXPECT_EQ(engine->blockFaults().terminator, BlockTerminator::Cr);
    EXPECT_EQ(d.setBlockFaults(index, "header=nonsense"), 0);
    EXPECT_EQ(engine->blockFaults().header, BlockHeaderFault::HashInside);
    EXPECT_EQ(d.setBlockFaults(index, ""), 1);
    EXPECT_FALSE(engine->blockFaults().any());
}

}  // namespace
}  // namespace trevio::sim::test
