// The Save button of every window on a full disk and over a read-only file:
// measurement, settings, table and bitmap alike leave the older file byte for
// byte, leave nothing else behind and say why in one message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <map>
#include <memory>

#include <sys/stat.h>

#include "support/ErrorLogFile.h"
#include "support/FileSystems.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

// Each loop over these endings saves one file per entry, and the ending of the chosen name is all
// that differs between the saves of a loop. The file count at the end of the read-only test has to
// follow the length of this list.
const char* const kEndings[] = {"mes", "set", "csv", "bmp"};

// Every test runs once per model against window 4 of a simulated instrument. A test queues the
// answer to the file dialog, clicks a button, and then compares the message boxes and the files on
// disk with what was there before.
class WindowFullDiskTest : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), 4, folder());
        ASSERT_TRUE(sim_->ready());
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT"}) sim_->engine().setSetting(key, "ON");
    }
    void TearDown() override {
        // The window goes before the base class tears down, the reverse of SetUp, so it never
        // outlives the environment it was built in.
        sim_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sim_->window(); }
    void click(const char* button) {
        w().control<QPushButton>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    }
    void save(const QString& chosen) {
        // The answer has to be queued before the click, because the dialog is asked for while the
        // click is being handled.
        ui().answerFile(chosen);
        click("Command3");
    }
    // The model name each window puts into the names of its files.
    QString tag() const {
        static const std::map<ModelId, QString> names{
            {ModelId::QVDarvo, "QVDarvo"},     {ModelId::QVFosca, "QVFosca"},     {ModelId::QVBorla, "QVBorla"},
            {ModelId::QVDarvo_2, "QVDarvo-2"}, {ModelId::QVBorla_2, "QVBorla-2"}, {ModelId::QVArlen_2, "QVArlen-2"},
            {ModelId::QVCendo_2, "QVCendo-2"}, {ModelId::QVElsin_2, "QVElsin-2"}};
        // at() throws for a model that is not in the map, so a newly added model stops here
        // instead of producing a wrong file name.
        return names.at(GetParam());
    }
    // The texts of the message boxes shown.
    QStringList boxes() const { return const_cast<WindowFullDiskTest*>(this)->ui().messageTexts(); }

    std::unique_ptr<test::SimWindow> sim_;
};

TEST_P(WindowFullDiskTest, AFullDiskKeepsTheOlderFileAndSaysSoOnce) {
    // The size is in KiB, so this disk holds 8 MiB.
    test::SmallDisk disk(QDir(folder()).filePath("disk"), 8192);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    click("Command6");
    ASSERT_GT(w().settings().lSignal_A_Datencount, 0);
    for (const char* ending : kEndings) {
        SCOPED_TRACE(ending);
        // Saved under the name it gets, so that no replace question comes.
        const QString written = disk.path(QStringLiteral("run_%1.%2").arg(tag(), QLatin1String(ending)));
        const QString& name = written;
        ui().clear();
        save(name);
        ASSERT_TRUE(QFile::exists(written)) << boxes().join('\n').toStdString();
        const QByteArray old = test::readFileBytes(written);
        // With an empty older file both rounds below would be skipped (0 >= 0), and the test would
        // pass without having tried a full disk.
        ASSERT_FALSE(old.isEmpty());
        // No room at all, and room for only a page of the new file.
        for (const qint64 room : {qint64(0), qint64(4096)}) {
            // A new file of about the old size would fit into this room and the save would
            // succeed. An older file of 3000 bytes is therefore tried only with room 0, one of
            // 20000 bytes with 0 and 4096.
            if (room >= old.size()) continue;
            SCOPED_TRACE(room);
            // Changed notes make the new contents differ from the older file wherever notes are
            // stored; otherwise a rewritten file could pass for a kept one.
            w().findChild<QPlainTextEdit*>("TxtBoxNotes")->setPlainText(QStringLiteral("notes %1").arg(room));
            // Listed before fill() and compared after unfill(), so that only leftovers of the save
            // itself can make a difference.
            const QStringList before = disk.files();
            disk.fill(room);
            ui().clear();
            save(name);
            // Room is given back before the checks, since a failing ASSERT leaves the test at
            // once.
            disk.unfill();
            EXPECT_EQ(test::readFileBytes(written), old);
            EXPECT_EQ(disk.files(), before);
            const QStringList shown = boxes();
            ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
            EXPECT_TRUE(shown[0].startsWith(QStringLiteral("61 -> Disk full: ") + written)) << shown[0].toStdString();
            EXPECT_FALSE(ui().busy());
        }
    }
    // With room again the next save replaces the file.
    ui().clear();
    save(disk.path(QStringLiteral("run_%1.csv").arg(tag())));
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_P(WindowFullDiskTest, AReadOnlyFileIsRefusedAndKept) {
    // Root may write to a file whatever its mode, so the refusal can only be seen under another
    // user id.
    if (!test::canRunAsOtherUser()) GTEST_SKIP() << "switching to another user id needs root";
    click("Command6");
    QDir(folder()).mkpath("files");
    const QString tmp = QDir(folder()).filePath("tmp");
    QDir().mkpath(tmp);
    for (const char* ending : kEndings) {
        const QString written = QDir(folder()).filePath(QStringLiteral("files/kept_%1.%2").arg(tag(), QLatin1String(ending)));
        test::writeFileBytes(written, QByteArray("an older file of that name"));
        // On POSIX a rename over a file needs rights on the folder, not on the file. The byte
        // comparison below thus also catches a save that would swap in a new file.
        ASSERT_EQ(::chmod(QFile::encodeName(written).constData(), 0444), 0);
    }
    // Each save as the other user tells how many boxes it showed and their texts.
    const QString report = test::runAsOtherUser({folder()}, [&] {
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        QString out;
        for (const char* ending : kEndings) {
            ui().clear();
            save(QDir(folder()).filePath(QStringLiteral("files/kept_%1.%2").arg(tag(), QLatin1String(ending))));
            out += QStringLiteral("%1 %2\n").arg(QLatin1String(ending)).arg(ui().messages().size());
            // Only the text before the first line break is kept. One refused csv save gives "csv
            // 1" and then the line with the error and path; a second box would change the number
            // and add a line.
            for (const auto& m : ui().messages()) out += m.text.section(QStringLiteral("\r\n"), 0, 0) + QLatin1Char('\n');
        }
        // A null value means the variable was not set at all, which differs from set but empty, so
        // it is removed again rather than set to nothing.
        if (savedTmp.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", savedTmp);
        return out;
    });
    ASSERT_FALSE(report.startsWith("failed: ")) << report.toStdString();
    QString expected;
    for (const char* ending : kEndings) {
        const QString written = QDir(folder()).filePath(QStringLiteral("files/kept_%1.%2").arg(tag(), QLatin1String(ending)));
        expected += QStringLiteral("%1 1\n70 -> Permission denied: %2\n").arg(QLatin1String(ending), written);
        EXPECT_EQ(test::readFileBytes(written), QByteArray("an older file of that name")) << ending;
        QFile::setPermissions(written, QFile::ReadOwner | QFile::WriteOwner);
    }
    EXPECT_EQ(report, expected);
    EXPECT_EQ(QDir(folder()).entryList({"kept*"}, QDir::Files).size(), 0);
    // One file per ending; any more would be a copy left behind by a save.
    EXPECT_EQ(QDir(folder() + "/files").entryList(QDir::Files).size(), 4);
}

// The temporary folder on a full disk: Save and Load say that the folder
// (named) is full and name the user's file, once, and leave no partial copy.
TEST_P(WindowFullDiskTest, AFullTemporaryFolderIsNamedWithTheUsersFile) {
    // Only the temporary folder lies on this 1 MiB disk. The user's file is stored outside it, so
    // filling the disk leaves room at the destination.
    test::SmallDisk disk(QDir(folder()).filePath("tmp"), 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    const test::TempFolderOfTest temp(QDir(folder()).filePath("tmp"));
    QDir(folder()).mkpath("files");
    click("Command6");
    const QString stored = QDir(folder()).filePath(QStringLiteral("files/run_%1.mes").arg(tag()));
    ui().clear();
    save(stored);
    ASSERT_TRUE(QFile::exists(stored)) << boxes().join('\n').toStdString();
    const QByteArray old = test::readFileBytes(stored);
    const QStringList tempFolders = QDir(disk.path(QString())).entryList({"trevio-*"}, QDir::Dirs);
    // The expected texts name this folder, so there must be exactly one candidate.
    ASSERT_EQ(tempFolders.size(), 1);
    const QString privateFolder = disk.path(tempFolders[0]);
    struct Case {
        const char* what;
        const char* button;
        QString text;
    };
    const Case cases[] = {
        {"save", "Command3", QStringLiteral("61 -> The temporary folder \"%1\" is full: \"%2\" could not be saved.")},
        {"load", "Command1", QStringLiteral("61 -> The temporary folder \"%1\" is full: \"%2\" could not be loaded.")},
    };
    // The load case reads the same stored file, which the failed save before it must have left
    // intact.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w().findChild<QPlainTextEdit*>("TxtBoxNotes")->setPlainText(QStringLiteral("notes of the %1").arg(c.what));
        disk.fill();
        ui().clear();
        test::clearErrorLog();
        ui().answerFile(stored);
        click(c.button);
        disk.unfill();
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
        // Both values go in with one call, so a percent sign in the folder's path is not taken for
        // a placeholder.
        const QString told = c.text.arg(privateFolder, stored);
        EXPECT_TRUE(shown[0].startsWith(told)) << shown[0].toStdString();
        // The tabs on both sides require the text to be a whole field of the log entry, while the
        // box only has to start with it.
        EXPECT_TRUE(test::errorLogText().contains("\t" + told + "\t")) << test::errorLogText().toStdString();
        EXPECT_EQ(temp.copies(), QStringList());
        EXPECT_EQ(test::readFileBytes(stored), old);
        EXPECT_FALSE(ui().busy());
    }
}

INSTANTIATE_TEST_SUITE_P(Models, WindowFullDiskTest, test::everyModel(), test::modelName);

}  // namespace
}  // namespace trevio
