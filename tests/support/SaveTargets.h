// Names a save may be pointed at, made in the test's own folder: files that
// are no regular file (a FIFO, a link to one, and when the test runs as
// root a link to a character device node made there), which a save must
// refuse and leave as they are, and names a save writes as before (a link
// to a regular file, a link to a file not there yet, a new name).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace trevio::test {

class SaveTarget {
public:
    enum Kind { Fifo, LinkToFifo, LinkToDevice, LinkToFile, LinkToNothing, NewName };

    // Every kind this run can make: a device node only when the test runs
    // as root.
    static QList<Kind> kinds();
    // Whether a name of that kind is no regular file, which a save refuses.
    static bool refuses(Kind kind);
    // The kinds that are no regular file.
    static QList<Kind> refusedKinds();

    // Makes the name path of that kind. What a link leads to lies beside
    // it, named path and ".behind"; a regular file there holds olderBytes().
    // A FIFO is held open for reading while the target lives, so that a
    // writer's open of it never waits, and holds a megabyte, so that a
    // writer's file of up to that size goes in whole without a wait: what
    // it wrote shows in arrived().
    SaveTarget(Kind kind, QString path);
    ~SaveTarget();
    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;

    const char* what() const;
    // A short name of the kind for the names of files: "fifo", "fifo-link",
    // "device-link", "file-link", "dangling-link", "new".
    static QString tagOf(Kind kind);
    const QString& path() const { return path_; }
    // What the name leads to: path() itself when it is no link.
    const QString& behind() const { return behind_; }
    // The target is no regular file: a save refuses it.
    bool refused() const;

    // The name and what it leads to are as they were made: the same kind of
    // file, the same inode, a link with the same text.
    bool unchanged() const;
    // A link still, with the same text (a kind without a link: true).
    bool linkKept() const;
    // The bytes written into the FIFO since it was made.
    QByteArray arrived();
    // The bytes of the regular file the name leads to; empty when there is none.
    QByteArray written() const;

    static QByteArray olderBytes() { return "an older file of that name"; }

private:
    struct Node {
        bool exists = false;
        mode_t type = 0;
        dev_t dev = 0;
        ino_t ino = 0;
        QByteArray linkText;
        bool operator==(const Node&) const = default;
    };
    static Node nodeOf(const QString& path);

    Kind kind_;
    QString path_, behind_;
    Node name_, node_;
    int reader_ = -1;
};

// The new files of a save that were left in folder: hidden names a writer
// gives its file until it takes the target's name.
QStringList partialFiles(const QString& folder);

}  // namespace trevio::test
