#include "core/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CheckedName.h"

namespace trevio {

namespace {

// The folder's lock file. Its owner holds it shared for the folder's life;
// the clean-up of a later start takes it exclusively (making it when a
// killed program left none), and removes the folder only while it holds it.
constexpr const char* kLockName = ".lock";

// A folder's name: "trevio-", a random number and a check of it with the
// user's id. A folder the user made, whatever its name ("trevio-master",
// "trevio-a1b2c3") and whatever is in it (a ".lock" of its own too), has no
// fitting check and is never taken for one of the program's.
constexpr CheckedNameKind kFolderName{"trevio-", "Trevio temporary folder of\n"};

// A folder is moved aside before it is emptied: to its name, this and the
// number of the process that empties it.
constexpr QByteArrayView kGoneSuffix = ".gone";

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

QByteArray userKey() { return QByteArray::number(qulonglong(::geteuid())); }

QString goneName(const QString& path) {
    return path + QLatin1String(kGoneSuffix.data(), kGoneSuffix.size()) + QString::number(::getpid());
}

// The folders of the program in a folder's list: those its check proves
// made by the program for this user, and those moved aside under such a name
// and the suffix with a process number (gone).
bool isOwnFolder(QByteArrayView name, const QByteArray& user, bool& gone) {
    const qsizetype size = checkedNameSize(kFolderName);
    gone = false;
    if (name.size() > size) {
        const QByteArrayView rest = name.sliced(size);
        if (!rest.startsWith(kGoneSuffix) || rest.size() == kGoneSuffix.size()) return false;
        for (char c : rest.sliced(kGoneSuffix.size())) {
            if (c < '0' || c > '9') return false;
        }
        gone = true;
    }
    return isCheckedName(kFolderName, user, name.first(std::min(name.size(), size)));
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int lockFile(int fd, int how) {
    int rc;
    while ((rc = ::flock(fd, how | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return rc == 0 ? 0 : errno;
}

// The outcome of taking a new folder's lock.
enum class Hold { Held, Unlockable, Taken, Failed };

// Makes the lock file of a folder just made and holds it. A clean-up that
// reached the folder first (it made the lock file, holds it, or removed the
// folder meanwhile) takes it: the folder is then the clean-up's.
// A failure to make the lock file leaves its errno in failure.
Hold holdNewFolder(const QString& folder, int& lock, int& failure) {
    const QByteArray name = nativePath(QDir(folder).filePath(QLatin1String(kLockName)));
    lock = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    failure = lock < 0 ? errno : 0;
    // A clean-up made the lock file first, or has already taken the folder
    // away.
    if (lock < 0) return failure == EEXIST || failure == ENOENT ? Hold::Taken : Hold::Failed;
    const int err = lockFile(lock, LOCK_SH);
    // On a file system that cannot lock no start can tell, and none removes
    // the folder.
    if (err != 0 && err != EWOULDBLOCK) return Hold::Unlockable;
    struct stat held {};
    struct stat named {};
    if (err == 0 && ::fstat(lock, &held) == 0 && ::lstat(name.constData(), &named) == 0 && sameFile(held, named))
        return Hold::Held;
    ::close(lock);
    lock = -1;
    return Hold::Taken;
}

}  // namespace

PrivateTempFolder::PrivateTempFolder(const QString& base) {
    const QByteArray user = userKey();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(base).filePath(
            QFile::decodeName(checkedName(kFolderName, user, QRandomGenerator::global()->generate())));
        if (::mkdir(nativePath(path).constData(), 0700) != 0) {
            if (errno == EEXIST) continue;
            error_ = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + path;
            return;
        }
        int failure = 0;
        switch (holdNewFolder(path, lock_, failure)) {
            case Hold::Held:
            case Hold::Unlockable:
                path_ = path;
                return;
            case Hold::Taken:
                // The clean-up that holds it removes it.
                continue;
            case Hold::Failed:
                error_ = QString::fromLocal8Bit(std::strerror(failure)) + QStringLiteral(": ") + path;
                // The folder just made, which got no lock file: it goes only
                // while it is empty.
                (void)::rmdir(nativePath(path).constData());
                return;
        }
    }
    error_ = QStringLiteral("no private folder could be made in ") + base;
}

PrivateTempFolder::~PrivateTempFolder() {
    // Removed while still held, so that no clean-up takes it meanwhile; and
    // moved aside first, as a clean-up does, so that none makes a lock file
    // in it while it is being emptied.
    if (!path_.isEmpty()) {
        const QString gone = goneName(path_);
        if (::rename(nativePath(path_).constData(), nativePath(gone).constData()) == 0)
            QDir(gone).removeRecursively();
        else
            QDir(path_).removeRecursively();
    }
    if (lock_ >= 0) ::close(lock_);
}

int removeStaleTempFolders(const QString& base) {
    if (base.isEmpty()) return 0;
    const QByteArray user = userKey();
    int removed = 0;
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        // A folder moved aside (gone) by a clean-up or its owner that ended
        // part-way.
        bool gone = false;
        if (!isOwnFolder(nativePath(name), user, gone)) continue;
        const QString path = QDir(base).filePath(name);
        // A real folder of this user, opened without following a link.
        const int dirFd = ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dirFd < 0) continue;
        struct stat st {};
        if (::fstat(dirFd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(dirFd);
            continue;
        }
        // No program uses a folder moved aside.
        if (gone) {
            ::close(dirFd);
            if (QDir(path).removeRecursively()) ++removed;
            continue;
        }
        // A folder whose program died before it made its lock file gets one
        // here; a program still making its folder then makes another.
        int lock = ::openat(dirFd, kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0 && errno == EEXIST)
            lock = ::openat(dirFd, kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat held {};
        // A program that still holds the folder keeps it. One that nobody
        // holds is first moved out of the names a program makes its lock
        // file under, so that no program making its folder at this moment
        // can take it while it is being emptied.
        if (lock >= 0 && ::fstat(lock, &held) == 0 && S_ISREG(held.st_mode) && lockFile(lock, LOCK_EX) == 0) {
            const QString gone = goneName(path);
            if (::rename(nativePath(path).constData(), nativePath(gone).constData()) == 0 &&
                QDir(gone).removeRecursively())
                ++removed;
        }
        if (lock >= 0) ::close(lock);
        ::close(dirFd);
    }
    return removed;
}

}  // namespace trevio
