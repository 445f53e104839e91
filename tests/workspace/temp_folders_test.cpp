// The private temporary folders that a killed save or load leaves behind:
// the next start removes those of the program's own naming that no running
// program holds, however new they are; everything else in the temporary
// folder stays.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include "core/TempFolder.h"
#include "support/FileChild.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

using test::writeFileBytes;

class TempFoldersTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        saved_ = qgetenv("TMPDIR");
        tmp_ = folder() + QStringLiteral("/tmp");
        QDir(tmp_).removeRecursively();
        QDir().mkpath(tmp_);
        qputenv("TMPDIR", QFile::encodeName(tmp_));
    }
    void TearDown() override {
        if (saved_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved_);
        QDir(tmp_).removeRecursively();
        WorkspaceTest::TearDown();
    }
    QString in(const QString& name) const { return tmp_ + QLatin1Char('/') + name; }
    // A folder with a left-over database, last changed the given hours ago.
    QString leftOver(const QString& name, int hours) {
        QDir().mkpath(in(name));
        writeFileBytes(in(name) + QStringLiteral("/savetemp.mdb"), QByteArray("SQLite format 3"));
        age(in(name), hours);
        return in(name);
    }
    // Sets the change time of path and of everything directly in it.
    static void age(const QString& path, int hours) {
        const timespec when[2] = {{time(nullptr) - hours * 3600, 0}, {time(nullptr) - hours * 3600, 0}};
        for (const QString& e : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            ::utimensat(AT_FDCWD, QFile::encodeName(path + QLatin1Char('/') + e).constData(), when, AT_SYMLINK_NOFOLLOW);
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, AT_SYMLINK_NOFOLLOW);
    }

    QByteArray saved_;
    QString tmp_;
};

TEST_F(TempFoldersTest, StartRemovesOnlyFoldersOfItsOwnThatNoProgramHolds) {
    const QString stale = leftOver(QStringLiteral("trevio-Ab12Cd"), 30);
    const QString staleEmpty = in(QStringLiteral("trevio-000000"));
    QDir().mkpath(staleEmpty);
    age(staleEmpty, 48);
    const QString fresh = leftOver(QStringLiteral("trevio-Fresh1"), 2);
    const QString otherName = leftOver(QStringLiteral("trevio-notes"), 30);
    const QString otherProgram = leftOver(QStringLiteral("other-Ab12Cd"), 30);
    // A link of that name is no folder of ours; what it points to stays.
    const QString pointedTo = leftOver(QStringLiteral("keep"), 30);
    ASSERT_TRUE(QFile::link(pointedTo, in(QStringLiteral("trevio-Link01"))));
    // A folder that a running program holds, however old.
    PrivateTempFolder held(tmp_);
    ASSERT_TRUE(held.isValid());
    writeFileBytes(held.path() + QStringLiteral("/loadtemp.mdb"), QByteArray("SQLite format 3"));
    age(held.path(), 72);

    ASSERT_EQ(start(), StartResult::Running);

    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(staleEmpty));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(otherName + QStringLiteral("/savetemp.mdb")));
    EXPECT_TRUE(QFileInfo::exists(otherProgram + QStringLiteral("/savetemp.mdb")));
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("trevio-Link01"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(pointedTo + QStringLiteral("/savetemp.mdb")));
    EXPECT_TRUE(QFileInfo::exists(held.path() + QStringLiteral("/loadtemp.mdb")));
    EXPECT_TRUE(ui().messages().isEmpty());
}

// Another program's folder, made a moment ago: kept while that program runs,
// removed at the next start once it was killed. A folder that a program
// killed before it made its lock file left goes too.
TEST_F(TempFoldersTest, AKilledProgramsFolderGoesAtTheNextStart) {
    test::FileChild other;
    ASSERT_TRUE(other.start({QStringLiteral("temp"), tmp_})) << other.output().toStdString();
    const QString held = QFile::decodeName(other.waitForLine(QFile::encodeName(tmp_) + "/trevio-"));
    ASSERT_FALSE(held.isEmpty()) << other.output().toStdString();
    const QString unlocked = in(QStringLiteral("trevio-NoLck1"));
    ASSERT_TRUE(QDir().mkpath(unlocked));
    writeFileBytes(unlocked + QStringLiteral("/loadtemp.mdb"), QByteArray("SQLite format 3"));

    ASSERT_EQ(start(), StartResult::Running);
    EXPECT_TRUE(QFileInfo::exists(held + QStringLiteral("/savetemp.mdb"))) << held.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unlocked));

    other.kill();
    ASSERT_TRUE(QFileInfo::exists(held + QStringLiteral("/savetemp.mdb"))) << "a killed program removes nothing";
    fw.reset();
    flush();
    ASSERT_EQ(start(), StartResult::Running);
    EXPECT_FALSE(QFileInfo::exists(held));
    EXPECT_TRUE(ui().messages().isEmpty());
}

// Other programs start while this one makes its folders (a lab starting
// several windows' programs at once): every folder is made, and what is
// written into it stays until its owner removes it.
TEST_F(TempFoldersTest, FoldersMadeWhileOtherProgramsStartStayWhole) {
    std::atomic<bool> stop{false};
    std::thread others([&] {
        while (!stop) removeStaleTempFolders(tmp_);
    });
    int failed = 0, emptied = 0;
    for (int i = 0; i < 2000 && failed + emptied == 0; ++i) {
        PrivateTempFolder folder(tmp_);
        if (!folder.isValid()) {
            ++failed;
            ADD_FAILURE() << "no folder: " << folder.errorString().toStdString();
            break;
        }
        const QString db = folder.path() + QStringLiteral("/savetemp.mdb");
        writeFileBytes(db, QByteArray("SQLite format 3"));
        for (int k = 0; k < 20; ++k)
            if (!QFileInfo::exists(db)) {
                ++emptied;
                ADD_FAILURE() << "removed while held: " << folder.path().toStdString();
                break;
            }
    }
    stop = true;
    others.join();
    EXPECT_EQ(failed + emptied, 0);
}

}  // namespace
}  // namespace trevio
