// Project > Save as through Qt's own file dialog: a name typed without its
// ending is saved as a project file, and replacing an existing one is asked
// once, in the program's language; No keeps the dialog open and the file.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>

#include "core/Global.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "FileSizeLimit.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

class ProjectDialogTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_EQ(start(), StartResult::Running);
        fw->show();
        ui().showFileDialogs(true);
    }
    void TearDown() override {
        ui().showFileDialogs(false);
        g().iLanguageOffset = 2000;
        WorkspaceTest::TearDown();
    }
    test::DialogRun saveAs(const QString& typed) {
        return test::driveFileDialog([this] { fw->mnuprosaveas_Click(); }, typed);
    }
    QStringList boxes() {
        QStringList out;
        for (const auto& m : ui().messages()) out << m.text;
        return out;
    }
};

TEST_F(ProjectDialogTest, SaveAsCompletesTheNameAndAsksBeforeReplacing) {
    const QString lab1 = folder() + QStringLiteral("/lab1.prd");
    const test::DialogRun first = saveAs(folder() + QStringLiteral("/lab1"));
    ASSERT_TRUE(first.shown);
    EXPECT_FALSE(first.stayedOpen);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(lab1));
    EXPECT_EQ(g().sProjectPath, lab1);
    const QByteArray saved = test::readFileBytes(lab1);
    test::writeFileBytes(lab1, "an older project");

    // German: the question names the file; No keeps the dialog and the file.
    ui().clear();
    g().iLanguageOffset = 1000;
    ui().answerMessage(vbNo);
    const test::DialogRun no = saveAs(folder() + QStringLiteral("/lab1"));
    g().iLanguageOffset = 2000;
    EXPECT_TRUE(no.stayedOpen);
    EXPECT_EQ(boxes(), QStringList{QString::fromUtf8(u8"\"%1\" ist bereits vorhanden.\nMöchten Sie die Datei ersetzen?")
                                       .arg(lab1)});
    EXPECT_TRUE(test::readFileBytes(lab1) == "an older project");

    // English, Yes: the project is written over it.
    ui().clear();
    ui().answerMessage(vbYes);
    const test::DialogRun yes = saveAs(folder() + QStringLiteral("/lab1"));
    EXPECT_FALSE(yes.stayedOpen);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(lab1)});
    EXPECT_TRUE(test::readFileBytes(lab1) == saved);
    EXPECT_TRUE(first.otherBoxes.isEmpty() && no.otherBoxes.isEmpty() && yes.otherBoxes.isEmpty());
}

// A Save as that cannot write its file leaves the project where it was: its
// path, the caption and the log's "Filename:" keep the file last written.
TEST_F(ProjectDialogTest, AFailedSaveAsKeepsThePreviousProject) {
    const QString lab1 = folder() + QStringLiteral("/lab1.prd");
    const QString lab2 = folder() + QStringLiteral("/lab2.prd");
    fw->menuItem(QStringLiteral("mnupronew"))->trigger();
    QAction* saveAsItem = fw->menuItem(QStringLiteral("mnuprosaveas"));
    ASSERT_TRUE(saveAsItem->isEnabled());
    ASSERT_TRUE(test::driveFileDialog([&] { saveAsItem->trigger(); }, lab1).shown);
    ASSERT_TRUE(QFile::exists(lab1)) << boxes().join('\n').toStdString();
    ASSERT_TRUE(fw->windowTitle().endsWith(QStringLiteral(" - ") + lab1)) << fw->windowTitle().toStdString();
    ui().clear();
    test::clearErrorLog();
    {
        // No file may grow past 4096 bytes: the project (30549 bytes) fails.
        test::FileSizeLimit full(4096);
        const test::DialogRun run = test::driveFileDialog([&] { saveAsItem->trigger(); }, lab2);
        EXPECT_TRUE(run.shown);
        EXPECT_FALSE(run.stayedOpen);
    }
    EXPECT_FALSE(QFile::exists(lab2));
    ASSERT_EQ(boxes().size(), 1) << boxes().join('\n').toStdString();
    EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("61 -> Disk full: ") + lab2)) << boxes()[0].toStdString();
    EXPECT_EQ(g().sProjectPath, lab1);
    EXPECT_TRUE(fw->windowTitle().endsWith(QStringLiteral(" - ") + lab1)) << fw->windowTitle().toStdString();
    const QString log = test::errorLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in procedure subProSave of Formular Framework - Filename: ") + lab1 +
                             QLatin1Char(' ')))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Filename: ") + lab2)) << log.toStdString();
}

}  // namespace
}  // namespace trevio
