// A window's saves pointed at a file that is no regular file, each name
// typed into Qt's own file dialog: a measurement, a settings file, a table,
// the plot's bitmap and the instrument's screen picture, onto a FIFO, a link
// to a FIFO and (when the test runs as root) a link to a character device
// node in the test's folder. The replace question comes as for any existing
// file; then the save is refused in one box that names the file and one log
// entry, the link and the node stay as they were, nothing waits on the FIFO
// or is written into it, and the window keeps the file it had. A link to a
// regular file is still written where it leads; a link to a file not there
// yet and a new name are created.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <ostream>

#include "SimScreen.h"
#include "core/ErrorLog.h"
#include "core/Global.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "support/ModelParams.h"
#include "support/SaveTargets.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

using test::SaveTarget;

constexpr int kSlot = 4;

// A save of the window: its button, the ending of its file and the
// procedure whose trap reports its failure.
struct Road {
    const char* name;
    const char* button;
    const char* ending;
    const char* procedure;
};

const Road kRoads[] = {
    {"Measurement", "Command3", "mes", "fncCompressFile of Modul Global"},
    {"Settings", "Command3", "set", "fncCompressFile of Modul Global"},
    {"Table", "Command3", "csv", "subSaveTab of Formular frmQVDarvo"},
    {"Bitmap", "Command3", "bmp", "Command3_Click of Formular frmQVDarvo"},
    {"ScreenPicture", "Command16", "bmp", "fnc_Com_ReadBMP of Formular frmQVDarvo"},
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

class SaveOntoNoRegularFile : public test::OneWindowTest, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override {
        OneWindowTest::SetUp();
        sim_ = std::make_unique<test::SimWindow>(test::Interface::Serial, ModelId::QVDarvo, kSlot, folder());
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
        OneWindowTest::TearDown();
    }
    const Road& road() const { return GetParam(); }
    bool screen() const { return road().button == std::string("Command16"); }
    QStringList boxes() { return ui().messageTexts(); }
    // The name the road's file gets for a name of that kind, typed as it is
    // written (the screen picture without the model suffix).
    QString nameFor(SaveTarget::Kind kind) const {
        const QString base = QDir(folder()).filePath("files/" + SaveTarget::tagOf(kind));
        return (screen() ? base : base + "_" + test::fileNameModel(ModelId::QVDarvo)) + "." +
               QLatin1String(road().ending);
    }
    // Checks that a written file holds what the road writes.
    void expectContent(const QByteArray& bytes) {
        ASSERT_FALSE(bytes.isEmpty());
        const QString ending = QLatin1String(road().ending);
        if (screen()) {
            EXPECT_EQ(bytes, sim::screenPicture(sim_->engine()));
        } else if (ending == "mes" || ending == "set") {
            // The container: the stored length, then a zlib stream.
            ASSERT_GT(bytes.size(), 6);
            EXPECT_EQ(uchar(bytes[4]), 0x78);
        } else if (ending == "csv") {
            EXPECT_TRUE(bytes.startsWith("Time,")) << bytes.left(40).toStdString();
        } else {
            EXPECT_TRUE(bytes.startsWith("BM"));
        }
    }
    // Whether the road's file becomes the window's own.
    bool recorded() const {
        return !screen() && (road().ending == std::string("mes") || road().ending == std::string("set"));
    }
};

TEST_P(SaveOntoNoRegularFile, IsRefusedInOneBoxAndLeavesTheFileAsItWas) {
    for (const SaveTarget::Kind kind : SaveTarget::kinds()) {
        SaveTarget t(kind, nameFor(kind));
        SCOPED_TRACE(t.what());
        ui().clear();
        test::clearErrorLog();
        QStringList asked;
        if (QFileInfo::exists(t.path())) {
            asked << "\"" + t.path() + "\" already exists.\nDo you want to replace it?";
            ui().answerMessage(vbYes);
        }
        const QString windowFile = g().InstrumentList[kSlot].sFilePath;
        const QString caption = w().windowTitle();
        const test::DialogRun run =
            test::driveFileDialog([this] { click(road().button); }, t.path(), QLatin1String(road().ending));
        ASSERT_TRUE(run.shown);
        EXPECT_FALSE(run.stayedOpen);
        EXPECT_TRUE(run.otherBoxes.isEmpty()) << run.otherBoxes.join('\n').toStdString();
        if (t.refused()) {
            EXPECT_EQ(boxes(), asked + QStringList{"This is not a regular file:\n" + t.path() +
                                                   "\r\n\r\nError logged in File: " + errorLogPath()});
            const QStringList entries = test::errorLogEntries();
            EXPECT_EQ(entries.size(), 1) << test::errorLogText().toStdString();
            const QString entry = entries.value(0);
            EXPECT_TRUE(entry.contains("\tError in procedure " + QLatin1String(road().procedure) + " - Filename: "))
                << entry.toStdString();
            EXPECT_TRUE(entry.contains("\t75 -> This is not a regular file: " + t.path() + "\t")) << entry.toStdString();
            EXPECT_TRUE(t.unchanged());
            EXPECT_EQ(t.arrived(), QByteArray());
            EXPECT_EQ(g().InstrumentList[kSlot].sFilePath, windowFile);
            EXPECT_EQ(w().windowTitle(), caption);
        } else {
            EXPECT_EQ(boxes(), asked);
            EXPECT_FALSE(test::errorLogExists()) << test::errorLogText().toStdString();
            EXPECT_TRUE(t.linkKept());
            expectContent(t.written());
            if (recorded()) { EXPECT_EQ(g().InstrumentList[kSlot].sFilePath, t.path()); }
        }
        EXPECT_EQ(test::partialFiles(QDir(folder()).filePath("files")), QStringList());
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_FALSE(ui().busy());
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveOntoNoRegularFile, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevio
