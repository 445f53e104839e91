// The workspace's own saves pointed at a file that is no regular file: the
// settings file at Exit, Project > Save as through Qt's own dialog and
// Project > Save, each onto a FIFO, a link to a FIFO and (when the test runs
// as root) a link to a character device node in the test's folder. The save
// is refused in one box that names the file and one log entry; the link and
// the node stay as they were, nothing waits on the FIFO or is written into
// it, and Exit still ends the program. The colour dialog's print-out of the
// scheme onto its PDF file takes the same road. A link to a regular file is
// still written where it leads; a link to a file not there yet and a new
// name are created. The shared writer of these saves looks at its target
// again just before its rename.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "core/ErrorLog.h"
#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/SafeFile.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "support/SaveTargets.h"
#include "workspace/IniFile.h"
#include "workspace/colordef.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

using test::SaveTarget;

// The sizes of the settings file and of a project file (version 4) that
// hold no path longer than its field.
constexpr qsizetype kIniBytes = 2938;
constexpr qsizetype kProjectBytes = 30549;

class SaveOntoNoRegularFileTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_TRUE(restart());
    }
    void TearDown() override {
        ui().showFileDialogs(false);
        WorkspaceTest::TearDown();
    }
    bool restart() {
        fw.reset();
        flush();
        if (start() != StartResult::Running) return false;
        fw->show();
        return true;
    }
    QString path(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // The program's replace question about path.
    static QString replaceQuestion(const QString& path) {
        return QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(path);
    }
    // The one box of a save of path that is refused: the refusal of a file
    // that is no regular file, then where it was logged.
    static QString refusal(const QString& path) {
        return QStringLiteral("This is not a regular file:\n") + path + QStringLiteral("\r\n\r\nError logged in File: ") +
               errorLogPath();
    }
    // What became of the target of a save whose trap sits in procedure of
    // the form, its entry's context that given, after the questions asked:
    // a target that is no regular file is refused (one box, one log entry
    // naming it, the name and the node as they were, nothing written into a
    // FIFO); any other is written where the name leads, size bytes (or, for
    // a size of 0, a whole PDF file), a link staying the link it was.
    void expectSaved(SaveTarget& t, const QStringList& asked, const QString& procedure, qsizetype size,
                     const QString& form = QStringLiteral("Framework"),
                     const QString& context = QStringLiteral("Framework")) {
        if (t.refused()) {
            EXPECT_EQ(messageTexts(), asked + QStringList{refusal(t.path())});
            const QStringList entries = test::errorLogEntries();
            EXPECT_EQ(entries.size(), 1) << test::errorLogText().toStdString();
            const QString entry = entries.value(0);
            EXPECT_TRUE(entry.contains(QStringLiteral("\tError in procedure ") + procedure +
                                       QStringLiteral(" of Formular ") + form + QStringLiteral(" - Filename: ")))
                << entry.toStdString();
            EXPECT_TRUE(entry.contains(QStringLiteral("\t75 -> This is not a regular file: ") + t.path() +
                                       QLatin1Char('\t') + context))
                << entry.toStdString();
            EXPECT_TRUE(t.unchanged());
            EXPECT_EQ(t.arrived(), QByteArray());
        } else {
            EXPECT_EQ(messageTexts(), asked);
            EXPECT_FALSE(test::errorLogExists()) << test::errorLogText().toStdString();
            EXPECT_TRUE(t.linkKept());
            const QByteArray written = t.written();
            if (size > 0) {
                EXPECT_EQ(written.size(), size);
            } else {
                EXPECT_TRUE(written.startsWith("%PDF-") && written.trimmed().endsWith("%%EOF"))
                    << written.left(40).toStdString();
            }
        }
        EXPECT_EQ(test::partialFiles(folder()), QStringList());
        EXPECT_FALSE(ui().busy());
    }
    QAction* saveAs() { return fw->menuItem(QStringLiteral("mnuprosaveas")); }
};

TEST_F(SaveOntoNoRegularFileTest, TheSettingsFileAtExit) {
    for (const SaveTarget::Kind kind : SaveTarget::kinds()) {
        QFile::remove(fncIniFilePath());
        ASSERT_TRUE(restart());
        SaveTarget t(kind, fncIniFilePath());
        SCOPED_TRACE(t.what());
        ui().clear();
        test::clearErrorLog();
        fw->mnuproexit_Click();
        flush();
        // Told once, and the program ends all the same.
        EXPECT_FALSE(fw->isVisible());
        expectSaved(t, {}, QStringLiteral("subIniSave"), kIniBytes);
    }
}

TEST_F(SaveOntoNoRegularFileTest, ProjectSaveAsInQtsOwnDialog) {
    ui().showFileDialogs(true);
    ASSERT_EQ(newWindow(QStringLiteral("QVDarvo")), 1);
    const QString good = path(QStringLiteral("good.prd"));
    ASSERT_TRUE(test::driveFileDialog([this] { saveAs()->trigger(); }, good).shown);
    ASSERT_EQ(g().sProjectPath, good) << messageTexts().join('\n').toStdString();
    for (const SaveTarget::Kind kind : SaveTarget::kinds()) {
        SaveTarget t(kind, path(SaveTarget::tagOf(kind) + QStringLiteral(".prd")));
        SCOPED_TRACE(t.what());
        const QString before = g().sProjectPath;
        ui().clear();
        test::clearErrorLog();
        QStringList asked;
        if (QFileInfo::exists(t.path())) {
            asked << replaceQuestion(t.path());
            ui().answerMessage(vbYes);
        }
        const test::DialogRun run = test::driveFileDialog([this] { saveAs()->trigger(); }, t.path());
        ASSERT_TRUE(run.shown);
        EXPECT_FALSE(run.stayedOpen);
        EXPECT_TRUE(run.otherBoxes.isEmpty()) << run.otherBoxes.join('\n').toStdString();
        expectSaved(t, asked, QStringLiteral("subProSave"), kProjectBytes);
        // A refused file never becomes the open project.
        EXPECT_EQ(g().sProjectPath, t.refused() ? before : t.path());
    }
}

TEST_F(SaveOntoNoRegularFileTest, ProjectSaveOntoAFileReplacedSinceItOpened) {
    ASSERT_EQ(newWindow(QStringLiteral("QVDarvo")), 1);
    for (const SaveTarget::Kind kind : SaveTarget::kinds()) {
        const QString project = path(SaveTarget::tagOf(kind) + QStringLiteral("-opened.prd"));
        ui().clear();
        ui().answerFile(project);
        fw->mnuprosaveas_Click();
        ASSERT_TRUE(QFile::exists(project)) << messageTexts().join('\n').toStdString();
        // Opened, so that Save writes it; the project open before is closed
        // without saving.
        ui().answerMessage(vbNo);
        ui().answerFile(project);
        fw->menuItem(QStringLiteral("mnuproopen"))->trigger();
        ASSERT_EQ(g().sProjectPath, project) << messageTexts().join('\n').toStdString();
        QAction* save = fw->menuItem(QStringLiteral("mnuprosave"));
        ASSERT_TRUE(save->isEnabled());
        // The project file's place is taken after it was opened.
        SaveTarget t(kind, project);
        SCOPED_TRACE(t.what());
        ui().clear();
        test::clearErrorLog();
        save->trigger();
        expectSaved(t, {}, QStringLiteral("subProSave"), kProjectBytes);
        EXPECT_EQ(g().sProjectPath, project);
    }
}

// The colour dialog's print-out of the scheme (the fifth click on its
// background) without a printer goes to ColorSettings.pdf in the program's
// folder, by the same road.
TEST_F(SaveOntoNoRegularFileTest, TheColourSchemesPrintOut) {
    fw->mnuViewColorSetting_Click();
    ColorDef* dialog = fw->colorDialog();
    ASSERT_NE(dialog, nullptr);
    for (const SaveTarget::Kind kind : SaveTarget::kinds()) {
        SaveTarget t(kind, writableFile(QStringLiteral("ColorSettings.pdf")));
        SCOPED_TRACE(t.what());
        ui().clear();
        test::clearErrorLog();
        g().bHiddenClickCount = 0;
        for (int i = 0; i < 5; ++i) QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
        expectSaved(t, {}, QStringLiteral("Form_Click"), 0, QStringLiteral("colordef"), QStringLiteral("ColorDef"));
    }
}

// The shared writer of every save, its target's place taken by a file that
// is no regular file after open() found a regular file there: commit()
// looks again before its rename and leaves that file and its link as they
// are.
TEST_F(SaveOntoNoRegularFileTest, TheWriterLooksAgainJustBeforeItsRename) {
    for (const SaveTarget::Kind kind : SaveTarget::refusedKinds()) {
        const QString target = path(SaveTarget::tagOf(kind) + QStringLiteral(".db"));
        test::writeFileBytes(target, SaveTarget::olderBytes());
        SafeFileWriter file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new records"));
        SaveTarget t(kind, target);
        SCOPED_TRACE(t.what());
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.error(), kNotRegularFile);
        EXPECT_TRUE(t.unchanged());
        EXPECT_EQ(t.arrived(), QByteArray());
        EXPECT_EQ(test::partialFiles(folder()), QStringList());
    }
}

}  // namespace
}  // namespace trevio
