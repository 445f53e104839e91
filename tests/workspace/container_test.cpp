/*
 * Checks the container format in both directions: a four-byte little-endian field holding the data
 * length minus one, followed by a zlib stream. Expected containers are built here with zlib
 * directly and compared with what the file functions write, or handed to them to read. Damaged
 * containers have to leave an older target as it was, and the folder listing shows whether a
 * temporary file stayed behind. The byte functions are also called without files, and the last
 * test covers the mode that stops expanding as soon as the data cannot be the expected database.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <zlib.h>

#include "files/Container.h"
#include "support/ErrorLogFile.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

namespace trevio {
namespace {

using test::readFileBytes;
using test::writeFileBytes;

// Lowest byte first, so 999 gives E7 03 00 00. The cast to unsigned makes negative values shift as
// their two's complement: -5 gives FB FF FF FF.
QByteArray le32(int32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

QByteArray zlibStream(const QByteArray& data, int level = Z_DEFAULT_COMPRESSION) {
    // compress2 takes the buffer's capacity in len and returns the stream's real size in it. The
    // buffer therefore starts at the worst-case size and is cut afterwards.
    uLongf len = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(len), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &len,
                        reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), level),
              Z_OK);
    out.truncate(qsizetype(len));
    return out;
}

// Needs at least one byte of data, because the field holds the size minus one and empty data would
// store -1.
QByteArray packContainerOf(const QByteArray& data) { return le32(int32_t(data.size() - 1)) + zlibStream(data); }

// The fixed seed gives the same bytes in every run. One byte in seven is random and the rest cycle
// through 13 letters, so the data can be compressed without collapsing to almost nothing.
QByteArray someData(int n) {
    QByteArray data(n, '\0');
    QRandomGenerator rng(4711);
    for (int i = 0; i < n; ++i) data[i] = char(i % 7 == 0 ? rng.bounded(256) : 'A' + i % 13);
    return data;
}

class ContainerTest : public test::TrevioTest {
protected:
    QString path(const char* name) const { return folder() + QLatin1Char('/') + QLatin1String(name); }
    // Every file in the folder: a replaced target must leave no temporary file behind.
    QStringList files() const {
        QStringList names = QDir(folder()).entryList(QDir::Files);
        // The error log is left out because the failure tests make the program write one into the
        // same folder.
        names.removeAll(QStringLiteral("Error.log"));
        return names;
    }
    // What the user and the error log were told.
    QString logged() { return test::reportedText(ui()); }
};

TEST_F(ContainerTest, RoundTripStoresLengthMinusOneAndADefaultLevelStream) {
    // A file longer than the pieces the stream is made of gives the same
    // one stream as the file compressed at once.
    const QByteArray large = someData(3 * (1 << 20) + 12345);
    writeFileBytes(path("large.mdb"), large);
    ASSERT_TRUE(fncCompressFile(path("large.mdb"), path("large.mes")));
    const QByteArray largeContainer = readFileBytes(path("large.mes"));
    EXPECT_EQ(largeContainer.left(4), le32(int32_t(large.size() - 1)));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two arrays of this size.
    EXPECT_TRUE(largeContainer.mid(4) == zlibStream(large));
    // Removed so that the count at the end covers the three files of the second part:
    // savetemp.mdb, trace.mes and loadtemp.mdb.
    QFile::remove(path("large.mdb"));
    QFile::remove(path("large.mes"));

    const QByteArray data = someData(100000);
    writeFileBytes(path("savetemp.mdb"), data);
    ASSERT_TRUE(fncCompressFile(path("savetemp.mdb"), path("trace.mes")));
    const QByteArray container = readFileBytes(path("trace.mes"));
    EXPECT_EQ(container.left(4), le32(99999));
    EXPECT_EQ(container.mid(4), zlibStream(data));

    ASSERT_TRUE(fncUnCompressFile(path("trace.mes"), path("loadtemp.mdb")));
    EXPECT_EQ(readFileBytes(path("loadtemp.mdb")), data);
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_FALSE(ui().busy());
    EXPECT_EQ(files().size(), 3);
}

// The field is the size minus one: one byte stores 0, and 1000 bytes store 999, which is E7 03 00
// 00 with the lowest byte first.
TEST_F(ContainerTest, LengthFieldOfSmallFiles) {
    writeFileBytes(path("one"), QByteArray("x"));
    ASSERT_TRUE(fncCompressFile(path("one"), path("one.set")));
    EXPECT_EQ(readFileBytes(path("one.set")).left(4), QByteArray(4, '\0'));

    writeFileBytes(path("db"), QByteArray(1000, 'q'));
    ASSERT_TRUE(fncCompressFile(path("db"), path("db.set")));
    EXPECT_EQ(readFileBytes(path("db.set")).left(4), QByteArray::fromHex("E7030000"));
}

TEST_F(ContainerTest, ReadsStreamsOfAnyLevelAndPadsAShortStreamWithZeros) {
    const QByteArray data = someData(5000);
    // The writer uses the default level, but the reader has to take others too; level 0 stores the
    // data without compressing it.
    for (int level : {0, 1, 9}) {
        writeFileBytes(path("in.mes"), le32(4999) + zlibStream(data, level));
        ASSERT_TRUE(fncUnCompressFile(path("in.mes"), path("out.mdb"))) << level;
        EXPECT_EQ(readFileBytes(path("out.mdb")), data) << level;
    }
    // Stored length 9 (ten bytes) over a three-byte stream.
    writeFileBytes(path("pad.mes"), le32(9) + zlibStream("abc"));
    ASSERT_TRUE(fncUnCompressFile(path("pad.mes"), path("out.mdb")));
    EXPECT_EQ(readFileBytes(path("out.mdb")), QByteArray("abc") + QByteArray(7, '\0'));
}

TEST_F(ContainerTest, ReplacesAnOlderLongerTargetAsAWhole) {
    writeFileBytes(path("target.mes"), QByteArray(50000, 'o'));
    writeFileBytes(path("src"), QByteArray("short"));
    // The blanks after the name are trimmed: the file list below has target.mes without them.
    // Reading it back as "short" shows that nothing of the 50000 older bytes is left.
    ASSERT_TRUE(fncCompressFile(path("src"), path("target.mes") + QStringLiteral("  ")));
    ASSERT_TRUE(fncUnCompressFile(path("target.mes"), path("src2")));
    EXPECT_EQ(readFileBytes(path("src2")), QByteArray("short"));
    EXPECT_EQ(files(), QStringList({"src", "src2", "target.mes"}));
}

// The logged flag parts two kinds of failure. A source that cannot be read or a length field that
// is refused is logged and shown; damage found in the stream itself gives false without a message.
struct BadContainer {
    const char* name;
    QByteArray bytes;   // container content; empty name of file = missing
    bool missing;
    bool logged;        // a failure entry is logged and shown
};

TEST_F(ContainerTest, BadContainersGiveFalseAndKeepTheOlderTarget) {
    const QByteArray stream = zlibStream(someData(2000));
    QByteArray flipped = stream;
    // XOR with a value other than zero is bound to change the byte, whatever it was.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    QByteArray badCheck = stream;
    // The last byte belongs to the Adler-32 value that ends a zlib stream, so the data expands
    // completely and just the final check fails.
    badCheck[badCheck.size() - 1] = char(badCheck[badCheck.size() - 1] ^ 1);
    // A stored value N stands for N + 1 bytes. So -1 means no data, kContainerMaxLength is one
    // byte past the ceiling, stream size times kDeflateMaxRatio is one byte past what the stream
    // could expand to, and 0x7FFFFFFF plus one no longer fits a signed 32-bit number. The stream
    // cases store 1999, the right value for 2000 bytes, unless the length is what they test.
    const std::vector<BadContainer> cases = {
        {"missing source", {}, true, true},
        {"empty file", {}, false, true},
        {"four bytes", le32(10), false, true},
        {"negative length", le32(-5) + stream, false, true},
        {"length -1", le32(-1) + stream, false, true},
        {"above the ceiling", le32(int32_t(kContainerMaxLength)) + QByteArray(2 << 20, 'x'), false, true},
        {"more than deflate can give", le32(int32_t(stream.size() * kDeflateMaxRatio)) + stream, false, true},
        {"largest length", le32(0x7FFFFFFF) + stream, false, true},
        {"flipped byte", le32(1999) + flipped, false, false},
        {"bad check value", le32(1999) + badCheck, false, false},
        {"cut stream", le32(1999) + stream.left(stream.size() / 2), false, false},
        {"stored length too small", le32(1000) + stream, false, false},
        {"no zlib header", le32(3) + QByteArray("garbage!"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages and log are emptied for each case, as an entry of an earlier case would satisfy
        // the checks of a later one.
        ui().clear();
        QFile::remove(path("bad.mes"));
        if (!c.missing) writeFileBytes(path("bad.mes"), c.bytes);
        writeFileBytes(path("loadtemp.mdb"), QByteArray("older"));
        EXPECT_FALSE(fncUnCompressFile(path("bad.mes"), path("loadtemp.mdb")));
        EXPECT_EQ(readFileBytes(path("loadtemp.mdb")), QByteArray("older"));
        EXPECT_EQ(ui().messages().size(), c.logged ? 1 : 0);
        EXPECT_EQ(logged().contains(QStringLiteral("fncUnCompressFile of Modul Global")), c.logged);
        test::clearErrorLog();
        EXPECT_FALSE(ui().busy());
        // The older target plus the source, if there was one; a further file would be a temporary
        // one left over.
        EXPECT_EQ(files().size(), c.missing ? 1 : 2);
    }
}

// Three ways to fail: an empty source, a missing source and a target folder that does not exist.
// The length field cannot express an empty source, since zero bytes would need -1.
TEST_F(ContainerTest, CompressFailuresAreLoggedAndWriteNothing) {
    writeFileBytes(path("empty"), QByteArray());
    writeFileBytes(path("old.mes"), QByteArray("old"));
    EXPECT_FALSE(fncCompressFile(path("empty"), path("old.mes")));
    EXPECT_FALSE(fncCompressFile(path("nothere"), path("old.mes")));
    EXPECT_EQ(readFileBytes(path("old.mes")), QByteArray("old"));
    writeFileBytes(path("src"), QByteArray("data"));
    EXPECT_FALSE(fncCompressFile(path("src"), path("no/such/folder/x.mes")));
    EXPECT_EQ(ui().messages().size(), 3);
    EXPECT_EQ(logged().count(QStringLiteral("Error in procedure fncCompressFile of Modul Global")), 3)
        << logged().toStdString();
    EXPECT_FALSE(ui().busy());
}

TEST_F(ContainerTest, ByteLayerRejectsBeforeAllocating) {
    // A mark that has to survive: the output is left alone when the length is refused.
    QByteArray out("untouched");
    EXPECT_EQ(expandContainer(QByteArray(), out), ContainerStatus::TooShort);
    EXPECT_EQ(expandContainer(le32(0x40000000) + QByteArray(8, 'x'), out), ContainerStatus::BadLength);
    EXPECT_EQ(expandContainer(le32(int32_t(8 * kDeflateMaxRatio)) + QByteArray(8, 'x'), out),
              ContainerStatus::BadLength);
    EXPECT_EQ(out, QByteArray("untouched"));
    QByteArray container;
    EXPECT_EQ(compressContainer(QByteArray(), container), ContainerStatus::EmptySource);
}

// A stream that must hold a database is checked as it expands: it stops
// within the first piece when it does not begin with the database header,
// when the header states a size past the limit, or as soon as it runs past
// the size the header states; nothing of the target is written then.
TEST_F(ContainerTest, ADatabaseStreamStopsWhereItStopsBeingTheDatabaseItStates) {
    const qint64 mib = qint64(1) << 20;
    const QByteArray header = test::databaseHeader(4096, 2);  // states 8192 bytes
    struct Case {
        const char* what;
        QByteArray container;
        ContainerStatus status;
        qint64 most;  // bytes expanded at most
    };
    // The first two expand to 64 MiB but may produce 64 KiB at most before they are refused. The 1
    // GiB header is 4096 times 2^18 bytes, above the 512 MiB limit passed below. The last row is
    // the matching database, with 4096 header bytes and 4096 zeros for the stated 8192.
    const Case cases[] = {
        {"64 MiB of zeros", test::zeroContainer(64 * mib, int32_t(64 * mib - 1)), ContainerStatus::NotDatabase,
         64 * 1024},
        {"a header stating 8 KiB, then 64 MiB of zeros",
         test::headedZeroContainer(header, 64 * mib, int32_t(64 * mib + 4096 - 1)), ContainerStatus::NotDatabase,
         64 * 1024},
        {"a header stating 1 GiB", packContainerOf(test::databaseHeader(4096, 1 << 18)), ContainerStatus::TooLarge,
         64 * 1024},
        {"a header stating 8 KiB, 8 KiB long", packContainerOf(header + QByteArray(4096, '\0')), ContainerStatus::Ok,
         8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(path("in.mes"), c.container);
        QFile::remove(path("out.mdb"));
        // Starts at -1 so that the check for at least 0 shows that the count was set on failure
        // too.
        qint64 inflated = -1;
        EXPECT_EQ(expandContainerFile(path("in.mes"), path("out.mdb"), 512 * mib, ExpandedContent::Database, &inflated),
                  c.status);
        EXPECT_GE(inflated, 0);
        EXPECT_LE(inflated, c.most);
        EXPECT_EQ(QFile::exists(path("out.mdb")), c.status == ContainerStatus::Ok);
        const QStringList left = c.status == ContainerStatus::Ok ? QStringList{"in.mes", "out.mdb"} : QStringList{"in.mes"};
        EXPECT_EQ(files(), left);
    }
    // A database padded by the container's length ends at the size its
    // header states.
    writeFileBytes(path("in.mes"), le32(65535) + zlibStream(header));
    EXPECT_EQ(expandContainerFile(path("in.mes"), path("out.mdb"), 512 * mib, ExpandedContent::Database),
              ContainerStatus::Ok);
    EXPECT_EQ(QFileInfo(path("out.mdb")).size(), 8192);
}

}  // namespace
}  // namespace trevio
