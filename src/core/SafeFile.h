// Writing files so that nothing is lost when the disk is full or a write
// fails: a new file is written beside the target and takes the target's name
// only when every write and the flush to disk succeeded; appended entries are
// written whole or not at all.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <utility>

namespace trevio {

// The failure number and description that a log entry shows for a failed
// file operation, from the system's error code (errno).
std::pair<int, QString> fileFailure(int err);

// Throws the ProcError of a failed file operation; suffix is appended to the
// description (": <path>", or nothing).
[[noreturn]] void throwFileFailure(int err, const QString& suffix = QString());

// Replaces a file as a whole. open() creates a new file in the target's
// folder; write() may be called any number of times; commit() flushes the
// new file to disk, closes it and renames it over the target. Any failure
// (including one in an earlier write) makes commit() refuse: the new file is
// removed and the target stays as it was. Destroying the writer without a
// commit cancels. A target that is a symbolic link is replaced where the
// link points; an existing target keeps its permissions. An existing target
// that the user may not write (read-only, or on a read-only file system) is
// refused by open() and stays as it was. Where the file system offers files
// without a name, the new file has none until commit() links it in whole;
// elsewhere it has one from the start. That name is hidden and checked: the
// target's name and a random number give its check, so that open() removes
// only new files of the same target that this program made and that no
// writer holds (those a program left when it was killed before its rename),
// never a file of the user, whatever its name.
class SafeFileWriter {
public:
    explicit SafeFileWriter(QString target);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool open();
    bool write(QByteArrayView bytes);
    bool commit();
    void cancel();
    // The errno of the first failure, 0 while none.
    int error() const { return error_; }

private:
    bool fail(int err);
    bool nameUnnamed();

    QString target_;
    QString temp_;
    int fd_ = -1;
    bool unnamed_ = false;
    int error_ = 0;
};

// Writes bytes as the whole new content of path; 0 on success, else the
// errno of the failure (the older file then stays as it was).
int writeWholeFile(const QString& path, QByteArrayView bytes);

// The same, raising the ProcError of a failure (its description followed by
// ": " and the path).
void writeWholeFileOrThrow(const QString& path, QByteArrayView bytes);

// Appends bytes to path (created when missing) as one piece: when a write or
// the flush fails, the file is cut back to its length before the call, so no
// part of the bytes stays behind. 0 on success, else the errno.
int appendWhole(const QString& path, QByteArrayView bytes);

}  // namespace trevio
