#include "files/Container.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <new>
#include <optional>
#include <vector>
#include <zlib.h>

#include "core/ErrorTrap.h"
#include "core/SafeFile.h"
#include "core/Waits.h"
#include "core/WorkerJob.h"
#include "files/FixedRecord.h"
#include "files/SourceFile.h"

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

}  // namespace

TargetWriteError::TargetWriteError(int err, const QString& target)
    : ProcError(fileFailure(err).first, fileFailure(err).second + QStringLiteral(": ") + target), err_(err),
      target_(target) {}

namespace {

// The SQLite header: its first 16 bytes, then the fields that state the
// database's size (big-endian).
constexpr char kDatabaseMagic[] = "SQLite format 3";  // 16 bytes with its zero byte
constexpr qint64 kDatabaseHeaderSize = 100;

uint32_t bigEndian(const char* at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | uint8_t(at[i]);
    return v;
}

// Checks the expanded bytes as they come when they must be a database: the
// header first, then no byte past the size it states.
class DatabaseStream {
public:
    explicit DatabaseStream(qint64 limit) : limit_(limit) {}
    // The status that ends the expansion after these bytes, Ok to go on.
    ContainerStatus take(const char* data, qint64 n) {
        if (head_.size() < kDatabaseHeaderSize) {
            const qint64 more = std::min(n, kDatabaseHeaderSize - qint64(head_.size()));
            head_.append(data, qsizetype(more));
            if (head_.size() == kDatabaseHeaderSize)
                if (const ContainerStatus s = readHeader(); s != ContainerStatus::Ok) return s;
        }
        seen_ += n;
        if (stated_ > 0 && seen_ > stated_) return ContainerStatus::NotDatabase;
        return ContainerStatus::Ok;
    }
    // At the end of the stream: Ok when a whole header came.
    ContainerStatus end() const {
        return head_.size() == kDatabaseHeaderSize ? ContainerStatus::Ok : ContainerStatus::NotDatabase;
    }
    // The size the header states; 0 when it states none.
    qint64 stated() const { return stated_; }

private:
    ContainerStatus readHeader() {
        const char* h = head_.constData();
        if (QByteArrayView(h, sizeof kDatabaseMagic) != QByteArrayView(kDatabaseMagic, sizeof kDatabaseMagic))
            return ContainerStatus::NotDatabase;
        qint64 pageSize = bigEndian(h + 16, 2);
        if (pageSize == 1) pageSize = 65536;
        if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return ContainerStatus::NotDatabase;
        // The page count holds only when the version it was written for is
        // the file's change counter; a writer of old left it stale.
        const qint64 pages = bigEndian(h + 28, 4);
        if (pages > 0 && bigEndian(h + 92, 4) == bigEndian(h + 24, 4)) {
            stated_ = pageSize * pages;
            if (stated_ > limit_) return ContainerStatus::TooLarge;
        }
        return ContainerStatus::Ok;
    }

    qint64 limit_;
    QByteArray head_;
    qint64 seen_ = 0;
    qint64 stated_ = 0;
};

}  // namespace

ContainerStatus expandContainerFile(const QString& sSource, const QString& sTarget, qint64 limit,
                                    ExpandedContent content, qint64* inflated) {
    if (inflated) *inflated = 0;
    SourceFile source(sSource);
    if (!source.regular()) return ContainerStatus::NotRegularFile;
    const qint64 m = source.size();
    if (m <= 4) return ContainerStatus::TooShort;
    // No stream of a file within the limit, at any level, is longer than this.
    if (m - 4 > qint64(compressBound(uLong(limit))) + 64) return ContainerStatus::TooLarge;

    char head[4];
    if (source.read(head, 4) != 4) throwFileFailure(EIO, QStringLiteral(": ") + sSource);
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

    std::optional<DatabaseStream> database;
    if (content == ExpandedContent::Database) database.emplace(limit);
    // A failure of the target, never of the source, names it.
    const auto targetFailure = [&](int err) { throw TargetWriteError(err, targetName(sTarget)); };
    SafeFileWriter target(targetName(sTarget));
    if (!target.open()) targetFailure(target.error());
    qint64 left = compressedSize;  // never read past the size the file had
    qint64 written = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            if (left == 0) return ContainerStatus::DamagedStream;
            const qint64 n = source.read(in.data(), std::min(left, kPiece));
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
        if (inflated) *inflated += produced;
        // The bytes are checked before any of them is written.
        if (database)
            if (const ContainerStatus s = database->take(out.data(), produced); s != ContainerStatus::Ok) return s;
        // More than the stored length: the length is too small for the data.
        if (written + produced > length) return ContainerStatus::DamagedStream;
        if (produced > 0 && !target.write(QByteArrayView(out.data(), produced))) targetFailure(target.error());
        written += produced;
    }
    if (database)
        if (const ContainerStatus s = database->end(); s != ContainerStatus::Ok) return s;
    // Data shorter than the stored length is followed by zero bytes; a
    // database no further than the size its header states.
    const qint64 whole = database && database->stated() > 0 ? std::max(written, std::min(length, database->stated()))
                                                            : length;
    std::fill(out.begin(), out.end(), '\0');
    while (written < whole) {
        const qint64 n = std::min(whole - written, kPiece);
        if (!target.write(QByteArrayView(out.data(), n))) targetFailure(target.error());
        written += n;
    }
    if (!target.commit()) targetFailure(target.error());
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
    if (!source.regular()) throw ProcError(53, QStringLiteral("File not found: ") + sSource);
    const qint64 n = source.size();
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
    if (!target.open()) throwWriteFailure(target.error(), name);
    FixedRecordWriter head;
    head.int32(static_cast<int32_t>(n - 1));
    if (!target.write(head.bytes())) throwWriteFailure(target.error(), name);
    qint64 left = n;  // the file as it was when opened, never more
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0 && left > 0) {
            const qint64 got = source.read(in.data(), std::min(left, kPiece));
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
            throwWriteFailure(target.error(), name);
    }
    if (!target.commit()) throwWriteFailure(target.error(), name);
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
