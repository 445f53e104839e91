// The compressed file container of measurement (.mes) and settings (.set)
// files: a signed 32-bit little-endian integer holding the uncompressed
// length minus one, followed by one zlib stream of the whole file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace trevio {

// Largest uncompressed file the container reads or writes.
constexpr qint64 kContainerMaxLength = qint64(1) << 30;
// Deflate turns no stream into more than about 1032 times its size.
constexpr qint64 kDeflateMaxRatio = 1032;

enum class ContainerStatus {
    Ok,
    EmptySource,     // nothing to compress
    SourceTooLarge,  // more than kContainerMaxLength bytes
    CompressFailed,  // zlib's compress refused
    TooShort,        // a container of 4 bytes or less
    BadLength,       // stored length negative, above the ceiling, or more than
                     // the stream could hold
    DamagedStream,   // zlib's uncompress refused (damaged stream, stored length too small)
    OutOfMemory,
    NotRegularFile,  // a device, a pipe, a folder: nothing a container can be
    TooLarge,        // the file or its stored length lies past the caller's limit
};

// Builds a container from the whole of data (zlib's default level).
ContainerStatus compressContainer(QByteArrayView data, QByteArray& container);
// Restores the file held in a container. The result is exactly the stored
// length plus one bytes: data shorter than that is followed by zero bytes.
ContainerStatus expandContainer(QByteArrayView container, QByteArray& data);

// Expands the container file sSource into the file sTarget as it streams,
// holding no more than a piece of either in memory. Only a regular file is
// read (opened without waiting, so a pipe never blocks), never past the size
// it had when opened; the file's size and its stored length may not pass
// limit bytes, and the expansion stops as soon as it would pass the stored
// length. The target is written as a whole, and only when the result is Ok;
// a source that cannot be opened or a target that cannot be written raises
// its error.
ContainerStatus expandContainerFile(const QString& sSource, const QString& sTarget, qint64 limit);

// Compresses the file sSource into the container file sTarget; True on
// success. The target is replaced as a whole only when everything worked,
// so a failure leaves an older target as it was.
bool fncCompressFile(const QString& sSource, const QString& sTarget);
// Restores the file held in the container sSource as sTarget; True on
// success. A damaged stream gives False without a log entry; every other
// failure is logged and shown.
bool fncUnCompressFile(const QString& sSource, const QString& sTarget);

}  // namespace trevio
