/*
 * Opens a path once and takes type and size from that descriptor, so they describe the file read()
 * then reads.
 */
#include "files/SourceFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ErrorTrap.h"
#include "core/SafeFile.h"

namespace trevio {

SourceFile::SourceFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Without O_NONBLOCK, opening a pipe with no writer would hang before its type is known.
    fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) throw ProcError(53, QStringLiteral("File not found: ") + path);
    if (fd_ < 0) throwFileFailure(errno, QStringLiteral(": ") + path);
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        // close() may overwrite errno, and no destructor runs after a throw here.
        const int err = errno;
        ::close(fd_);
        throwFileFailure(err, QStringLiteral(": ") + path);
    }
    regular_ = S_ISREG(info.st_mode);
    size_ = info.st_size;
}

SourceFile::~SourceFile() { ::close(fd_); }

qint64 SourceFile::read(char* to, qint64 size) {
    for (;;) {
        const ssize_t n = ::read(fd_, to, std::size_t(size));
        // Other errors return -1 with errno set; short reads are passed on.
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace trevio
