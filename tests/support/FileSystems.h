// File systems that refuse writes, for the tests of every file the program
// writes: a small tmpfs mounted for a test's scope and filled up to a given
// room, and a piece of a test run under another user id
// (the tests run as root, and root writes even into a read-only file).
// The other user id is taken by the test's own thread only, not by a forked
// child: a child of a process with Qt's worker threads can wait for ever on
// a pool whose threads it no longer has.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace trevio::test {

class SmallDisk {
public:
    // Mounts a tmpfs of kib KiB on folder (made when missing). Needs root;
    // without it mounted() is false and reason() says why.
    explicit SmallDisk(const QString& folder, int kib = 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& reason() const { return reason_; }
    QString path(const QString& name) const { return folder_ + QLatin1Char('/') + name; }
    // Takes all room but roomBytes (a multiple of the page size) with a
    // filler file, or gives the room back.
    void fill(qint64 roomBytes = 0);
    void unfill();
    // The files on the disk apart from the filler.
    QStringList files() const;

private:
    QString folder_;
    QString reason_;
    bool mounted_ = false;
};

// The system's temporary folder ($TMPDIR) moved to folder (made when
// missing) while it lives, so that the program's private temporary folders
// are made there.
class TempFolderOfTest {
public:
    explicit TempFolderOfTest(const QString& folder);
    ~TempFolderOfTest();
    TempFolderOfTest(const TempFolderOfTest&) = delete;
    TempFolderOfTest& operator=(const TempFolderOfTest&) = delete;

    // The files in the program's private folders there ("trevio-" and 24
    // hex digits), each as "<folder>/<name>", their lock files left out.
    QStringList copies() const;

private:
    QString folder_;
    QByteArray saved_;
    bool wasSet_ = false;
};

// The other user id, and whether this process may switch to it.
constexpr unsigned kOtherUid = 65534;
bool canRunAsOtherUser();

// Runs body on this thread under kOtherUid after the paths in give (and
// everything below them) were handed to that user; returns the text body
// returned, or "failed: " and why. Root and the paths come back afterwards.
QString runAsOtherUser(const QStringList& give, const std::function<QString()>& body);

}  // namespace trevio::test
