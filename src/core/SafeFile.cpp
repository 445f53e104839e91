#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CheckedName.h"
#include "core/ErrorTrap.h"
#include "core/Texts.h"
#include "strings/StringData.h"
#include "strings/StringTable.h"

namespace trevio {

namespace {

// Writes all bytes to fd; 0 on success, else the errno of the failure.
int writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        left -= n;
    }
    return 0;
}

// Flushes the file's data to disk: a disk that fills up under delayed
// allocation reports it here at the latest.
int syncFile(int fd) {
    while (::fdatasync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Closes fd; the errno of a failed close, else 0. The descriptor is gone
// either way (Linux never leaves it open after EINTR).
int closeFile(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// A symbolic link is replaced where it points, as editors do.
QString resolvedTarget(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// Makes the renamed file's entry in its folder durable; a folder that cannot
// be synced (some network file systems) changes nothing about the result.
void syncFolderOf(const QString& path) {
    const int dir = ::open(nativePath(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

// The name of a new file while it has one: hidden, of a fixed length
// whatever the target's, and checked with the target's name, so that a file
// of such a name is the program's own new file of that target and no file a
// user made, whatever name the user gave it.
constexpr CheckedNameKind kPartialName{".trevio-", "Trevio new file of\n"};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Text 962, "This is not a regular file".
constexpr int kTextNotRegularFile = 962;

// Why a new file may not take the place of the existing file st: a folder
// (EISDIR) or anything else that is no regular file (kNotRegularFile); 0
// for a regular file.
int refusedTarget(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : kNotRegularFile;
}

// A writer holds its new file locked for as long as the file has a name,
// until it is renamed or removed. New files of the target that nobody holds
// were left by a program that ended before its rename did (killed, or the
// machine went down); they are removed. Files of another user, links,
// folders and every other name stay, and so does everything on a file system
// that cannot lock.
void removeStalePartials(const QString& target) {
    const QFileInfo info(target);
    const QByteArray base = nativePath(info.fileName());
    const int dir = ::open(nativePath(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const int listFd = ::dup(dir);
    DIR* list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0) ::close(listFd);
        ::close(dir);
        return;
    }
    while (const dirent* e = ::readdir(list)) {
        if (!isCheckedName(kPartialName, base, e->d_name)) continue;
        struct stat named {};
        // Only a regular file is opened at all: a device or pipe of that
        // name is never touched.
        if (::fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat now {};
        if (::fstat(fd, &opened) == 0 && sameFile(opened, named) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, opened))
            ::unlinkat(dir, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(list);
    ::close(dir);
}

// A new name for a new file of the target, beside it.
QString newPartialPath(const QFileInfo& target) {
    const QByteArray name =
        checkedName(kPartialName, nativePath(target.fileName()), QRandomGenerator::global()->generate());
    return QDir(target.absolutePath()).filePath(QFile::decodeName(name));
}

// Whether an unnamed file can be given a name when it is whole: through the
// process's descriptor folder. Without that folder only a privileged process
// could (by the descriptor itself), so the writer then names its file from
// the start.
bool canLinkUnnamed() { return ::access("/proc/self/fd", X_OK) == 0; }

// Gives the unnamed file fd the name path; 0 or the errno of the failure.
int linkUnnamed(int fd, const QByteArray& path) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int err = errno;
    if (err == EEXIST) return err;
    return ::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0 ? 0 : err;
}

// The folder's file system offers no unnamed files (or the kernel does not
// know them: it then takes the flag as a plain open of the folder).
bool noUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// Takes the lock of a new file just made under name; false when another
// program's clean-up got to it first (it removes the file), so that the
// writer makes another. A file system that cannot lock lets the writer go on
// without.
bool holdNewFile(int fd, const QString& name) {
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return errno != EWOULDBLOCK;
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(nativePath(name).constData(), &named) == 0 && sameFile(opened, named);
}

}  // namespace

std::pair<int, QString> fileFailure(int err) {
    switch (err) {
        case kNotRegularFile:
            // In English, as the log's other file failures, whatever thread asks.
            return {75, textOfLanguage(strings::kEnglishOffset, kTextNotRegularFile)};
        case ENOENT: case ENOTDIR: case ENAMETOOLONG: case ELOOP:
            return {76, QStringLiteral("Path not found")};
        case EACCES: case EPERM: case EROFS:
            return {70, QStringLiteral("Permission denied")};
        case ENOSPC: case EDQUOT: case EFBIG:
            return {61, QStringLiteral("Disk full")};
        case EMFILE: case ENFILE:
            return {67, QStringLiteral("Too many files")};
        case EIO:
            return {57, QStringLiteral("Device I/O error")};
        case ENOMEM:
            return {7, QStringLiteral("Out of memory")};
        default:
            return {75, QStringLiteral("Path/File access error")};
    }
}

void throwFileFailure(int err, const QString& suffix) {
    const auto [number, description] = fileFailure(err);
    throw ProcError(number, description + suffix);
}

NotRegularFileError::NotRegularFileError(const QString& path)
    : NotRegularFileError(fileFailure(kNotRegularFile), path) {}

NotRegularFileError::NotRegularFileError(const std::pair<int, QString>& failure, const QString& path)
    : ProcError(failure.first, failure.second + QStringLiteral(": ") + path), path_(path) {}

QString NotRegularFileError::shown() const {
    return fncText(kTextNotRegularFile) + QStringLiteral(":\n") + QDir::toNativeSeparators(path_);
}

void throwWriteFailure(int err, const QString& path) {
    if (err == kNotRegularFile) throw NotRegularFileError(path);
    throwFileFailure(err, QStringLiteral(": ") + path);
}

SafeFileWriter::SafeFileWriter(QString target) : target_(std::move(target)) {}

SafeFileWriter::~SafeFileWriter() { cancel(); }

bool SafeFileWriter::fail(int err) {
    if (error_ == 0) error_ = err != 0 ? err : EIO;
    cancel();
    return false;
}

bool SafeFileWriter::open() {
    if (fd_ >= 0 || error_ != 0) return fail(EINVAL);
    unnamed_ = false;
    target_ = resolvedTarget(target_);
    // What the target is comes from its entry, never from opening it: a
    // FIFO's open would wait for a reader, a device's may act.
    struct stat existing {};
    const bool exists = ::stat(nativePath(target_).constData(), &existing) == 0;
    if (exists)
        if (const int refused = refusedTarget(existing)) return fail(refused);
    // The new file would be renamed over a file the user may not change:
    // the write permission of the target itself decides, not the folder's.
    if (exists && ::faccessat(AT_FDCWD, nativePath(target_).constData(), W_OK, AT_EACCESS) != 0) return fail(errno);
    removeStalePartials(target_);
    // The new file has no name while it is written where the file system
    // offers that, so that a program killed on the way leaves nothing; it
    // gets a name of its own beside the target only when whole (commit()).
    // Elsewhere it is made under such a name at once. Either way it lies in
    // the target's folder, so that the rename stays within one file system;
    // mode 0666 takes the user's umask like any new file.
    const QFileInfo info(target_);
    if (canLinkUnnamed()) {
        const int fd = ::open(nativePath(info.absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            unnamed_ = true;
            // Held from the start, so that it is held once it has a name.
            while (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EINTR) {
            }
        } else if (!noUnnamedFiles(errno)) {
            return fail(errno);
        }
    }
    for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
        const QString name = newPartialPath(info);
        const int fd = ::open(nativePath(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST) return fail(errno);
            continue;
        }
        if (!holdNewFile(fd, name)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        temp_ = name;
    }
    if (fd_ < 0) return fail(EEXIST);
    if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0) return fail(errno);
    return true;
}

bool SafeFileWriter::write(QByteArrayView bytes) {
    if (fd_ < 0) return fail(error_ != 0 ? error_ : EBADF);
    if (const int err = writeAll(fd_, bytes)) return fail(err);
    return true;
}

bool SafeFileWriter::commit() {
    if (fd_ < 0) return fail(error_ != 0 ? error_ : EBADF);
    if (const int err = syncFile(fd_)) return fail(err);
    if (unnamed_ && !nameUnnamed()) return false;
    // The file is closed (a failure there is a failure of the write) while
    // a copy of its descriptor keeps the lock until the rename.
    const int holder = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (holder < 0) return fail(errno);
    const int fd = fd_;
    fd_ = holder;
    if (const int err = closeFile(fd)) return fail(err);
    // The rename replaces whatever the name holds when it runs: the target
    // is looked at again just before, so that a device or FIFO put in its
    // place since open() stays too. Only one who may change the folder could
    // put one there in the moment left, and he could replace the name
    // himself as well.
    struct stat now {};
    if (::stat(nativePath(target_).constData(), &now) == 0)
        if (const int refused = refusedTarget(now)) return fail(refused);
    if (::rename(nativePath(temp_).constData(), nativePath(target_).constData()) != 0) return fail(errno);
    temp_.clear();
    ::close(fd_);
    fd_ = -1;
    syncFolderOf(target_);
    return true;
}

bool SafeFileWriter::nameUnnamed() {
    const QFileInfo info(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = newPartialPath(info);
        const int err = linkUnnamed(fd_, nativePath(name));
        if (err == EEXIST) continue;
        if (err != 0) return fail(err);
        temp_ = name;
        return true;
    }
    return fail(EEXIST);
}

void SafeFileWriter::cancel() {
    // Removed while still held, so that no clean-up takes it meanwhile.
    if (!temp_.isEmpty()) {
        ::unlink(nativePath(temp_).constData());
        temp_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int writeWholeFile(const QString& path, QByteArrayView bytes) {
    SafeFileWriter file(path);
    if (file.open() && file.write(bytes) && file.commit()) return 0;
    return file.error();
}

void writeWholeFileOrThrow(const QString& path, QByteArrayView bytes) {
    if (const int err = writeWholeFile(path, bytes)) throwWriteFailure(err, path);
}

namespace {

// Whether st is a file that takes no entries: a FIFO (whose open could wait
// for a reader), a socket, a block device. A regular file takes them, and so
// does a character device, as a stream; a folder fails its open.
bool takesNoEntries(const struct stat& st) {
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISBLK(st.st_mode);
}

}  // namespace

int appendWhole(const QString& path, QByteArrayView bytes) {
    const QByteArray name = nativePath(path);
    struct stat named {};
    if (::stat(name.constData(), &named) == 0 && takesNoEntries(named)) return kNotRegularFile;
    // Without waiting: a FIFO put there since holds no open, and the file
    // never becomes the program's terminal.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return errno;
    struct stat before {};
    int err = ::fstat(fd, &before) != 0 ? errno : takesNoEntries(before) ? kNotRegularFile : 0;
    // A device takes the bytes as it did without the flag.
    if (err == 0 && S_ISCHR(before.st_mode)) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    }
    if (err != 0) {
        ::close(fd);
        return err;
    }
    const bool regular = S_ISREG(before.st_mode);
    err = writeAll(fd, bytes);
    // Only a file on disk has anything to flush or to cut back.
    if (err == 0 && regular) err = syncFile(fd);
    if (err != 0) {
        // Cut off what part of the bytes did arrive; shrinking needs no room.
        while (regular && ::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
        }
        ::close(fd);
        return err;
    }
    return closeFile(fd);
}

}  // namespace trevio
