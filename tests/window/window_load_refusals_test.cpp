// Files the Load button refuses, in every window: files that are no
// measurement file at all (a device, a FIFO, a sparse giant, a container
// that expands past any measurement, another program's database, a damaged
// container) get one box under the Load title that names the user's file,
// quickly and with bounded memory; damaged measurement files (an empty model
// tag, a negative sample count) get the loader's one error box. The window
// stays as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "core/Global.h"
#include "support/ErrorLogFile.h"
#include "support/FileSystems.h"
#include "support/HostileFiles.h"
#include "support/ModelParams.h"
#include "support/SimWindow.h"
#include "support/WindowShown.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

class WindowLoadRefusalsTest : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        sw_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), 4, folder());
        ASSERT_TRUE(sw_->ready());
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT"}) sw_->engine().setSetting(key, "ON");
        QDir(folder()).mkpath("files");
    }
    void TearDown() override {
        sw_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return sw_->window(); }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    void click(const char* button) {
        w().control<QPushButton>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    }
    void load(const QString& chosen) {
        ui().answerFile(chosen);
        click("Command1");
    }
    // A measurement of the instrument saved by the Save button; its path.
    QString saved(const QString& name) {
        click("Command6");
        ui().answerFile(path(name + ".mes"));
        click("Command3");
        const QDir files(QDir(folder()).filePath("files"));
        const QStringList written = files.entryList({name + "_*.mes"}, QDir::Files);
        EXPECT_EQ(written.size(), 1) << test::reportedText(ui()).toStdString();
        return written.isEmpty() ? QString() : files.filePath(written.first());
    }

    test::WindowShown shown() { return test::windowShown(w(), 4); }

    std::unique_ptr<test::SimWindow> sw_;
};

TEST_P(WindowLoadRefusalsTest, FilesThatAreNoMeasurementGetOneBoxNamingThemAndChangeNothing) {
    const test::TempFolderOfTest temp(QDir(folder()).filePath("tmp"));
    const QString good = saved("good");
    w().findChild<QPlainTextEdit*>("TxtBoxNotes")->setPlainText("typed notes");
    const test::WindowShown before = shown();
    for (const test::HostileFile& f : test::makeHostileFiles(QDir(folder()).filePath("files"))) {
        SCOPED_TRACE(f.what);
        ui().clear();
        test::clearErrorLog();
        test::FifoWatchdog watchdog(f.path, 3000);
        {
            test::MemoryCeiling ceiling(qint64(256) << 20);
            load(f.path);
        }
        EXPECT_FALSE(watchdog.fired()) << "the load waited on the FIFO";
        ASSERT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(ui().messages()[0].text, f.reason + ":\n" + f.path);
        EXPECT_EQ(ui().messages()[0].title, "Load measurements / settings");
        // Logged as a loader logs its failure, naming the file.
        const QStringList entries = test::errorLogEntries();
        ASSERT_EQ(entries.size(), 1) << test::errorLogText().toStdString();
        EXPECT_TRUE(entries[0].contains("\tError in procedure Command1_Click of Formular frm")) << entries[0].toStdString();
        EXPECT_TRUE(entries[0].contains(" -> " + f.reason + ": " + f.path + "\t")) << entries[0].toStdString();
        // Nothing of the refused file is left in the temporary folder.
        EXPECT_EQ(temp.copies(), QStringList()) << f.path.toStdString();
        EXPECT_TRUE(shown() == before);
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_FALSE(ui().busy());
    }
    // The window still loads a good file afterwards.
    ui().clear();
    load(good);
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(g().InstrumentList[4].sFilePath, good);
}

TEST_P(WindowLoadRefusalsTest, AnotherProgramsDatabaseIsNamedInTheInterfacesLanguage) {
    const QString jet = path("from_windows.mes");
    test::writeFileBytes(jet, test::packContainer(test::jetDatabase()));
    struct Case {
        int16_t offset;
        QString text, title;
    };
    for (const Case& c : {Case{1000, "Die Datei ist beschädigt oder keine Messdatei, die dieses Programm lesen kann",
                               "Messungen / Settings laden"},
                          Case{2000, "The file is damaged or is not a measurement file that this program can read",
                               "Load measurements / settings"}}) {
        g().iLanguageOffset = c.offset;
        ui().clear();
        const QString caption = w().windowTitle();
        load(jet);
        ASSERT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(ui().messages()[0].text, c.text + ":\n" + jet);
        EXPECT_FALSE(ui().messages()[0].text.contains("loadtemp"));
        EXPECT_EQ(ui().messages()[0].title, c.title);
        EXPECT_EQ(w().windowTitle(), caption);
    }
    g().iLanguageOffset = 2000;
}

TEST_P(WindowLoadRefusalsTest, DamagedMeasurementsAreRefusedWithTheLoadersOneError) {
    struct Case {
        const char* what;
        QStringList sql;
        QString procedure;  // in the log entry
        QString error;      // in the log entry and the one box
    };
    const std::vector<Case> cases{
        {"an empty model tag", {"UPDATE head SET sDBInstrument = NULL"}, "Error in procedure fncLoadHeadDB",
         "94 -> Invalid use of Null"},
        {"a negative sample count", {"UPDATE settings SET lSignal_A_Datencount = -3"},
         "Error in procedure subRedimDataFields", "6 -> Overflow"},
        {"a negative sum count", {"UPDATE settings SET lSignal_ADD1_Datencount = -1"},
         "Error in procedure subRedimDataFields", "6 -> Overflow"},
        // The loader's "Type mismatch" is no full temporary folder, though
        // the engine numbers a full disk 13 too.
        {"text in a settings number", {"UPDATE settings SET dTimebase_A = 'fast'"}, "Error in procedure fncLoadSetDB",
         "13 -> Type mismatch: dTimebase_A"},
        {"text in a sample", {"UPDATE data SET iInstData_Signal_A = 'high' WHERE lIndex = 2"},
         "Error in procedure fncLoadDataDB", "13 -> Type mismatch: iInstData_Signal_A"},
    };
    const QString good = saved("source");
    ui().clear();
    const test::WindowShown before = shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString("damaged_%1.mes").arg(c.what).replace(' ', '_'));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(good, file));
        test::editContainedDatabase(file, c.sql);
        ui().clear();
        test::clearErrorLog();
        load(file);
        EXPECT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
        if (!ui().messages().isEmpty()) {
            EXPECT_TRUE(ui().messages()[0].text.contains(c.error)) << ui().messages()[0].text.toStdString();
        }
        EXPECT_TRUE(test::errorLogText().contains(c.procedure)) << test::errorLogText().toStdString();
        EXPECT_TRUE(test::errorLogText().contains(c.error)) << test::errorLogText().toStdString();
        EXPECT_FALSE(test::reportedText(ui()).contains("loadtemp")) << test::reportedText(ui()).toStdString();
        EXPECT_FALSE(test::reportedText(ui()).contains("temporary folder")) << test::reportedText(ui()).toStdString();
        EXPECT_TRUE(shown() == before);
        EXPECT_FALSE(g().boCommBusy);
    }
}

// A measurement whose database pages after the first are garbled: the
// schema still reads, the tables do not. The user's file is named as damaged
// in the one box and the log, never the engine's text or the private copy.
TEST_P(WindowLoadRefusalsTest, AMeasurementWithDamagedDatabasePagesIsNamedAsDamaged) {
    const test::TempFolderOfTest temp(QDir(folder()).filePath("tmp"));
    const QString good = saved("source");
    const QByteArray garbled = test::withGarbledPages(test::readFileBytes(good));
    ASSERT_FALSE(garbled.isEmpty());
    const QString file = path("garbled_pages.mes");
    test::writeFileBytes(file, garbled);
    w().findChild<QPlainTextEdit*>("TxtBoxNotes")->setPlainText("typed notes");
    const test::WindowShown before = shown();
    const QString caption = w().windowTitle();
    ui().clear();
    test::clearErrorLog();
    load(file);
    const QString reason = "The file is damaged or is not a measurement file that this program can read";
    ASSERT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(ui().messages()[0].text, reason + ":\n" + file);
    EXPECT_EQ(ui().messages()[0].title, "Load measurements / settings");
    const QStringList entries = test::errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << test::errorLogText().toStdString();
    EXPECT_TRUE(entries[0].contains(" -> " + reason + ": " + file + "\t")) << entries[0].toStdString();
    EXPECT_FALSE(test::reportedText(ui()).contains("malformed")) << test::reportedText(ui()).toStdString();
    EXPECT_FALSE(test::reportedText(ui()).contains("loadtemp")) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(temp.copies(), QStringList());
    EXPECT_TRUE(shown() == before);
    EXPECT_EQ(w().windowTitle(), caption);
    EXPECT_FALSE(g().boCommBusy);
}

// A stream that does not begin as a database, or runs on past the size its
// header states, is refused as soon as that shows: with a temporary folder of
// 4 MiB, a stream of 1 GiB that were expanded further would fill it, and the
// box would tell a full folder instead of the damaged file.
TEST_P(WindowLoadRefusalsTest, AStreamThatIsNoDatabaseIsRefusedBeforeItFillsTheTemporaryFolder) {
    test::SmallDisk disk(QDir(folder()).filePath("tmp"), 4096);
    if (!disk.mounted()) GTEST_SKIP() << disk.reason().toStdString();
    const test::TempFolderOfTest temp(QDir(folder()).filePath("tmp"));
    const qint64 gib = qint64(1) << 30;
    struct Case {
        const char* what;
        QByteArray container;
    };
    const Case cases[] = {
        {"1 GiB of zeros stating its length", test::zeroContainer(gib, int32_t(gib - 1))},
        {"a header stating 8 KiB, then zeros to 1 GiB",
         test::headedZeroContainer(test::databaseHeader(4096, 2), gib - 4096, int32_t(gib - 1))},
    };
    const QString reason = "The file is damaged or is not a measurement file that this program can read";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("stream.mes");
        test::writeFileBytes(file, c.container);
        ui().clear();
        load(file);
        ASSERT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(ui().messages()[0].text, reason + ":\n" + file);
        EXPECT_EQ(temp.copies(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Models, WindowLoadRefusalsTest,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla, ModelId::QVDarvo_2,
                                           ModelId::QVBorla_2, ModelId::QVArlen_2, ModelId::QVCendo_2,
                                           ModelId::QVElsin_2),
                         test::modelName);

// A QVFosca measurement whose data rows end where the writer's rule ends
// them (at the largest count of the shown channels 1 and 2, logic channels 1
// and 2 and sum trace), with logic channel 3 shown and longer: it loads, and
// channel 3 holds 0 past the last row.
class FoscaLoadTest : public test::TrevioTest {};

TEST_F(FoscaLoadTest, LogicChannelsThreeAndFourLongerThanTheRowsLoad) {
    QDir(folder()).mkpath("files");
    test::SimWindow sim(test::Interface::Serial, ModelId::QVFosca, 4, folder());
    ASSERT_TRUE(sim.ready());
    for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT"}) sim.engine().setSetting(key, "ON");
    InstrumentWindow& w = sim.window();
    const auto click = [&](const char* button) {
        w.control<QPushButton>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    };
    click("Command6");
    const SettingsRecord& r = w.settings();
    ASSERT_TRUE(r.boViewSignal_A);
    // The last row: the largest count of the shown A, B, C, D and sum trace.
    int32_t last = 0;
    for (const auto& [view, count] : {std::pair{r.boViewSignal_A, r.lSignal_A_Datencount},
                                      std::pair{r.boViewSignal_B, r.lSignal_B_Datencount},
                                      std::pair{r.boViewSignal_C, r.lSignal_C_Datencount},
                                      std::pair{r.boViewSignal_D, r.lSignal_D_Datencount},
                                      std::pair{r.boViewSignal_ADD1, r.lSignal_ADD1_Datencount}})
        if (view) last = std::max(last, count);
    ASSERT_GT(last, 10);
    ui().answerFile(QDir(folder()).filePath("files/pod.mes"));
    click("Command3");
    const QString file = QDir(folder()).filePath("files/pod_QVFosca.mes");
    ASSERT_TRUE(QFile::exists(file)) << test::reportedText(ui()).toStdString();
    const QString n = QString::number(last);
    test::editContainedDatabase(
        file, {"UPDATE settings SET boViewSignal_E = -1, lSignal_E_Datencount = " + n + " + 300, "
               "boViewSignal_F = -1, lSignal_F_Datencount = " + n + " + 7",
               "DELETE FROM data WHERE lIndex > " + n,
               "UPDATE data SET bInstData_Signal_E = lIndex % 2, bInstData_Signal_F = 1 - lIndex % 2"});

    test::SimWindow second(test::Interface::Serial, ModelId::QVFosca, 5, folder(), 3);
    ASSERT_TRUE(second.ready());
    InstrumentWindow& v = second.window();
    ui().clear();
    ui().answerFile(file);
    v.control<QPushButton>("Command1")->click();
    QApplication::processEvents();
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(g().InstrumentList[5].sFilePath, file);
    EXPECT_EQ(v.settings().lSignal_E_Datencount, last + 300);
    const auto& e = v.parts().traces().bInstData_Signal_E;
    const auto& f = v.parts().traces().bInstData_Signal_F;
    ASSERT_GT(e.size(), size_t(last + 300));
    for (int32_t i = 0; i <= last + 300; ++i) {
        EXPECT_EQ(e[size_t(i)], i <= last ? i % 2 : 0) << i;
        if (i <= last + 7) { EXPECT_EQ(f[size_t(i)], i <= last ? 1 - i % 2 : 0) << i; }
    }
    EXPECT_EQ(v.parts().traces().iInstData_Signal_A[size_t(last)], w.parts().traces().iInstData_Signal_A[size_t(last)]);
}

}  // namespace
}  // namespace trevio
