// Files written on a full disk: the settings file at shutdown, a project
// saved, a container written, and the shared writer itself. A write that
// fails leaves the older file byte for byte, no temporary file stays behind,
// and the failure is logged and shown with the procedure's own text.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <functional>
#include <sys/stat.h>

#include "core/ErrorLog.h"
#include "core/Global.h"
#include "core/SafeFile.h"
#include "FileSizeLimit.h"
#include "files/Container.h"
#include "workspace/IniFile.h"
#include "workspace/ProjectFile.h"
#include "WorkspaceFixture.h"
#include "support/ErrorLogFile.h"
#include "support/FileSystems.h"

namespace trevio {
namespace {

using test::FileSizeLimit;
using test::readFileBytes;
using test::writeFileBytes;

// Bytes that zlib cannot make much smaller.
QByteArray noise(int n) {
    QByteArray data(n, '\0');
    QRandomGenerator rng(815);
    for (char& c : data) c = char(rng.bounded(256));
    return data;
}

class FullDiskTest : public test::WorkspaceTest {
protected:
    QString path(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // Every file in the folder but the log and the first-start marker.
    QStringList files() const {
        QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("Error.log"));
        names.removeAll(QStringLiteral("trevio.dat"));
        return names;
    }
    // The one message shown: the detail and where it was logged.
    void expectShown(const QString& detail) {
        const auto shown = ui().messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, detail + QStringLiteral("\r\n\r\nError logged in File: ") + errorLogPath());
    }
};

TEST_F(FullDiskTest, ShutdownKeepsTheOlderSettingsFileAndSaysWhy) {
    Global stored;
    stored.iLanguageOffset = 1000;
    stored.HistoryList[0] = QStringLiteral("/lab/a.prd");
    const QByteArray old = fncIniToBytes(stored);
    writeFileBytes(fncIniFilePath(), old);
    ASSERT_EQ(start(), StartResult::Running);
    g().iLanguageOffset = 2000;  // the file written now would differ
    {
        FileSizeLimit full(1000);
        fw->mnuproexit_Click();
        flush();
    }
    EXPECT_FALSE(fw->isVisible());
    EXPECT_EQ(readFileBytes(fncIniFilePath()), old);
    EXPECT_EQ(files(), QStringList{QStringLiteral("Trevio.ini")});
    expectShown(QStringLiteral("61 -> Disk full"));
    EXPECT_TRUE(test::errorLogText().contains(QStringLiteral("\tError in procedure subIniSave of Formular Framework - Filename: ")));
    EXPECT_TRUE(test::errorLogText().contains(QStringLiteral("\t61 -> Disk full\tFramework\r\n")));

    // With room again the same shutdown writes the new file.
    ui().clear();
    subIniSave();
    EXPECT_EQ(readFileBytes(fncIniFilePath()), fncIniToBytes(g()));
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(FullDiskTest, ProjectSaveKeepsTheOlderProjectFileAndSaysWhy) {
    ASSERT_EQ(start(), StartResult::Running);
    fw->show();
    newWindow(QStringLiteral("QVDarvo"));
    const QString project = path(QStringLiteral("bench.prd"));
    ui().answerFile(project);
    fw->mnuprosaveas_Click();
    const QByteArray old = readFileBytes(project);
    ASSERT_EQ(old.size(), kProjectFileSize);
    newWindow(QStringLiteral("QVFosca"));
    {
        FileSizeLimit full(4096);
        fw->mnuprosave_Click();
    }
    EXPECT_EQ(readFileBytes(project), old);
    EXPECT_EQ(files(), QStringList{QStringLiteral("bench.prd")});
    expectShown(QStringLiteral("61 -> Disk full: ") + project);
    EXPECT_TRUE(test::errorLogText().contains(QStringLiteral("\tError in procedure subProSave of Formular Framework - Filename: ") +
                                   project));
    EXPECT_TRUE(test::errorLogText().contains(QStringLiteral("\t61 -> Disk full: ") + project + QStringLiteral("\tFramework\r\n")));
    EXPECT_EQ(g().sProjectPath, project);
}

TEST_F(FullDiskTest, ContainerWriteKeepsTheOlderTargetAndReturnsFalse) {
    struct Case {
        const char* name;
        bool compress;
        QString source, target;
    };
    writeFileBytes(path(QStringLiteral("savetemp.mdb")), noise(6000));
    ASSERT_TRUE(fncCompressFile(path(QStringLiteral("savetemp.mdb")), path(QStringLiteral("stored.mes"))));
    const Case cases[] = {
        {"compress into an older container", true, path(QStringLiteral("savetemp.mdb")),
         path(QStringLiteral("trace.mes"))},
        {"expand over an older database", false, path(QStringLiteral("stored.mes")),
         path(QStringLiteral("loadtemp.mdb"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().clear();
        test::clearErrorLog();
        const QByteArray old("an older file of that name");
        writeFileBytes(c.target, old);
        const QStringList before = files();
        bool ok = true;
        {
            FileSizeLimit full(2000);
            ok = c.compress ? fncCompressFile(c.source, c.target) : fncUnCompressFile(c.source, c.target);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(readFileBytes(c.target), old);
        EXPECT_EQ(files(), before);
        const QString procedure = c.compress ? QStringLiteral("fncCompressFile") : QStringLiteral("fncUnCompressFile");
        expectShown(QStringLiteral("61 -> Disk full: ") + c.target);
        EXPECT_TRUE(test::errorLogText().contains(QStringLiteral("\tError in procedure ") + procedure +
                                       QStringLiteral(" of Modul Global - Filename: ")));
        EXPECT_FALSE(ui().busy());
    }
}

TEST_F(FullDiskTest, WriterCommitsOnlyWhenEveryWriteSucceeded) {
    const QString target = path(QStringLiteral("records.db"));
    const QByteArray old("older records");
    writeFileBytes(target, old);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    {
        // The first piece fits, the second does not; a third that would fit
        // again changes nothing: the writer stays failed.
        SafeFileWriter file(target);
        FileSizeLimit full(3000);
        ASSERT_TRUE(file.open());
        EXPECT_TRUE(file.write(QByteArray(2000, 'a')));
        EXPECT_FALSE(file.write(QByteArray(2000, 'b')));
        EXPECT_EQ(file.error(), EFBIG);
        EXPECT_FALSE(file.write(QByteArray(10, 'c')));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.error(), EFBIG);
    }
    EXPECT_EQ(readFileBytes(target), old);
    EXPECT_EQ(files(), QStringList{QStringLiteral("records.db")});

    // A writer dropped without its commit leaves the target too.
    {
        SafeFileWriter file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("half"));
    }
    EXPECT_EQ(readFileBytes(target), old);
    EXPECT_EQ(files(), QStringList{QStringLiteral("records.db")});

    // A complete write replaces the target and keeps its permissions; a
    // symbolic link is replaced where it points.
    ASSERT_TRUE(QFile::link(target, path(QStringLiteral("link.db"))));
    EXPECT_EQ(writeWholeFile(path(QStringLiteral("link.db")), "new records"), 0);
    EXPECT_EQ(readFileBytes(target), QByteArray("new records"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.db"))).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A folder that does not exist is reported, not created.
    EXPECT_EQ(writeWholeFile(path(QStringLiteral("no/such/file")), "x"), ENOENT);
}


// The workspace's own files on a real full disk and as read-only files of a
// user who is not root: the settings file, a project saved over an older
// one, and the error log. Each keeps its older bytes and one box says why.
class WorkspaceFilesRefusedTest : public FullDiskTest {
protected:
    struct Case {
        const char* name;
        QString file;                   // the older file in the program folder
        std::function<void()> write;    // the write through the workspace
        QString shown;                  // the one box's first line
    };
    // The settings file, the project and the error log in folder dir, with
    // the first line of the box each shows when its write is refused.
    std::vector<Case> cases(const QString& dir, bool full) {
        const QString project = dir + QStringLiteral("/bench.prd");
        const QString why = full ? QStringLiteral("61 -> Disk full") : QStringLiteral("70 -> Permission denied");
        return {
            {"settings file at shutdown", dir + QStringLiteral("/Trevio.ini"), [this] { fw->mnuproexit_Click(); }, why},
            {"project saved as", project,
             [this, project] {
                 newWindow(QStringLiteral("QVDarvo"));
                 ui().clear();
                 ui().answerFile(project);
                 fw->mnuprosaveas_Click();
             },
             why + QStringLiteral(": ") + project},
            {"error log", dir + QStringLiteral("/Error.log"),
             [] { subErrorLog(QStringLiteral("Error in procedure x"), QStringLiteral("5 -> y"), QStringLiteral("z"), true); },
             QStringLiteral("Error %1 in procedure subErrorLog of Modul Global")
                 .arg(full ? QStringLiteral("61 (Disk full)") : QStringLiteral("70 (Permission denied)"))},
        };
    }
    static QByteArray olderBytes(const Case& c) {
        // A whole page: what comes after it needs a page of its own.
        return QByteArray(c.name).leftJustified(4096, '.');
    }
    // A fresh start with the case's older file in place.
    bool startWithOlder(const Case& c) {
        fw.reset();
        flush();
        if (start() != StartResult::Running) return false;
        fw->show();
        writeFileBytes(c.file, olderBytes(c));
        return true;
    }
    QStringList firstLines() {
        QStringList out;
        for (const auto& m : ui().messages()) out << m.text.section(QStringLiteral("\r\n"), 0, 0);
        return out;
    }
};

TEST_F(WorkspaceFilesRefusedTest, AFullDiskKeepsTheOlderFiles) {
    test::SmallDisk disk(path(QStringLiteral("disk")), 256);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    for (const Case& c : cases(path(QStringLiteral("disk")), true)) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startWithOlder(c));
        // The program folder's own files are reached through a link, so that
        // the log of the other failures still has room.
        const QString inFolder = path(QFileInfo(c.file).fileName());
        if (!inFolder.endsWith(QLatin1String(".prd"))) {
            QFile::remove(inFolder);
            ASSERT_TRUE(QFile::link(c.file, inFolder));
        }
        const QStringList before = disk.files();
        disk.fill();
        ui().clear();
        c.write();
        disk.unfill();
        EXPECT_EQ(readFileBytes(c.file), olderBytes(c));
        EXPECT_EQ(disk.files(), before);
        EXPECT_EQ(firstLines(), QStringList{c.shown});
        QFile::remove(c.file);
        if (!inFolder.endsWith(QLatin1String(".prd"))) QFile::remove(inFolder);
    }
}

TEST_F(WorkspaceFilesRefusedTest, AReadOnlyFileOfAnotherUserIsKept) {
    if (!test::canRunAsOtherUser()) GTEST_SKIP() << "switching to another user id needs root";
    for (const Case& c : cases(folder(), false)) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startWithOlder(c));
        ASSERT_EQ(::chmod(QFile::encodeName(c.file).constData(), 0444), 0);
        const QStringList before = files();
        const QString report = test::runAsOtherUser({folder()}, [&] {
            ui().clear();
            c.write();
            return firstLines().join('\n');
        });
        EXPECT_EQ(report, c.shown);
        EXPECT_EQ(readFileBytes(c.file), olderBytes(c));
        EXPECT_EQ(files(), before);
        QFile::remove(c.file);
    }
}

}  // namespace
}  // namespace trevio
