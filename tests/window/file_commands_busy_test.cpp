// Save and Load of every window wait for nothing but their own window:
// another window's auto-read does not hold them back, and while the window's
// own instrument action runs each says so in one box instead of doing
// nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/Global.h"
#include "support/ErrorLogFile.h"
#include "support/HostileFiles.h"
#include "support/ModelParams.h"
#include "support/SavedTables.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

const QString kBusy = "This window is busy. Please wait until its running command has ended, then try again.";

class FileCommandsBusyTest : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        first_ = std::make_unique<test::SimWindow>(test::Interface::Serial, GetParam(), 4, folder());
        ASSERT_TRUE(first_->ready());
        for (const char* key : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT"}) first_->engine().setSetting(key, "ON");
        QDir(folder()).mkpath("files");
        click(w(), "Command6");
        ASSERT_GT(w().settings().lSignal_A_Datencount, 0);
        ui().clear();
    }
    void TearDown() override {
        second_.reset();
        first_.reset();
        TrevioTest::TearDown();
    }
    InstrumentWindow& w() { return first_->window(); }
    // Measurement files where the window's dialog offers them, else settings files.
    QString ext() const {
        const bool settingsOnly = GetParam() == ModelId::QVArlen_2 || GetParam() == ModelId::QVCendo_2 ||
                                  GetParam() == ModelId::QVElsin_2;
        return settingsOnly ? "set" : "mes";
    }
    QString tag() const { return test::fileNameModel(GetParam()); }
    QString path(const QString& name) const { return QDir(folder()).filePath("files/" + name); }
    static void click(InstrumentWindow& window, const char* button) {
        window.control<QPushButton>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    }
    QStringList boxes() { return ui().messageTexts(); }
    int fileDialogs() {
        int n = 0;
        for (const auto& d : ui().shown())
            n += d.kind == RecordedDialog::SaveFile || d.kind == RecordedDialog::OpenFile;
        return n;
    }

    // Runs clicks while the window's own Read scope waits for a trigger that
    // never comes (its wait button shows), then ends the wait with that
    // button; false when the wait never showed.
    bool duringOwnRead(const std::function<void()>& clicks) {
        first_->engine().setStopPollsBeforeComplete(-1);
        auto* wait = w().control<QPushButton>("buWaitfortrigger");
        bool ran = false;
        QTimer t;
        t.setInterval(5);
        QObject::connect(&t, &QTimer::timeout, [&] {
            if (ran || !wait || !wait->isVisible()) return;
            ran = true;
            clicks();
            QTest::mouseClick(wait, Qt::LeftButton);
        });
        t.start();
        click(w(), "Command6");
        return ran;
    }

    std::unique_ptr<test::SimWindow> first_, second_;
};

TEST_P(FileCommandsBusyTest, SaveAndLoadRunWhileAnotherWindowAutoReads) {
    // The file as the window writes it while nothing else runs.
    ui().answerFile(path("quiet." + ext()));
    click(w(), "Command3");
    const QStringList quiet = test::savedTableRows(path("quiet_" + tag() + "." + ext()));
    ASSERT_FALSE(quiet.isEmpty()) << test::reportedText(ui()).toStdString();
    const TraceData traces = w().parts().traces();

    // A second window, on a port of its own, reads automatically.
    second_ = std::make_unique<test::SimWindow>(test::Interface::Serial, ModelId::QVDarvo, 5, folder(), 3);
    ASSERT_TRUE(second_->ready());
    InstrumentWindow& reading = second_->window();
    ASSERT_NO_FATAL_FAILURE(test::startAutoRead(reading));
    int ticks = 0;
    QObject::connect(reading.AutoReadTimer(), &QTimer::timeout, [&] { ++ticks; });
    ui().clear();

    // Save in the first window: the dialog, then the file, row for row
    // the database written while nothing ran.
    ui().answerFile(path("busy." + ext()));
    click(w(), "Command3");
    const QString saved = path("busy_" + tag() + "." + ext());
    EXPECT_EQ(fileDialogs(), 1);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(saved));
    EXPECT_EQ(test::savedTableRows(saved), quiet);
    EXPECT_TRUE(w().windowTitle().endsWith("  " + saved)) << w().windowTitle().toStdString();
    EXPECT_EQ(g().InstrumentList[4].sFilePath, saved);

    // Load in the first window, of the quiet file: read back whole.
    ui().clear();
    w().parts().traces() = TraceData{};
    const QString quietFile = path("quiet_" + tag() + "." + ext());
    ui().answerFile(quietFile);
    click(w(), "Command1");
    EXPECT_EQ(fileDialogs(), 1);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
    EXPECT_TRUE(w().windowTitle().endsWith("  " + quietFile)) << w().windowTitle().toStdString();
    if (ext() == "mes") { EXPECT_EQ(w().parts().traces().iInstData_Signal_A, traces.iInstData_Signal_A); }

    // The other window read on all the while and still holds the flag.
    const int before = ticks;
    ASSERT_TRUE(test::waitFor([&] { return ticks > before; }));
    EXPECT_TRUE(reading.AutoReadTimer()->isActive());
    EXPECT_TRUE(g().boCommBusy);
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    reading.control<QCheckBox>("ckAutoRead")->click();
    ASSERT_TRUE(test::waitFor([&] { return !reading.AutoReadTimer()->isActive(); }));
    EXPECT_FALSE(g().boCommBusy);
}

TEST_P(FileCommandsBusyTest, WhileTheWindowsOwnReadRunsEachSaysSoInOneBox) {
    QList<RecordedDialog> onSave, onLoad;
    ASSERT_TRUE(duringOwnRead([&] {
        ui().clear();
        ui().answerFile(path("never." + ext()));
        click(w(), "Command3");
        onSave = ui().shown();
        ui().clear();
        ui().answerFile(path("quiet." + ext()));
        click(w(), "Command1");
        onLoad = ui().shown();
    }));
    // One box each, no dialog, nothing written.
    ASSERT_EQ(onSave.size(), 1);
    EXPECT_EQ(onSave[0].kind, RecordedDialog::Message);
    EXPECT_EQ(onSave[0].text, kBusy);
    EXPECT_EQ(onSave[0].title, "Save measurements / settings");
    ASSERT_EQ(onLoad.size(), 1);
    EXPECT_EQ(onLoad[0].kind, RecordedDialog::Message);
    EXPECT_EQ(onLoad[0].text, kBusy);
    EXPECT_EQ(onLoad[0].title, "Load measurements / settings");
    EXPECT_FALSE(QFile::exists(path("never_" + tag() + "." + ext())));

    // With the read ended Save runs again.
    ui().clear();
    ui().answerFile(path("after." + ext()));
    click(w(), "Command3");
    EXPECT_TRUE(QFile::exists(path("after_" + tag() + "." + ext()))) << test::reportedText(ui()).toStdString();
}

TEST_P(FileCommandsBusyTest, TheBusyBoxSpeaksTheInterfacesLanguage) {
    g().iLanguageOffset = 1000;
    QList<RecordedDialog> shown;
    const bool ran = duringOwnRead([&] {
        ui().clear();
        click(w(), "Command3");
        shown = ui().shown();
    });
    g().iLanguageOffset = 2000;
    ASSERT_TRUE(ran);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, RecordedDialog::Message);
    EXPECT_EQ(shown[0].text, QString::fromUtf8(u8"Dieses Fenster ist beschäftigt. Bitte warten Sie, bis sein laufender "
                                               u8"Befehl beendet ist, und versuchen Sie es dann noch einmal."));
    EXPECT_EQ(shown[0].title, "Messungen / Settings speichern");
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, FileCommandsBusyTest, test::everyModel(), test::modelName);

}  // namespace
}  // namespace trevio
