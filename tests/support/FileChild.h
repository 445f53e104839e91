// A second program writing files as Trevio does (trevio-file-child), run by
// a test so that it can be killed half-way: while it writes, or, run under
// strace, stopped at the rename that would give its new file (whole, and
// under a name of its own by then) the target's name.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace trevio::test {

class FileChild {
public:
    FileChild() = default;
    ~FileChild();
    FileChild(const FileChild&) = delete;
    FileChild& operator=(const FileChild&) = delete;

    // Starts the program with args; false when it did not start or did not
    // say its process id.
    bool start(const QStringList& args);
    // The same under strace, which stops the program when it calls rename,
    // before the rename is done. False when strace is missing (see
    // straceMissing()) or the program did not start.
    bool startStoppedAtRename(const QStringList& args);
    static bool straceMissing();

    // Waits until the program has printed a line that starts with start and
    // returns it; empty when it ended or said nothing more within a minute
    // (output() then has what it printed).
    QByteArray waitForLine(const QByteArray& start);
    // Ends the program with SIGKILL and waits until it is gone.
    void kill();
    const QByteArray& output() const { return out_; }

private:
    bool started();
    QByteArray lineStartingWith(const QByteArray& start) const;

    QProcess process_;
    QByteArray out_;
    qint64 pid_ = 0;
};

}  // namespace trevio::test
