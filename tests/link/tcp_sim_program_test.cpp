// The simulator program's network frontends, as a user tries the program
// without an instrument: trevio-sim --tcp PORT --udp --address 127.0.0.x is
// found by the discovery and serves the window's TCP link.
#include "tcp_sim_fixture.h"

#include <QProcess>

#include "link/EthCommon.h"
#include "support/ErrorLogFile.h"

namespace trevio::test {
namespace {

class TcpSimProgramTest : public EthTest {
protected:
    void TearDown() override {
        if (sim_.state() != QProcess::NotRunning) {
            sim_.terminate();
            if (!sim_.waitForFinished(5000)) sim_.kill();
        }
        EthTest::TearDown();
    }
    // Starts the program; true once it reports both frontends.
    bool start(const QStringList& args) {
        sim_.setProgram(QStringLiteral(TREVIO_SIM_PROGRAM));
        sim_.setArguments(args);
        sim_.start();
        QString out;
        while (!out.contains(QStringLiteral("udp ")) && sim_.waitForReadyRead(5000)) {
            out += QString::fromLocal8Bit(sim_.readAllStandardOutput());
        }
        output_ = out;
        return out.contains(QStringLiteral("tcp ")) && out.contains(QStringLiteral("udp "));
    }
    QProcess sim_;
    QString output_;
};

TEST_F(TcpSimProgramTest, FoundByDiscoveryAndOpenedOverTcp) {
    const int p = deadPort();
    ASSERT_TRUE(start({QStringLiteral("--model"), QStringLiteral("QVFosca"), QStringLiteral("--tcp"),
                       QString::number(p), QStringLiteral("--udp"), QStringLiteral("--address"),
                       QStringLiteral("127.0.0.7")}))
        << output_.toStdString();
    EXPECT_TRUE(output_.contains(QStringLiteral("tcp 127.0.0.7:%1").arg(p)));

    // The window recorded the instrument at another address.
    InstListEntry& e = entry(QStringLiteral("127.0.0.8"), p, QStringLiteral("QVFosca"), QString());
    Connection c(setupFor(QStringLiteral("QVFosca")));
    // The program's own limits and times, which no loaded machine overruns.
    c.setTimeouts({});
    EthDiscovery d(discoverySetupFor(c));
    d.setTimes({});
    d.attachTo(c);
    d.subETH_FindAllDevices(p);
    ASSERT_EQ(d.iEthDeviceCount, 0) << d.sUdpReplies.toStdString();
    EXPECT_EQ(trimBlanks(d.EthDeviceList[0].sIPAdress), QStringLiteral("127.0.0.7"));
    e.sSerialNo = d.EthDeviceList[0].sSerialNo;

    ASSERT_TRUE(c.fnc_Communication_open());
    EXPECT_EQ(trimBlanks(e.sIPAdress), QStringLiteral("127.0.0.7"));
    EXPECT_TRUE(c.fnc_Sendcmd(QStringLiteral("*idn?")).contains(QStringLiteral(",QVFosca,")));
    EXPECT_TRUE(c.fnc_Communication_close());
    EXPECT_TRUE(errorLogText().isEmpty());
}

TEST_F(TcpSimProgramTest, RefusesAnAddressOutsideLoopback) {
    sim_.setProgram(QStringLiteral(TREVIO_SIM_PROGRAM));
    sim_.setArguments({QStringLiteral("--tcp"), QStringLiteral("50000"), QStringLiteral("--address"),
                       QStringLiteral("192.0.2.1")});
    sim_.start();
    ASSERT_TRUE(sim_.waitForFinished(5000));
    EXPECT_NE(sim_.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(sim_.readAllStandardError()).contains(QStringLiteral("loopback")));
}

}  // namespace
}  // namespace trevio::test
