#include "support/FileChild.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/types.h>

namespace trevio::test {

namespace {

constexpr int kPatienceMs = 60000;

QString strace() { return QStandardPaths::findExecutable(QStringLiteral("strace")); }

// The state letter of /proc/<pid>/stat ('Z' for a process that has ended
// and is not yet reaped); 0 once it is gone.
char processState(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : 0;
}

}  // namespace

FileChild::~FileChild() {
    if (process_.state() != QProcess::NotRunning) kill();
}

bool FileChild::start(const QStringList& args) {
    process_.start(QStringLiteral(TREVIO_FILE_CHILD), args);
    return started();
}

bool FileChild::straceMissing() { return strace().isEmpty(); }

bool FileChild::startStoppedAtRename(const QStringList& args) {
    if (straceMissing()) return false;
    // The rename is not done (it would fail with EINTR) and the program
    // stops instead; it never goes on.
    const QString calls = QStringLiteral("rename,renameat,renameat2");
    process_.start(strace(), QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                                         QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                         QStringLiteral("trace=") + calls, QStringLiteral("-e"),
                                         QStringLiteral("inject=") + calls + QStringLiteral(":error=EINTR:signal=STOP"),
                                         QStringLiteral(TREVIO_FILE_CHILD)} +
                                 args);
    return started();
}

bool FileChild::started() {
    if (!process_.waitForStarted(kPatienceMs)) return false;
    pid_ = waitForLine("pid ").mid(4).toLongLong();
    return pid_ > 0;
}

QByteArray FileChild::lineStartingWith(const QByteArray& start) const {
    const QList<QByteArray> lines = out_.split('\n');
    // The last piece is a line not yet ended.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].startsWith(start)) return lines[i];
    return QByteArray();
}

QByteArray FileChild::waitForLine(const QByteArray& start) {
    QDeadlineTimer deadline(kPatienceMs);
    while (lineStartingWith(start).isEmpty()) {
        const bool more = process_.waitForReadyRead(int(deadline.remainingTime()));
        out_ += process_.readAllStandardOutput();
        if (!more) break;
    }
    return lineStartingWith(start);
}

void FileChild::kill() {
    if (pid_ > 0) ::kill(pid_t(pid_), SIGKILL);
    process_.kill();
    process_.waitForFinished(kPatienceMs);
    // strace ends with the program it traced; the program is gone once its
    // entry in /proc is.
    QDeadlineTimer deadline(kPatienceMs);
    while (pid_ > 0 && processState(pid_) != 0 && processState(pid_) != 'Z' && !deadline.hasExpired())
        QThread::msleep(1);
    pid_ = 0;
}

}  // namespace trevio::test
