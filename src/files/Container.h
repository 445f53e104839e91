// The compressed file container of measurement (.mes) and settings (.set)
// files: a signed 32-bit little-endian integer holding the uncompressed
// length minus one, followed by one zlib stream of the whole file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "core/ErrorTrap.h"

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
    TooLarge,        // the file, its stored length or the size its database states lies past the caller's limit
    NotDatabase,     // what the stream holds does not begin as a database, or runs past the size its header states
};

// What an expanded stream must hold.
enum class ExpandedContent {
    Any,
    // An SQLite database: it begins with the database header, and the page
    // size and page count the header states are its size.
    Database,
};

// The failure to write the expanded file: the file failure of its errno
// ("61 -> Disk full: " and the target), which also keeps the errno and the
// target's name.
class TargetWriteError : public ProcError {
public:
    TargetWriteError(int err, const QString& target);
    int error() const { return err_; }
    const QString& target() const { return target_; }

private:
    int err_;
    QString target_;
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
// length. The bytes are checked as they are expanded, before they are
// written: a stream that must hold a database stops at once when it does not
// begin as one (NotDatabase) or states a size past the limit (TooLarge), and
// as soon as it would pass the size its header states (NotDatabase); a
// database is padded with zero bytes no further than that size. The target
// is written as a whole, and only when the result is Ok (nothing of it stays
// otherwise); a source that cannot be opened raises its error, a target that
// cannot be written a TargetWriteError. inflated, when given, counts the
// bytes the stream was expanded to.
ContainerStatus expandContainerFile(const QString& sSource, const QString& sTarget, qint64 limit,
                                    ExpandedContent content = ExpandedContent::Any, qint64* inflated = nullptr);

// Compresses the file sSource into the container file sTarget; True on
// success. The target is replaced as a whole only when everything worked,
// so a failure leaves an older target as it was.
bool fncCompressFile(const QString& sSource, const QString& sTarget);
// Restores the file held in the container sSource as sTarget; True on
// success. A damaged stream gives False without a log entry; every other
// failure is logged and shown.
bool fncUnCompressFile(const QString& sSource, const QString& sTarget);

}  // namespace trevio
