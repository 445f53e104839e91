#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Runs trevio-sim with the given arguments; returns after its first output
// lines (or its end).
class SimProgram {
public:
    explicit SimProgram(const QStringList& args) {
        process_.setProgram(QStringLiteral(TREVIO_SIM_PROGRAM));
        process_.setArguments(args);
        process_.start();
    }
    ~SimProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Reads stdout until it holds `lines` lines.
    QString output(int lines) {
        while (out_.count('\n') < lines && process_.waitForReadyRead(5000)) {
            out_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        }
        out_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        return out_;
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QString out_;
};

int openTerminal(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

// Sends text; reads until the reply ends in LF CR, or has `count` bytes
// when count is given, or until gapMs without a byte.
QByteArray query(int fd, const QByteArray& text, int gapMs = 2000, qsizetype count = -1) {
    for (char c : text) {
        EXPECT_EQ(::write(fd, &c, 1), 1);
    }
    QByteArray got;
    while (count < 0 ? !got.endsWith("\n\r") : got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, gapMs) <= 0) {
            break;
        }
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, n);
        }
    }
    return got;
}

TEST(SimProgram, ServesOnALinkedTerminalUntilTerminated) {
    QTemporaryDir dir;
    const QString com5 = QDir(dir.path()).filePath(QStringLiteral("COM5"));
    SimProgram sim({QStringLiteral("--model"), QStringLiteral("qvborla_2"), QStringLiteral("--link"), com5,
                    QStringLiteral("--stop-polls"), QStringLiteral("1"), QStringLiteral("--silence"),
                    QStringLiteral("--fault-for"), QStringLiteral("*IDN?"), QStringLiteral("--fault-count"),
                    QStringLiteral("1")});
    const QString out = sim.output(2);
    ASSERT_TRUE(out.startsWith(QStringLiteral("QVBorla_2 on /dev/pts/"))) << out.toStdString();
    ASSERT_TRUE(QFileInfo(com5).isSymLink()) << out.toStdString();

    const int fd = ::open(QFile::encodeName(com5).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    EXPECT_EQ(query(fd, "*idn?\r", 300), QByteArray());  // the first identification goes unanswered
    EXPECT_TRUE(query(fd, "*idn?\r").startsWith("VORLAN,QVBorla-2,"));
    query(fd, ":ACQ:STAT STOP\r", 50);
    EXPECT_EQ(query(fd, ":ACQ:STAT?\r"), QByteArray("STOP\n\r"));
    EXPECT_EQ(query(fd, ":ACQ:STAT?\r"), QByteArray("COMP\n\r"));
    ::close(fd);

    sim.process().terminate();
    ASSERT_TRUE(sim.process().waitForFinished(5000));
    EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process().exitCode(), 0);
    EXPECT_FALSE(QFileInfo(com5).isSymLink());
}

// A second simulator given the link that a running one serves refuses it
// in one line naming the link and its terminal, and serves nothing; the
// first goes on behind the link. A link its owner no longer holds (here
// one put back by hand) stays when the owner ends.
TEST(SimProgram, ALinkThatARunningSimulatorServesIsRefused) {
    QTemporaryDir dir;
    const QString com3 = QDir(dir.path()).filePath(QStringLiteral("COM3"));
    SimProgram first({QStringLiteral("--model"), QStringLiteral("QVDarvo"), QStringLiteral("--link"), com3});
    const QString out = first.output(2);
    const QString terminal = out.section(QStringLiteral(" on "), 1).section('\n', 0, 0);
    ASSERT_TRUE(terminal.startsWith(QStringLiteral("/dev/pts/"))) << out.toStdString();
    ASSERT_EQ(QFileInfo(com3).symLinkTarget(), terminal);

    SimProgram second({QStringLiteral("--model"), QStringLiteral("QVFosca"), QStringLiteral("--link"), com3});
    ASSERT_TRUE(second.process().waitForFinished(5000));
    EXPECT_NE(second.process().exitCode(), 0);
    EXPECT_EQ(second.output(0), QString());
    const QString refusal = QString::fromLocal8Bit(second.process().readAllStandardError());
    EXPECT_EQ(refusal.count('\n'), 1) << refusal.toStdString();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("trevio-sim: ") + com3 + QStringLiteral(" leads to ") + terminal))
        << refusal.toStdString();

    EXPECT_EQ(QFileInfo(com3).symLinkTarget(), terminal);
    const int fd = openTerminal(com3);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(query(fd, "*idn?\r").startsWith("VORLAN,QVDarvo,"));
    ::close(fd);

    // The link repointed meanwhile is no longer the first simulator's.
    ASSERT_TRUE(QFile::remove(com3));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), com3));
    first.process().terminate();
    ASSERT_TRUE(first.process().waitForFinished(5000));
    EXPECT_EQ(first.process().exitCode(), 0);
    EXPECT_EQ(QFileInfo(com3).symLinkTarget(), QStringLiteral("/dev/null"));
}

TEST(SimProgram, HelpAndBadArguments) {
    {
        SimProgram sim({QStringLiteral("--help")});
        ASSERT_TRUE(sim.process().waitForFinished(5000));
        const QString help = sim.output(0);
        EXPECT_EQ(sim.process().exitCode(), 0);
        for (const char* word : {"--model", "--link", "--pause", "--silence", "QVElsin_2", "--record-length", "--xy", "--pod",
                                 "--block-cut", "--block-header", "--block-pause", "--block-terminator", "--block-for",
                                 "--block-count", "--block-fault", "stray-lf", "usb-status=K"}) {
            EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
        }
    }
    for (const QStringList& args : {QStringList{QStringLiteral("--model"), QStringLiteral("QVNone")},
                                    QStringList{QStringLiteral("--pause"), QStringLiteral("soon")},
                                    QStringList{QStringLiteral("--silence"), QStringLiteral("--garbage")},
                                    QStringList{QStringLiteral("--record-length"), QStringLiteral("0")},
                                    QStringList{QStringLiteral("--block-header"), QStringLiteral("sideways")},
                                    QStringList{QStringLiteral("--block-pause"), QStringLiteral("5")},
                                    QStringList{QStringLiteral("--block-fault"), QStringLiteral("cut=x")}}) {
        SimProgram sim(args);
        ASSERT_TRUE(sim.process().waitForFinished(5000));
        EXPECT_NE(sim.process().exitCode(), 0) << args.join(' ').toStdString();
    }
}

TEST(SimProgram, StartsInTheXyDisplay) {
    QTemporaryDir dir;
    const QString com7 = QDir(dir.path()).filePath(QStringLiteral("COM7"));
    SimProgram sim({QStringLiteral("--xy"), QStringLiteral("--link"), com7});
    const QString out = sim.output(2);
    ASSERT_TRUE(QFileInfo(com7).isSymLink()) << out.toStdString();
    const int fd = openTerminal(com7);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(query(fd, ":DISP:FORM?\r"), QByteArray("XY\n\r"));
    EXPECT_EQ(query(fd, ":CHAN2:STAT?\r"), QByteArray("ON\n\r"));
    ::close(fd);
}

TEST(SimProgram, TracesAndBlockFaultsFromTheCommandLine) {
    QTemporaryDir dir;
    const QString com6 = QDir(dir.path()).filePath(QStringLiteral("COM6"));
    SimProgram sim({QStringLiteral("--model"), QStringLiteral("QVCendo_2"), QStringLiteral("--pod"),
                    QStringLiteral("--record-length"), QStringLiteral("10"), QStringLiteral("--link"), com6,
                    QStringLiteral("--block-header"), QStringLiteral("hash"), QStringLiteral("--block-terminator"),
                    QStringLiteral("cr"), QStringLiteral("--block-for"), QStringLiteral("POD1")});
    const QString out = sim.output(2);
    ASSERT_TRUE(QFileInfo(com6).isSymLink()) << out.toStdString();
    const int fd = openTerminal(com6);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(query(fd, ":TRAC:SOUR:CAT?\r"), QByteArray("CH1,POD1\n\r"));
    // Channel 1 untouched, the pod's block with its faults.
    const QByteArray ch1 = query(fd, ":TRAC:DATA?\r", 2000, 4 + 10 + 2);
    EXPECT_TRUE(ch1.startsWith("#210")) << ch1.toStdString();
    EXPECT_TRUE(ch1.endsWith("\n\r"));
    query(fd, ":TRAC:SOUR POD1\r", 50);
    const QByteArray pod = query(fd, ":TRAC:DATA?\r", 2000, 5 + 10 + 1);
    EXPECT_TRUE(pod.startsWith("#2#10")) << pod.toStdString();
    EXPECT_EQ(pod.size(), 16);
    EXPECT_TRUE(pod.endsWith("\r"));
    ::close(fd);
}

}  // namespace
