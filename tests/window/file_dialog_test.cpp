// The file commands of every window through Qt's own file dialog, driven as a
// user drives it: the filter chosen in its list, a name typed into its name
// box, its accept button pressed. A name typed without its ending gets the
// chosen filter's; the preset pattern is no file name; the replace question
// is about the file really written and in the program's language; a folder
// the user may not write to is refused in the dialog. A save removes the new
// files that a killed save of the same name left beside it, and nothing else.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SimScreen.h"
#include "core/Global.h"
#include "support/ErrorLogFile.h"
#include "support/FileChild.h"
#include "support/FileDialogDriver.h"
#include "support/FileSystems.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

// A file kind as a window's commands offer it: saved or loaded through
// Save and Load in the kind's filter, or the screen picture of the "BMP"
// button.
enum class Kind { SaveMes, LoadMes, SaveSet, LoadSet, SaveCsv, SaveBmp, Screen };

struct Case {
    ModelId model;
    Kind kind;
};

// The QVArlen_2 design's dialogs list settings files only.
bool settingsOnly(ModelId m) {
    return m == ModelId::QVArlen_2 || m == ModelId::QVCendo_2 || m == ModelId::QVElsin_2;
}

std::vector<Case> allCases() {
    std::vector<Case> out;
    for (ModelId m : kAllModels) {
        const std::vector<Kind> kinds =
            settingsOnly(m) ? std::vector<Kind>{Kind::SaveSet, Kind::LoadSet, Kind::Screen}
                            : std::vector<Kind>{Kind::SaveMes, Kind::LoadMes, Kind::SaveSet, Kind::LoadSet,
                                                Kind::SaveCsv, Kind::SaveBmp, Kind::Screen};
        for (Kind k : kinds) out.push_back({m, k});
    }
    return out;
}

const char* kindName(Kind k) {
    switch (k) {
        case Kind::SaveMes: return "SaveMes";
        case Kind::LoadMes: return "LoadMes";
        case Kind::SaveSet: return "SaveSet";
        case Kind::LoadSet: return "LoadSet";
        case Kind::SaveCsv: return "SaveCsv";
        case Kind::SaveBmp: return "SaveBmp";
        case Kind::Screen: return "Screen";
    }
    return "";
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return test::modelTagOf(info.param.model) + "_" + kindName(info.param.kind);
}

void PrintTo(const Case& c, std::ostream* os) { *os << test::modelTagOf(c.model) << " " << kindName(c.kind); }

using test::DialogRun;

class FileDialogTest : public test::TrevioTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        // The private temporary folders inside the test's folder, so that
        // the other user id may use them too.
        savedTmp_ = qgetenv("TMPDIR");
        QDir().mkpath(QDir(folder()).filePath("tmp"));
        qputenv("TMPDIR", QFile::encodeName(QDir(folder()).filePath("tmp")));
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam().model, 4, folder());
        ASSERT_TRUE(sim_->ready());
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT"}) sim_->engine().setSetting(key, "ON");
        QDir(folder()).mkpath("files");
        click("Command6");
        ASSERT_GT(w().settings().lSignal_A_Datencount, 0);
        ui().clear();
        ui().showFileDialogs(true);
    }
    void TearDown() override {
        ui().showFileDialogs(false);
        sim_.reset();
        if (savedTmp_.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", savedTmp_);
        g().iLanguageOffset = 2000;
        TrevioTest::TearDown();
    }

    InstrumentWindow& w() { return sim_->window(); }
    Kind kind() const { return GetParam().kind; }
    bool saves() const { return kind() != Kind::LoadMes && kind() != Kind::LoadSet; }
    QString ext() const {
        switch (kind()) {
            case Kind::SaveMes: case Kind::LoadMes: return "mes";
            case Kind::SaveSet: case Kind::LoadSet: return "set";
            case Kind::SaveCsv: return "csv";
            default: return "bmp";
        }
    }
    const char* button() const { return kind() == Kind::Screen ? "Command16" : saves() ? "Command3" : "Command1"; }
    QString tag() const { return test::fileNameModel(GetParam().model); }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    // The file the command writes for a name typed without ending: the
    // screen picture under the name and ".bmp", the others with the model
    // suffix before their ending.
    QString written(const QString& typed) const {
        return kind() == Kind::Screen ? typed + ".bmp" : typed + "_" + tag() + "." + ext();
    }
    QString preset() const {
        return kind() == Kind::Screen ? "*.bmp" : settingsOnly(GetParam().model) ? "*.set" : "*.mes";
    }
    QString title(bool german) const {
        if (kind() == Kind::Screen) return german ? "Hardcpoy speichern" : "Save Hardcpoy";
        if (saves()) return german ? "Messungen / Settings speichern" : "Save measurements / settings";
        return german ? "Messungen / Settings laden" : "Load measurements / settings";
    }
    void click(const char* name) {
        w().control<QPushButton>(QString::fromLatin1(name))->click();
        QApplication::processEvents();
    }
    QStringList boxes() { return ui().messageTexts(); }

    // Clicks the kind's button and drives the file dialog it shows: the
    // kind's filter chosen, `typed` typed (nullopt: the preset left), the
    // accept button pressed; a dialog still open is then cancelled.
    DialogRun run(const std::optional<QString>& typed) {
        return test::driveFileDialog([this] { click(button()); }, typed, ext());
    }

    // Checks that a written file holds what its kind holds.
    void expectContent(const QString& file) {
        const QByteArray bytes = test::readFileBytes(file);
        ASSERT_FALSE(bytes.isEmpty()) << file.toStdString();
        switch (kind()) {
            case Kind::SaveMes: case Kind::SaveSet: case Kind::LoadMes: case Kind::LoadSet: {
                // The container: the stored length, then a zlib stream.
                ASSERT_GT(bytes.size(), 6);
                EXPECT_EQ(uchar(bytes[4]), 0x78) << file.toStdString();
                break;
            }
            case Kind::SaveCsv: EXPECT_TRUE(bytes.contains(';') || bytes.contains(',')); break;
            case Kind::SaveBmp: EXPECT_TRUE(bytes.startsWith("BM")); break;
            case Kind::Screen: EXPECT_EQ(bytes, sim::screenPicture(sim_->engine())); break;
        }
    }
    // A file of the kind to load, saved through the scripted dialog.
    QString fileToLoad(const QString& name) {
        ui().showFileDialogs(false);
        ui().answerFile(path(name + "." + ext()));
        click("Command3");
        ui().showFileDialogs(true);
        const QString file = path(name + "_" + tag() + "." + ext());
        EXPECT_TRUE(QFile::exists(file)) << test::reportedText(ui()).toStdString();
        ui().clear();
        return file;
    }

    std::unique_ptr<test::SimWindow> sim_;
    QByteArray savedTmp_;
};

TEST_P(FileDialogTest, NamesTheUserTypesOrLeaves) {
    // The program's own names: "run" in a settings-only window, "run1" in the others.
    const QString base = settingsOnly(GetParam().model) ? "run" : "run1";
    const QString caption = w().windowTitle();

    if (saves()) {
        // A name typed without its ending: the chosen filter's ending, then
        // the model suffix.
        {
            SCOPED_TRACE("a name without ending");
            const DialogRun r = run(path(base));
            ASSERT_TRUE(r.shown);
            EXPECT_EQ(r.preset, preset());
            EXPECT_FALSE(r.stayedOpen) << boxes().join('\n').toStdString();
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
            const QString file = path(written(base));
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
            if (QFile::exists(file)) expectContent(file);
            EXPECT_FALSE(QFile::exists(path(base)));
            if (kind() != Kind::Screen) { EXPECT_FALSE(QFile::exists(path(base + "." + ext()))); }
            if (GetParam().model == ModelId::QVDarvo && kind() == Kind::SaveMes) {
                EXPECT_TRUE(QFile::exists(path("run1_QVDarvo.mes")));
            }
            if (GetParam().model == ModelId::QVArlen_2 && kind() == Kind::SaveSet) {
                EXPECT_TRUE(QFile::exists(path("run_QVArlen-2.set")));
            }
            if (kind() == Kind::SaveMes || kind() == Kind::SaveSet) {
                EXPECT_TRUE(w().windowTitle().endsWith("  " + file)) << w().windowTitle().toStdString();
                EXPECT_EQ(g().InstrumentList[4].sFilePath, file);
            } else {
                EXPECT_EQ(w().windowTitle(), caption);
            }
            EXPECT_TRUE(r.otherBoxes.isEmpty()) << r.otherBoxes.join('\n').toStdString();
        }
        const QString savedCaption = w().windowTitle();
        const QString savedPath = g().InstrumentList[4].sFilePath;
        // The preset pattern, untouched, names no file: the dialog stays.
        {
            SCOPED_TRACE("the untouched preset");
            ui().clear();
            const QStringList before = QDir(path("")).entryList(QDir::Files);
            const DialogRun r = run(std::nullopt);
            ASSERT_TRUE(r.shown);
            EXPECT_EQ(r.preset, preset());
            EXPECT_TRUE(r.stayedOpen);
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
            EXPECT_EQ(QDir(path("")).entryList(QDir::Files), before);
            EXPECT_TRUE(QDir(path("")).entryList({"*\\**"}, QDir::Files).isEmpty());
            EXPECT_TRUE(QDir::current().entryList({"*\\**"}, QDir::Files).isEmpty());
            EXPECT_EQ(w().windowTitle(), savedCaption);
            EXPECT_EQ(g().InstrumentList[4].sFilePath, savedPath);
            EXPECT_TRUE(r.otherBoxes.isEmpty()) << r.otherBoxes.join('\n').toStdString();
        }
        // An existing file: the question names the file written, in the
        // interface's language; No keeps the dialog open and the file.
        const QString existing = path(written("run2"));
        test::writeFileBytes(existing, "an older file");
        {
            SCOPED_TRACE("an existing name, No, in German");
            ui().clear();
            g().iLanguageOffset = 1000;
            ui().answerMessage(vbNo);
            const DialogRun r = run(path("run2"));
            g().iLanguageOffset = 2000;
            ASSERT_TRUE(r.shown);
            EXPECT_TRUE(r.stayedOpen);
            EXPECT_EQ(boxes(), QStringList{"\"" + QDir::toNativeSeparators(existing) +
                                           "\" ist bereits vorhanden.\nMöchten Sie die Datei ersetzen?"});
            for (const auto& m : ui().messages()) {
                EXPECT_EQ(m.title, title(true));
                EXPECT_EQ(m.style & 0x7, vbYesNo);
            }
            EXPECT_TRUE(test::readFileBytes(existing) == "an older file");
            EXPECT_EQ(w().windowTitle(), savedCaption);
        }
        {
            SCOPED_TRACE("an existing name, Yes, in English");
            ui().clear();
            ui().answerMessage(vbYes);
            const DialogRun r = run(path("run2"));
            ASSERT_TRUE(r.shown);
            EXPECT_FALSE(r.stayedOpen);
            EXPECT_EQ(boxes(), QStringList{"\"" + QDir::toNativeSeparators(existing) +
                                           "\" already exists.\nDo you want to replace it?"});
            for (const auto& m : ui().messages()) EXPECT_EQ(m.title, title(false));
            expectContent(existing);
            EXPECT_TRUE(r.otherBoxes.isEmpty()) << r.otherBoxes.join('\n').toStdString();
        }
    } else {
        const QString file = fileToLoad("src");
        {
            SCOPED_TRACE("a name without ending");
            const DialogRun r = run(path("src_" + tag()));
            ASSERT_TRUE(r.shown);
            EXPECT_EQ(r.preset, preset());
            EXPECT_FALSE(r.stayedOpen) << boxes().join('\n').toStdString();
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
            EXPECT_TRUE(w().windowTitle().endsWith("  " + file)) << w().windowTitle().toStdString();
            EXPECT_EQ(g().InstrumentList[4].sFilePath, file);
        }
        const QString loadedCaption = w().windowTitle();
        {
            SCOPED_TRACE("the untouched preset");
            ui().clear();
            const DialogRun r = run(std::nullopt);
            ASSERT_TRUE(r.shown);
            EXPECT_EQ(r.preset, preset());
            EXPECT_TRUE(r.stayedOpen);
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
            EXPECT_EQ(w().windowTitle(), loadedCaption);
            EXPECT_TRUE(r.otherBoxes.isEmpty()) << r.otherBoxes.join('\n').toStdString();
        }
        {
            SCOPED_TRACE("a name that does not exist");
            ui().clear();
            const DialogRun r = run(path("nothing"));
            EXPECT_TRUE(r.stayedOpen);
            EXPECT_EQ(boxes(), QStringList{"The file \"" + QDir::toNativeSeparators(path("nothing." + ext())) +
                                           "\" does not exist."});
            for (const auto& m : ui().messages()) EXPECT_EQ(m.title, title(false));
            EXPECT_EQ(w().windowTitle(), loadedCaption);
            EXPECT_TRUE(r.otherBoxes.isEmpty()) << r.otherBoxes.join('\n').toStdString();
        }
    }
}

TEST_P(FileDialogTest, AReadOnlyFolder) {
    if (!test::canRunAsOtherUser()) GTEST_SKIP() << "switching to another user id needs root";
    const QString ro = QDir(folder()).filePath("ro");
    QDir().mkpath(ro);
    QString file;
    if (!saves()) {
        const QString saved = fileToLoad("src");
        file = QDir(ro).filePath(QFileInfo(saved).fileName());
        ASSERT_TRUE(QFile::copy(saved, file));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0555), 0);
    const QString caption = w().windowTitle();
    DialogRun r;
    QStringList shown;
    const QString report = test::runAsOtherUser({folder()}, [&] {
        r = run(saves() ? QDir(ro).filePath("run3") : QDir(ro).filePath("src_" + tag()));
        shown = boxes();
        return QString();
    });
    ::chmod(QFile::encodeName(ro).constData(), 0755);
    ASSERT_FALSE(report.startsWith("failed: ")) << report.toStdString();
    ASSERT_TRUE(r.shown);
    EXPECT_TRUE(r.otherBoxes.isEmpty()) << r.otherBoxes.join('\n').toStdString();
    if (saves()) {
        // Refused in the dialog, which stays open: nothing is written.
        EXPECT_TRUE(r.stayedOpen);
        ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
        EXPECT_EQ(shown[0], "The folder \"" + QDir::toNativeSeparators(ro) + "\" is read-only: no file can be saved there.");
        EXPECT_TRUE(QDir(ro).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(w().windowTitle(), caption);
    } else {
        // Reading from it is what a load needs.
        EXPECT_FALSE(r.stayedOpen);
        EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
        EXPECT_TRUE(w().windowTitle().endsWith("  " + file)) << w().windowTitle().toStdString();
    }
}

// The kinds that write a file.
class SaveDialogTest : public FileDialogTest {};

std::vector<Case> saveCases() {
    std::vector<Case> out;
    for (const Case& c : allCases())
        if (c.kind != Kind::LoadMes && c.kind != Kind::LoadSet) out.push_back(c);
    return out;
}

// Everything in the folder of the target, hidden entries too.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The user's own files beside a target, named like it and more: dated or
// numbered copies, a link, a folder, a file of another user. A save, of a
// new target or over an old one, leaves each as it was and adds nothing
// but the target.
TEST_P(SaveDialogTest, KeepsTheUsersFilesBesideItsTarget) {
    const QString base = settingsOnly(GetParam().model) ? "run" : "run1";
    const QString target = path(written(base));
    const QStringList users{target + ".191219",  target + ".0a1b2c",  target + ".000000", target + ".ffffff",
                            target + ".3fa09c",  target + ".bak",     target + ".3FA09C", target + ".3fa09",
                            target + ".3fa09c0", target + ".3fa09g",  target + "3fa09c",  target + "x.3fa09c",
                            path(written("run2")) + ".3fa09c",        path("." + QFileInfo(target).fileName() + ".3fa09c")};
    for (const QString& f : users) test::writeFileBytes(f, f.toUtf8());
    // One the user still has open and locked, as an editor may.
    QFile held(target + ".7e21b4");
    test::writeFileBytes(held.fileName(), "held");
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    const QString bystander = path("bystander.txt");
    test::writeFileBytes(bystander, "not the program's");
    const QString link = target + ".5d5d5d";
    ASSERT_TRUE(QFile::link(bystander, link));
    const QString folderOfTheName = target + ".a0a0a0";
    ASSERT_TRUE(QDir().mkpath(folderOfTheName));
    const QString otherUsers = target + ".b1b1b1";
    const bool root = ::geteuid() == 0;
    if (root) {
        test::writeFileBytes(otherUsers, "another user's");
        ASSERT_EQ(::chown(QFile::encodeName(otherUsers).constData(), test::kOtherUid, test::kOtherUid), 0);
    }
    QStringList expected = folderEntries(path(""));
    expected << QFileInfo(target).fileName();
    expected.sort();

    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "over the older file" : "a new file");
        ui().clear();
        if (replace) ui().answerMessage(vbYes);
        const DialogRun r = run(path(base));
        ASSERT_TRUE(r.shown);
        EXPECT_FALSE(r.stayedOpen) << boxes().join('\n').toStdString();
        if (!replace) {
            EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
        }
        expectContent(target);
        for (const QString& f : users) EXPECT_EQ(test::readFileBytes(f), f.toUtf8()) << f.toStdString();
        EXPECT_EQ(test::readFileBytes(held.fileName()), "held");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(test::readFileBytes(bystander), "not the program's");
        EXPECT_TRUE(QFileInfo(folderOfTheName).isDir());
        if (root) {
            EXPECT_EQ(test::readFileBytes(otherUsers), "another user's");
        }
        EXPECT_EQ(folderEntries(path("")), expected);
    }
}

// A save killed on its way, as a save of another program writing the same
// name (trevio-file-child) is here: killed while it writes, it leaves
// nothing; killed after its new file is whole and named, before the rename,
// it leaves that file, which a save of the window keeps while the other save
// runs and removes once it is gone. Either way nothing of it stays for good.
class KilledSaveTest : public FileDialogTest {};

TEST_P(KilledSaveTest, LeavesNothingForGood) {
    const QString target = path(written("run1"));
    const QString dated = target + ".191219";
    test::writeFileBytes(dated, "the user's dated copy");
    const QStringList before = folderEntries(path(""));
    QStringList withTarget = before;
    withTarget << QFileInfo(target).fileName();
    withTarget.sort();
    const QString size = QString::number(1 << 20);
    {
        SCOPED_TRACE("killed while it writes");
        test::FileChild child;
        ASSERT_TRUE(child.start({"save", target, size, "--pause"})) << child.output().toStdString();
        ASSERT_FALSE(child.waitForLine("writing").isEmpty()) << child.output().toStdString();
        EXPECT_EQ(folderEntries(path("")), before);
        child.kill();
        EXPECT_EQ(folderEntries(path("")), before);
        const DialogRun r = run(path("run1"));
        ASSERT_TRUE(r.shown);
        EXPECT_FALSE(r.stayedOpen) << boxes().join('\n').toStdString();
        expectContent(target);
        EXPECT_EQ(folderEntries(path("")), withTarget);
    }
    if (test::FileChild::straceMissing()) GTEST_SKIP() << "strace is not installed: a save stopped at its rename is not tried";
    {
        SCOPED_TRACE("killed at its rename");
        test::FileChild child;
        ASSERT_TRUE(child.startStoppedAtRename({"save", target, size})) << child.output().toStdString();
        // Its new file, whole and under a name of its own.
        QString copy;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (const QString& name : folderEntries(path("")))
                if (!withTarget.contains(name)) copy = path(name);
            return !copy.isEmpty() && QFileInfo(copy).size() == (1 << 20);
        }, 60000)) << copy.toStdString();
        ui().clear();
        ui().answerMessage(vbYes);
        DialogRun r = run(path("run1"));
        ASSERT_TRUE(r.shown);
        EXPECT_FALSE(r.stayedOpen) << boxes().join('\n').toStdString();
        expectContent(target);
        EXPECT_TRUE(QFileInfo::exists(copy)) << "the running save's file";
        child.kill();
        ui().clear();
        ui().answerMessage(vbYes);
        r = run(path("run1"));
        ASSERT_TRUE(r.shown);
        EXPECT_FALSE(r.stayedOpen) << boxes().join('\n').toStdString();
        expectContent(target);
        EXPECT_EQ(folderEntries(path("")), withTarget);
    }
    EXPECT_EQ(test::readFileBytes(dated), "the user's dated copy");
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, FileDialogTest, ::testing::ValuesIn(allCases()), caseName);
INSTANTIATE_TEST_SUITE_P(EveryWindow, SaveDialogTest, ::testing::ValuesIn(saveCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Measurement, KilledSaveTest, ::testing::Values(Case{ModelId::QVDarvo, Kind::SaveMes}), caseName);

}  // namespace
}  // namespace trevio
