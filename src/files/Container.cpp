#include "files/Container.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "core/ErrorTrap.h"
#include "core/SafeFile.h"
#include "core/Waits.h"
#include "core/WorkerJob.h"
#include "files/FixedRecord.h"

namespace trevio {

namespace {

// The target name with its trailing blanks removed.
QString targetName(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == QLatin1Char(' ')) --end;
    return path.left(end);
}

QByteArray readWholeFile(const QString& path) {
    QFileInfo info(path);
    if (!info.exists() || !info.isFile()) throw ProcError(53, QStringLiteral("File not found: ") + path);
    if (info.size() > kContainerMaxLength + 4 + kContainerMaxLength / 100 + 64)
        throw ProcError(7, QStringLiteral("Out of memory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ProcError(75, QStringLiteral("Path/File access error: ") + path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw ProcError(57, QStringLiteral("Device I/O error: ") + path);
    return bytes;
}

void throwFor(ContainerStatus status) {
    switch (status) {
    case ContainerStatus::EmptySource: throw ProcError(9, QStringLiteral("Subscript out of range"));
    case ContainerStatus::SourceTooLarge:
    case ContainerStatus::OutOfMemory: throw ProcError(7, QStringLiteral("Out of memory"));
    case ContainerStatus::TooShort: throw ProcError(9, QStringLiteral("Subscript out of range"));
    case ContainerStatus::BadLength: throw ProcError(6, QStringLiteral("Overflow"));
    default: break;
    }
}

// A source file opened for reading, closed when it goes.
class SourceFile {
public:
    explicit SourceFile(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        fd_ = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0 && errno == ENOENT) throw ProcError(53, QStringLiteral("File not found: ") + path);
        if (fd_ < 0) throwFileFailure(errno, QStringLiteral(": ") + path);
    }
    ~SourceFile() { ::close(fd_); }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Reads up to size bytes; the count read, 0 at the end, -1 after a failure.
qint64 readSome(int fd, char* to, qint64 size) {
    for (;;) {
        const ssize_t n = ::read(fd, to, std::size_t(size));
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace

ContainerStatus expandContainerFile(const QString& sSource, const QString& sTarget, qint64 limit) {
    SourceFile source(sSource);
    struct stat info {};
    if (::fstat(source.fd(), &info) != 0) throwFileFailure(errno, QStringLiteral(": ") + sSource);
    if (!S_ISREG(info.st_mode)) return ContainerStatus::NotRegularFile;
    const qint64 m = info.st_size;
    if (m <= 4) return ContainerStatus::TooShort;
    // No stream of a file within the limit, at any level, is longer than this.
    if (m - 4 > qint64(compressBound(uLong(limit))) + 64) return ContainerStatus::TooLarge;

    char head[4];
    if (readSome(source.fd(), head, 4) != 4) throwFileFailure(EIO, QStringLiteral(": ") + sSource);
    int32_t stored = 0;
    FixedRecordReader reader(QByteArrayView(head, 4));
    reader.int32(stored);
    const qint64 compressedSize = m - 4;
    const qint64 length = qint64(stored) + 1;
    // A length the stream cannot reach is damage; one it can, past the
    // limit, a file too large.
    if (stored < 0 || length > compressedSize * kDeflateMaxRatio) return ContainerStatus::BadLength;
    if (length > limit) return ContainerStatus::TooLarge;
    if (length > kContainerMaxLength) return ContainerStatus::BadLength;

    constexpr qint64 kPiece = 1 << 16;
    std::vector<char> in(kPiece), out(kPiece);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return ContainerStatus::OutOfMemory;
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};

    SafeFileWriter target(targetName(sTarget));
    if (!target.open()) throwFileFailure(target.error(), QStringLiteral(": ") + sTarget);
    qint64 left = compressedSize;  // never read past the size the file had
    qint64 written = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            if (left == 0) return ContainerStatus::DamagedStream;
            const qint64 n = readSome(source.fd(), in.data(), std::min(left, kPiece));
            if (n < 0) throwFileFailure(errno, QStringLiteral(": ") + sSource);
            if (n == 0) return ContainerStatus::DamagedStream;
            left -= n;
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(n);
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(kPiece);
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_MEM_ERROR) return ContainerStatus::OutOfMemory;
        if (rc != Z_OK && rc != Z_STREAM_END) return ContainerStatus::DamagedStream;
        const qint64 produced = kPiece - qint64(z.avail_out);
        // More than the stored length: the length is too small for the data.
        if (written + produced > length) return ContainerStatus::DamagedStream;
        if (produced > 0 && !target.write(QByteArrayView(out.data(), produced)))
            throwFileFailure(target.error(), QStringLiteral(": ") + sTarget);
        written += produced;
    }
    // Data shorter than the stored length is followed by zero bytes.
    std::fill(out.begin(), out.end(), '\0');
    while (written < length) {
        const qint64 n = std::min(length - written, kPiece);
        if (!target.write(QByteArrayView(out.data(), n))) throwFileFailure(target.error(), QStringLiteral(": ") + sTarget);
        written += n;
    }
    if (!target.commit()) throwFileFailure(target.error(), QStringLiteral(": ") + sTarget);
    return ContainerStatus::Ok;
}

ContainerStatus compressContainer(QByteArrayView data, QByteArray& container) {
    const qint64 n = data.size();
    if (n <= 0) return ContainerStatus::EmptySource;
    if (n > kContainerMaxLength) return ContainerStatus::SourceTooLarge;
    // Capacity n + 1 % + 12, rounded half to even; never below zlib's own bound.
    auto capacity = static_cast<uLongf>(std::nearbyint(double(n) + double(n) * 0.01 + 12.0));
    capacity = std::max<uLongf>(capacity, compressBound(static_cast<uLong>(n)));
    try {
        QByteArray out(qsizetype(4 + capacity), Qt::Uninitialized);
        uLongf destLen = capacity;
        int rc = compress(reinterpret_cast<Bytef*>(out.data() + 4), &destLen,
                          reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(n));
        if (rc != Z_OK) return ContainerStatus::CompressFailed;
        out.truncate(qsizetype(4 + destLen));
        FixedRecordWriter head;
        head.int32(static_cast<int32_t>(n - 1));
        std::copy(head.bytes().begin(), head.bytes().end(), out.begin());
        container = std::move(out);
    } catch (const std::bad_alloc&) {
        return ContainerStatus::OutOfMemory;
    }
    return ContainerStatus::Ok;
}

ContainerStatus expandContainer(QByteArrayView container, QByteArray& data) {
    const qint64 m = container.size();
    if (m <= 4) return ContainerStatus::TooShort;
    int32_t stored = 0;
    FixedRecordReader reader(container);
    reader.int32(stored);
    const qint64 compressedSize = m - 4;
    const qint64 length = qint64(stored) + 1;
    // Check the stored length before anything is allocated for it.
    if (stored < 0 || length > kContainerMaxLength || length > compressedSize * kDeflateMaxRatio)
        return ContainerStatus::BadLength;
    try {
        QByteArray out(qsizetype(length), '\0');
        uLongf destLen = static_cast<uLongf>(length);
        int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &destLen,
                            reinterpret_cast<const Bytef*>(container.data() + 4),
                            static_cast<uLong>(compressedSize));
        if (rc != Z_OK) return ContainerStatus::DamagedStream;
        // The whole buffer is the result: bytes beyond the stream's data stay zero.
        data = std::move(out);
    } catch (const std::bad_alloc&) {
        return ContainerStatus::OutOfMemory;
    }
    return ContainerStatus::Ok;
}

namespace {

// The container of the file at sSource written to sTarget as it streams:
// the stored length first, then one zlib stream at zlib's default level,
// deflated a piece at a time, so that neither the file nor its stream is
// ever held whole. The bytes are those of compressContainer on the whole
// file. False when zlib refuses (nothing is written then).
bool compressFileStreaming(const QString& sSource, const QString& sTarget) {
    SourceFile source(sSource);
    struct stat info {};
    if (::fstat(source.fd(), &info) != 0) throwFileFailure(errno, QStringLiteral(": ") + sSource);
    if (!S_ISREG(info.st_mode)) throw ProcError(53, QStringLiteral("File not found: ") + sSource);
    const qint64 n = info.st_size;
    if (n <= 0) throwFor(ContainerStatus::EmptySource);
    if (n > kContainerMaxLength) throwFor(ContainerStatus::SourceTooLarge);

    z_stream z{};
    const int init = deflateInit(&z, Z_DEFAULT_COMPRESSION);
    if (init == Z_MEM_ERROR) throwFor(ContainerStatus::OutOfMemory);
    if (init != Z_OK) return false;
    struct End {
        z_stream& z;
        ~End() { deflateEnd(&z); }
    } end{z};

    constexpr qint64 kPiece = 1 << 20;
    std::vector<char> in(kPiece), out(kPiece);
    const QString name = targetName(sTarget);
    SafeFileWriter target(name);
    if (!target.open()) throwFileFailure(target.error(), QStringLiteral(": ") + name);
    FixedRecordWriter head;
    head.int32(static_cast<int32_t>(n - 1));
    if (!target.write(head.bytes())) throwFileFailure(target.error(), QStringLiteral(": ") + name);
    qint64 left = n;  // the file as it was when opened, never more
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && left > 0) {
            const qint64 got = readSome(source.fd(), in.data(), std::min(left, kPiece));
            if (got < 0) throwFileFailure(errno, QStringLiteral(": ") + sSource);
            if (got == 0) throwFileFailure(EIO, QStringLiteral(": ") + sSource);  // the file shrank meanwhile
            left -= got;
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(got);
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(kPiece);
        rc = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_MEM_ERROR) throwFor(ContainerStatus::OutOfMemory);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
        const qint64 produced = kPiece - qint64(z.avail_out);
        if (produced > 0 && !target.write(QByteArrayView(out.data(), produced)))
            throwFileFailure(target.error(), QStringLiteral(": ") + name);
    }
    if (!target.commit()) throwFileFailure(target.error(), QStringLiteral(": ") + name);
    return true;
}

}  // namespace

bool fncCompressFile(const QString& sSource, const QString& sTarget) {
    subBusyOn();
    const bool ok = errorTrap(globalSite("fncCompressFile"), [&] {
        bool written = false;
        WorkerJob::run([&] { written = compressFileStreaming(sSource, sTarget); });
        return written;
    }, false);
    subBusyOff();
    return ok;
}

bool fncUnCompressFile(const QString& sSource, const QString& sTarget) {
    subBusyOn();
    const bool ok = errorTrap(globalSite("fncUnCompressFile"), [&] {
        bool written = false;
        WorkerJob::run([&] {
            const QByteArray container = readWholeFile(sSource);
            QByteArray data;
            const ContainerStatus status = expandContainer(container, data);
            if (status == ContainerStatus::DamagedStream) return;
            throwFor(status);
            writeWholeFileOrThrow(targetName(sTarget), data);
            written = true;
        });
        return written;
    }, false);
    subBusyOff();
    return ok;
}

}  // namespace trevio
