// Writing files so that nothing is lost when the disk is full or a write
// fails: a new file is written beside the target and takes the target's name
// only when every write and the flush to disk succeeded; appended entries are
// written whole or not at all.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <utility>

#include "core/ErrorTrap.h"

namespace trevio {

// The code a write gives in place of an errno when its target exists and is
// no regular file (a device, a FIFO, a socket): such a target is refused
// untouched. No errno has this value.
inline constexpr int kNotRegularFile = 0x10000;

// The failure number and description that a log entry shows for a failed
// file operation, from the system's error code (errno, or kNotRegularFile:
// 75 "This is not a regular file").
std::pair<int, QString> fileFailure(int err);

// Throws the ProcError of a failed file operation; suffix is appended to the
// description (": <path>", or nothing).
[[noreturn]] void throwFileFailure(int err, const QString& suffix = QString());

// A write refused because its target is no regular file. Logged as
// "75 -> This is not a regular file: <path>"; its box tells what the refusal
// of such a file chosen for reading tells, "This is not a regular file:" and
// the path on a line of its own, in the language of the moment it is shown
// (the refusal may be raised off the event loop).
class NotRegularFileError : public ProcError {
public:
    explicit NotRegularFileError(const QString& path);
    QString shown() const override;

private:
    NotRegularFileError(const std::pair<int, QString>& failure, const QString& path);

    QString path_;
};

// Throws the failure of a write of path: NotRegularFileError for a target
// that is no regular file, else the ProcError of the failure followed by
// ": " and the path.
[[noreturn]] void throwWriteFailure(int err, const QString& path);

// Replaces a file as a whole. open() creates a new file in the target's
// folder; write() may be called any number of times; commit() flushes the
// new file to disk, closes it and renames it over the target. Any failure
// (including one in an earlier write) makes commit() refuse: the new file is
// removed and the target stays as it was. Destroying the writer without a
// commit cancels. A target that is a symbolic link is replaced where the
// link points; an existing target keeps its permissions. An existing target
// that the user may not write (read-only, or on a read-only file system) is
// refused by open() and stays as it was. So is one that, after its links,
// is no regular file (a device, a FIFO, a socket; error kNotRegularFile;
// a folder gives EISDIR): it is never opened, and commit() looks again just
// before its rename, so that such a file put there meanwhile stays too.
// Where the file system offers files without a name, the new file has none
// until commit() links it in whole; elsewhere it has one from the start.
// That name is hidden and checked: the target's name and a random number
// give its check, so that open() removes only new files of the same target
// that this program made and that no writer holds (those a program left
// when it was killed before its rename), never a file of the user, whatever
// its name.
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
// errno of the failure or kNotRegularFile (the older file then stays as it
// was).
int writeWholeFile(const QString& path, QByteArrayView bytes);

// The same, raising the failure (throwWriteFailure).
void writeWholeFileOrThrow(const QString& path, QByteArrayView bytes);

// Appends bytes to path (created when missing) as one piece: when a write or
// the flush fails, the file is cut back to its length before the call, so no
// part of the bytes stays behind. 0 on success, else the errno. A character
// device (the null device, a terminal) takes the bytes as they come, with
// nothing to flush or cut back; a FIFO, a socket or a block device is
// refused with kNotRegularFile without a byte written, and the open never
// waits for a FIFO's reader.
int appendWhole(const QString& path, QByteArrayView bytes);

}  // namespace trevio
