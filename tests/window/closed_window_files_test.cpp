// A window closed through the tree's "Close instrument" while its Save or
// Load still runs off the event loop: the file work goes on (a save writes
// its file), but what it finishes leaves the window's list entry alone. The
// next window opened there ("New QVDarvo" takes entry 1 again) starts with no
// file, and the project saved then names none for it. A QVDarvo window in
// the started workspace with two channels of 200,000 samples read over the
// test D2XX library; the close is clicked as soon as the file work runs on
// its worker.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/Global.h"
#include "core/WorkerJob.h"
#include "SimEngine.h"
#include "SimTraces.h"
#include "support/ErrorLogFile.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/When.h"
#include "window/InstrumentWindow.h"
#include "workspace/Framework.h"

namespace trevio {
namespace {

constexpr int kSamples = 200000;

struct FileCommand {
    const char* name;
    const char* button;  // Save (Command3) or Load (Command1)
};

void PrintTo(const FileCommand& c, std::ostream* os) { *os << c.name; }

class ClosedWindowFilesTest : public test::WorkspaceWindowTest, public ::testing::WithParamInterface<FileCommand> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        registerInstrumentWindows();
        ASSERT_NO_FATAL_FAILURE(openWindow(test::Interface::Usb, ModelId::QVDarvo, 1));
        // The entry holds its window, as the tree's New leaves it.
        g().InstrumentList[1].oWindow = &w();
        sim::SimEngine& e = engine();
        e.traces().setRecordLength(kSamples);
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT"}) e.setSetting(key, "ON");
        for (const char* key : {":ADD:STAT", ":POD1:STAT"}) e.setSetting(key, "OFF");
        click("Command6");
        ASSERT_EQ(w().settings().lSignal_A_Datencount, kSamples);
        QDir(folder()).mkpath("files");
        ui().clear();
    }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
};

TEST_P(ClosedWindowFilesTest, TheFileOfAWindowClosedWhileItsFileWorkRunsGoesToNoOtherWindow) {
    const FileCommand command = GetParam();
    const QString file = path("long_QVDarvo.mes");
    if (QByteArray(command.button) == "Command1") {
        // The file the load reads, saved by the window beforehand.
        ui().answerFile(path("long.mes"));
        click("Command3");
        ASSERT_TRUE(QFile::exists(file));
        ui().clear();
    }
    ui().answerFile(command.button == QByteArray("Command3") ? path("long.mes") : file);
    QPointer<InstrumentWindow> window = &w();
    // The tree's "Close instrument" on the window's node once its file work
    // runs on the worker.
    test::When closeWhileTheWorkRuns([] { return WorkerJob::offEventLoop(); },
                                     [this] {
                                         ASSERT_TRUE(fw_->selectNode(g().InstrumentList[1].sKey.trimmed()));
                                         fw_->ctmInstClose_Click();
                                     });
    window->control<QPushButton>(QString::fromLatin1(command.button))->click();
    ASSERT_TRUE(closeWhileTheWorkRuns.ran());
    ASSERT_TRUE(test::waitFor([&] { return window.isNull(); }));
    EXPECT_TRUE(QFile::exists(file));

    // "New QVDarvo" takes entry 1 again; the project saved then records no
    // file for it.
    fw_->ctmInstNewQVDarvo_Click();
    ASSERT_FALSE(g().InstrumentList[1].sKey.trimmed().isEmpty());
    const QString project = QDir(folder()).filePath("after.prd");
    ui().answerFile(project);
    fw_->mnuprosaveas_Click();
    const QByteArray saved = test::readFileBytes(project);
    ASSERT_FALSE(saved.isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_FALSE(saved.contains("long_QVDarvo")) << "the project names the closed window's file";
    EXPECT_EQ(g().InstrumentList[1].oWindow->windowTitle(), g().InstrumentList[1].sNodeText.trimmed());
}

INSTANTIATE_TEST_SUITE_P(SaveAndLoad, ClosedWindowFilesTest,
                         ::testing::Values(FileCommand{"Save", "Command3"}, FileCommand{"Load", "Command1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevio
