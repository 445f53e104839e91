// Files a user may hand to Load or Open that no measurement or project file is: a link
// to /dev/zero, a FIFO, a sparse file of gigabytes, a container whose stream
// expands to a gigabyte, another program's database in a sound container.
// Also the container itself, packed and unpacked by zlib directly, and a
// guard that keeps a faulty reader from taking the machine's memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <sys/resource.h>
#include <thread>

namespace trevio::test {

// The container of data: the stored length (little-endian, length minus
// one) and one zlib stream of the whole data.
QByteArray packContainer(const QByteArray& data);
// The data of a container; empty when it does not expand.
QByteArray unpackContainer(const QByteArray& container);
// The container of a measurement whose database pages after the first are
// garbled (the schema still reads, the tables do not); empty when the
// database has fewer than three pages.
QByteArray withGarbledPages(const QByteArray& container);
// Applies SQL statements to the database inside the container file path.
void editContainedDatabase(const QString& path, const QStringList& sql);

// A container whose stream expands to n zero bytes while its length field
// states stated + 1 bytes (made piece by piece; about n / 1000 bytes).
QByteArray zeroContainer(qint64 n, int32_t stated);

// The same whose stream begins with the bytes head, then runs on with n
// zero bytes.
QByteArray headedZeroContainer(const QByteArray& head, qint64 n, int32_t stated);

// The first page of an SQLite database of pageSize-byte pages whose header
// states pages pages (a change counter and the version it was written for
// that agree, as the engine writes them).
QByteArray databaseHeader(int pageSize, uint32_t pages);

// The start of a Jet 4 database (the other engine's .mdb), 4096 bytes.
QByteArray jetDatabase();

struct HostileFile {
    const char* what;
    QString path;
    QString reason;  // the English text of the refusal
};
// Makes the hostile files in folder, with names ending in ".mes".
QList<HostileFile> makeHostileFiles(const QString& folder);
// Makes the two of them that are no regular file, a link to /dev/zero and
// a FIFO, with names ending in ending (".mes", ".prd").
QList<HostileFile> makeNonRegularFiles(const QString& folder, const QString& ending);

// While it lives, the process may not grow its data by more than bytes (not
// under a sanitizer, which reserves its own memory), so that a reader that
// takes a whole endless file fails instead of taking the machine.
class MemoryCeiling {
public:
    explicit MemoryCeiling(qint64 bytes);
    ~MemoryCeiling();
    MemoryCeiling(const MemoryCeiling&) = delete;
    MemoryCeiling& operator=(const MemoryCeiling&) = delete;

private:
    rlimit saved_{};
    bool set_ = false;
};

// Opens a FIFO for writing after a while and closes it again, so that a
// reader blocked on it ends; fired() tells whether it had to: whether a
// reader had the FIFO open (a writer's open that does not wait succeeds only
// then), however long the rest took. Any other path (a device, a regular
// file, a link to one) is nothing to watch: it never fires.
class FifoWatchdog {
public:
    FifoWatchdog(QString fifo, int ms);
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;
    bool fired() const { return fired_; }

private:
    QString fifo_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace trevio::test
