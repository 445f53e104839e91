/*
 * Gives tests file system conditions that are hard to get otherwise: a disk that runs full, a
 * temporary folder of their own, and file access as another user. The small disk and the user
 * switch need root and report in words when they cannot be had. The disk and the TMPDIR setting
 * last as long as their objects, whose destructors undo them; the user switch lasts for one call
 * of the function passed in.
 */
#include "support/FileSystems.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevio::test {

namespace {

constexpr const char* kFiller = ".filler";

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The root is changed by itself because the iterator lists only what lies below it. lchown changes
// a symbolic link and not its target, so nothing outside the tree is touched through a link. The
// uid serves as the group id too.
void chownTree(const QString& root, unsigned uid) {
    ::lchown(native(root).constData(), uid, uid);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) ::lchown(native(it.next()).constData(), uid, uid);
}

}  // namespace

SmallDisk::SmallDisk(const QString& folder, int kib) : folder_(folder) {
    if (::geteuid() != 0) {
        reason_ = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    QDir().mkpath(folder_);
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    if (::mount("tmpfs", native(folder_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        reason_ = QStringLiteral("cannot mount a tmpfs on %1: %2").arg(folder_, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Set only after a successful mount, and the destructor unmounts only then.
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree even while a file on it is still open.
    if (mounted_) ::umount2(native(folder_).constData(), MNT_DETACH);
}

void SmallDisk::fill(qint64 roomBytes) {
    const int fd = ::open(native(path(QLatin1String(kFiller))).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const QByteArray page(4096, 'f');
    // Writes until the disk takes no more; the filler is then cut back to leave the room asked
    // for. A filler of 65536 bytes with roomBytes 4096 ends at 61440, and a room larger than the
    // filler empties it.
    while (::write(fd, page.constData(), size_t(page.size())) > 0) {
    }
    struct stat st {};
    if (roomBytes > 0 && ::fstat(fd, &st) == 0) ::ftruncate(fd, std::max<off_t>(0, st.st_size - roomBytes));
    ::close(fd);
}

void SmallDisk::unfill() { QFile::remove(path(QLatin1String(kFiller))); }

QStringList SmallDisk::files() const {
    QStringList names = QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll(QLatin1String(kFiller));
    return names;
}

TempFolderOfTest::TempFolderOfTest(const QString& folder) : folder_(folder) {
    QDir().mkpath(folder_);
    // Kept apart from the value because qgetenv gives an empty result both for an unset variable
    // and for one set to nothing.
    wasSet_ = qEnvironmentVariableIsSet("TMPDIR");
    saved_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder_));
}

TempFolderOfTest::~TempFolderOfTest() {
    if (wasSet_) qputenv("TMPDIR", saved_);
    else qunsetenv("TMPDIR");
}

QStringList TempFolderOfTest::copies() const {
    QStringList out;
    const QDir base(folder_);
    // Looks one level down only and gives names such as "trevio-x/data.csv", leaving out the lock
    // files.
    for (const QString& d : base.entryList({QStringLiteral("trevio-*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& f : QDir(base.filePath(d)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            if (f != QLatin1String(".lock")) out << d + QLatin1Char('/') + f;
    return out;
}

bool canRunAsOtherUser() { return ::geteuid() == 0; }

QString runAsOtherUser(const QStringList& give, const std::function<QString()>& body) {
    if (!canRunAsOtherUser()) return QStringLiteral("failed: switching the user needs root");
    for (const QString& p : give) chownTree(p, kOtherUid);
    // The kernel keeps the ids per thread; the raw calls change them for this
    // thread only and keep root as the saved id, so it can come back. The C
    // library's wrappers would change every thread of the process.
    QString out;
    // The group goes first, since changing it needs the root rights that the user switch gives up;
    // on the way back the user is restored first for the same reason. -1 leaves an id as it is.
    if (::syscall(SYS_setresgid, -1, kOtherUid, -1) != 0 || ::syscall(SYS_setresuid, -1, kOtherUid, -1) != 0) {
        out = QStringLiteral("failed: cannot switch the user");
    } else {
        out = body();
    }
    ::syscall(SYS_setresuid, -1, 0, -1);
    ::syscall(SYS_setresgid, -1, 0, -1);
    // Done once root is back, as giving files away needs it. The walk is made afresh, so files
    // that body created in these folders go to root as well.
    for (const QString& p : give) chownTree(p, 0);
    return out;
}

}  // namespace trevio::test
