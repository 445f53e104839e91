// The settings panel of the instrument windows against the simulator over a
// pseudo-terminal: "Read scope" on a new window shows the setting tabs with
// every list filled and set to the instrument's value and the overview, and
// outside digital mode the settings-only view; the refresh that moves every
// bar sends nothing; a value no list carries is logged once, without a box;
// "Print" puts the overview and the notes on paper (here a PDF file).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "core/ErrorLog.h"
#include "core/Global.h"
#include "link/Connection.h"
#include "link/SerialPort.h"
#include "settings/SettingsRecord.h"
#include "SimEngine.h"
#include "SimTraces.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/PdfPages.h"
#include "support/SimPort.h"
#include "support/TestEnv.h"
#include "window/InstrumentWindow.h"
#include "window/WindowLink.h"

namespace trevio {
namespace {

using namespace std::chrono_literals;
constexpr int kPort = 2;
constexpr int kSlot = 3;

class SettingsPanelWindow : public test::TrevioTest, public ::testing::WithParamInterface<ModelId> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        setSerialSettleMs(10);
        InstListEntry& e = g().InstrumentList[kSlot];
        e = InstListEntry{};
        e.sKey = QStringLiteral("3inst") + model(GetParam()).tag;
        e.sNodeText = QStringLiteral("3 ") + model(GetParam()).tag;
        e.bInterfaceMode = kInterfaceSerial;
        e.bComPort = kPort;
        e.lBaudrate = 115200;
        e.bDataBits = 8;
        e.lIPPort = 50000;
        g().boCommBusy = false;
        sim_ = std::make_unique<test::SimPort>(test::simModelOf(GetParam()), folder(), kPort);
        ASSERT_TRUE(sim_->isReady()) << sim_->errorString().toStdString();
        window_ = new InstrumentWindow(model(GetParam()));
        window_->subFormDataSetup(kSlot);
        window_->show();
        ASSERT_NE(window_->parts().link(), nullptr);
    }
    void TearDown() override {
        delete window_.data();
        sim_.reset();
        setSerialSettleMs(300);
        TrevioTest::TearDown();
    }

    InstrumentWindow& w() { return *window_; }
    void readScope() { w().control<QPushButton>(QStringLiteral("Command6"))->click(); }
    // The combo boxes of the setting tabs.
    std::vector<QComboBox*> settingLists() {
        std::vector<QComboBox*> out;
        const TabSet& t = w().profile().tabs;
        for (int tab : {t.channels, t.logic, t.timebase}) {
            if (tab < 0) continue;
            for (QComboBox* cb : w().tabs()->widget(tab)->findChildren<QComboBox*>()) out.push_back(cb);
        }
        return out;
    }

    // The settings overview as its lines.
    QStringList overviewLines() {
        const QString text = w().findChild<QPlainTextEdit*>(QStringLiteral("TxtBoxSettings"))->toPlainText();
        return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    }
    static QString lineStarting(const QStringList& lines, const QString& start) {
        for (const QString& l : lines)
            if (l.startsWith(start)) return l;
        return QString();
    }

    std::unique_ptr<test::SimPort> sim_;
    QPointer<InstrumentWindow> window_;
};

TEST_P(SettingsPanelWindow, ReadScopeShowsTheTabsEveryListSetAndTheOverview) {
    sim_->engine().setSetting(":INST:SEL", "DSO");
    readScope();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    const TabSet& t = w().profile().tabs;
    for (int tab : {t.channels, t.logic, t.timebase, t.notes})
        if (tab >= 0) { EXPECT_TRUE(w().tabs()->isTabVisible(tab)) << tab; }
    const std::vector<QComboBox*> lists = settingLists();
    ASSERT_FALSE(lists.empty());
    for (QComboBox* cb : lists) {
        EXPECT_GT(cb->count(), 0) << cb->objectName().toStdString();
        EXPECT_GE(cb->currentIndex(), 0) << cb->objectName().toStdString();
    }
    // The lists show the instrument's tokens.
    EXPECT_EQ(w().control<QComboBox>(QStringLiteral("cbChACoupling"))->currentText().toLatin1(),
              sim_->engine().setting(":CHAN1:COUP").trimmed());
    const QString overview = w().findChild<QPlainTextEdit*>(QStringLiteral("TxtBoxSettings"))->toPlainText();
    EXPECT_TRUE(overview.startsWith(QStringLiteral("TB A:"))) << overview.toStdString();
    EXPECT_TRUE(overview.contains(QStringLiteral("Trg-delay:")) || overview.contains(QStringLiteral("Trg B")) ||
                overview.contains(QStringLiteral("Edge_A")))
        << overview.toStdString();
    EXPECT_TRUE(w().control(QStringLiteral("Command8"))->isEnabled());
    // Digital mode: the plot area, no overlay.
    EXPECT_TRUE(w().control(QStringLiteral("lbAnalogMode"))->isHidden());
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    // The refresh moved the bars and sent nothing: the read's wire holds
    // queries, the trace sources and the link's own lock, stop and restart.
    for (const QByteArray& line : sim_->engine().receivedLines())
        EXPECT_TRUE(line.endsWith('?') || line.startsWith(":TRAC:SOUR ") || line == ":SYST:LOCK ON" ||
                    line == ":SYST:LOCK OFF" || line == ":ACQ:STAT RUN" || line == ":ACQ:STAT STOP")
            << line.toStdString();
}

TEST_P(SettingsPanelWindow, OutsideDigitalModeTheWindowShowsTheSettingsOnlyView) {
    sim_->engine().setSetting(":INST:SEL", "AO");
    readScope();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    EXPECT_FALSE(w().settings().boDigitalMode);
    EXPECT_FALSE(w().control(QStringLiteral("Image1"))->isHidden());
    EXPECT_FALSE(w().control(QStringLiteral("lbAnalogMode"))->isHidden());
    EXPECT_FALSE(w().boSignalPainted);
    // Print and copy wait for a painted plot.
    EXPECT_FALSE(w().control(QStringLiteral("Command8"))->isEnabled());
    EXPECT_FALSE(w().control(QStringLiteral("Command11"))->isEnabled());
    EXPECT_TRUE(w().control<QRadioButton>(QStringLiteral("opScopeMode(1)"))->isChecked());
    // Outside digital mode the B time base is offered and the zoom is not.
    EXPECT_TRUE(w().control(QStringLiteral("cbTimeDivB"))->isEnabled());
    if (QWidget* zoom = w().control(QStringLiteral("cbZoom"))) {
        EXPECT_FALSE(zoom->isEnabled());
    }
}

TEST_P(SettingsPanelWindow, AValueNoListCarriesIsLoggedOnceWithoutABoxAndTheRestIsShown) {
    sim_->engine().setSetting(":INST:SEL", "DSO");
    sim_->engine().setSetting(":CHAN1:COUP", "XYZ");
    readScope();
    EXPECT_TRUE(ui().messages().isEmpty());
    auto* coupling = w().control<QComboBox>(QStringLiteral("cbChACoupling"));
    EXPECT_EQ(coupling->currentIndex(), -1);
    EXPECT_EQ(coupling->count(), 3);
    // The controls after it show the instrument's state.
    EXPECT_GE(w().control<QComboBox>(QStringLiteral("cbTriggerSlope"))->currentIndex(), 0);
    const QStringList first = test::errorLogEntries();
    ASSERT_EQ(first.size(), 1) << first.join('\n').toStdString();
    EXPECT_TRUE(first.front().contains(QStringLiteral("subPaintSettings"))) << first.front().toStdString();
    EXPECT_TRUE(first.front().contains(QStringLiteral("cbChACoupling"))) << first.front().toStdString();
    readScope();
    EXPECT_EQ(test::errorLogEntries().size(), 1);
    // A write takes the unselected list's setting from the record.
    w().control<QPushButton>(QStringLiteral("Command7"))->click();
    const auto lines = sim_->engine().receivedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), QByteArray(":CHAN1:COUP XYZ")), lines.end());
}

// A shown channel whose probe reply is 0, or holds no number (nothing read
// yet), shows no probe number in the overview; the rest of the overview and
// the controls after it are shown, without a box. A probe of 0, which the
// probe list cannot show, is logged once; a reply without a number is logged
// once as not understood, with the query and the reply, and nothing is
// computed from it.
TEST_P(SettingsPanelWindow, AProbeOfZeroOrGarbageShowsNoProbeNumberAndTheRestIsShown) {
    struct Case {
        const char* reply;
        bool listFault;
        bool notUnderstood;
    };
    for (const Case& k : {Case{"JUNK", false, true}, Case{"0", true, false}}) {
        SCOPED_TRACE(k.reply);
        QFile::remove(errorLogPath());
        sim_->engine().setSetting(":INST:SEL", "DSO");
        sim_->engine().setSetting(":CHAN1:STAT", "ON");
        sim_->engine().setSetting(":CHAN1:PROB", k.reply);
        readScope();
        ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
        const QStringList lines = overviewLines();
        EXPECT_TRUE(lineStarting(lines, QStringLiteral("CH1:")).contains(QStringLiteral(" Probe: YPos:")))
            << lines.join('|').toStdString();
        EXPECT_FALSE(lineStarting(lines, QStringLiteral("Trg-delay:")).isEmpty()) << lines.join('|').toStdString();
        EXPECT_EQ(w().control<QComboBox>(QStringLiteral("cbProbeA"))->currentIndex(), -1);
        EXPECT_GE(w().control<QComboBox>(QStringLiteral("cbTriggerSlope"))->currentIndex(), 0);
        const QStringList log = test::errorLogEntries();
        ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
        EXPECT_EQ(log.front().contains(QStringLiteral("cbProbeA")), k.listFault) << log.front().toStdString();
        EXPECT_EQ(log.front().contains(QStringLiteral("Division by zero")), k.listFault) << log.front().toStdString();
        const bool notUnderstood = log.front().contains(QStringLiteral("not understood")) &&
                                   log.front().contains(QStringLiteral(":CHAN1:PROB?")) &&
                                   log.front().contains(QStringLiteral("JUNK"));
        EXPECT_EQ(notUnderstood, k.notUnderstood) << log.front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SettingsPanelWindow, test::everyModel(), test::modelName);

// Print: the page of the print options with the settings and notes block,
// into the PDF file the user names when there is no printer.
class SettingsPrint : public SettingsPanelWindow {};

TEST_P(SettingsPrint, PrintWritesThePagesOfThePrintOptions) {
    readScope();
    w().findChild<QPlainTextEdit*>(QStringLiteral("TxtBoxNotes"))->setPlainText(QStringLiteral("Bench A"));
    struct Case { const char* name; uint8_t orientation; bool twoPages; std::size_t pages; bool landscape; };
    QTemporaryDir dir;
    // The plot's page, with the block on it or on a second page.
    for (const Case& k : {Case{"portrait", 1, false, 1, false}, Case{"landscape", 2, false, 1, true},
                          Case{"portrait, two pages", 1, true, 2, false}, Case{"landscape, two pages", 2, true, 2, true}}) {
        SCOPED_TRACE(k.name);
        g().bPrnOrientation = k.orientation;
        g().boPrnTwoPages = k.twoPages;
        g().boPrnSettings = true;
        g().boPrnNotes = true;
        const QString path = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".pdf"));
        ui().answerFile(path);
        w().control<QPushButton>(QStringLiteral("Command8"))->click();
        const auto pages = pdfPages(path);
        ASSERT_EQ(pages.size(), k.pages);
        for (const PdfPage& p : pages) EXPECT_EQ(p.width > p.height, k.landscape);
    }
    // A cancelled file choice prints nothing.
    ui().answerFile(QString());
    w().control<QPushButton>(QStringLiteral("Command8"))->click();
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Models, SettingsPrint, ::testing::Values(ModelId::QVDarvo, ModelId::QVArlen_2),
                         test::modelName);

// The QVArlen_2 design with its logic pod shown: the readback reads no
// probe factor of the logic channels, and the read still ends with the
// setting tabs, the whole overview (the logic lines without a probe number)
// and the controls refreshed, without a box or a log entry.
class ArlenPod : public SettingsPanelWindow {};

TEST_P(ArlenPod, ReadScopeWithThePodShowsTheTabsTheOverviewAndTheControls) {
    sim::setPodOnArlenDesign(sim_->engine(), true);
    sim_->engine().setSetting(":INST:SEL", "DSO");
    sim_->engine().setSetting(":POD1:STAT", "ON");
    sim_->engine().setSetting(":CHAN1:COUP", "AC");
    readScope();
    ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
    EXPECT_TRUE(test::errorLogEntries().isEmpty()) << test::errorLogEntries().join('\n').toStdString();
    EXPECT_TRUE(w().settings().boViewSignal_C);
    const TabSet& t = w().profile().tabs;
    for (int tab : {t.channels, t.timebase, t.notes})
        if (tab >= 0) { EXPECT_TRUE(w().tabs()->isTabVisible(tab)) << tab; }
    const QStringList lines = overviewLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("CH3:On Thres:Probe: YPos:0.00"))) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("CH4:On Thres:Probe: YPos:0.00"))) << lines.join('|').toStdString();
    EXPECT_FALSE(lineStarting(lines, QStringLiteral("Holdoff: ")).isEmpty()) << lines.join('|').toStdString();
    EXPECT_EQ(w().control<QComboBox>(QStringLiteral("cbChACoupling"))->currentText(), QStringLiteral("AC"));
    EXPECT_TRUE(w().boSignalPainted);
}

INSTANTIATE_TEST_SUITE_P(Models, ArlenPod,
                         ::testing::Values(ModelId::QVArlen_2, ModelId::QVCendo_2, ModelId::QVElsin_2),
                         test::modelName);

// The average count follows the acquisition type in the short form the
// instrument gives ("AVER") and in the long one, in every window with an
// acquisition line.
class AverageCount : public SettingsPanelWindow {};

TEST_P(AverageCount, TheOverviewShowsTheAverageCountForBothForms) {
    sim_->engine().setSetting(":INST:SEL", "DSO");
    sim_->engine().setSetting(":ACQ:AVER:COUN", "16");
    for (const char* type : {"AVER", "AVERAGE"}) {
        SCOPED_TRACE(type);
        sim_->engine().setSetting(":ACQ:TYPE", type);
        readScope();
        EXPECT_TRUE(ui().messages().isEmpty());
        const QStringList lines = overviewLines();
        const QString line = lineStarting(lines, QStringLiteral("Acquire Type:"));
        EXPECT_TRUE(line == QStringLiteral("Acquire Type:") + QLatin1String(type) + QStringLiteral(" Aver.: 16") ||
                    line.startsWith(QStringLiteral("Acquire Type:") + QLatin1String(type) + QStringLiteral(" Aver.: 16 ")))
            << lines.join('|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Models, AverageCount,
                         ::testing::Values(ModelId::QVDarvo, ModelId::QVDarvo_2, ModelId::QVBorla, ModelId::QVBorla_2,
                                           ModelId::QVFosca),
                         test::modelName);

}  // namespace
}  // namespace trevio
