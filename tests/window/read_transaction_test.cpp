// A read that fails part-way leaves the window as it was before the click:
// "Read scope", Auto Set and an auto-read tick against the simulator, the
// instrument lost after the first block, a preamble that gets no answer, a
// block cut after a readback that brought new settings. Afterwards Save
// writes the tables it wrote before, View FFT computes the spectrum it
// computed before, the plot and the settings controls show what they
// showed; the next read that succeeds replaces all of it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/Global.h"
#include "display/PainterCanvas.h"
#include "display/PlotPicture.h"
#include "fft/frmFFTchart.h"
#include "link/Connection.h"
#include "readout/TraceReadout.h"
#include "SimEngine.h"
#include "SimTraces.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/SavedTables.h"
#include "support/SimWindow.h"
#include "support/TestEnv.h"
#include "support/Workspace.h"
#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"
#include "window/WindowParts.h"
#include "workspace/Framework.h"
#include "workspace/WindowLists.h"

namespace trevio {
namespace {

using namespace std::chrono_literals;
using test::Interface;
constexpr int kSlot = 4;
constexpr int kFirstLength = 2000;
constexpr int kSecondLength = 5000;

// What the user gets of the window: the file Save writes (its tables), the
// spectrum View FFT computes, the plot's picture, the settings controls and
// the overview, the plot title.
struct Shown {
    QStringList tables;
    std::vector<double> spectrumA, spectrumB;
    int32_t fftValues = 0;
    QImage picture;
    QMap<QString, QString> controls;
    QString title;
};

// How the read fails.
enum class Action { ReadScope, AutoSet, AutoReadTick };

struct FailCase {
    const char* name;
    ModelId model;
    Interface iface;
    std::vector<const char*> shown;  // the traces on (":CHAN1:STAT" ...); the others are off
    Action action;
    // Spoils the next read; the instrument then also holds a record of
    // kSecondLength samples.
    std::function<void(sim::SimEngine&)> spoil;
};

void PrintTo(const FailCase& k, std::ostream* os) { *os << k.name; }

// From the (n+1)-th trace source selected on, the instrument misbehaves as
// faults say (the first n trace exchanges go through).
void faultsAfterSources(sim::SimEngine& engine, int n, sim::SimFaults faults) {
    auto seen = std::make_shared<int>(0);
    engine.addCommand(":TRACe:SOURce", [seen, n, faults](sim::SimEngine& e, const sim::SimCommand& c)
                                           -> std::optional<sim::SimReply> {
        e.traces().setSource(c.argument);
        if (++*seen == n + 1) e.setFaults(faults);
        return std::nullopt;
    });
}

sim::SimFaults silence(const QByteArray& pattern = {}) {
    sim::SimFaults f;
    f.reply = sim::ReplyFault::Silence;
    f.replyFaultFor = pattern;
    return f;
}

// The settings the readback brings: positions, the trigger delay, channel
// 1 at twice its volts per division.
void changeSettings(sim::SimEngine& e) {
    e.setSetting(":CHAN1:SCAL", "2.000E+00");
    e.setSetting(":CHAN1:POS", "1.000E+00");
    e.setSetting(":CHAN2:POS", "-1.000E+00");
    e.setSetting(":HOR:DEL:TIME", "1.000E-04");
}

const FailCase kCases[] = {
    {"LostAfterTheFirstBlock", ModelId::QVBorla, Interface::Serial, {":CHAN1:STAT", ":REF3:STAT", ":MATH2:STAT"},
     Action::ReadScope, [](sim::SimEngine& e) { faultsAfterSources(e, 1, silence()); }},
    {"LostAfterTheFirstBlockTcp", ModelId::QVBorla, Interface::Ethernet, {":CHAN1:STAT", ":REF3:STAT", ":MATH2:STAT"},
     Action::ReadScope, [](sim::SimEngine& e) { faultsAfterSources(e, 1, silence()); }},
    {"PreambleTimeOut", ModelId::QVDarvo_2, Interface::Ethernet, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::ReadScope,
     [](sim::SimEngine& e) { faultsAfterSources(e, 1, silence(":TRAC:YINC?")); }},
    {"CutBlockAfterNewSettings", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT", ":REF3:STAT"},
     Action::ReadScope,
     [](sim::SimEngine& e) {
         changeSettings(e);
         test::spoilBlocks(e, "cut=200,for=CH1,count=1");
     }},
    {"CutBlockAfterNewSettingsUsb", ModelId::QVDarvo, Interface::Usb, {":CHAN1:STAT", ":CHAN2:STAT", ":REF3:STAT"},
     Action::ReadScope,
     [](sim::SimEngine& e) {
         changeSettings(e);
         test::spoilBlocks(e, "cut=200,for=CH2,count=1");
     }},
    {"AutoSetWithACutBlock", ModelId::QVDarvo, Interface::Serial,
     {":CHAN1:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"}, Action::AutoSet,
     [](sim::SimEngine& e) { test::spoilBlocks(e, "cut=200,for=CH1,count=1"); }},
    {"AFailingAutoReadTick", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"},
     Action::AutoReadTick, [](sim::SimEngine& e) { test::spoilBlocks(e, "cut=200,for=CH2"); }},
};

class ReadTransaction : public test::WorkspaceWindowTest, public ::testing::WithParamInterface<FailCase> {
protected:
    void SetUp() override {
        TrevioTest::SetUp();
        const FailCase& k = GetParam();
        ASSERT_NO_FATAL_FAILURE(openWindow(k.iface, k.model, kSlot));
        for (const char* s : {":CHAN1:STAT", ":CHAN2:STAT", ":ADD:STAT", ":POD1:STAT", ":REF3:STAT", ":MATH2:STAT"})
            engine().setSetting(s, "OFF");
        for (const char* s : k.shown) engine().setSetting(s, "ON");
        ASSERT_TRUE(sim::saveReferenceTrace(engine(), 3));
        engine().traces().setRecordLength(kFirstLength);
        sim_->connection().setTimeouts({500ms, 3000ms});
        w().parts().actions()->setWaitLimitMs(50);
        QDir(folder()).mkpath(QStringLiteral("files"));
    }
    frmFFTchart* fft() { return qobject_cast<frmFFTchart*>(g().InstrumentList[kSlot].FftWindowSlot.oWindow.data()); }
    bool reading() { return w().parts().actions()->readout().boReading; }
    bool idle() { return !reading() && !sim_->connection().boLinkOpen; }

    // The data, settings and reference tables of the file Save writes (the
    // head holds the title, which is compared on its own).
    QStringList saved(const QString& name) {
        const QString file = QDir(folder()).filePath("files/" + name + "_" + test::fileNameModel(GetParam().model) + ".mes");
        ui().answerFile(QDir(folder()).filePath("files/" + name + ".mes"));
        click("Command3");
        EXPECT_TRUE(QFile::exists(file)) << test::reportedText(ui()).toStdString();
        QStringList rows;
        bool head = false;
        for (const QString& row : test::savedTableRows(file)) {
            if (row.startsWith(QLatin1String("table "))) head = row == QLatin1String("table head");
            if (!head) rows << row;
        }
        return rows;
    }
    // View FFT and what the window shows.
    Shown screen() {
        Shown s;
        click("Command14");
        EXPECT_NE(fft(), nullptr);
        if (frmFFTchart* f = fft()) {
            s.spectrumA = f->dFftSpectrumA;
            s.spectrumB = f->dFftSpectrumB;
            s.fftValues = f->lFftValueQuantity;
        }
        // The plot as the window's state draws it, on a page of one size
        // (the window's own size is the workspace's to change meanwhile).
        QApplication::processEvents();
        ImageCanvas page(QSize(640, 480));
        w().parts().plot().subPaintGrafik(page, false);
        s.picture = page.image().copy();
        for (QComboBox* c : w().findChildren<QComboBox*>()) s.controls[c->objectName()] = c->currentText();
        for (QLineEdit* e : w().findChildren<QLineEdit*>())
            if (!e->parent() || !qobject_cast<QComboBox*>(e->parent())) s.controls[e->objectName()] = e->text();
        for (QAbstractButton* b : w().findChildren<QAbstractButton*>())
            if (b->isCheckable()) s.controls[b->objectName()] = b->isChecked() ? "1" : "0";
        for (QScrollBar* b : w().findChildren<QScrollBar*>()) s.controls[b->objectName()] = QString::number(b->value());
        // The auto-read box says whether auto-read runs, not what was read.
        s.controls.remove(QStringLiteral("ckAutoRead"));
        s.controls["TxtBoxSettings"] = w().findChild<QPlainTextEdit*>("TxtBoxSettings")->toPlainText();
        s.title = w().parts().identity().sTitle;
        return s;
    }
    // Save, View FFT and what the window shows.
    Shown shown(const QString& name) {
        const QStringList tables = saved(name);
        Shown s = screen();
        s.tables = tables;
        ui().clear();
        return s;
    }
    void expectSame(const Shown& was, const Shown& now) {
        EXPECT_EQ(now.tables.size(), was.tables.size());
        EXPECT_TRUE(now.tables == was.tables) << "the saved tables changed";
        EXPECT_EQ(now.fftValues, was.fftValues);
        EXPECT_TRUE(now.spectrumA == was.spectrumA) << "the spectrum of channel 1 changed";
        EXPECT_TRUE(now.spectrumB == was.spectrumB) << "the spectrum of channel 2 changed";
        EXPECT_TRUE(now.picture == was.picture) << "the plot changed";
        for (auto it = was.controls.begin(); it != was.controls.end(); ++it)
            EXPECT_EQ(now.controls.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(now.title, was.title);
    }
    // The failing action; for an auto-read tick, what the window showed after
    // the last good tick goes into *screenBefore.
    void failingAction(Action a, Shown* screenBefore) {
        switch (a) {
        case Action::ReadScope: click("Command6"); break;
        case Action::AutoSet: {
            // The user makes the window larger while the read runs, and
            // afterwards gives it its size again: both repaint the plot.
            QWidget* top = w().window();
            const QSize size = top->size();
            bool resized = false;
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (resized || !reading() || !sim_->connection().boLinkOpen) return;
                resized = true;
                top->resize(size + QSize(60, 40));
                QApplication::processEvents();
            });
            poll.start();
            click("cbAutoSet");
            poll.stop();
            EXPECT_TRUE(resized);
            top->resize(size);
            QApplication::processEvents();
            break;
        }
        case Action::AutoReadTick: {
            // Auto-read runs with a good instrument, then its ticks fail; the
            // user unticks the box.
            auto* box = w().control<QCheckBox>(QStringLiteral("ckAutoRead"));
            box->click();
            ASSERT_TRUE(w().AutoReadTimer()->isActive());
            int ticks = 0;
            const auto c = QObject::connect(w().AutoReadTimer(), &QTimer::timeout, [&] { ++ticks; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 1 && !reading(); }, 10000));
            ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
            const QStringList tables = screenBefore->tables;
            *screenBefore = screen();
            screenBefore->tables = tables;
            engine().traces().setRecordLength(kSecondLength);
            GetParam().spoil(engine());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !ui().messages().isEmpty() && !reading(); }, 10000));
            QObject::disconnect(c);
            if (box->isChecked()) box->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w().AutoReadTimer()->isActive() && idle(); }, 10000));
            break;
        }
        }
    }

};

TEST_P(ReadTransaction, AFailedReadLeavesTheWindowAsItWas) {
    const FailCase& k = GetParam();
    // Auto-read ticks twice a second.
    auto* period = w().control<QLineEdit>(QStringLiteral("txtAutoRefresh"));
    period->setText(QStringLiteral("0"));
    QTest::keyClick(period, Qt::Key_Return);
    click("Command6");
    ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    ASSERT_EQ(w().settings().lSignal_A_Datencount, kFirstLength);
    Shown before = shown(QStringLiteral("before"));
    ASSERT_GT(before.fftValues, 0);
    test::clearErrorLog();

    if (k.action != Action::AutoReadTick) {
        engine().traces().setRecordLength(kSecondLength);
        k.spoil(engine());
    }
    failingAction(k.action, &before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 10000));
    // One failure, one box.
    EXPECT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
    for (const QString& e : test::errorLogEntries())
        EXPECT_FALSE(e.contains(QStringLiteral("display point"))) << e.toStdString();
    EXPECT_EQ(w().settings().lSignal_A_Datencount, kFirstLength);
    ui().clear();
    engine().setFaults({});
    engine().setBlockFaults({});
    expectSame(before, shown(QStringLiteral("after")));

    // A read that succeeds replaces everything.
    click("Command6");
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(w().settings().lSignal_A_Datencount, kSecondLength);
    const Shown next = shown(QStringLiteral("next"));
    EXPECT_FALSE(next.tables == before.tables);
    EXPECT_NE(next.fftValues, before.fftValues);
    EXPECT_FALSE(next.picture == before.picture);
}

INSTANTIATE_TEST_SUITE_P(Failures, ReadTransaction, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A block without data ends the read in the settings-only view: the window
// then holds no trace at all, so Save writes none of the traces it no longer
// shows, neither the old ones nor those the read had begun.
class SettingsOnlyView : public ReadTransaction {};

TEST_P(SettingsOnlyView, ABlockWithoutDataLeavesNoTraces) {
    click("Command6");
    ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    const QStringList before = saved(QStringLiteral("before"));
    ui().clear();
    engine().traces().setRecordLength(kSecondLength);
    GetParam().spoil(engine());
    click("Command6");
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 10000));
    const auto boxes = ui().messages();
    ASSERT_EQ(boxes.size(), 1) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(boxes.front().text, QStringLiteral("Read signal data"));
    EXPECT_FALSE(w().control(QStringLiteral("Image1"))->isHidden());
    EXPECT_FALSE(w().boSignalPainted);
    const SettingsRecord& r = w().settings();
    EXPECT_EQ(r.lSignal_A_Datencount, 0);
    EXPECT_EQ(r.lSignal_B_Datencount, 0);
    EXPECT_EQ(r.Ref[3].lSignal_Datencount, 0);
    EXPECT_TRUE(w().parts().traces().iInstData_Signal_A.empty());
    ui().clear();
    engine().setBlockFaults({});
    // The data table: its first row alone, no sample of any trace.
    const QStringList after = saved(QStringLiteral("after"));
    const qsizetype data = after.indexOf(QStringLiteral("table data"));
    ASSERT_GE(data, 0);
    EXPECT_TRUE(data + 2 == after.size() || after[data + 2].startsWith(QLatin1String("table ")))
        << "the data table holds more than its first row";
    EXPECT_GT(before.indexOf(QStringLiteral("table data")), -1);

    // The next good read shows the traces again.
    click("Command6");
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(w().settings().lSignal_A_Datencount, kSecondLength);
    EXPECT_TRUE(w().boSignalPainted);
}

const FailCase kNoData[] = {
    {"NoDataInTheSecondBlock", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT", ":REF3:STAT"},
     Action::ReadScope, [](sim::SimEngine& e) { test::spoilBlocks(e, "header=zero,for=CH2,count=1"); }},
};

INSTANTIATE_TEST_SUITE_P(NoData, SettingsOnlyView, ::testing::ValuesIn(kNoData),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevio
