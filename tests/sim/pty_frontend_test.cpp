#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "PtyFrontend.h"
#include "SimEngine.h"
#include "SimSerialInstrument.h"

namespace trevio::sim {
namespace {

using Clock = std::chrono::steady_clock;

// The program's side of the line: the slave device opened like a serial port.
class Port {
public:
    explicit Port(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) {
            termios t{};
            tcgetattr(fd_, &t);
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~Port() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool isOpen() const { return fd_ >= 0; }

    // One write call per byte, as the serial transport writes.
    void writeBytes(const QByteArray& bytes) {
        for (char c : bytes) {
            ASSERT_EQ(::write(fd_, &c, 1), 1);
        }
    }
    // Reads until the reply ends in LF CR, or until timeoutMs without a byte.
    // The limits of the reads below are far above what a reply takes on a
    // loaded machine: a read ends as soon as what it waits for has come.
    QByteArray readReply(int timeoutMs = 10000) { return readUntil([](const QByteArray& r) { return r.endsWith("\n\r"); }, timeoutMs); }
    QByteArray readCount(qsizetype n, int timeoutMs = 10000) {
        return readUntil([n](const QByteArray& r) { return r.size() >= n; }, timeoutMs);
    }
    // Everything that arrives within ms.
    QByteArray readFor(int ms) {
        return readUntil([](const QByteArray&) { return false; }, ms);
    }

private:
    template <typename Done>
    QByteArray readUntil(Done done, int gapMs) {
        QByteArray got;
        while (!done(got)) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, gapMs) <= 0) {
                break;
            }
            char buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, n);
            }
        }
        return got;
    }
    int fd_ = -1;
};

TEST(PtyFrontend, BytesReachTheEngineAndRepliesComeBackFramed) {
    SimEngine engine(ModelTag::QVArlen_2);
    PtyFrontend pty(engine);
    ASSERT_TRUE(pty.start()) << pty.errorString().toStdString();
    EXPECT_TRUE(pty.slavePath().startsWith(QStringLiteral("/dev/pts/")));

    Port port(pty.slavePath());
    ASSERT_TRUE(port.isOpen());
    port.writeBytes("*idn?\r\r");
    EXPECT_EQ(port.readReply(), engine.identification() + "\n\r");

    // Commands are answered by nothing; the next query's reply follows.
    port.writeBytes(":SYST:LOCK ON\r:ACQ:STAT STOP\r:ACQ:STAT?\r");
    EXPECT_EQ(port.readReply(), QByteArray("COMP\n\r"));
    EXPECT_TRUE(engine.keysLocked());
    EXPECT_EQ(engine.receivedLines(),
              (std::vector<QByteArray>{"*idn?", ":SYST:LOCK ON", ":ACQ:STAT STOP", ":ACQ:STAT?"}));
    EXPECT_EQ(engine.receivedBytes(), QByteArray("*idn?\r\r:SYST:LOCK ON\r:ACQ:STAT STOP\r:ACQ:STAT?\r"));
}

TEST(PtyFrontend, LinkLeadsToTheTerminalAndGoesAway) {
    QTemporaryDir dir;
    const QString com3 = QDir(dir.path()).filePath(QStringLiteral("COM3"));
    const QString com4 = QDir(dir.path()).filePath(QStringLiteral("COM4"));
    QFile::link(QStringLiteral("/nonexistent"), com3);  // a stale link from an earlier run
    {
        QFile plain(com4);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    SimEngine engine;
    {
        PtyFrontend pty(engine);
        ASSERT_TRUE(pty.start());
        ASSERT_TRUE(pty.createLink(com3)) << pty.errorString().toStdString();
        EXPECT_EQ(QFileInfo(com3).symLinkTarget(), pty.slavePath());
        EXPECT_FALSE(pty.createLink(com4));  // not a link: left alone
        EXPECT_TRUE(QFileInfo(com4).isFile());

        Port port(com3);
        ASSERT_TRUE(port.isOpen());
        port.writeBytes(":SYST:ELIST?\r");
        EXPECT_EQ(port.readReply(), QByteArray("0,\"NO ERROR\"\n\r"));
    }
    EXPECT_FALSE(QFileInfo(com3).isSymLink());
    EXPECT_TRUE(QFileInfo(com4).isFile());
}

TEST(PtyFrontend, ReplyLongerThanTheTerminalBufferArrivesWhole) {
    SimEngine engine;
    SimFaults f;
    f.reply = ReplyFault::Flood;
    f.floodBytes = 100000;
    engine.setFaults(f);
    PtyFrontend pty(engine);
    ASSERT_TRUE(pty.start());
    Port port(pty.slavePath());
    port.writeBytes("*idn?\r");
    const QByteArray got = port.readCount(100000);
    EXPECT_EQ(got.size(), 100000);
    EXPECT_FALSE(got.contains('\n'));
}

TEST(PtyFrontend, PauseHoldsBackTheRestOfTheReply) {
    SimEngine engine;
    SimFaults f;
    f.reply = ReplyFault::Pause;
    f.pauseMs = 1500;
    engine.setFaults(f);
    PtyFrontend pty(engine);
    ASSERT_TRUE(pty.start());
    Port port(pty.slavePath());
    port.writeBytes(":ACQ:STAT?\r");
    // The first part comes at once, the rest only after the pause (ten times
    // as long as the look for it).
    const QByteArray first = port.readCount(1);
    EXPECT_EQ(first, QByteArray("R"));
    EXPECT_EQ(port.readFor(150), QByteArray());
    EXPECT_EQ(first + port.readReply(), QByteArray("RUN\n\r"));
}

TEST(PtyFrontend, StopEndsAPendingPauseAndCanRestart) {
    SimEngine engine;
    SimFaults f;
    f.reply = ReplyFault::Pause;
    f.pauseMs = 60000;
    engine.setFaults(f);
    PtyFrontend pty(engine);
    ASSERT_TRUE(pty.start());
    {
        Port port(pty.slavePath());
        port.writeBytes("*idn?\r");
        ASSERT_TRUE(engine.waitForLines(1, 2000));
        auto stopped = std::async(std::launch::async, [&] { pty.stop(); });
        ASSERT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_FALSE(pty.isRunning());
        pty.stop();  // a second stop does nothing
    }
    engine.setFaults({});
    ASSERT_TRUE(pty.start());
    Port port(pty.slavePath());
    port.readFor(50);  // the first half of the interrupted reply may still be queued
    port.writeBytes(":SYST:LOCK?\r");
    EXPECT_TRUE(port.readReply().endsWith("OFF\n\r"));
}

TEST(PtyFrontend, ServesAgainAfterTheProgramReopensThePort) {
    SimEngine engine;
    PtyFrontend pty(engine);
    ASSERT_TRUE(pty.start());
    for (int i = 0; i < 3; ++i) {
        Port port(pty.slavePath());
        port.writeBytes(":SYST:LOCK?\r");
        EXPECT_EQ(port.readReply(), QByteArray("OFF\n\r")) << "round " << i;
    }
    EXPECT_EQ(engine.receivedLines().size(), 3u);
}

TEST(SimSerialInstrument, ComPortLinkInTheFolderAndSwitchingOff) {
    QTemporaryDir dir;
    SimSerialInstrument inst(ModelTag::QVElsin_2, dir.path(), 7);
    ASSERT_TRUE(inst.isReady()) << inst.errorString().toStdString();
    EXPECT_EQ(inst.linkPath(), QDir(dir.path()).filePath(QStringLiteral("COM7")));

    Port port(inst.linkPath());
    port.writeBytes("*idn?\r");
    EXPECT_TRUE(port.readReply().startsWith("VORLAN,QVElsin-2,"));

    inst.switchOff();
    port.writeBytes(":SYST:LOCK?\r");
    EXPECT_TRUE(port.readFor(200).isEmpty());
    ASSERT_TRUE(inst.switchOn());
    EXPECT_EQ(port.readReply(), QByteArray("OFF\n\r"));
}

}  // namespace
}  // namespace trevio::sim
