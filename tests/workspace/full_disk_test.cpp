// Files written on a full disk: the settings file at shutdown, a project
// saved, a container written, and the shared writer itself. A write that
// fails leaves the older file byte for byte, no temporary file stays behind,
// and the failure is logged and shown with the procedure's own text.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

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
    expectShown(QStringLiteral("61 -> Disk full"));
    EXPECT_TRUE(test::errorLogText().contains(QStringLiteral("\tError in procedure subProSave of Formular Framework - Filename: ") +
                                   project));
    EXPECT_TRUE(test::errorLogText().contains(QStringLiteral("\t61 -> Disk full\tFramework\r\n")));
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

}  // namespace
}  // namespace trevio
