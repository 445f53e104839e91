#include "core/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevio {

namespace {

constexpr const char* kLockName = ".lock";
constexpr time_t kStaleSeconds = 24 * 60 * 60;

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// The newest change time of the folder and of the entries directly in it.
time_t newestChange(int dirFd, const struct stat& folder) {
    time_t newest = folder.st_mtime;
    const int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return newest;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return newest;
    }
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) newest = std::max(newest, st.st_mtime);
    }
    ::closedir(d);
    return newest;
}

}  // namespace

PrivateTempFolder::PrivateTempFolder(const QString& base)
    : dir_(QDir(base).filePath(QStringLiteral("trevio-XXXXXX"))) {
    if (!dir_.isValid()) return;
    // Held for the folder's life; the system lets go when the program ends,
    // however it ends.
    lock_ = ::open(nativePath(QDir(dir_.path()).filePath(QLatin1String(kLockName))).constData(),
                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ >= 0 && ::flock(lock_, LOCK_SH | LOCK_NB) != 0) {
        ::close(lock_);
        lock_ = -1;
    }
}

PrivateTempFolder::~PrivateTempFolder() {
    if (lock_ >= 0) ::close(lock_);
}

int removeStaleTempFolders(const QString& base) {
    if (base.isEmpty()) return 0;
    static const QRegularExpression ownName(QStringLiteral("^trevio-[A-Za-z0-9]{6}$"));
    const time_t now = ::time(nullptr);
    int removed = 0;
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        if (!ownName.match(name).hasMatch()) continue;
        const QString path = QDir(base).filePath(name);
        // A real folder of this user, opened without following a link.
        const int dirFd = ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dirFd < 0) continue;
        struct stat st {};
        if (::fstat(dirFd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
            now - newestChange(dirFd, st) < kStaleSeconds) {
            ::close(dirFd);
            continue;
        }
        // A program that still holds the folder keeps it.
        const int lock = ::openat(dirFd, kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        const bool inUse = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!inUse && QDir(path).removeRecursively()) ++removed;
        if (lock >= 0) ::close(lock);
        ::close(dirFd);
    }
    return removed;
}

}  // namespace trevio
