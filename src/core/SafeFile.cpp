#include "core/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ErrorTrap.h"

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

}  // namespace

std::pair<int, QString> fileFailure(int err) {
    switch (err) {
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

SafeFileWriter::SafeFileWriter(QString target) : target_(std::move(target)) {}

SafeFileWriter::~SafeFileWriter() { cancel(); }

bool SafeFileWriter::fail(int err) {
    if (error_ == 0) error_ = err != 0 ? err : EIO;
    cancel();
    return false;
}

bool SafeFileWriter::open() {
    if (fd_ >= 0 || error_ != 0) return fail(EINVAL);
    target_ = resolvedTarget(target_);
    struct stat existing {};
    const bool exists = ::stat(nativePath(target_).constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) return fail(EISDIR);
    // The new file would be renamed over a file the user may not change:
    // the write permission of the target itself decides, not the folder's.
    if (exists && ::faccessat(AT_FDCWD, nativePath(target_).constData(), W_OK, AT_EACCESS) != 0) return fail(errno);
    // A new name beside the target, so that the rename stays within one
    // file system; mode 0666 takes the user's umask like any new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = target_ + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6,
                                                                  16, QLatin1Char('0'));
        const int fd = ::open(nativePath(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = name;
            break;
        }
        if (errno != EEXIST) return fail(errno);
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
    const int fd = fd_;
    fd_ = -1;
    if (const int err = closeFile(fd)) return fail(err);
    if (::rename(nativePath(temp_).constData(), nativePath(target_).constData()) != 0) return fail(errno);
    temp_.clear();
    syncFolderOf(target_);
    return true;
}

void SafeFileWriter::cancel() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        ::unlink(nativePath(temp_).constData());
        temp_.clear();
    }
}

int writeWholeFile(const QString& path, QByteArrayView bytes) {
    SafeFileWriter file(path);
    if (file.open() && file.write(bytes) && file.commit()) return 0;
    return file.error();
}

void writeWholeFileOrThrow(const QString& path, QByteArrayView bytes) {
    if (const int err = writeWholeFile(path, bytes)) throwFileFailure(err, QStringLiteral(": ") + path);
}

int appendWhole(const QString& path, QByteArrayView bytes) {
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    int err = writeAll(fd, bytes);
    if (err == 0) err = syncFile(fd);
    if (err != 0) {
        // Cut off what part of the bytes did arrive; shrinking needs no room.
        while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
        }
        ::close(fd);
        return err;
    }
    return closeFile(fd);
}

}  // namespace trevio
