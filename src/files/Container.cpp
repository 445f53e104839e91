#include "files/Container.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <new>
#include <zlib.h>

#include "core/ErrorTrap.h"
#include "core/SafeFile.h"
#include "core/Waits.h"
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

}  // namespace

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

bool fncCompressFile(const QString& sSource, const QString& sTarget) {
    subBusyOn();
    const bool ok = errorTrap(globalSite("fncCompressFile"), [&] {
        const QByteArray source = readWholeFile(sSource);
        QByteArray container;
        const ContainerStatus status = compressContainer(source, container);
        if (status == ContainerStatus::CompressFailed) return false;
        throwFor(status);
        writeWholeFileOrThrow(targetName(sTarget), container);
        return true;
    }, false);
    subBusyOff();
    return ok;
}

bool fncUnCompressFile(const QString& sSource, const QString& sTarget) {
    subBusyOn();
    const bool ok = errorTrap(globalSite("fncUnCompressFile"), [&] {
        const QByteArray container = readWholeFile(sSource);
        QByteArray data;
        const ContainerStatus status = expandContainer(container, data);
        if (status == ContainerStatus::DamagedStream) return false;
        throwFor(status);
        writeWholeFileOrThrow(targetName(sTarget), data);
        return true;
    }, false);
    subBusyOff();
    return ok;
}

}  // namespace trevio
