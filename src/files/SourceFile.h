// A file opened for reading as it is when opened: without waiting (a FIFO
// with no writer, a device does not hold the open) and never as the
// program's terminal. What the file is and its size come from the open file
// itself, so that nothing can put another file in its place between a check
// and the read. Closed when it goes.
#pragma once

#include <QString>

namespace trevio {

class SourceFile {
public:
    // Raises 53 "File not found" for a path that names nothing, the file
    // failure of the open otherwise (": " and the path after each).
    explicit SourceFile(const QString& path);
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // A regular file (not a device, a pipe, a socket or a folder).
    bool regular() const { return regular_; }
    // Its size when opened.
    qint64 size() const { return size_; }
    // Reads up to size bytes: the count read, 0 at the end, -1 after a
    // failure (errno).
    qint64 read(char* to, qint64 size);

private:
    int fd_ = -1;
    bool regular_ = false;
    qint64 size_ = 0;
};

}  // namespace trevio
