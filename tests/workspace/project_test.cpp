// The project commands with scripted answers, and the re-creation of windows
// from project files.
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QCheckBox>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>

#include "core/ProgramFolder.h"
#include "display/plot/PlotPicture.h"
#include "fft/frmFFTchart.h"
#include "core/Texts.h"
#include "files/Container.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "window/InstrumentWindow.h"
#include "ProjectFixtures.h"
#include "SettingsFiles.h"
#include "workspace/AboutBox.h"
#include "workspace/colordef.h"
#include "workspace/IniFile.h"
#include "workspace/ProjectFile.h"
#include "WorkspaceFixture.h"
#include "support/ErrorLogFile.h"
#include "support/FileDialogDriver.h"
#include "support/When.h"

namespace trevio {
namespace {

using test::fake;
using test::windowCalls;

class ProjectTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_EQ(start(), StartResult::Running);
        fw->resize(1200, 800);
        fw->show();
    }
    bool enabled(const char* item) const { return fw->menuItem(QLatin1String(item))->isEnabled(); }
    QColor rootColor(const QString& key) const { return node(key)->foreground(0).color(); }
    // Writes a project file holding the given records.
    QString writeProject(const QString& name, const ProjectData& data) {
        const QString path = folder() + QLatin1Char('/') + name;
        test::writeFileBytes(path, fncProjectToBytes(data));
        return path;
    }
    static InstListEntry record(int i, const QString& suffix) {
        ProjectData fresh;
        InstListEntry e = fresh.InstrumentList[i];
        e.sKey = QString::number(i) + suffix;
        e.sNodeText = QStringLiteral("%1 bench %1").arg(i);
        e.lLeft = 1500;
        e.lTop = 750;
        e.lWidth = 6000;
        e.lHeight = 4500;
        return e;
    }
    void openProject(const QString& path) {
        ui().answerFile(path);
        fw->mnuproopen_Click();
    }
    void expectProjectState(Framework::ProjectState state) {
        const bool open = state != Framework::ProjectState::None;
        EXPECT_EQ(enabled("ctmOpen"), open);
        EXPECT_EQ(enabled("ctmInstNewQVDarvo"), open);
        EXPECT_EQ(enabled("ctmInstNewQVArlen_2"), open);
        EXPECT_EQ(enabled("mnuproclose"), open);
        EXPECT_EQ(enabled("mnuprosaveas"), open);
        EXPECT_EQ(enabled("mnuprosave"), state == Framework::ProjectState::Loaded);
        EXPECT_TRUE(enabled("mnupronew") && enabled("mnuproopen") && enabled("mnuproexit"));
        const QColor expected = open ? QColor(Qt::black) : QColor(192, 192, 192);
        EXPECT_EQ(rootColor(kInstrumentRootKey), expected);
        EXPECT_EQ(rootColor(kMeasurementRootKey), expected);
    }
};

TEST_F(ProjectTest, NewOpensAnEmptyProjectWithoutAFile) {
    fw->mnupronew_Click();
    EXPECT_EQ(g().sProjectPath, QStringLiteral("New_Project"));
    expectProjectState(Framework::ProjectState::New);
    EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - New_Project"));
    EXPECT_TRUE(ui().shown().isEmpty());
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.prd")}).isEmpty());
}

// The caption names the project that is open: none after Close, the new
// one after New, the chosen file after Save as.
TEST_F(ProjectTest, TheCaptionFollowsCloseNewAndSaveAs) {
    ProjectData data;
    data.InstrumentList[1] = record(1, QStringLiteral("instQVDarvo"));
    const QString path = writeProject(QStringLiteral("bench.prd"), data);
    openProject(path);
    EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - ") + path);

    ui().answerMessage(vbNo);
    fw->menuItem(QStringLiteral("mnuproclose"))->trigger();
    flush();
    EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - "));

    openProject(path);
    ui().answerMessage(vbNo);
    fw->menuItem(QStringLiteral("mnupronew"))->trigger();
    flush();
    EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - New_Project"));

    const QString target = folder() + QStringLiteral("/other.prd");
    ui().answerFile(target);
    fw->menuItem(QStringLiteral("mnuprosaveas"))->trigger();
    EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - ") + target);

    g().iLanguageOffset = 1000;  // the caption reads the same in German
    ui().answerMessage(vbNo);
    fw->menuItem(QStringLiteral("mnuproclose"))->trigger();
    flush();
    EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - "));
}

TEST_F(ProjectTest, CloseAnsweredYesThenCancelledSavesNothingAndKeepsTheProject) {
    const int entry = newWindow(QStringLiteral("QVDarvo"));
    QPointer<QWidget> window = g().InstrumentList[entry].oWindow.data();
    fw->mnuViewColorSetting_Click();
    fw->mnuAbout_Click();
    QPointer<QWidget> colors = fw->colorDialog();
    QPointer<QWidget> about = fw->aboutBox();
    ui().answerMessage(vbYes);
    fw->mnuproclose_Click();
    flush();

    const auto& shown = ui().shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].kind, RecordedDialog::Message);
    EXPECT_EQ(shown[0].text, QStringLiteral("Save project settings"));
    EXPECT_EQ(shown[0].title, QStringLiteral("Close project"));
    EXPECT_EQ(shown[0].style, vbYesNo);
    EXPECT_EQ(shown[1].kind, RecordedDialog::SaveFile);
    EXPECT_EQ(shown[1].text, QStringLiteral("New_Project"));  // the proposed name
    EXPECT_EQ(shown[1].title, fncText(81));
    EXPECT_EQ(shown[1].filter, fncText(82));
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.prd")}).isEmpty());
    // A cancelled save is no save: nothing was closed.
    EXPECT_FALSE(window.isNull());
    EXPECT_FALSE(colors.isNull());
    EXPECT_FALSE(about.isNull());
    EXPECT_EQ(node(kInstrumentRootKey)->childCount(), 1);
    EXPECT_EQ(g().sProjectPath, QStringLiteral("New_Project"));
    expectProjectState(Framework::ProjectState::New);
    EXPECT_TRUE(g().HistoryList[0].isEmpty());

    // Answered No, the project is closed without a save.
    ui().clear();
    ui().answerMessage(vbNo);
    fw->mnuproclose_Click();
    flush();
    EXPECT_EQ(ui().shown().size(), 1);
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.prd")}).isEmpty());
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(colors.isNull());
    EXPECT_TRUE(about.isNull());
    EXPECT_TRUE(g().InstrumentList[entry].sKey.isEmpty());
    EXPECT_EQ(node(kInstrumentRootKey)->childCount(), 0);
    EXPECT_TRUE(g().sProjectPath.isEmpty());
    expectProjectState(Framework::ProjectState::None);
    // The project that was never saved goes into the recent projects.
    EXPECT_EQ(g().HistoryList[0], QStringLiteral("New_Project"));
    EXPECT_TRUE(fw->menuItem(QStringLiteral("mnuhistory0"))->isVisible());
    EXPECT_EQ(fw->menuItem(QStringLiteral("mnuhistory0"))->text(), QStringLiteral("&1 New_Project"));
}

TEST_F(ProjectTest, SaveAsWritesExactlyTheChosenNameAndLeavesSaveOff) {
    newWindow(QStringLiteral("QVFosca"));
    QDir().mkpath(folder() + QStringLiteral("/PRD-data"));
    const QString target = folder() + QStringLiteral("/PRD-data/bench.PRD");
    ui().answerFile(target);
    fw->mnuprosaveas_Click();
    EXPECT_EQ(g().sProjectPath, target);
    const QByteArray bytes = test::readFileBytes(target);
    ASSERT_EQ(bytes.size(), kProjectFileSize);
    EXPECT_TRUE(bytes.startsWith("ver04"));
    EXPECT_EQ(bytes.mid(13429, 12), QByteArray("1instQVFosca"));
    EXPECT_FALSE(enabled("mnuprosave"));
    EXPECT_TRUE(enabled("mnuprosaveas"));
    // A name that does not end in "prd" saves nothing.
    ui().answerFile(folder() + QStringLiteral("/other.txt"));
    fw->mnuprosaveas_Click();
    EXPECT_EQ(g().sProjectPath, target);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/other.txt")));
}

TEST_F(ProjectTest, OpenWhileOpenAsksFirstAndACancelledDialogLeavesNoProject) {
    newWindow(QStringLiteral("QVDarvo"));
    ui().answerMessage(vbNo);
    fw->mnuproopen_Click();  // the open dialog is cancelled
    const auto& shown = ui().shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("Save project settings"));
    EXPECT_EQ(shown[1].kind, RecordedDialog::OpenFile);
    EXPECT_EQ(shown[1].text, QStringLiteral("*.prd"));
    EXPECT_EQ(shown[1].title, fncText(86));
    EXPECT_TRUE(g().sProjectPath.isEmpty());
    expectProjectState(Framework::ProjectState::None);
    EXPECT_FALSE(ui().busy());
}

TEST_F(ProjectTest, OpenRecreatesEveryWindowInItsPlace) {
    ProjectData data;
    data.InstrumentList[1] = record(1, QStringLiteral("instQVBorla_2"));
    data.InstrumentList[2] = record(2, QStringLiteral("instQVBorla"));
    data.InstrumentList[2].bWindowState = 1;
    data.InstrumentList[4] = record(4, QStringLiteral("instQVDarvo"));
    data.InstrumentList[4].bInterfaceMode = kInterfaceUsb;
    data.InstrumentList[4].sSerialNo = QStringLiteral("SN4");
    data.InstrumentList[4].FftWindowSlot.sKey = QStringLiteral("4 FFT-Inst");
    data.InstrumentList[4].FftWindowSlot.sNodeText = QStringLiteral("4 FFT");
    const QString path = writeProject(QStringLiteral("bench.prd"), data);
    openProject(path);

    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(g().sProjectPath, path);
    expectProjectState(Framework::ProjectState::Loaded);
    EXPECT_EQ(fw->windowTitle(), fncText(0) + QStringLiteral(" - V1.08 - ") + path);

    auto* borla2 = fake(g().InstrumentList[1].oWindow);
    auto* borla = fake(g().InstrumentList[2].oWindow);
    auto* darvo = fake(g().InstrumentList[4].oWindow);
    ASSERT_TRUE(borla2 && borla && darvo);
    EXPECT_EQ(borla2->modelName(), QStringLiteral("QVBorla_2"));
    EXPECT_EQ(borla->modelName(), QStringLiteral("QVBorla"));
    EXPECT_EQ(darvo->modelName(), QStringLiteral("QVDarvo"));
    EXPECT_EQ(darvo->iInstListIndex, 4);
    EXPECT_FALSE(darvo->boViewOnly);
    EXPECT_EQ(darvo->windowTitle(), QStringLiteral("4 bench 4"));
    EXPECT_EQ(g().InstrumentList[4].sSerialNo, QStringLiteral("SN4"));
    // Normal windows get their stored place, a minimised one only its state.
    QWidget* frame1 = borla2->parentWidget();
    EXPECT_EQ(frame1->geometry(), QRect(100, 50, 400, 300));
    EXPECT_TRUE(frame1->isVisible());
    EXPECT_TRUE(borla->parentWidget()->isMinimized());
    // Nodes below the instrument root, the FFT node below its owner.
    EXPECT_EQ(node(kInstrumentRootKey)->childCount(), 3);
    ASSERT_NE(node(QStringLiteral("4 FFT-Inst")), nullptr);
    EXPECT_EQ(node(QStringLiteral("4 FFT-Inst"))->parent(), node(QStringLiteral("4instQVDarvo")));
    auto* fft = qobject_cast<frmFFTchart*>(g().InstrumentList[4].FftWindowSlot.oWindow);
    ASSERT_NE(fft, nullptr);
    EXPECT_EQ(fft->windowTitle(), QStringLiteral("4 FFT"));
    // Bound to the instrument entry, shown, and empty until a hand-off.
    EXPECT_FALSE(fft->boFftIsMeasurement);
    EXPECT_EQ(fft->iFftListIndex, 4);
    EXPECT_TRUE(fft->parentWidget()->isVisible());
    EXPECT_FALSE(fft->boFftComputed);

    // Order: each window is loaded and bound.
    QStringList order;
    for (const QString& call : windowCalls()) {
        if (call.contains(QStringLiteral(":setup"))) order << call.section(QLatin1Char(':'), 1);
    }
    EXPECT_EQ(order, (QStringList{"setup 1", "setup 2", "setup 4"}));
}

// Files written by each earlier version of the program: the windows come back
// with the fields the version holds; what it lacks keeps the reset values.
TEST_F(ProjectTest, OpenRecreatesWindowsFromFilesOfEveryVersion) {
    using namespace test::project;
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        Rec darvo = instBase("1instQVDarvo");
        darvo.t(40, 80, "1 Lab scope").i32(371, 1500).i32(375, 1500).i32(379, 750).i32(383, 6000).i32(387, 4500);
        darvo.u8(391, 4).i32(392, 9600).u8(487, 0);
        Rec fosca = instBase("2instQVFosca");
        fosca.t(40, 80, "2 Fosca").i32(371, 3000).i32(375, 3000).i32(379, 1500).i32(383, 6000).i32(387, 4500);
        fosca.u8(487, 2).t(488, 40, "QVFosca").t(528, 40, "SN77").i32(568, 3);
        fosca.slot(572, "2 FFT-Inst", "2 FFT", 0, 100, 200, 8100, 7100).u8(854, 2).u8(855, 1);
        const QByteArray bytes = projectFile("ver0" + QByteArray::number(version), {}, {darvo, fosca}, version);
        const QString path = folder() + QStringLiteral("/v%1.prd").arg(version);
        test::writeFileBytes(path, bytes);
        ui().clear();
        openProject(path);

        EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
        auto* first = fake(g().InstrumentList[1].oWindow);
        auto* second = fake(g().InstrumentList[2].oWindow);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->modelName(), QStringLiteral("QVDarvo"));
        EXPECT_EQ(first->windowTitle(), QStringLiteral("1 Lab scope"));
        EXPECT_EQ(g().InstrumentList[1].bComPort, 4);
        EXPECT_EQ(g().InstrumentList[1].lBaudrate, 9600);
        EXPECT_EQ(second->modelName(), QStringLiteral("QVFosca"));
        EXPECT_EQ(g().InstrumentList[2].bInterfaceMode, kInterfaceUsb);
        EXPECT_EQ(g().InstrumentList[2].sSerialNo.trimmed(), version >= 2 ? QStringLiteral("SN77") : QString());
        EXPECT_EQ(g().InstrumentList[2].lUSBIndex, version >= 2 ? 3 : 0);
        EXPECT_EQ(node(QStringLiteral("2 FFT-Inst")) != nullptr, version >= 3);
        EXPECT_EQ(g().InstrumentList[2].FftWindowSlot.oWindow.isNull(), version < 3);
        EXPECT_EQ(g().InstrumentList[2].bFftWindowFunction, version >= 4 ? 2 : 1);
        EXPECT_EQ(node(kInstrumentRootKey)->childCount(), 2);
        ui().answerMessage(vbNo);
        fw->mnuproclose_Click();
    }
}

TEST_F(ProjectTest, UnknownAndDamagedRecordsGetNoWindowAndAreSavedBackUnchanged) {
    ProjectData data;
    data.InstrumentList[1] = record(1, QStringLiteral("instQVZeta"));      // no such model
    data.InstrumentList[2] = record(2, QStringLiteral("instQVFosca"));     // fine
    data.InstrumentList[3] = record(3, QStringLiteral("instQVDarvo"));
    data.InstrumentList[3].FftWindowSlot.sKey = QStringLiteral("8 FFT-Inst");  // another entry's FFT
    data.InstrumentList[5] = record(5, QStringLiteral("instQVDarvo"));
    data.InstrumentList[5].sKey = QStringLiteral("instQVDarvo");             // no entry number
    data.InstrumentList[6] = record(6, QStringLiteral("instQVDarvo"));
    data.InstrumentList[6].sKey = QStringLiteral("9instQVDarvo");         // names another entry
    data.InstrumentList[7] = record(7, QStringLiteral("instQVArlen_2"));   // fine
    data.InstrumentList[4] = record(4, QStringLiteral("instQVDarvo"));
    data.InstrumentList[4].bComPort = 77;                                   // no such port
    data.InstrumentList[8] = record(8, QStringLiteral("instQVBorla"));
    data.InstrumentList[8].bInterfaceMode = 9;                              // no such interface
    const QString path = writeProject(QStringLiteral("damaged.prd"), data);
    openProject(path);

    const QStringList texts = messageTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Damaged project records were not opened")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("instrument 3")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("instrument 4")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("instrument 8")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("instrument 5")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("instrument 6")));
    EXPECT_EQ(texts[1], QStringLiteral("Instrument is not supported by this Version"));
    EXPECT_NE(fake(g().InstrumentList[2].oWindow), nullptr);
    EXPECT_NE(fake(g().InstrumentList[7].oWindow), nullptr);
    // The others keep their records, without a window or a node.
    for (int i : {1, 3, 4, 5, 6, 8}) {
        EXPECT_FALSE(g().InstrumentList[i].sKey.isEmpty()) << i;
        EXPECT_TRUE(g().InstrumentList[i].oWindow.isNull()) << i;
    }
    EXPECT_EQ(node(kInstrumentRootKey)->childCount(), 2);
    expectProjectState(Framework::ProjectState::Loaded);

    // Saving writes every record back as the file held it.
    const QByteArray before = test::readFileBytes(path);
    ui().clear();
    fw->mnuprosave_Click();
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_EQ(test::readFileBytes(path), before);
    // And closing frees every entry and leaves no node.
    ui().answerMessage(vbNo);
    fw->mnuproclose_Click();
    flush();
    for (int i = 1; i <= 20; ++i) EXPECT_TRUE(g().InstrumentList[i].sKey.isEmpty()) << i;
    EXPECT_EQ(node(kInstrumentRootKey)->childCount(), 0);
    EXPECT_EQ(fw->mdiArea()->subWindowList().size(), 0);
}

TEST_F(ProjectTest, RecordsWithInterfaceValuesOutOfRangeAreRefusedTogether) {
    // The lists as a reader hands them over; set-up checks every record.
    const std::pair<int, std::function<void(InstListEntry&)>> damaged[] = {
        {2, [](InstListEntry& e) { e.bComPort = 0; }},
        {3, [](InstListEntry& e) { e.bComPort = 17; }},
        {4, [](InstListEntry& e) { e.bInterfaceMode = 3; }},
        {5, [](InstListEntry& e) { e.lIPPort = 70000; }},
        {6, [](InstListEntry& e) { e.lUSBIndex = 33; }},
    };
    g().InstrumentList[1] = record(1, QStringLiteral("instQVDarvo"));
    g().InstrumentList[1].bComPort = 16;
    g().InstrumentList[1].bInterfaceMode = kInterfaceUsb;
    for (const auto& [i, spoil] : damaged) {
        g().InstrumentList[i] = record(i, QStringLiteral("instQVFosca"));
        spoil(g().InstrumentList[i]);
    }
    fw->subProSetup();
    ASSERT_EQ(messageTexts().size(), 1);
    for (const auto& [i, spoil] : damaged) {
        EXPECT_TRUE(messageTexts()[0].contains(QStringLiteral("instrument %1 ").arg(i))) << i;
        EXPECT_EQ(g().InstrumentList[i].sKey, QStringLiteral("%1instQVFosca").arg(i)) << i;
        EXPECT_TRUE(g().InstrumentList[i].oWindow.isNull()) << i;
        EXPECT_EQ(node(QStringLiteral("%1instQVFosca").arg(i)), nullptr) << i;
    }
    EXPECT_NE(fake(g().InstrumentList[1].oWindow), nullptr);
}

TEST_F(ProjectTest, MeasurementRecordWhoseFileIsGoneIsKeptWithoutAWindowWhenTheLocateIsCancelled) {
    ProjectData data;
    MeasListEntry& m = data.MeasurementList[3];
    m.sKey = QStringLiteral("3instMeasure");
    m.sNodeText = QStringLiteral("3 /lab/gone.mes");
    m.sFilePath = QStringLiteral("/lab/gone.mes");
    m.FftWindowSlot.sKey = QStringLiteral("3 FFT-Meas");
    data.InstrumentList[1] = record(1, QStringLiteral("instQVDarvo"));
    const QString path = writeProject(QStringLiteral("m.prd"), data);
    const QByteArray before = test::readFileBytes(path);
    openProject(path);
    // The locate dialog offers the old name; it is cancelled.
    const auto& shown = ui().shown();
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[1].kind, RecordedDialog::OpenFile);
    EXPECT_EQ(shown[1].text, QStringLiteral("gone.mes"));
    EXPECT_TRUE(messageTexts().isEmpty());
    // The record and its FFT slot stay, without a window or a node.
    EXPECT_EQ(g().MeasurementList[3].sKey, QStringLiteral("3instMeasure"));
    EXPECT_EQ(g().MeasurementList[3].FftWindowSlot.sKey, QStringLiteral("3 FFT-Meas"));
    EXPECT_TRUE(g().MeasurementList[3].oWindow.isNull());
    EXPECT_TRUE(g().MeasurementList[3].FftWindowSlot.oWindow.isNull());
    EXPECT_EQ(node(kMeasurementRootKey)->childCount(), 0);
    EXPECT_NE(fake(g().InstrumentList[1].oWindow), nullptr);
    fw->mnuprosave_Click();
    EXPECT_EQ(test::readFileBytes(path), before);
}

TEST_F(ProjectTest, InstrumentWindowOfAProjectLoadsItsSettingsFileAgain) {
    registerInstrumentWindows();
    // A settings file of the QVDarvo window: its settings and head rows.
    MeasurementState s;
    s.record.dTimebase_A = 0.0005;
    s.record.boTimebaseAOn = true;
    s.record.sTrigger_A_Mode = QStringLiteral("NORM");
    s.notes = QStringLiteral("bench settings");
    const QString set = folder() + QStringLiteral("/bench_QVDarvo.set");
    ASSERT_TRUE(test::writeSettingsFile(ModelId::QVDarvo, s, folder() + QStringLiteral("/build.mdb"), set));

    ProjectData data;
    data.InstrumentList[2] = record(2, QStringLiteral("instQVDarvo"));
    data.InstrumentList[2].sFilePath = set;
    openProject(writeProject(QStringLiteral("s.prd"), data));
    auto* w = qobject_cast<InstrumentWindow*>(g().InstrumentList[2].oWindow.data());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(w->settings().dTimebase_A, 0.0005);
    EXPECT_EQ(w->settings().sTrigger_A_Mode, QStringLiteral("NORM"));
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("  ") + set)) << w->windowTitle().toStdString();
    EXPECT_EQ(g().InstrumentList[2].sFilePath, set);
    EXPECT_FALSE(g().boCommBusy);
}

// The second-generation windows reload their settings files the same way;
// the QVArlen_2 design keeps its horizontal and trigger-B settings.
TEST_F(ProjectTest, SecondGenerationWindowsLoadTheirSettingsFilesAgain) {
    registerInstrumentWindows();
    const std::vector<std::pair<ModelId, QString>> models{{ModelId::QVDarvo_2, "QVDarvo_2"},
                                                          {ModelId::QVBorla_2, "QVBorla_2"},
                                                          {ModelId::QVArlen_2, "QVArlen_2"},
                                                          {ModelId::QVCendo_2, "QVCendo_2"},
                                                          {ModelId::QVElsin_2, "QVElsin_2"}};
    ProjectData data;
    for (std::size_t k = 0; k < models.size(); ++k) {
        const int i = int(k) + 1;
        MeasurementState s;
        s.record.dTimebase_A = 0.0005 * i;
        s.record.boTimebaseAOn = true;
        s.record.boFFTOn = true;
        s.record.dHorizontal_Holdoff = 0.25;
        s.record.boTrigger_B_On = true;
        s.record.sTrigger_B_Slope = QStringLiteral("NEG");
        s.record.dTrigger_B_Level = -1.5;
        const QString set = folder() + QStringLiteral("/bench_%1.set").arg(i);
        ASSERT_TRUE(test::writeSettingsFile(models[k].first, s, folder() + QStringLiteral("/build.mdb"), set));
        data.InstrumentList[size_t(i)] = record(i, QStringLiteral("inst") + models[k].second);
        data.InstrumentList[size_t(i)].sFilePath = set;
    }
    openProject(writeProject(QStringLiteral("s2.prd"), data));
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
    for (std::size_t k = 0; k < models.size(); ++k) {
        const int i = int(k) + 1;
        SCOPED_TRACE(models[k].second.toStdString());
        auto* w = qobject_cast<InstrumentWindow*>(g().InstrumentList[size_t(i)].oWindow.data());
        ASSERT_NE(w, nullptr);
        const QString set = folder() + QStringLiteral("/bench_%1.set").arg(i);
        EXPECT_EQ(w->settings().dTimebase_A, 0.0005 * i);
        EXPECT_TRUE(w->settings().boFFTOn);
        if (k >= 2) {
            EXPECT_EQ(w->settings().dHorizontal_Holdoff, 0.25);
            EXPECT_TRUE(w->settings().boTrigger_B_On);
            EXPECT_EQ(w->settings().sTrigger_B_Slope, QStringLiteral("NEG"));
            EXPECT_EQ(w->settings().dTrigger_B_Level, -1.5);
        }
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("  ") + set)) << w->windowTitle().toStdString();
        EXPECT_EQ(g().InstrumentList[size_t(i)].sFilePath, set);
        EXPECT_TRUE(w->control(QStringLiteral("Command7"))->isEnabled());
    }
    EXPECT_FALSE(g().boCommBusy);
}

TEST_F(ProjectTest, FileThatIsNoProjectSaysWhyAndLeavesNoProjectOpen) {
    const QString path = folder() + QStringLiteral("/junk.prd");
    for (const QByteArray& bytes : {QByteArray("ver00") + QByteArray(100, 'x'), QByteArray("notes about the lab"),
                                    QByteArray()}) {
        SCOPED_TRACE(bytes.toStdString());
        test::writeFileBytes(path, bytes);
        ui().clear();
        test::clearErrorLog();
        openProject(path);
        EXPECT_TRUE(g().sProjectPath.isEmpty());
        expectProjectState(Framework::ProjectState::None);
        // Reported as a failed read of that file.
        ASSERT_EQ(messageTexts().size(), 1);
        EXPECT_TRUE(messageTexts()[0].startsWith(QStringLiteral("321 -> Invalid file format\r\n\r\n")));
        const QString log = test::errorLogText();
        EXPECT_TRUE(log.contains(QStringLiteral("\tError in procedure subProLoad of Formular Framework - Filename: ") +
                                 path + QStringLiteral("  Trevio: V1.08")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("\t321 -> Invalid file format\tFramework\r\n")));
        EXPECT_FALSE(ui().busy());
        EXPECT_EQ(test::readFileBytes(path), bytes);
    }
}

TEST_F(ProjectTest, RecentProjectItemClosesTheOpenProjectAndLoadsItsOwn) {
    ProjectData data;
    data.InstrumentList[1] = record(1, QStringLiteral("instQVCendo_2"));
    const QString y = writeProject(QStringLiteral("y.prd"), data);
    subHistoryNew(QStringLiteral("z.prd"));
    subHistoryNew(y);
    subHistoryNew(QStringLiteral("x.prd"));  // x, y, z
    ASSERT_TRUE(fw->menuItem(QStringLiteral("mnuhistory1"))->isVisible());
    EXPECT_EQ(fw->menuItem(QStringLiteral("mnuhistory1"))->text(), QStringLiteral("&2 ") + y);
    fw->subProNew();
    ui().answerMessage(vbNo);
    fw->menuItem(QStringLiteral("mnuhistory1"))->trigger();
    EXPECT_EQ(g().sProjectPath, y);
    EXPECT_EQ(fake(g().InstrumentList[1].oWindow)->modelName(), QStringLiteral("QVCendo_2"));
    EXPECT_EQ(g().HistoryList[0], QStringLiteral("New_Project"));
    expectProjectState(Framework::ProjectState::Loaded);
}

// A recent project that cannot be opened (gone, a folder, no project file)
// is told in one box that names it, before anything is closed: the open
// project keeps its windows, its menus and its name.
TEST_F(ProjectTest, RecentProjectThatCannotBeOpenedSaysSoAndKeepsTheOpenOne) {
    ProjectData data;
    data.InstrumentList[1] = record(1, QStringLiteral("instQVCendo_2"));
    const QString open = writeProject(QStringLiteral("open.prd"), data);
    openProject(open);
    ASSERT_EQ(g().sProjectPath, open);
    QPointer<QWidget> window = g().InstrumentList[1].oWindow.data();
    ASSERT_TRUE(window);
    const QString gone = folder() + QStringLiteral("/gone.prd");
    const QString folderNamed = folder() + QStringLiteral("/folder.prd");
    ASSERT_TRUE(QDir().mkpath(folderNamed));
    const QString notes = folder() + QStringLiteral("/notes.prd");
    test::writeFileBytes(notes, "notes about the lab");
    struct Case {
        QString path;
        QString detail;
    };
    const std::vector<Case> cases{{gone, QStringLiteral("53 -> File not found: ") + gone},
                                  {folderNamed, QStringLiteral("53 -> File not found: ") + folderNamed},
                                  {notes, QStringLiteral("321 -> Invalid file format: ") + notes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        subHistoryNew(c.path);
        ASSERT_EQ(fw->menuItem(QStringLiteral("mnuhistory0"))->text(), QStringLiteral("&1 ") + c.path);
        ui().clear();
        test::clearErrorLog();
        fw->menuItem(QStringLiteral("mnuhistory0"))->trigger();
        flush();
        ASSERT_EQ(messageTexts().size(), 1) << messageTexts().join('\n').toStdString();
        EXPECT_TRUE(messageTexts()[0].startsWith(c.detail + QStringLiteral("\r\n\r\n"))) << messageTexts()[0].toStdString();
        EXPECT_TRUE(test::errorLogText().contains(
            QStringLiteral("\tError in procedure mnuhistory_Click of Formular Framework - Filename: ") + open))
            << test::errorLogText().toStdString();
        EXPECT_EQ(g().sProjectPath, open);
        EXPECT_EQ(g().InstrumentList[1].oWindow.data(), window.data());
        EXPECT_TRUE(window && window->isVisible());
        EXPECT_NE(node(QStringLiteral("1instQVCendo_2")), nullptr);
        expectProjectState(Framework::ProjectState::Loaded);
        EXPECT_FALSE(ui().busy());
    }
}

TEST_F(ProjectTest, ExitAnsweredYesThenCancelledKeepsTheProjectAndTheProgram) {
    const int entry = newWindow(QStringLiteral("QVDarvo"));
    QPointer<QWidget> window = g().InstrumentList[entry].oWindow.data();
    ui().answerMessage(vbYes);  // then the save dialog is cancelled
    fw->mnuproexit_Click();
    flush();
    const auto& shown = ui().shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("Save project settings"));
    EXPECT_EQ(shown[0].style, vbYesNo);
    EXPECT_EQ(shown[1].kind, RecordedDialog::SaveFile);
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.prd")}).isEmpty());
    // Nothing was closed: the window, the project and the program go on.
    EXPECT_TRUE(fw->isVisible());
    EXPECT_FALSE(window.isNull());
    EXPECT_FALSE(g().InstrumentList[entry].sKey.isEmpty());
    EXPECT_EQ(g().sProjectPath, QStringLiteral("New_Project"));
    expectProjectState(Framework::ProjectState::New);
    EXPECT_FALSE(QFile::exists(fncIniFilePath()));

    // Answered No, Exit closes the project and ends, writing the settings file.
    ui().answerMessage(vbNo);
    fw->mnuproexit_Click();
    flush();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(fw->isVisible());
    EXPECT_EQ(test::readFileBytes(fncIniFilePath()).size(), kIniFileSize);
}

TEST_F(ProjectTest, ExitAnsweredYesSavesUnderTheChosenNameThenEnds) {
    newWindow(QStringLiteral("QVFosca"));
    const QString target = folder() + QStringLiteral("/bench.prd");
    ui().answerMessage(vbYes);
    ui().answerFile(target);
    fw->mnuproexit_Click();
    flush();
    const QByteArray bytes = test::readFileBytes(target);
    ASSERT_EQ(bytes.size(), kProjectFileSize);
    EXPECT_EQ(bytes.mid(13429, 12), QByteArray("1instQVFosca"));
    EXPECT_FALSE(fw->isVisible());
    EXPECT_EQ(g().HistoryList[0], target);
}

TEST_F(ProjectTest, ExitWithoutProjectAsksNothing) {
    fw->mnuproexit_Click();
    EXPECT_TRUE(ui().shown().isEmpty());
    EXPECT_FALSE(fw->isVisible());
    EXPECT_TRUE(QFile::exists(fncIniFilePath()));
}

TEST_F(ProjectTest, SettingsFileIsReadAtStartUp) {
    Global stored;
    stored.iLanguageOffset = 1000;
    stored.HistoryList[0] = QStringLiteral("/lab/a.prd");
    stored.iColorScheme = 3;
    stored.ColorSchemeTable[3].sName = QStringLiteral("Lab");
    stored.bPrnOrientation = 2;
    test::writeFileBytes(fncIniFilePath(), fncIniToBytes(stored));
    fw.reset();
    ASSERT_EQ(start(), StartResult::Running);
    EXPECT_EQ(g().iLanguageOffset, 1000);
    EXPECT_TRUE(fw->menuItem(QStringLiteral("mnul_deutsch"))->isChecked());
    EXPECT_EQ(g().iColorScheme, 3);
    EXPECT_EQ(g().bPrnOrientation, 2);
    EXPECT_TRUE(fw->menuItem(QStringLiteral("mnuhistory0"))->isVisible());
    EXPECT_EQ(fw->menuItem(QStringLiteral("mnuhistory0"))->text(), QStringLiteral("&1 /lab/a.prd"));
}

// A file cut in its third instrument record: the two records read whole
// get their windows, but no project is open, so Save cannot overwrite the
// file; only choosing it again with Save as does.
TEST_F(ProjectTest, DamagedProjectKeepsTheMenusClosedAndIsWrittenOnlyWhenChosenAgain) {
    using namespace test::project;
    const QByteArray full = projectFile("ver04", std::vector<Rec>(20, measFree()),
                                        {instBase("1instQVDarvo"), instBase("2instQVFosca"), instBase("3instQVBorla")},
                                        4, 20, 20);
    const QByteArray cut = full.left(13429 + 2 * 856 + 300);
    const QString path = folder() + QStringLiteral("/cut.prd");
    test::writeFileBytes(path, cut);
    const QString caption = fw->windowTitle();
    openProject(path);

    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].startsWith(QStringLiteral("62 -> Input past end of file")));
    EXPECT_NE(fake(g().InstrumentList[1].oWindow), nullptr);
    EXPECT_NE(fake(g().InstrumentList[2].oWindow), nullptr);
    EXPECT_TRUE(g().InstrumentList[3].sKey.isEmpty());
    expectProjectState(Framework::ProjectState::None);
    EXPECT_EQ(fw->windowTitle(), caption);
    EXPECT_EQ(g().sProjectPath, path);
    fw->mnul_deutsch_Click();  // the language keeps the roots grey
    expectProjectState(Framework::ProjectState::None);
    fw->menuItem(QStringLiteral("mnuprosave"))->trigger();
    EXPECT_EQ(test::readFileBytes(path), cut);

    // Leaving asks to save and proposes the file; choosing it writes it.
    ui().clear();
    ui().answerMessage(vbYes);
    ui().answerFile(path);
    fw->mnuproexit_Click();
    ASSERT_GE(ui().shown().size(), 2);
    EXPECT_EQ(ui().shown()[1].kind, RecordedDialog::SaveFile);
    EXPECT_EQ(ui().shown()[1].text, path);
    const QByteArray saved = test::readFileBytes(path);
    ASSERT_EQ(saved.size(), kProjectFileSize);
    EXPECT_EQ(saved.mid(13429, 12), QByteArray("1instQVDarvo"));
    EXPECT_EQ(saved.mid(13429 + 856, 12), QByteArray("2instQVFosca"));
    EXPECT_EQ(saved.mid(13429 + 2 * 856, 40), QByteArray(40, ' '));
}

TEST_F(ProjectTest, MeasurementCountAbove20IsTakenAs20AndTheReadGoesOn) {
    using namespace test::project;
    Rec darvo = instBase("1instQVDarvo");
    darvo.t(40, 80, "1 Lab scope").i32(371, 1500).i32(375, 1500).i32(379, 750).i32(383, 6000).i32(387, 4500);
    const QString path = folder() + QStringLiteral("/count.prd");
    test::writeFileBytes(path, projectFile("ver04", std::vector<Rec>(20, measFree()), {darvo}, 4, 25, 1));
    openProject(path);
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
    ASSERT_NE(fake(g().InstrumentList[1].oWindow), nullptr);
    EXPECT_EQ(g().InstrumentList[1].oWindow->windowTitle(), QStringLiteral("1 Lab scope"));
    expectProjectState(Framework::ProjectState::Loaded);
}

// Windows saved in each state, in an order where a maximised window is
// followed by others: each comes back in its own state, and saving gives
// back each stored state and geometry, also of values between two pixels.
TEST_F(ProjectTest, WindowsComeBackInTheirOwnStatesAndKeepTheirStoredGeometry) {
    using namespace test::project;
    const int states[] = {0, 2, 1, 0, 2, 1, 0};
    std::vector<Rec> inst;
    for (int i = 1; i <= 7; ++i) {
        Rec r = instBase(QByteArray::number(i) + "instQVDarvo");
        const int left = 1000 * i + 7, top = 500 * i + 4;
        r.t(40, 80, "w" + QByteArray::number(i)).u8(370, states[i - 1]);
        r.i32(371, left).i32(375, left).i32(379, top).i32(383, 4001 + i).i32(387, 3002 + i);
        inst.push_back(r);
    }
    const QString path = folder() + QStringLiteral("/states.prd");
    const QByteArray file = projectFile("ver04", std::vector<Rec>(20, measFree()), inst, 4, 20, 7) +
                            QByteArray(13 * 856, '\0');
    test::writeFileBytes(path, file);
    openProject(path);
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        QWidget* frame = g().InstrumentList[i].oWindow->parentWidget();
        ASSERT_NE(qobject_cast<QMdiSubWindow*>(frame), nullptr);
        EXPECT_EQ(frame->isMinimized(), states[i - 1] == 1);
        EXPECT_EQ(frame->isMaximized(), states[i - 1] == 2);
        EXPECT_TRUE(frame->isVisible());
        if (states[i - 1] == 0) {
            EXPECT_EQ(frame->geometry(),
                      QRect(qRound((1000 * i + 7) / 15.0), qRound((500 * i + 4) / 15.0), qRound((4001 + i) / 15.0),
                            qRound((3002 + i) / 15.0)));
        }
    }
    fw->mnuprosave_Click();
    const QByteArray saved = test::readFileBytes(path);
    ASSERT_EQ(saved.size(), kProjectFileSize);
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved.mid(13429 + (i - 1) * 856 + 370, 21), file.mid(13429 + (i - 1) * 856 + 370, 21));
    }
}

// A file with records of every kind: a stored measurement whose file cannot
// be opened now, with its FFT and reserve slots; instrument windows of the
// eight models in all three states, with FFT windows in all three states;
// a model this version does not know; a record with a port that does not
// exist; free entries that keep the values an earlier window left. Open and
// Save give the same bytes back.
TEST_F(ProjectTest, OpenThenSaveKeepsEveryRecordByteForByte) {
    using namespace test::project;
    std::vector<Rec> meas(20, measFree());
    meas[1] = measSample("2instMeasure");                       // FFT slot minimised, a reserve slot
    meas[4] = measFree().slot(387, "5 FFT-Meas", "5 FFT", 0, 90, 60, 7005, 5010);  // owner gone, FFT left
    meas[6] = measSample("7instMeasure").t(120, 250, "").slot(387, "7 FFT-Meas", "7 FFT", 2, 30, 45, 7000, 5000);
    const char* models[] = {"QVDarvo", "QVBorla_2", "QVBorla", "QVDarvo_2", "QVFosca", "QVElsin_2", "QVCendo_2",
                            "QVArlen_2"};
    const int states[] = {2, 0, 1, 0, 2, 1, 0, 0};
    std::vector<Rec> inst;
    for (int i = 1; i <= 8; ++i) {
        const QByteArray n = QByteArray::number(i);
        Rec r = instSample(n + "inst" + models[i - 1]);
        r.t(40, 80, n + " bench \xE4" + n).u8(370, states[i - 1]);
        r.i32(371, 607 * i).i32(375, 607 * i).i32(379, 311 * i).i32(383, 6001 + i).i32(387, 4502 + i);
        r.u8(391, i).u8(487, i % 3);
        if (i % 2 == 0) r.slot(572, n + " FFT-Inst", n + " FFT", states[8 - i], 100 + i, 200 + i, 8100, 7100);
        else r.slot(572, "", "", 0, 0, 0, 8000, 7000);
        r.slot(713, "res" + n, "reserve", 1, 1, 2, 3, 4);
        inst.push_back(r);
    }
    inst.push_back(instSample("9instQVZeta").slot(572, "", "", 0, 0, 0, 8000, 7000));  // unknown model
    inst.push_back(instSample("10instQVDarvo").u8(391, 77).slot(572, "10 FFT-Inst", "10 FFT", 0, 1, 2, 3, 4));
    // (the last: no such COM port)
    Rec leftover = instSample("");                                    // free, values of an earlier window
    leftover.t(40, 80, "").t(120, 250, "").slot(572, "", "", 0, 0, 0, 8000, 7000);
    inst.push_back(leftover);
    while (inst.size() < 20) inst.push_back(instBase(""));
    const QByteArray file = projectFile("ver04", meas, inst, 4);
    ASSERT_EQ(file.size(), kProjectFileSize);
    const QString path = folder() + QStringLiteral("/every.prd");
    test::writeFileBytes(path, file);
    openProject(path);  // the measurement's locate dialog is cancelled

    EXPECT_EQ(messageTexts(), (QStringList{"Damaged project records were not opened: instrument 10 (10instQVDarvo)",
                                           "Instrument is not supported by this Version"}));
    expectProjectState(Framework::ProjectState::Loaded);
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        auto* w = fake(g().InstrumentList[i].oWindow);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->modelName(), QLatin1String(models[i - 1]));
        EXPECT_EQ(w->parentWidget()->isMaximized(), states[i - 1] == 2);
        EXPECT_EQ(w->parentWidget()->isMinimized(), states[i - 1] == 1);
        QWidget* fftWindow = g().InstrumentList[i].FftWindowSlot.oWindow;
        EXPECT_EQ(fftWindow != nullptr, i % 2 == 0);
        if (fftWindow) {
            EXPECT_EQ(fftWindow->parentWidget()->isMaximized(), states[8 - i] == 2);
            EXPECT_EQ(fftWindow->parentWidget()->isMinimized(), states[8 - i] == 1);
        }
    }
    ui().clear();
    fw->mnuprosave_Click();
    EXPECT_TRUE(ui().messages().isEmpty());
    const QByteArray saved = test::readFileBytes(path);
    ASSERT_EQ(saved.size(), kProjectFileSize);
    for (qsizetype at = 0; at < saved.size(); ++at) {
        if (saved[at] != file[at]) {
            ADD_FAILURE() << "first difference at byte " << at;
            break;
        }
    }
}

// Without an FFT window in the program, the FFT slots of the windows stay as
// they were read and are saved back unchanged.
TEST_F(ProjectTest, FftSlotsWithoutAnFftWindowAreSavedBackUnchanged) {
    using namespace test::project;
    registerChildWindow(kFftWindowModel, {});  // no FFT window in this build
    Rec darvo = instSample("1instQVDarvo");
    darvo.u8(370, 1).u8(391, 2).slot(572, "1 FFT-Inst", "1 FFT", 0, 100, 200, 8100, 7100);
    const QByteArray file = projectFile("ver04", std::vector<Rec>(20, measSample("0")), {darvo}, 4, 20, 1) +
                            QByteArray(19 * 856, '\0');
    const QString path = folder() + QStringLiteral("/fft.prd");
    test::writeFileBytes(path, file);
    openProject(path);
    ASSERT_NE(fake(g().InstrumentList[1].oWindow), nullptr);
    EXPECT_EQ(node(QStringLiteral("1 FFT-Inst")), nullptr);
    fw->mnuprosave_Click();
    EXPECT_EQ(test::readFileBytes(path).mid(13429, 856), file.mid(13429, 856));
}

TEST_F(ProjectTest, SaveAsGivesANameWithoutExtensionPrdAndSaysWhyANameIsRefused) {
    newWindow(QStringLiteral("QVFosca"));
    // The proposed "New_Project" taken as it is, and a typed "lab1".
    for (const QString& name : {QStringLiteral("New_Project"), QStringLiteral("lab1")}) {
        SCOPED_TRACE(name.toStdString());
        ui().answerFile(folder() + QLatin1Char('/') + name);
        fw->mnuprosaveas_Click();
        const QString target = folder() + QLatin1Char('/') + name + QStringLiteral(".prd");
        EXPECT_EQ(g().sProjectPath, target);
        const QByteArray bytes = test::readFileBytes(target);
        ASSERT_EQ(bytes.size(), kProjectFileSize);
        EXPECT_EQ(bytes.mid(13429, 12), QByteArray("1instQVFosca"));
    }
    EXPECT_TRUE(messageTexts().isEmpty());
    const QString lab1 = folder() + QStringLiteral("/lab1.prd");

    // A name with another extension is refused, and the user is told why.
    ui().clear();
    ui().answerFile(folder() + QStringLiteral("/lab1.txt"));
    fw->mnuprosaveas_Click();
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_EQ(messageTexts()[0], QStringLiteral("A project file name must end in \".prd\": ") + folder() +
                                     QStringLiteral("/lab1.txt"));
    EXPECT_EQ(ui().messages()[0].title, fncText(81));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/lab1.txt")));
    EXPECT_EQ(g().sProjectPath, lab1);

    // "lab1" again, now that lab1.prd exists: replacing it is asked first.
    newWindow(QStringLiteral("QVDarvo"));
    const QByteArray before = test::readFileBytes(lab1);
    ui().clear();
    ui().answerFile(folder() + QStringLiteral("/lab1"));
    ui().answerMessage(vbNo);
    fw->mnuprosaveas_Click();
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_EQ(messageTexts()[0], lab1 + QStringLiteral(" already exists.\r\nDo you want to replace it?"));
    EXPECT_EQ(test::readFileBytes(lab1), before);
    ui().answerFile(folder() + QStringLiteral("/lab1"));
    ui().answerMessage(vbYes);
    fw->mnuprosaveas_Click();
    EXPECT_EQ(test::readFileBytes(lab1).mid(13429 + 856, 12), QByteArray("2instQVDarvo"));
}

// "Save project settings" (title "Close project") answered with Escape,
// wherever a project command asks it before closing the open project (New,
// Open, a recent project, Close and Exit): the question, shown as the
// program's own box, goes, and the project stays open with its window;
// nothing else happens (no file dialog, no other project, the workspace
// keeps running).
class ProjectQuestionTest : public ProjectTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // A project closed before, so that the recent projects hold one.
        other_ = folder() + QStringLiteral("/other.prd");
        fw->subProNew();
        ui().answerFile(other_);
        fw->mnuprosaveas_Click();
        ui().answerMessage(vbNo);
        fw->mnuproclose_Click();
        // The open project, with one window.
        lab_ = folder() + QStringLiteral("/lab.prd");
        ASSERT_EQ(newWindow(QStringLiteral("QVDarvo")), 1);
        ui().answerFile(lab_);
        fw->mnuprosaveas_Click();
        ASSERT_EQ(g().sProjectPath, lab_);
        ASSERT_EQ(fw->menuItem(QStringLiteral("mnuhistory0"))->text(), QStringLiteral("&1 ") + other_);
        ui().clear();
    }
    // The project as it was before the command: open, with its window, the
    // workspace running, the recent projects unchanged.
    void expectProjectKept(QWidget* window, const QString& caption) {
        EXPECT_EQ(g().sProjectPath, lab_);
        EXPECT_EQ(fw->windowTitle(), caption);
        EXPECT_TRUE(fw->isVisible());
        EXPECT_EQ(g().InstrumentList[1].oWindow.data(), window);
        EXPECT_TRUE(enabled("mnuproclose"));
        EXPECT_EQ(fw->menuItem(QStringLiteral("mnuhistory0"))->text(), QStringLiteral("&1 ") + other_);
    }
    QString other_, lab_;
};

TEST_P(ProjectQuestionTest, EscapeOnTheSaveQuestionKeepsTheProjectOpen) {
    QWidget* window = g().InstrumentList[1].oWindow.data();
    ASSERT_NE(window, nullptr);
    const QString caption = fw->windowTitle();
    // Escape pressed on the question while it is open, as the user's key
    // reaches it: at the button that has the focus.
    QString asked;
    test::When escape([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                      [&] {
                          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                          asked = box->windowTitle() + QStringLiteral(": ") + box->text();
                          QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
                      });
    ui().showNextMessage();
    fw->menuItem(QString::fromLatin1(GetParam()))->trigger();
    flush();

    ASSERT_TRUE(escape.ran());
    EXPECT_EQ(asked, QStringLiteral("Close project: Save project settings"));
    EXPECT_FALSE(QApplication::activeModalWidget());
    // The question alone was shown: no save or open dialog, no other box.
    ASSERT_EQ(ui().shown().size(), 1);
    EXPECT_EQ(ui().shown()[0].kind, RecordedDialog::Message);
    expectProjectKept(window, caption);
}

// Yes on the question, then Cancel in Qt's own save dialog: as Escape on the
// question, the project stays open with its window and nothing else happens
// (no open dialog, no other project, the workspace keeps running, the
// project's file as it was).
TEST_P(ProjectQuestionTest, CancelInTheSaveDialogKeepsTheProjectOpen) {
    QWidget* window = g().InstrumentList[1].oWindow.data();
    ASSERT_NE(window, nullptr);
    const QString caption = fw->windowTitle();
    const QByteArray file = test::readFileBytes(lab_);
    ui().showFileDialogs(true);
    ui().answerMessage(vbYes);
    const QStringList dialogs = test::answerFileDialogs(
        [&] { fw->menuItem(QString::fromLatin1(GetParam()))->trigger(); }, {std::nullopt});
    ui().showFileDialogs(false);
    flush();

    EXPECT_EQ(dialogs, QStringList{fncText(81)});
    EXPECT_FALSE(QApplication::activeModalWidget());
    ASSERT_EQ(ui().shown().size(), 2);
    EXPECT_EQ(ui().shown()[0].text, QStringLiteral("Save project settings"));
    EXPECT_EQ(ui().shown()[1].kind, RecordedDialog::SaveFile);
    expectProjectKept(window, caption);
    EXPECT_EQ(test::readFileBytes(lab_), file);
}

// Yes on the question and a name accepted in Qt's own save dialog: the
// project is written under that name and closed, and the command goes on
// as before (New starts a project, Open shows its dialog, the recent
// project opens, Exit ends the program).
TEST_P(ProjectQuestionTest, ANameInTheSaveDialogSavesAndTheCommandGoesOn) {
    const QString saved = folder() + QStringLiteral("/saved.prd");
    struct After {
        const char* command;
        QString project;      // open afterwards
        QStringList dialogs;  // the file dialogs that came up
        bool running;
    };
    const std::vector<After> table{
        {"mnupronew", QStringLiteral("New_Project"), {fncText(81)}, true},
        {"mnuproopen", QString(), {fncText(81), fncText(86)}, true},  // the open dialog cancelled
        {"mnuhistory0", other_, {fncText(81)}, true},
        {"mnuproclose", QString(), {fncText(81)}, true},
        {"mnuproexit", QString(), {fncText(81)}, false},
    };
    const auto row = std::find_if(table.begin(), table.end(),
                                  [](const After& a) { return QLatin1String(a.command) == GetParam(); });
    ASSERT_NE(row, table.end());
    QPointer<QWidget> window = g().InstrumentList[1].oWindow.data();
    ui().showFileDialogs(true);
    ui().answerMessage(vbYes);
    const QStringList dialogs = test::answerFileDialogs(
        [&] { fw->menuItem(QString::fromLatin1(GetParam()))->trigger(); }, {saved});
    ui().showFileDialogs(false);
    flush();

    EXPECT_EQ(dialogs, row->dialogs);
    const QByteArray bytes = test::readFileBytes(saved);
    ASSERT_EQ(bytes.size(), kProjectFileSize);
    EXPECT_EQ(bytes.mid(13429, 12), QByteArray("1instQVDarvo"));
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(g().sProjectPath, row->project);
    EXPECT_EQ(fw->isVisible(), row->running);
    EXPECT_EQ(g().HistoryList[0], saved);
}

INSTANTIATE_TEST_SUITE_P(EveryCommandThatAsks, ProjectQuestionTest,
                         ::testing::Values("mnupronew", "mnuproopen", "mnuhistory0", "mnuproclose", "mnuproexit"));

}  // namespace
}  // namespace trevio

namespace trevio {
namespace {

// An FFT window moved, set to Welch and the log scale, saved with the
// project: the project opened again brings it back at that place with those
// choices, below its owner's node, empty until its owner hands traces over.
TEST_F(ProjectTest, FftWindowComesBackWithPlaceAndChoices) {
    const int i = newWindow(QStringLiteral("QVDarvo"));
    ASSERT_GT(i, 0);
    auto* f = qobject_cast<frmFFTchart*>(fw->openFftWindow(false, i));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("%1 FFT").arg(i));
    f->parentWidget()->setGeometry(60, 45, 650, 520);
    QCoreApplication::processEvents();
    f->fenster[2]->click();
    f->Check1->click();
    const QString path = folder() + QStringLiteral("/fft.prd");
    ui().answerFile(path);
    fw->mnuprosaveas_Click();
    ui().answerMessage(vbNo);
    fw->mnuproclose_Click();
    flush();
    EXPECT_EQ(fw->mdiArea()->subWindowList().size(), 0);

    openProject(path);
    const WindowSlot& slot = g().InstrumentList[i].FftWindowSlot;
    EXPECT_EQ(slot.sKey, QStringLiteral("%1 FFT-Inst").arg(i));
    auto* back = qobject_cast<frmFFTchart*>(slot.oWindow.data());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->parentWidget()->geometry(), QRect(60, 45, 650, 520));
    EXPECT_TRUE(back->fenster[2]->isChecked());
    EXPECT_TRUE(back->Check1->isChecked());
    EXPECT_EQ(back->windowTitle(), QStringLiteral("%1 FFT").arg(i));
    ASSERT_NE(node(slot.sKey), nullptr);
    EXPECT_EQ(node(slot.sKey)->parent(), node(g().InstrumentList[i].sKey));
    EXPECT_FALSE(back->boFftComputed);
    EXPECT_EQ(back->lFftMaxIndex, 0);
    // Empty: the spectrum box holds nothing but its background.
    const QImage picture = back->Picture1->picture();
    const QRgb first = picture.pixel(0, 0);
    bool plain = true;
    for (int y = 0; y < picture.height() && plain; ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != first) {
                plain = false;
                break;
            }
    EXPECT_TRUE(plain);
}

// Moving the FFT window and then activating another window writes its
// place into its slot, as losing the focus does; minimised, only the state.
TEST_F(ProjectTest, FftWindowWritesItsPlaceWhenItLosesTheFocus) {
    const int i = newWindow(QStringLiteral("QVDarvo"));
    ASSERT_GT(i, 0);
    auto* f = qobject_cast<frmFFTchart*>(fw->openFftWindow(false, i));
    ASSERT_NE(f, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    ASSERT_NE(frame, nullptr);
    fw->mdiArea()->setActiveSubWindow(frame);
    frame->move(90, 60);
    QCoreApplication::processEvents();
    fw->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(g().InstrumentList[i].oWindow->parentWidget()));
    QCoreApplication::processEvents();
    const WindowSlot& slot = g().InstrumentList[i].FftWindowSlot;
    EXPECT_EQ(slot.lLeft, 90 * 15);
    EXPECT_EQ(slot.lTop, 60 * 15);
    EXPECT_EQ(slot.bWindowState, 0);
    frame->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(slot.bWindowState, 1);
    EXPECT_EQ(slot.lLeft, 90 * 15);
    EXPECT_EQ(slot.lWidth, 8000);
}

}  // namespace
}  // namespace trevio
