// The private temporary folders that a killed save or load leaves behind:
// the next start removes those that a program made (their name's check
// proves it) and that no running program holds, however new they are;
// everything else in the temporary folder stays, the user's own folders of
// any name and contents too.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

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
    // The folder that a program killed during a save or load leaves: its
    // database and its lock file, no longer held; last changed the given
    // hours ago. Empty when the program did not make it.
    QString leftByKilledProgram(int hours) {
        test::FileChild other;
        if (!other.start({QStringLiteral("temp"), tmp_})) return QString();
        const QString folder = QFile::decodeName(other.waitForLine(QFile::encodeName(tmp_) + "/trevio-"));
        other.kill();
        if (!folder.isEmpty()) age(folder, hours);
        return folder;
    }
    // A file of the user's below the temporary folder, its folders made.
    void put(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(in(name)).absolutePath());
        writeFileBytes(in(name), bytes);
    }
    // Every file and folder below root, with the bytes of each file.
    static QMap<QString, QByteArray> tree(const QString& root) {
        QMap<QString, QByteArray> out;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            out.insert(QDir(root).relativeFilePath(f.filePath()), f.isDir() ? QByteArray("<folder>") : test::readFileBytes(f.filePath()));
        }
        return out;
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
    const QString stale = leftByKilledProgram(30);
    ASSERT_FALSE(stale.isEmpty());
    // Killed as soon as it had made its folder: nothing in it yet.
    const QString staleEmpty = leftByKilledProgram(48);
    ASSERT_FALSE(staleEmpty.isEmpty());
    for (const QString& f : QDir(staleEmpty).entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(staleEmpty + QLatin1Char('/') + f));
    age(staleEmpty, 48);
    const QString fresh = leftByKilledProgram(2);
    ASSERT_FALSE(fresh.isEmpty());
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
    // Killed before it made its lock file.
    const QString unlocked = leftByKilledProgram(0);
    ASSERT_FALSE(unlocked.isEmpty());
    ASSERT_TRUE(QFile::remove(unlocked + QStringLiteral("/.lock")));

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

// The user's own folders in the temporary folder, of the names a source
// archive, a backup or a tool gives them, with files and folders in them and
// a ".lock" of their own: a start leaves every byte of them, however old,
// and still removes what killed programs left (a folder, and one that a
// program killed while emptying it had moved aside).
TEST_F(TempFoldersTest, AStartKeepsTheUsersOwnFoldersWhateverTheirNames) {
    const QByteArray source("cmake_minimum_required(VERSION 3.16)\n");
    put(QStringLiteral("trevio-master/CMakeLists.txt"), source);
    put(QStringLiteral("trevio-master/README.md"), "# Trevio\n");
    put(QStringLiteral("trevio-master/src/core/TempFolder.cpp"), "// the private folders\n");
    put(QStringLiteral("trevio-master/src/main.cpp"), "int main() {}\n");
    put(QStringLiteral("trevio-master/tests/data/.keep"), "");
    put(QStringLiteral("trevio-backup/.lock"), "kept by my backup script\n");
    put(QStringLiteral("trevio-backup/run1_QVDarvo.mes"), QByteArray(4096, 'm'));
    put(QStringLiteral("trevio-backup/2024/savetemp.mdb"), "SQLite format 3");
    put(QStringLiteral("trevio-a1b2c3/loadtemp.mdb"), "SQLite format 3");
    put(QStringLiteral("trevio-a1b2c3/old/.lock"), "");
    put(QStringLiteral("trevio-a1b2c3.gone12/savetemp.mdb"), "SQLite format 3");
    QDir().mkpath(in(QStringLiteral("trevio-empty1")));
    // Of the length and digits the program's names have, but not its check.
    put(QStringLiteral("trevio-0123456789abcdef01234567/notes.txt"), "mine\n");
    put(QStringLiteral("trevio-0123456789abcdef01234567.gone4242/notes.txt"), "mine\n");
    for (const char* name : {"trevio-master", "trevio-backup", "trevio-a1b2c3.gone12", "trevio-empty1"})
        age(in(QLatin1String(name)), 30);
    const QMap<QString, QByteArray> users = tree(tmp_);
    ASSERT_EQ(users.value("trevio-master/CMakeLists.txt"), source);

    const QString killed = leftByKilledProgram(0);
    ASSERT_FALSE(killed.isEmpty());
    const QString killedEmptying = leftByKilledProgram(0);
    ASSERT_FALSE(killedEmptying.isEmpty());
    const QString movedAside = killedEmptying + QStringLiteral(".gone12");
    ASSERT_TRUE(QDir().rename(killedEmptying, movedAside));

    ASSERT_EQ(start(), StartResult::Running);

    EXPECT_FALSE(QFileInfo::exists(killed)) << killed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(movedAside)) << movedAside.toStdString();
    const QMap<QString, QByteArray> after = tree(tmp_);
    EXPECT_EQ(after.keys(), users.keys());
    EXPECT_TRUE(after == users);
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
