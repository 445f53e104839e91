// Project > Save as through Qt's own file dialog: a name typed without its
// ending is saved as a project file, and replacing an existing one is asked
// once, in the program's language; No keeps the dialog open and the file.
// Qt's own dialog and the buttons of the program's boxes speak the
// interface's language. Paths in any script read back as the dialogs gave
// them. Project > Open and a recent project refuse a file that is no regular
// file in one box that names it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "core/Global.h"
#include "core/SafeFile.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "support/FileSystems.h"
#include "support/HostileFiles.h"
#include "window/InstrumentWindow.h"
#include "workspace/IniFile.h"
#include "workspace/ProjectFile.h"
#include "FileSizeLimit.h"
#include "SettingsFiles.h"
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
    // Three nested folders below the test's folder, a path of more than
    // 250 characters.
    QString deepFolder() const {
        QString dir = folder();
        for (const char* part : {"Messreihe Oszilloskop Labor Nord Gebaeude 4 Raum 112 Kalibrierung und Abnahme 2026",
                                 "Kanal A und Kanal B mit Tastkopf zehn zu eins und Bandbreitenbegrenzung zwanzig MHz",
                                 "Wiederholung nach Austausch der Spannungsversorgung und erneuter Kalibrierung"})
            dir += QLatin1Char('/') + QString::fromLatin1(part);
        return dir;
    }
    // What a reader of a fixed path field alone gets of a path: its first
    // 250 characters without the blanks that end them (a blank at the cut
    // is one of them, wherever the test's folder puts it).
    static QString heldInField(const QString& path) {
        QString held = path.left(250);
        while (held.endsWith(QLatin1Char(' '))) held.chop(1);
        return held;
    }
    QStringList boxes() { return ui().messageTexts(); }
    // A project of one window of model, saved as folder/name.prd in Qt's
    // own dialog and closed; its path.
    QString closedProject(const char* model, const QString& name) {
        const QString path = folder() + QLatin1Char('/') + name + QStringLiteral(".prd");
        EXPECT_EQ(newWindow(QLatin1String(model)), 1);
        EXPECT_TRUE(saveAs(folder() + QLatin1Char('/') + name).shown);
        EXPECT_EQ(g().sProjectPath, path) << boxes().join('\n').toStdString();
        ui().answerMessage(vbNo);
        fw->mnuproclose_Click();
        return path;
    }
    // The boxes and file dialogs that came up, each as its kind and its
    // first line (a file dialog's: the name it proposed).
    QStringList seen() {
        QStringList out;
        for (const RecordedDialog& d : ui().shown())
            out << (d.kind == RecordedDialog::Message    ? QStringLiteral("box: ")
                    : d.kind == RecordedDialog::OpenFile ? QStringLiteral("open: ")
                                                         : QStringLiteral("save: ")) +
                       QString(d.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).section('\n', 0, 0);
        return out;
    }
    // The recent projects the menu shows, in order.
    QStringList recent() const {
        QStringList out;
        for (int k = 0; k < kHistoryEntries; ++k)
            if (QAction* item = fw->menuItem(QStringLiteral("mnuhistory%1").arg(k)); item->isVisible())
                out << item->text().section(QLatin1Char(' '), 1);
        return out;
    }
    // Runs command while every project load fails once the file's bytes are
    // read, as a read that fails does, naming path: the workspace's reset of
    // its lists, the load's next step, raises the failure.
    static void whileLoadsFail(const QString& path, const std::function<void()>& command) {
        const WorkspaceHooks kept = workspaceHooks();
        WorkspaceHooks failing = kept;
        failing.subTreeStructClear = [path] { throwFileFailure(EIO, QStringLiteral(": ") + path); };
        setWorkspaceHooks(failing);
        command();
        setWorkspaceHooks(kept);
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

// The user's own copies beside a project and beside Trevio.ini, named like
// them and a dot and six hex digits (dated, numbered): Save as, of a new
// project and over an older one, and the settings written at exit leave
// each as it was.
TEST_F(ProjectDialogTest, SaveAsAndExitKeepTheUsersCopiesBesideTheirFiles) {
    const QString lab = folder() + QStringLiteral("/lab.prd");
    const QStringList shapes{".191219", ".0a1b2c", ".000000", ".ffffff"};
    QStringList copies;
    for (const QString& target : {lab, fncIniFilePath()})
        for (const QString& shape : shapes) copies << target + shape;
    for (const QString& copy : copies) test::writeFileBytes(copy, copy.toUtf8());

    ASSERT_TRUE(saveAs(folder() + QStringLiteral("/lab")).shown);
    ASSERT_TRUE(QFile::exists(lab)) << boxes().join('\n').toStdString();
    ui().clear();
    ui().answerMessage(vbYes);
    const test::DialogRun again = saveAs(folder() + QStringLiteral("/lab"));
    EXPECT_FALSE(again.stayedOpen);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(lab)});
    ui().clear();
    ui().answerMessage(vbNo);
    fw->mnuproexit_Click();
    // The fixed image, with the recent project's whole path beside it only
    // when the test's folder makes that path longer than its field.
    const qsizetype iniSize = test::readFileBytes(fncIniFilePath()).size();
    ASSERT_TRUE(lab.size() <= 250 ? iniSize == 2938 : iniSize > 2938) << iniSize;
    for (const QString& copy : copies) EXPECT_EQ(test::readFileBytes(copy), copy.toUtf8()) << copy.toStdString();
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

// Folders named in any script, chosen in Qt's own dialogs: a window loads
// its settings file from one, the project is saved as a file there, closed,
// and the program started again. The recent project and the window's file
// come back as the dialogs gave them, and the project opens from its list
// item. A name the code page holds is stored as it always was, byte for
// byte, in files of their fixed size; for a name it does not hold the fixed
// field keeps what it always held, '?' for each letter the code page lacks,
// which is what a reader of the fixed image alone sees.
TEST_F(ProjectDialogTest, PathsInAnyScriptComeBackAsTheDialogsGaveThem) {
    registerInstrumentWindows();
    struct Case {
        QString name;       // the folder
        QByteArray stored;  // as a fixed field holds it
    };
    const std::vector<Case> cases{
        {QStringLiteral("K\u00f6ln Messungen"), "K\xF6ln Messungen"},
        {QStringLiteral("\u0152uvre \u20ac"), "\x8Cuvre \x80"},
        {QStringLiteral("\u041c\u043e\u0441\u043a\u0432\u0430"), "??????"},
        {QStringLiteral("\u6771\u4eac \u6e2c\u5b9a"), "?? ??"},
        {QStringLiteral("Lab \U0001F52C 2"), "Lab ? 2"},
    };
    const QByteArray base = QFile::encodeName(folder()) + '/';
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name.toStdString());
        // Names of their own in each folder, so that none is found in the
        // folder the dialog shows from the case before.
        const QString setName = QStringLiteral("bench%1_QVDarvo.set").arg(k);
        const QString projectName = QStringLiteral("lab%1").arg(k);
        // The fixed fields, and whether the file needs nothing beside its
        // image (a long temporary folder can make a path longer than its
        // field).
        const QByteArray setField = base + c.stored + '/' + setName.toLatin1();
        const QByteArray projectField = base + c.stored + '/' + projectName.toLatin1() + ".prd";
        const bool fits = !c.stored.contains('?');
        const QString dir = folder() + QLatin1Char('/') + c.name;
        ASSERT_TRUE(QDir().mkpath(dir));
        MeasurementState state;
        state.record.dTimebase_A = 0.0005;
        state.record.boTimebaseAOn = true;
        const QString set = dir + QLatin1Char('/') + setName;
        ASSERT_TRUE(test::writeSettingsFile(ModelId::QVDarvo, state, folder() + QStringLiteral("/build.mdb"), set));

        ui().clear();
        const int entry = newWindow(QStringLiteral("QVDarvo"));
        ASSERT_EQ(entry, 1);
        auto* w = qobject_cast<InstrumentWindow*>(g().InstrumentList[entry].oWindow.data());
        ASSERT_NE(w, nullptr);
        const test::DialogRun load =
            test::driveFileDialog([&] { w->control<QPushButton>(QStringLiteral("Command1"))->click(); }, set,
                                  QStringLiteral("set"));
        ASSERT_TRUE(load.shown);
        EXPECT_FALSE(load.stayedOpen) << boxes().join('\n').toStdString();
        ASSERT_EQ(g().InstrumentList[entry].sFilePath, set)
            << boxes().join('\n').toStdString() << load.otherBoxes.join('\n').toStdString()
            << w->windowTitle().toStdString();
        const QString project = dir + QLatin1Char('/') + projectName + QStringLiteral(".prd");
        ASSERT_TRUE(saveAs(dir + QLatin1Char('/') + projectName).shown);
        ASSERT_EQ(g().sProjectPath, project);
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();

        // The window's file in instrument record 1 (from byte 13429), its
        // path field at 120.
        const QByteArray prd = test::readFileBytes(project);
        EXPECT_EQ(prd.size() == 30549, fits && setField.size() <= 250) << prd.size();
        EXPECT_EQ(prd.mid(13429 + 120, 250), setField.leftJustified(250, ' ', true));

        // Exit, not saving again: the project goes to the head of the list,
        // Trevio.ini holds it at byte 10.
        ui().answerMessage(vbNo);
        fw->mnuproexit_Click();
        const QByteArray ini = test::readFileBytes(fncIniFilePath());
        EXPECT_EQ(ini.size() == 2938, fits && projectField.size() <= 250) << ini.size();
        EXPECT_EQ(ini.mid(10, 250), projectField.leftJustified(250, ' ', true));

        fw.reset();
        flush();
        ASSERT_EQ(start(), StartResult::Running);
        fw->show();
        QAction* recent = fw->menuItem(QStringLiteral("mnuhistory0"));
        ASSERT_TRUE(recent->isVisible());
        EXPECT_EQ(recent->text(), QStringLiteral("&1 ") + project);
        ui().clear();
        recent->trigger();
        EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
        EXPECT_EQ(g().sProjectPath, project);
        EXPECT_TRUE(fw->menuItem(QStringLiteral("mnuprosave"))->isEnabled());
        auto* again = qobject_cast<InstrumentWindow*>(g().InstrumentList[entry].oWindow.data());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(g().InstrumentList[entry].sFilePath, set);
        EXPECT_TRUE(again->windowTitle().endsWith(QStringLiteral("  ") + set)) << again->windowTitle().toStdString();
        EXPECT_EQ(again->settings().dTimebase_A, 0.0005);

        ui().answerMessage(vbNo);
        fw->menuItem(QStringLiteral("mnuproclose"))->trigger();
        flush();
    }
}

// A window's settings file whose path is longer than the project file's
// field (250 characters), loaded in Qt's own dialog: Save as keeps the path
// whole, and once the program has started again the project opens the
// window with that file, as the path was, without a word. The field holds
// the path's first 250 characters, what a reader of the fixed image alone
// sees.
TEST_F(ProjectDialogTest, APathLongerThanItsFieldComesBackWhole) {
    registerInstrumentWindows();
    const QString dir = deepFolder();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString set = dir + QStringLiteral("/bench_QVDarvo.set");
    ASSERT_GT(set.size(), 250);
    MeasurementState state;
    state.record.dTimebase_A = 0.0005;
    state.record.boTimebaseAOn = true;
    ASSERT_TRUE(test::writeSettingsFile(ModelId::QVDarvo, state, folder() + QStringLiteral("/build.mdb"), set));

    ui().clear();
    const int entry = newWindow(QStringLiteral("QVDarvo"));
    auto* w = qobject_cast<InstrumentWindow*>(g().InstrumentList[entry].oWindow.data());
    ASSERT_NE(w, nullptr);
    const test::DialogRun load = test::driveFileDialog(
        [&] { w->control<QPushButton>(QStringLiteral("Command1"))->click(); }, set, QStringLiteral("set"));
    ASSERT_TRUE(load.shown);
    EXPECT_FALSE(load.stayedOpen) << boxes().join('\n').toStdString();
    const QString project = folder() + QStringLiteral("/lab.prd");
    ASSERT_TRUE(saveAs(folder() + QStringLiteral("/lab")).shown);
    ASSERT_EQ(g().sProjectPath, project);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    const QByteArray prd = test::readFileBytes(project);
    EXPECT_GT(prd.size(), 30549);
    EXPECT_EQ(prd.mid(13429 + 120, 250), QFile::encodeName(set).left(250));

    ui().answerMessage(vbNo);
    fw->mnuproexit_Click();
    fw.reset();
    flush();
    ASSERT_EQ(start(), StartResult::Running);
    fw->show();
    ui().clear();
    fw->menuItem(QStringLiteral("mnuhistory0"))->trigger();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    ASSERT_EQ(g().sProjectPath, project);
    auto* again = qobject_cast<InstrumentWindow*>(g().InstrumentList[entry].oWindow.data());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(g().InstrumentList[entry].sFilePath, set);
    EXPECT_TRUE(again->windowTitle().endsWith(QStringLiteral("  ") + set)) << again->windowTitle().toStdString();
    EXPECT_EQ(again->settings().dTimebase_A, 0.0005);
}

// Two projects saved in Qt's own dialog in nested folders whose path is
// longer than a recent project's field (250 characters), the two names alike
// in their first 250: at exit Trevio.ini keeps each path's first 250
// characters in its field, as a reader of the fixed image alone (an older
// program) sees them, and the whole paths beside the image. Once the program
// has started again each recent entry opens its own project, without a word.
TEST_F(ProjectDialogTest, RecentProjectsLongerThanTheirFieldOpen) {
    const QString dir = deepFolder();
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_GT(dir.size(), 250);
    const QString labA = dir + QStringLiteral("/lab-a.prd");
    const QString labB = dir + QStringLiteral("/lab-b.prd");
    // Project A with a QVDarvo window, closed; project B with a QVFosca
    // window, open at exit.
    ASSERT_EQ(newWindow(QStringLiteral("QVDarvo")), 1);
    ASSERT_TRUE(saveAs(dir + QStringLiteral("/lab-a")).shown);
    ASSERT_EQ(g().sProjectPath, labA) << boxes().join('\n').toStdString();
    ui().answerMessage(vbNo);
    fw->mnuproclose_Click();
    ui().clear();
    ASSERT_EQ(newWindow(QStringLiteral("QVFosca")), 1);
    ASSERT_TRUE(saveAs(dir + QStringLiteral("/lab-b")).shown);
    ASSERT_EQ(g().sProjectPath, labB) << boxes().join('\n').toStdString();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    ui().answerMessage(vbNo);
    fw->mnuproexit_Click();

    const QByteArray ini = test::readFileBytes(fncIniFilePath());
    EXPECT_GT(ini.size(), 2938);
    const QByteArray image = ini.left(2938);
    EXPECT_EQ(image.mid(10, 250), QFile::encodeName(labB).left(250));
    EXPECT_EQ(image.mid(260, 250), QFile::encodeName(labA).left(250));
    EXPECT_EQ(image.mid(510, 250), QByteArray(250, ' '));
    Global older;
    EXPECT_TRUE(fncIniFromBytes(image, older).complete);
    EXPECT_EQ(older.HistoryList[0], heldInField(labB));
    EXPECT_EQ(older.HistoryList[1], heldInField(labA));

    fw.reset();
    flush();
    ASSERT_EQ(start(), StartResult::Running);
    fw->show();
    EXPECT_EQ(fw->menuItem(QStringLiteral("mnuhistory0"))->text(), QStringLiteral("&1 ") + labB);
    EXPECT_EQ(fw->menuItem(QStringLiteral("mnuhistory1"))->text(), QStringLiteral("&2 ") + labA);
    struct Pick {
        const char* item;
        QString project;
        const char* key;  // its window's
        QStringList asked;
    };
    // A from the second entry, then B from the first, closing A.
    for (const Pick& pick : {Pick{"mnuhistory1", labA, "1instQVDarvo", {}},
                             Pick{"mnuhistory0", labB, "1instQVFosca", {QStringLiteral("Save project settings")}}}) {
        SCOPED_TRACE(pick.key);
        ui().clear();
        ui().answerMessage(vbNo);
        fw->menuItem(QString::fromLatin1(pick.item))->trigger();
        EXPECT_EQ(boxes(), pick.asked);
        EXPECT_EQ(g().sProjectPath, pick.project);
        EXPECT_EQ(g().InstrumentList[1].sKey.trimmed(), QLatin1String(pick.key));
        EXPECT_NE(g().InstrumentList[1].oWindow.data(), nullptr);
        flush();
    }
}

// Project > Open of a file that is no regular file (a link to /dev/zero, a
// FIFO no program writes to), its name typed into Qt's own dialog: one box
// names the file and says why, the refusal is logged, the open does not wait
// on the FIFO, and no project is open afterwards. A project file chosen the
// same way opens; a recent project that is such a file is told the same way
// in one box before anything is closed, and the open project stays.
TEST_F(ProjectDialogTest, FilesThatAreNoRegularFileGetOneBoxNamingThem) {
    const QString good = closedProject("QVDarvo", QStringLiteral("good"));
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(g().sProjectPath.isEmpty());
    QAction* open = fw->menuItem(QStringLiteral("mnuproopen"));
    const QList<test::HostileFile> files = test::makeNonRegularFiles(folder(), QStringLiteral(".prd"));
    const auto expectRefused = [&](const test::HostileFile& f, const test::FifoWatchdog& watchdog) {
        EXPECT_FALSE(watchdog.fired()) << "the open waited on the FIFO";
        ASSERT_EQ(ui().messages().size(), 1) << boxes().join('\n').toStdString();
        EXPECT_EQ(ui().messages()[0].text, f.reason + QStringLiteral(":\n") + f.path);
        EXPECT_EQ(ui().messages()[0].title, QStringLiteral("Load project settings"));
        EXPECT_TRUE(test::errorLogText().contains(QStringLiteral("75 -> ") + f.reason + QStringLiteral(": ") + f.path))
            << test::errorLogText().toStdString();
        EXPECT_FALSE(ui().busy());
    };
    for (const test::HostileFile& f : files) {
        SCOPED_TRACE(f.what);
        ui().clear();
        test::clearErrorLog();
        test::FifoWatchdog watchdog(f.path, 5000);
        const test::DialogRun run = test::driveFileDialog([&] { open->trigger(); }, f.path);
        ASSERT_TRUE(run.shown);
        EXPECT_FALSE(run.stayedOpen);
        expectRefused(f, watchdog);
        EXPECT_TRUE(g().sProjectPath.isEmpty());
        EXPECT_FALSE(fw->menuItem(QStringLiteral("mnuprosave"))->isEnabled());
        EXPECT_FALSE(fw->menuItem(QStringLiteral("mnuproclose"))->isEnabled());
        EXPECT_TRUE(g().InstrumentList[1].sKey.trimmed().isEmpty());
    }

    ui().clear();
    const test::DialogRun opened = test::driveFileDialog([&] { open->trigger(); }, good);
    ASSERT_TRUE(opened.shown);
    EXPECT_FALSE(opened.stayedOpen);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    ASSERT_EQ(g().sProjectPath, good);
    EXPECT_TRUE(fw->menuItem(QStringLiteral("mnuprosave"))->isEnabled());
    const QPointer<QWidget> window = g().InstrumentList[1].oWindow.data();
    ASSERT_TRUE(window);

    for (const test::HostileFile& f : files) {
        SCOPED_TRACE(QStringLiteral("recent: ").toStdString() + f.what);
        subHistoryNew(f.path);
        QAction* recent = fw->menuItem(QStringLiteral("mnuhistory0"));
        ASSERT_EQ(recent->text(), QStringLiteral("&1 ") + f.path);
        ui().clear();
        test::clearErrorLog();
        test::FifoWatchdog watchdog(f.path, 5000);
        recent->trigger();
        expectRefused(f, watchdog);
        EXPECT_EQ(g().sProjectPath, good);
        EXPECT_EQ(g().InstrumentList[1].oWindow.data(), window.data());
        EXPECT_TRUE(fw->menuItem(QStringLiteral("mnuprosave"))->isEnabled());
    }
}

// Project > Open of a file that cannot be opened or read, chosen in Qt's
// own dialog while another project is open: a file without read rights
// (opened under another user id), a link to a device node no driver answers,
// and a file whose load fails once its bytes are read (the workspace's reset
// of its lists fails). The open project closes as the command closes it,
// the failure is told in one box, and no project is open afterwards: the
// next New, Open or Exit asks nothing, proposes the file to no save dialog
// and adds it to no recent project, and the file stays as it was, Yes and
// the replace question answered Yes if they came. A project that opens is
// asked about, proposed, written and remembered by the same script.
TEST_F(ProjectDialogTest, AnOpenThatFailsLeavesNoProjectToAskAboutProposeOrRemember) {
    const QString before = closedProject("QVDarvo", QStringLiteral("before"));
    const QString good = closedProject("QVFosca", QStringLiteral("good"));
    ASSERT_FALSE(HasFailure());
    const QByteArray project = test::readFileBytes(good);
    ASSERT_EQ(project.mid(13429, 12), QByteArray("1instQVFosca"));

    struct Failure {
        const char* what;
        QString path;
        QString told;            // the first line of its box; empty: it opens
        bool otherUser = false;  // the open runs under another user id
        bool loadFails = false;  // the load fails once the bytes are read
    };
    std::vector<Failure> failures;
    if (test::canRunAsOtherUser()) {
        const QString locked = folder() + QStringLiteral("/locked.prd");
        test::writeFileBytes(locked, project);
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
        failures.push_back({"a file without read rights", locked, QStringLiteral("70 -> Permission denied: ") + locked,
                            true});
    }
    // Character device 0, 0 belongs to no driver: its open fails.
    const QString device = folder() + QStringLiteral("/no-driver");
    const QString link = folder() + QStringLiteral("/device.prd");
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(0, 0)) == 0) {
        EXPECT_TRUE(QFile::link(device, link));
        failures.push_back({"a link to a device node whose open fails", link,
                            QStringLiteral("75 -> Path/File access error: ") + link});
    }
    const QString unloadable = folder() + QStringLiteral("/unloadable.prd");
    test::writeFileBytes(unloadable, project);
    failures.push_back({"a file whose load fails after its read", unloadable,
                        QStringLiteral("57 -> Device I/O error: ") + unloadable, false, true});
    // A bad measurement count (-1) before any record: nothing read whole.
    const QString damaged = folder() + QStringLiteral("/damaged.prd");
    test::writeFileBytes(damaged, QByteArray(project).replace(5, 2, QByteArray("\xff\xff", 2)));
    failures.push_back({"a damaged file that gives no record", damaged, QStringLiteral("63 -> Bad record number")});
    failures.push_back({"a project that opens", good, QString()});

    // What the user can see of a path: the file's bytes, or for the link
    // where it leads and what kind of node is there.
    const auto state = [](const QString& path) {
        struct stat info {};
        if (QFileInfo(path).isSymLink() && ::stat(QFile::encodeName(path).constData(), &info) == 0)
            return QFile::symLinkTarget(path).toUtf8() + (S_ISCHR(info.st_mode) ? " device " : " other ") +
                   QByteArray::number(quint64(info.st_rdev));
        return test::readFileBytes(path);
    };
    const QString ask = QStringLiteral("box: Save project settings");
    enum class Next { New, Open, Exit };
    for (const Failure& f : failures) {
        for (const Next next : {Next::New, Next::Open, Next::Exit}) {
            SCOPED_TRACE(std::string(f.what) + (next == Next::New    ? ", then New"
                                                : next == Next::Open ? ", then Open"
                                                                     : ", then Exit"));
            const bool opens = f.told.isEmpty();
            QAction* open = fw->menuItem(QStringLiteral("mnuproopen"));
            ui().clear();
            ui().answerMessage(vbNo);
            ASSERT_EQ(test::answerFileDialogs([&] { open->trigger(); }, {before}).size(), 1);
            ASSERT_EQ(g().sProjectPath, before) << boxes().join('\n').toStdString();
            const QByteArray was = state(f.path);

            // Open: the open project's question answered No, the file typed
            // into the dialog.
            ui().clear();
            test::clearErrorLog();
            ui().answerMessage(vbNo);
            const auto openIt = [&] { return test::answerFileDialogs([&] { open->trigger(); }, {f.path}).size(); };
            std::size_t shownDialogs = 0;
            if (f.otherUser) {
                const QString report = test::runAsOtherUser({folder()}, [&] {
                    shownDialogs = openIt();
                    return QString();
                });
                ASSERT_FALSE(report.startsWith(QStringLiteral("failed: "))) << report.toStdString();
            } else if (f.loadFails) {
                whileLoadsFail(f.path, [&] { shownDialogs = openIt(); });
            } else {
                shownDialogs = openIt();
            }
            EXPECT_EQ(shownDialogs, 1u);
            QStringList told{ask, QStringLiteral("open: *.prd")};
            if (!opens) told << QStringLiteral("box: ") + f.told;
            EXPECT_EQ(seen(), told);
            EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - ") + (opens ? f.path : QString()));
            EXPECT_EQ(fw->menuItem(QStringLiteral("mnuprosave"))->isEnabled(), opens);
            EXPECT_EQ(fw->menuItem(QStringLiteral("mnuproclose"))->isEnabled(), opens);
            EXPECT_EQ(node(QStringLiteral("1instQVDarvo")), nullptr);
            EXPECT_EQ(node(QStringLiteral("1instQVFosca")) != nullptr, opens);
            EXPECT_EQ(recent().value(0), before);
            EXPECT_FALSE(ui().busy());

            // The next command; any question answered as the user who lost
            // the file answered it: Yes, the file, Yes to replacing it; No
            // before Open, whose dialog is cancelled.
            ui().clear();
            QStringList expected;
            if (next == Next::Open) {
                ui().answerMessage(vbNo);
                test::answerFileDialogs([&] { open->trigger(); }, {std::nullopt});
                if (opens) expected << ask;
                expected << QStringLiteral("open: *.prd");
            } else {
                ui().answerMessage(vbYes);
                ui().answerMessage(vbYes);
                QAction* item =
                    fw->menuItem(next == Next::New ? QStringLiteral("mnupronew") : QStringLiteral("mnuproexit"));
                test::answerFileDialogs([&] { item->trigger(); }, {f.path});
                if (opens)
                    expected << ask << QStringLiteral("save: ") + f.path
                             << QStringLiteral("box: \"%1\" already exists.").arg(f.path);
            }
            EXPECT_EQ(seen(), expected);
            if (opens && next != Next::Open) {
                const QByteArray saved = test::readFileBytes(f.path);
                EXPECT_EQ(saved.size(), kProjectFileSize);
                EXPECT_EQ(saved.mid(13429, 12), QByteArray("1instQVFosca"));
            } else {
                EXPECT_EQ(state(f.path), was);
            }
            if (next == Next::Exit) {
                EXPECT_FALSE(fw->isVisible());
                fw.reset();
                flush();
                ASSERT_EQ(start(), StartResult::Running);
                fw->show();
            }
            const QStringList remembered = recent();
            EXPECT_EQ(remembered.contains(f.path), opens) << remembered.join('\n').toStdString();
            if (opens) {
                EXPECT_EQ(remembered.value(0), f.path) << remembered.join('\n').toStdString();
            }
            flush();
        }
    }
}

// A recent project whose load fails once its file is read (before the open
// project closed, the file was found a project): one box, the open project
// closed, and no project open afterwards: New asks nothing, proposes
// nothing and leaves the file and the recent projects as they were.
TEST_F(ProjectDialogTest, ARecentProjectWhoseLoadFailsLeavesNoProjectOpen) {
    const QString lab = closedProject("QVDarvo", QStringLiteral("lab"));
    ASSERT_FALSE(HasFailure());
    const QByteArray bytes = test::readFileBytes(lab);
    fw->menuItem(QStringLiteral("mnupronew"))->trigger();
    ui().clear();
    ui().answerMessage(vbNo);
    QAction* item = fw->menuItem(QStringLiteral("mnuhistory0"));
    ASSERT_EQ(item->text(), QStringLiteral("&1 ") + lab);
    whileLoadsFail(lab, [&] { item->trigger(); });
    EXPECT_EQ(seen(), (QStringList{QStringLiteral("box: Save project settings"),
                                   QStringLiteral("box: 57 -> Device I/O error: ") + lab}));
    EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - "));
    EXPECT_FALSE(fw->menuItem(QStringLiteral("mnuproclose"))->isEnabled());
    const QStringList remembered = recent();
    EXPECT_EQ(remembered, (QStringList{QStringLiteral("New_Project"), lab}));

    ui().clear();
    ui().answerMessage(vbYes);
    ui().answerMessage(vbYes);
    test::answerFileDialogs([&] { fw->menuItem(QStringLiteral("mnupronew"))->trigger(); }, {lab});
    EXPECT_TRUE(seen().isEmpty()) << seen().join('\n').toStdString();
    EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - New_Project"));
    EXPECT_EQ(test::readFileBytes(lab), bytes);
    EXPECT_EQ(recent(), remembered);
}

// The labels and buttons a file dialog and a Yes/No box show, read while
// they are up and then cancelled.
struct DialogTexts {
    QStringList labels;   // "Look in", "File name", "File type"
    QStringList buttons;  // accept and cancel
    QStringList answers;  // the Yes/No box's buttons
};

DialogTexts dialogTexts(Framework& fw) {
    DialogTexts t;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<QFileDialog*>(modal); d && d->isVisible() && t.labels.isEmpty()) {
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (auto* l = d->findChild<QLabel*>(QLatin1String(name))) t.labels << l->text();
            auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            for (QDialogButtonBox::ButtonRole role : {QDialogButtonBox::AcceptRole, QDialogButtonBox::RejectRole})
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == role) t.buttons << b->text();
            d->reject();
        } else if (auto* m = qobject_cast<QMessageBox*>(modal); m && m->isVisible() && t.answers.isEmpty()) {
            for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
                if (QAbstractButton* button = m->button(b)) t.answers << button->text();
            m->reject();
            timer.stop();
        }
    });
    timer.start();
    fw.mnuprosaveas_Click();
    // The replace question of a save, through the program's real box.
    QtUiServices real;
    real.messageBox(fncText(931).arg(QStringLiteral("lab1.prd")), vbYesNo | vbQuestion, QString());
    return t;
}

TEST_F(ProjectDialogTest, QtsOwnDialogAndButtonsSpeakTheInterfacesLanguage) {
    fw->menuItem(QStringLiteral("mnul_deutsch"))->trigger();
    ASSERT_EQ(g().iLanguageOffset, 1000);
    const DialogTexts german = dialogTexts(*fw);
    EXPECT_EQ(german.labels, (QStringList{QStringLiteral("Suchen in:"), QStringLiteral("Datei&name:"),
                                          QStringLiteral("Dateien des Typs:")}));
    EXPECT_EQ(german.buttons, (QStringList{QStringLiteral("Speichern"), QStringLiteral("Abbrechen")}));
    EXPECT_EQ(german.answers, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));

    fw->menuItem(QStringLiteral("mnul_english"))->trigger();
    ASSERT_EQ(g().iLanguageOffset, 2000);
    const DialogTexts english = dialogTexts(*fw);
    EXPECT_EQ(english.labels, (QStringList{QStringLiteral("Look in:"), QStringLiteral("File &name:"),
                                           QStringLiteral("Files of type:")}));
    EXPECT_EQ(english.buttons, (QStringList{QStringLiteral("Save"), QStringLiteral("Cancel")}));
    EXPECT_EQ(english.answers, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
}

// A box shown by the program's real service, its width and title read while
// it is up, then closed with its last button.
struct ShownBox {
    QString title;
    int width = 0;
    int titleNeeds = 0;  // the title in the title bar's bold type, with the bar's icon and three buttons
};

ShownBox boxOf(const std::function<void()>& command) {
    ShownBox shown;
    std::unique_ptr<UiServices> scripted = setUiServices(std::make_unique<QtUiServices>());
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!m || !m->isVisible()) return;
        timer.stop();
        shown.title = m->windowTitle();
        shown.width = m->width();
        QFont bold = m->font();
        bold.setBold(true);
        shown.titleNeeds = QFontMetrics(bold).horizontalAdvance(shown.title) +
                           4 * m->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m);
        m->buttons().last()->click();
    });
    timer.start();
    command();
    setUiServices(std::move(scripted));
    return shown;
}

// A box with a short text is wide enough for its whole title in the title
// bar: the project's close question and the box of a data block announced
// empty, in both languages.
TEST_F(ProjectDialogTest, MessageBoxesShowTheirWholeTitle) {
    fw->subProNew();
    const ShownBox close = boxOf([this] { fw->subProClose(); });
    EXPECT_EQ(close.title, "Close project");
    EXPECT_GE(close.width, close.titleNeeds);
    for (int offset : {2000, 1000}) {
        g().iLanguageOffset = int16_t(offset);
        const ShownBox empty = boxOf([] { trevio::ui().messageBox(fncText(906), vbOKOnly, fncText(904)); });
        EXPECT_EQ(empty.title, fncText(904));
        EXPECT_GE(empty.width, empty.titleNeeds) << offset;
    }
}

}  // namespace
}  // namespace trevio
