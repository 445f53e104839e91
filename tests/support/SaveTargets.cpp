/*
 * Creates a file name of a chosen kind, notes what the file system holds there, and later tells
 * whether a save left it alone. The constructor makes the file behind the name first, then the
 * link, then opens a FIFO's reading end, and takes its two snapshots last. unchanged and linkKept
 * compare fresh snapshots with those, while arrived and written fetch the bytes a save delivered.
 * A step that fails while the target is made is reported as a test failure, and the construction
 * goes on.
 */
#include "support/SaveTargets.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "support/TestEnv.h"

namespace trevio::test {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// What a FIFO holds before its writer waits: the most an unprivileged
// process may give a pipe by default.
constexpr int kFifoRoom = 1 << 20;

}  // namespace

QList<SaveTarget::Kind> SaveTarget::kinds() {
    QList<Kind> out{Fifo, LinkToFifo};
    if (::geteuid() == 0) out << LinkToDevice;
    out << LinkToFile << LinkToNothing << NewName;
    return out;
}

bool SaveTarget::refuses(Kind kind) { return kind == Fifo || kind == LinkToFifo || kind == LinkToDevice; }

QList<SaveTarget::Kind> SaveTarget::refusedKinds() {
    QList<Kind> out;
    for (Kind k : kinds())
        if (refuses(k)) out << k;
    return out;
}

SaveTarget::SaveTarget(Kind kind, QString path) : kind_(kind), path_(std::move(path)) {
    const bool link = kind == LinkToFifo || kind == LinkToDevice || kind == LinkToFile || kind == LinkToNothing;
    // Without a link both paths are equal, so the later steps can use behind_ for every kind.
    behind_ = link ? path_ + QStringLiteral(".behind") : path_;
    // Removes a link itself and not what it leads to, hence the second removal. A name left from
    // an earlier run would make mkfifo, mknod or symlink fail.
    QFile::remove(path_);
    if (link) QFile::remove(behind_);
    switch (kind) {
    case Fifo:
    case LinkToFifo:
        EXPECT_EQ(::mkfifo(native(behind_).constData(), 0600), 0) << behind_.toStdString();
        break;
    case LinkToDevice:
        // The null device's numbers, as a node of the test's own folder.
        EXPECT_EQ(::mknod(native(behind_).constData(), S_IFCHR | 0666, makedev(1, 3)), 0)
            << behind_.toStdString() << ": " << std::strerror(errno);
        break;
    case LinkToFile: writeFileBytes(behind_, olderBytes()); break;
    // Nothing is made behind these names, so their snapshot says the file does not exist, and
    // unchanged turns false as soon as a save writes it.
    case LinkToNothing:
    case NewName: break;
    }
    // A relative link, as a user makes one beside the file.
    if (link) {
        EXPECT_EQ(::symlink(native(QFileInfo(behind_).fileName()).constData(), native(path_).constData()), 0);
    }
    if (kind == Fifo || kind == LinkToFifo) {
        // Without O_NONBLOCK this open would wait for a writer, and a read of the empty FIFO in
        // arrived could wait as well.
        reader_ = ::open(native(behind_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Room for a whole file of a megabyte (a printed page), so that a
        // writer that writes one into the FIFO ends instead of waiting for
        // the test to read.
        if (reader_ >= 0) {
            EXPECT_GE(::fcntl(reader_, F_SETPIPE_SZ, kFifoRoom), kFifoRoom) << std::strerror(errno);
        }
    }
    name_ = nodeOf(path_);
    node_ = nodeOf(behind_);
}

SaveTarget::~SaveTarget() {
    if (reader_ >= 0) ::close(reader_);
}

const char* SaveTarget::what() const {
    switch (kind_) {
    case Fifo: return "a FIFO";
    case LinkToFifo: return "a link to a FIFO";
    case LinkToDevice: return "a link to a character device";
    case LinkToFile: return "a link to a regular file";
    case LinkToNothing: return "a link to a file not there yet";
    case NewName: return "a new name";
    }
    return "";
}

QString SaveTarget::tagOf(Kind kind) {
    switch (kind) {
    case Fifo: return QStringLiteral("fifo");
    case LinkToFifo: return QStringLiteral("fifo-link");
    case LinkToDevice: return QStringLiteral("device-link");
    case LinkToFile: return QStringLiteral("file-link");
    case LinkToNothing: return QStringLiteral("dangling-link");
    case NewName: return QStringLiteral("new");
    }
    return QString();
}

bool SaveTarget::refused() const { return refuses(kind_); }

SaveTarget::Node SaveTarget::nodeOf(const QString& path) {
    Node n;
    struct stat st {};
    // lstat looks at the name itself and does not follow a link. A missing name gives the default
    // node, so two missing names compare equal.
    if (::lstat(native(path).constData(), &st) != 0) return n;
    n.exists = true;
    n.type = st.st_mode & S_IFMT;
    n.dev = st.st_dev;
    n.ino = st.st_ino;
    if (S_ISLNK(st.st_mode)) {
        char text[4096];
        // readlink writes no closing zero, so the length has to come from its result.
        const ssize_t k = ::readlink(native(path).constData(), text, sizeof text);
        if (k > 0) n.linkText = QByteArray(text, qsizetype(k));
    }
    return n;
}

// Contents are not compared: bytes written in place into the FIFO or the file leave this true and
// show in arrived or written.
bool SaveTarget::unchanged() const { return nodeOf(path_) == name_ && nodeOf(behind_) == node_; }

// A save that renames its new file over the link makes this false, since the type and the inode
// are compared along with the link's text.
bool SaveTarget::linkKept() const { return behind_ == path_ || nodeOf(path_) == name_; }

QByteArray SaveTarget::arrived() {
    QByteArray out;
    if (reader_ < 0) return out;
    char piece[4096];
    ssize_t k;
    while ((k = ::read(reader_, piece, sizeof piece)) > 0) out.append(piece, qsizetype(k));
    return out;
}

QByteArray SaveTarget::written() const {
    struct stat st {};
    // Follows links, and lets only a regular file through to the read, which could wait on a FIFO.
    if (::stat(native(behind_).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return readFileBytes(behind_);
}

QStringList partialFiles(const QString& folder) {
    // The names start with a dot, so they are listed only with QDir::Hidden; QDir::System adds
    // entries such as FIFOs.
    return QDir(folder).entryList({QStringLiteral(".trevio-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

}  // namespace trevio::test
