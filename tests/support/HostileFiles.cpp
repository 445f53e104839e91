/*
 * Builds files that a measurement reader is expected to refuse, and gives tests two guards against
 * a reader that takes too much memory or blocks. A container is four little-endian length bytes,
 * stating the data size minus one, and a zlib stream; packContainer and unpackContainer convert it
 * both ways, while the zero containers pair a stream with a length that need not fit it.
 * makeHostileFiles starts with the list from makeNonRegularFiles and appends files built from
 * these pieces, each with the refusal text it should draw. Both guards last as long as their
 * objects.
 */
#include "support/HostileFiles.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <map>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "support/TestEnv.h"

// The sanitizer build defines TREVIO_TEST_SANITIZED for the tests' own code,
// which it compiles without the sanitizers; a build instrumented otherwise is
// told by the compiler.
#if !defined(TREVIO_TEST_SANITIZED)
#if defined(__SANITIZE_ADDRESS__)
#define TREVIO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TREVIO_TEST_SANITIZED 1
#endif
#endif
#endif

namespace trevio::test {

namespace {

// The cast to unsigned keeps the shifts well defined for negative values too; 99999 (0x0001869F)
// becomes 9F 86 01 00.
QByteArray le32(int32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

QByteArray be32(uint32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * (3 - i))) & 0xFF);
    return b;
}

// A zlib stream of head followed by n zero bytes, made piece by piece.
QByteArray zeroStream(qint64 n, const QByteArray& head = QByteArray()) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE), Z_OK);
    std::vector<char> in(1 << 20, '\0'), out(1 << 16);
    QByteArray stream;
    qint64 left = n;
    int rc = Z_OK;
    if (!head.isEmpty()) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(head.constData()));
        z.avail_in = uInt(head.size());
        // Runs on while the output buffer came back full, since deflate may still hold bytes then;
        // Z_NO_FLUSH leaves the stream open for the zeros.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, Z_NO_FLUSH);
            stream.append(out.data(), qsizetype(out.size() - z.avail_out));
        } while (z.avail_in > 0 || z.avail_out == 0);
    }
    do {
        const qint64 piece = std::min<qint64>(left, qint64(in.size()));
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(piece);
        left -= piece;
        // Only the last piece finishes the stream: 1 GiB goes in as 1024 pieces of 1 MiB, the
        // 1024th with Z_FINISH. For n = 0 the loop still runs once, with an empty piece, so the
        // stream gets its end.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, flush);
            stream.append(out.data(), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    } while (left > 0);
    EXPECT_EQ(rc, Z_STREAM_END);
    deflateEnd(&z);
    return stream;
}

// Turns the kB of the VmData line into bytes; -1 when the file or the line is missing. Unused in a
// sanitizer build, where MemoryCeiling sets no limit.
[[maybe_unused]] qint64 dataSegmentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmData:")) return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

}  // namespace

QByteArray zeroContainer(qint64 n, int32_t stated) {
    // The streams are long to make: each length is made once.
    static std::map<qint64, QByteArray> streams;
    // Only n is the key, because the stated length goes in front of the cached stream; three
    // containers of makeHostileFiles share the one of 1 GiB.
    auto it = streams.find(n);
    if (it == streams.end()) it = streams.emplace(n, zeroStream(n)).first;
    return le32(stated) + it->second;
}

QByteArray headedZeroContainer(const QByteArray& head, qint64 n, int32_t stated) {
    static std::map<std::pair<QByteArray, qint64>, QByteArray> streams;
    auto it = streams.find({head, n});
    if (it == streams.end()) it = streams.emplace(std::pair{head, n}, zeroStream(n, head)).first;
    return le32(stated) + it->second;
}

QByteArray databaseHeader(int pageSize, uint32_t pages) {
    QByteArray page(pageSize, '\0');
    page.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    page[16] = char((pageSize >> 8) & 0xFF);
    page[17] = char(pageSize & 0xFF);
    page[18] = page[19] = 1;  // the legacy file formats
    page[21] = 64;            // payload fractions
    page[22] = 32;
    page[23] = 32;
    page.replace(24, 4, be32(1));  // change counter
    page.replace(28, 4, be32(pages));
    page.replace(44, 4, be32(4));  // schema format
    page.replace(56, 4, be32(1));  // UTF-8
    // SQLite takes the page count at offset 28 as valid only when this number equals the change
    // counter at offset 24, so both are 1.
    page.replace(92, 4, be32(1));  // written for change 1
    page.replace(96, 4, be32(3040001));
    return page;
}

QByteArray packContainer(const QByteArray& data) {
    uLongf n = compressBound(uLong(data.size()));
    QByteArray z(qsizetype(n), '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(data.constData()),
                       uLong(data.size())),
              Z_OK);
    z.resize(qsizetype(n));
    // 8192 bytes are stored as 8191. Empty data would give -1, which unpackContainer turns down.
    return le32(int32_t(data.size() - 1)) + z;
}

QByteArray unpackContainer(const QByteArray& container) {
    if (container.size() <= 4) return {};
    const auto* b = reinterpret_cast<const unsigned char*>(container.constData());
    const int32_t stored = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    // Checked before the buffer is made, so a length field cannot ask for more than 64 MiB and one
    // byte.
    if (stored < 0 || stored > (64 << 20)) return {};
    QByteArray data(stored + 1, '\0');
    uLongf n = uLongf(data.size());
    // A stream longer than the stated length does not fit the buffer and fails here; a shorter one
    // passes, and the rest of data stays zero.
    if (uncompress(reinterpret_cast<Bytef*>(data.data()), &n, b + 4, uLong(container.size() - 4)) != Z_OK) return {};
    return data;
}

QByteArray withGarbledPages(const QByteArray& container) {
    QByteArray db = unpackContainer(container);
    if (db.size() < 18) return {};
    const int pageSize = (uint8_t(db[16]) << 8) | uint8_t(db[17]);
    if (db.size() <= 2 * pageSize) return {};
    // The first page stays whole, as it holds the file header and the root of the schema table.
    // The value depends on i alone, so each run gives the same bytes: i = 4096 gives A5, i = 4097
    // gives BA.
    for (qsizetype i = pageSize; i < db.size(); ++i) db[i] = char(0xA5 ^ (i * 31));
    return packContainer(db);
}

void editContainedDatabase(const QString& path, const QStringList& sql) {
    const QByteArray data = unpackContainer(readFileBytes(path));
    ASSERT_FALSE(data.isEmpty()) << path.toStdString();
    const QString db = path + QStringLiteral(".edit.sqlite");
    writeFileBytes(db, data);
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &handle), SQLITE_OK);
    for (const QString& statement : sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(handle, statement.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK)
            << statement.toStdString() << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    // Closed before the file is read back: in WAL mode, commits may stay outside the main file
    // until the last connection closes.
    sqlite3_close(handle);
    writeFileBytes(path, packContainer(readFileBytes(db)));
    QFile::remove(db);
}

QByteArray jetDatabase() {
    QByteArray page(4096, '\0');
    const QByteArray head("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24);
    page.replace(0, head.size(), head);
    return page;
}

QList<HostileFile> makeNonRegularFiles(const QString& folder, const QString& ending) {
    const QString notRegular = QStringLiteral("This is not a regular file");
    QList<HostileFile> files;

    const QString zero = QDir(folder).filePath(QStringLiteral("zero") + ending);
    // A leftover of an earlier call would make the link fail, as it would mkfifo below; removing a
    // link leaves its target alone.
    QFile::remove(zero);
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    files.append({"a link to /dev/zero", zero, notRegular});

    const QString fifo = QDir(folder).filePath(QStringLiteral("fifo") + ending);
    QFile::remove(fifo);
    EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    files.append({"a FIFO", fifo, notRegular});
    return files;
}

QList<HostileFile> makeHostileFiles(const QString& folder) {
    const QString damaged =
        QStringLiteral("The file is damaged or is not a measurement file that this program can read");
    const QString tooLarge = QStringLiteral("The file is larger than any measurement file that this program writes");
    const auto at = [&](const char* name) { return QDir(folder).filePath(QString::fromLatin1(name)); };
    QList<HostileFile> files = makeNonRegularFiles(folder, QStringLiteral(".mes"));

    const QString sparse = at("sparse.mes");
    {
        QFile f(sparse);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only these four bytes are written; the resize adds a hole, which takes next to no room
        // where the file system supports sparse files.
        f.write(le32(0x7FFFFFF0));
        EXPECT_TRUE(f.resize(qint64(3) << 30));
    }
    files.append({"a sparse file of 3 GiB", sparse, tooLarge});

    // One stream of 1 GiB of zeros, about 1 MB: once claiming a byte more
    // (the rest zeros, as a container may), past the largest measurement
    // (traces at the record limit, as much as a container holds), once
    // claiming a small length.
    const qint64 gib = qint64(1) << 30;
    writeFileBytes(at("bomb.mes"), zeroContainer(gib, int32_t(gib)));
    files.append({"a container expanding past 1 GiB", at("bomb.mes"), tooLarge});
    writeFileBytes(at("liar.mes"), zeroContainer(gib, 99999));
    files.append({"a container whose stream outgrows its length", at("liar.mes"), damaged});
    // The same stream stating its true length: no database begins with zeros.
    writeFileBytes(at("zeros.mes"), zeroContainer(gib, int32_t(gib - 1)));
    files.append({"a container of 1 GiB of zeros stating its length", at("zeros.mes"), damaged});
    // A database header stating two pages of 4096 bytes, its stream running
    // on with zeros to 1 GiB, the length stated.
    writeFileBytes(at("outgrown.mes"), headedZeroContainer(databaseHeader(4096, 2), gib - 4096, int32_t(gib - 1)));
    // 4096 header bytes and 2^30 - 4096 zeros add up to the stated 2^30, so only the page count, 2
    // x 4096 = 8192 bytes, disagrees with the data.
    files.append({"a database running past the size its header states", at("outgrown.mes"), damaged});

    writeFileBytes(at("jet.mes"), packContainer(jetDatabase()));
    files.append({"another engine's database", at("jet.mes"), damaged});
    // 'x' is 0x78, a usual first byte of a zlib stream, but 0x7878 = 30840 is not a multiple of
    // 31, so the zlib header check fails.
    writeFileBytes(at("garbage.mes"), QByteArray(4, '\x10') + QByteArray(5000, 'x'));
    files.append({"a damaged container", at("garbage.mes"), damaged});
    return files;
}

MemoryCeiling::MemoryCeiling(qint64 bytes) {
#ifndef TREVIO_TEST_SANITIZED
    const qint64 now = dataSegmentBytes();
    if (now < 0 || getrlimit(RLIMIT_DATA, &saved_) != 0) return;
    rlimit limit = saved_;
    // Only the soft limit moves, so the destructor can put it back without privileges. With 300
    // MiB in use and bytes of 200 MiB it becomes 500 MiB.
    limit.rlim_cur = rlim_t(now + bytes);
    if (saved_.rlim_max != RLIM_INFINITY && limit.rlim_cur > saved_.rlim_max) limit.rlim_cur = saved_.rlim_max;
    set_ = setrlimit(RLIMIT_DATA, &limit) == 0;
#else
    (void)bytes;
#endif
}

MemoryCeiling::~MemoryCeiling() {
    if (set_) setrlimit(RLIMIT_DATA, &saved_);
}

FifoWatchdog::FifoWatchdog(QString fifo, int ms) : fifo_(std::move(fifo)) {
    struct stat st {};
    // stat follows links, so a link to a FIFO is watched too. For other paths no thread starts,
    // and fired() stays false.
    if (::stat(QFile::encodeName(fifo_).constData(), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    // The thread works on this object's members, so it has to be joined before they go.
    thread_ = std::thread([this, ms] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done_) return;
        // A reader waiting in open() gets its writer, then the end of the data.
        while (!done_) {
            // Without a reader this open fails at once instead of waiting. The loop goes on after
            // a success, so a reader that opens the FIFO again is released as well.
            const int fd = ::open(QFile::encodeName(fifo_).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                fired_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

FifoWatchdog::~FifoWatchdog() {
    // Set before the join, which would otherwise not return; the thread sees it when its current
    // sleep ends, about 50 ms at most.
    done_ = true;
    if (thread_.joinable()) thread_.join();
}

}  // namespace trevio::test
