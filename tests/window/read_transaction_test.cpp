// A read that fails anywhere leaves the window as it was before the click:
// "Read scope", Reset, Auto Set, a memory recall, the start of auto-read and
// an auto-read tick against the simulator, over the pseudo-terminal, loopback
// TCP and the test D2XX library: the instrument lost after the first block,
// a preamble that gets no answer, a block cut after a readback that brought
// new settings, a block without data or with a refused header, another
// model, old firmware or an identification not understood, a query that
// gets no answer (also one whose empty reply is allowed). Afterwards Save
// writes the tables it wrote before (the instrument's identification
// included), View FFT computes the spectrum it computed before, the plot and
// the settings controls show what they showed, later Error.log entries name
// the instrument of the read before, and a settings change that no read has
// brought traces for still reads again when the plot tab is chosen; the next
// read that succeeds replaces all of it.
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
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/Global.h"
#include "display/canvas/PainterCanvas.h"
#include "display/plot/PlotPicture.h"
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
#include "support/When.h"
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

// What the user gets of the window: the file Save writes (its tables, the
// head with the instrument's identification included), the spectrum View
// FFT computes, the plot's picture, the settings controls and the overview,
// the plot title.
struct Shown {
    QStringList tables;
    std::vector<double> spectrumA, spectrumB;
    int32_t fftValues = 0;
    QImage picture;
    QMap<QString, QString> controls;
    QString title;
};

// How the read fails.
enum class Action { ReadScope, Reset, AutoSet, MemoryRecall, AutoReadStart, AutoReadTick };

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

sim::SimFaults silence(const QByteArray& pattern = {}) {
    sim::SimFaults f;
    f.reply = sim::ReplyFault::Silence;
    f.replyFaultFor = pattern;
    return f;
}

// No reply at all to the queries of the pattern.
std::function<void(sim::SimEngine&)> silent(const char* pattern) {
    return [pattern](sim::SimEngine& e) { e.setFaults(silence(pattern)); };
}

// The instrument names a model no window takes, or firmware one below the
// model's minimum.
void anotherModel(sim::SimEngine& e) {
    sim::SimFaults f;
    f.wrongModel = true;
    e.setFaults(f);
}
void oldFirmware(sim::SimEngine& e) {
    sim::SimFaults f;
    f.oldFirmware = true;
    e.setFaults(f);
}

// The identification of the link's open is answered as ever; the next one
// asked while the keys are locked (the readback's) gets a reply without the
// commas between its fields.
void identificationNotUnderstood(sim::SimEngine& e) {
    auto done = std::make_shared<bool>(false);
    const QByteArray normal = e.identification();
    e.addCommand("*IDN?", [done, normal](sim::SimEngine& en, const sim::SimCommand&) -> std::optional<sim::SimReply> {
        if (*done || !en.keysLocked()) return sim::SimReply(normal);
        *done = true;
        return sim::SimReply("Vorlan QVDarvo 010203");
    });
}

// The instrument answers as another model, one that the window takes (the
// window's model text names it: a QVDarvo-2 window takes a QVDarvo), and the
// block of channel 1 then comes cut short.
void anotherModelItTakes(sim::SimEngine& e) {
    QByteArray reply = e.identification();
    reply.replace("QVDarvo-2", "QVDarvo");
    e.addCommand("*IDN?", [reply](sim::SimEngine&, const sim::SimCommand&) -> std::optional<sim::SimReply> {
        return sim::SimReply(reply);
    });
    test::spoilBlocks(e, "cut=200,for=CH1,count=1");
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
     Action::ReadScope, [](sim::SimEngine& e) { test::faultsAfterSources(e, 1, silence()); }},
    {"LostAfterTheFirstBlockTcp", ModelId::QVBorla, Interface::Ethernet, {":CHAN1:STAT", ":REF3:STAT", ":MATH2:STAT"},
     Action::ReadScope, [](sim::SimEngine& e) { test::faultsAfterSources(e, 1, silence()); }},
    {"PreambleTimeOut", ModelId::QVDarvo_2, Interface::Ethernet, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::ReadScope,
     [](sim::SimEngine& e) { test::faultsAfterSources(e, 1, silence(":TRAC:YINC?")); }},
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
    // A block without data, or with a header that is none: the read fails
    // as a whole, the traces of the read before stay.
    {"NoDataInTheSecondBlock", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT", ":REF3:STAT"},
     Action::ReadScope, [](sim::SimEngine& e) { test::spoilBlocks(e, "header=zero,for=CH2,count=1"); }},
    {"NoDataInTheFirstBlockTcp", ModelId::QVFosca, Interface::Ethernet, {":CHAN1:STAT", ":CHAN2:STAT"},
     Action::AutoSet, [](sim::SimEngine& e) { test::spoilBlocks(e, "header=zero,for=CH1,count=1"); }},
    {"RefusedHeaderUsb", ModelId::QVBorla_2, Interface::Usb, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::MemoryRecall,
     [](sim::SimEngine& e) { test::spoilBlocks(e, "header=stray-lf,for=CH1,count=1"); }},
    {"NoDataInAnAutoReadTick", ModelId::QVDarvo, Interface::Usb, {":CHAN1:STAT", ":CHAN2:STAT"},
     Action::AutoReadTick, [](sim::SimEngine& e) { test::spoilBlocks(e, "header=zero,for=CH1"); }},
    // Another instrument, or one the window does not take: the window keeps
    // the identification of the read before.
    {"AnotherModel", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::ReadScope,
     anotherModel},
    {"AnotherModelTcp", ModelId::QVDarvo, Interface::Ethernet, {":CHAN1:STAT"}, Action::AutoSet, anotherModel},
    {"AnotherModelUsb", ModelId::QVFosca, Interface::Usb, {":CHAN1:STAT"}, Action::MemoryRecall, anotherModel},
    {"OldFirmware", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT"}, Action::AutoSet, oldFirmware},
    {"OldFirmwareTcp", ModelId::QVBorla_2, Interface::Ethernet, {":CHAN1:STAT"}, Action::ReadScope, oldFirmware},
    // Reset opens the link (and so identifies the instrument) before its
    // read: the identification is the read's all the same.
    {"AnotherModelAtReset", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::Reset,
     anotherModel},
    // So does the start of auto-read, whose key lock opens the link first;
    // also when the window takes the other model and the read fails later.
    {"AnotherModelAtTheStartOfAutoRead", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"},
     Action::AutoReadStart, anotherModel},
    {"AnotherModelItTakesAtTheStartOfAutoRead", ModelId::QVDarvo_2, Interface::Serial,
     {":CHAN1:STAT", ":CHAN2:STAT"}, Action::AutoReadStart, anotherModelItTakes},
    {"AnotherModelItTakesAtReset", ModelId::QVDarvo_2, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"},
     Action::Reset, anotherModelItTakes},
    {"IdentificationNotUnderstood", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"},
     Action::ReadScope, identificationNotUnderstood},
    {"IdentificationNotUnderstoodUsb", ModelId::QVDarvo, Interface::Usb, {":CHAN1:STAT"}, Action::AutoReadStart,
     identificationNotUnderstood},
    // A query that gets no reply within the limit, also one whose empty
    // reply the readback allows: one box, and the read fails as a whole.
    {"SilentCatalogue", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::ReadScope,
     silent(":TRAC:SOUR:CAT?")},
    {"SilentCatalogueTcp", ModelId::QVFosca, Interface::Ethernet, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::AutoSet,
     silent(":TRAC:SOUR:CAT?")},
    {"SilentCatalogueUsb", ModelId::QVBorla_2, Interface::Usb, {":CHAN1:STAT", ":CHAN2:STAT"},
     Action::MemoryRecall, silent(":TRAC:SOUR:CAT?")},
    {"SilentCatalogueAtTheStartOfAutoRead", ModelId::QVDarvo, Interface::Ethernet, {":CHAN1:STAT"},
     Action::AutoReadStart, silent(":TRAC:SOUR:CAT?")},
    {"SilentBandwidthLimit", ModelId::QVFosca, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::ReadScope,
     silent(":CHAN1:BWL?")},
    {"SilentBandwidthLimitTcp", ModelId::QVBorla_2, Interface::Ethernet, {":CHAN1:STAT", ":CHAN2:STAT"},
     Action::AutoSet, silent(":CHAN2:BWL?")},
    {"SilentImpedanceUsb", ModelId::QVFosca, Interface::Usb, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::ReadScope,
     silent(":CHAN1:IMP?")},
    {"SilentImpedance", ModelId::QVFosca, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::MemoryRecall,
     silent(":CHAN2:IMP?")},
    {"SilentErrorList", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":CHAN2:STAT"}, Action::ReadScope,
     silent(":SYST:ELIST?")},
    {"SilentErrorListTcp", ModelId::QVBorla_2, Interface::Ethernet, {":CHAN1:STAT"}, Action::ReadScope,
     silent(":SYST:ELIST?")},
    {"SilentErrorListUsb", ModelId::QVFosca, Interface::Usb, {":CHAN1:STAT"}, Action::AutoSet,
     silent(":SYST:ELIST?")},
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
        // Reset is offered in the single-acquisition trigger mode.
        if (k.action == Action::Reset) engine().setSetting(":TRIG:A:MODE", "SING");
        ASSERT_TRUE(sim::saveReferenceTrace(engine(), 3));
        engine().traces().setRecordLength(kFirstLength);
        w().parts().actions()->setWaitLimitMs(50);
        QDir(folder()).mkpath(QStringLiteral("files"));
    }
    frmFFTchart* fft() { return qobject_cast<frmFFTchart*>(g().InstrumentList[kSlot].FftWindowSlot.oWindow.data()); }
    void chooseTab(int index) { test::chooseTab(w(), index); }
    bool reading() { return w().parts().actions()->readout().boReading; }
    bool idle() { return !reading() && !sim_->connection().boLinkOpen; }

    // The tables of the file Save writes: head, data, settings and
    // reference rows (the plot title, which an auto-read tick renews, is
    // compared on its own).
    QStringList saved(const QString& name) {
        const QString file = QDir(folder()).filePath("files/" + name + "_" + test::fileNameModel(GetParam().model) + ".mes");
        ui().answerFile(QDir(folder()).filePath("files/" + name + ".mes"));
        click("Command3");
        EXPECT_TRUE(QFile::exists(file)) << test::reportedText(ui()).toStdString();
        const QString title = QString::fromLatin1(
            w().parts().identity().sTitle.leftJustified(80, QLatin1Char(' '), true).toUtf8().toHex());
        QStringList rows = test::savedTableRows(file);
        for (QString& row : rows) row.replace(title, QStringLiteral("title"));
        return rows;
    }
    // The context of the Error.log entry a Load of a file that is no
    // measurement writes: the instrument the window names in its entries.
    QString contextOfALaterEntry() {
        test::clearErrorLog();
        const QString junk = QDir(folder()).filePath(QStringLiteral("files/notes.mes"));
        test::writeFileBytes(junk, "these are notes, no measurement\n");
        ui().answerFile(junk);
        click("Command1");
        EXPECT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
        ui().clear();
        const QStringList entries = test::errorLogEntries();
        EXPECT_EQ(entries.size(), 1) << entries.join('\n').toStdString();
        return entries.isEmpty() ? QString() : entries.back().section(QLatin1Char('\t'), -1);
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
        case Action::Reset:
            ASSERT_TRUE(w().control(QStringLiteral("cbReset"))->isEnabled());
            click("cbReset");
            break;
        case Action::MemoryRecall: {
            // The setting memory 1, typed into its box.
            auto* box = w().control<QLineEdit>(QStringLiteral("txtSaveRecall"));
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("1"));
            click("cbReadset");
            break;
        }
        case Action::AutoReadStart: {
            // The user ticks "Auto": its first read fails.
            auto* box = w().control<QCheckBox>(QStringLiteral("ckAutoRead"));
            box->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !ui().messages().isEmpty() && !reading(); }, 30000));
            if (box->isChecked()) box->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w().AutoReadTimer()->isActive() && idle(); }, 30000));
            break;
        }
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
            // (A read spoiled in a block gets that far.)
            const bool readsBlocks = engine().blockFaults().any();
            click("cbAutoSet");
            poll.stop();
            if (readsBlocks) {
                EXPECT_TRUE(resized);
            }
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
            ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 1 && !reading(); }, 30000));
            ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
            const QStringList tables = screenBefore->tables;
            *screenBefore = screen();
            screenBefore->tables = tables;
            engine().traces().setRecordLength(kSecondLength);
            GetParam().spoil(engine());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !ui().messages().isEmpty() && !reading(); }, 30000));
            QObject::disconnect(c);
            if (box->isChecked()) box->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w().AutoReadTimer()->isActive() && idle(); }, 30000));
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
    // The identification reply in capitals, trimmed: the context of the
    // window's entries.
    const QString identified = QString::fromLatin1(engine().identification()).toUpper().trimmed();
    ASSERT_EQ(contextOfALaterEntry(), identified);
    test::clearErrorLog();

    if (k.action != Action::AutoReadTick) {
        engine().traces().setRecordLength(kSecondLength);
        k.spoil(engine());
    }
    failingAction(k.action, &before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 30000));
    // One failure, one box.
    EXPECT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
    for (const QString& e : test::errorLogEntries())
        EXPECT_FALSE(e.contains(QStringLiteral("display point"))) << e.toStdString();
    EXPECT_EQ(w().settings().lSignal_A_Datencount, kFirstLength);
    ui().clear();
    engine().setFaults({});
    engine().setBlockFaults({});
    expectSame(before, shown(QStringLiteral("after")));
    EXPECT_EQ(contextOfALaterEntry(), identified);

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

// A settings change the traces shown were not read with (boSettingsSent):
// choosing the plot tab reads again. A read that fails after its first block
// leaves it so; the read that succeeds ends it.
class SettingsSentFlag : public ReadTransaction {};

TEST_P(SettingsSentFlag, AReadThatFailsLeavesTheChangeToBeReadAgain) {
    const FailCase& k = GetParam();
    const int signal = w().profile().tabs.signal;
    click("Command6");
    ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    // The user changes the trigger mode on its tab: the settings go out and
    // are read back.
    auto* mode = w().control<QRadioButton>(QStringLiteral("opTriggermode(1)"));
    ASSERT_NE(mode, nullptr);
    int tab = -1;
    for (int i = 0; i < w().tabs()->count(); ++i)
        if (w().tabs()->widget(i)->isAncestorOf(mode)) tab = i;
    ASSERT_NO_FATAL_FAILURE(chooseTab(tab));
    ASSERT_FALSE(mode->isChecked());
    QTest::mouseClick(mode, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && !w().boSendingSettings; }, 30000));
    ASSERT_TRUE(mode->isChecked());
    ASSERT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();

    engine().traces().setRecordLength(kSecondLength);
    k.spoil(engine());
    Shown unused;
    failingAction(k.action, &unused);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 30000));
    EXPECT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(w().settings().lSignal_A_Datencount, kFirstLength);
    ui().clear();
    engine().setBlockFaults({});

    // The plot tab reads again, and shows what it read.
    const int modeQueries = test::timesAsked(engine(), ":INST:SEL?");
    ASSERT_NO_FATAL_FAILURE(chooseTab(signal));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 30000));
    EXPECT_EQ(test::timesAsked(engine(), ":INST:SEL?"), modeQueries + 1) << "the plot tab did not read again";
    EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(w().settings().lSignal_A_Datencount, kSecondLength);
    // That read brought the traces of the settings: the tab reads no more.
    ASSERT_NO_FATAL_FAILURE(chooseTab(tab));
    ASSERT_NO_FATAL_FAILURE(chooseTab(signal));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 30000));
    EXPECT_EQ(test::timesAsked(engine(), ":INST:SEL?"), modeQueries + 1);
}

// The block of the reference after channel 1 cut short.
void referenceCut(sim::SimEngine& e) { test::spoilBlocks(e, "cut=100,for=RE3,count=1"); }

const FailCase kAfterTheFirstBlock[] = {
    {"ReadScope", ModelId::QVDarvo, Interface::Serial, {":CHAN1:STAT", ":REF3:STAT"}, Action::ReadScope,
     referenceCut},
    {"AutoSetTcp", ModelId::QVFosca, Interface::Ethernet, {":CHAN1:STAT", ":REF3:STAT"}, Action::AutoSet,
     referenceCut},
    {"MemoryRecallUsb", ModelId::QVBorla_2, Interface::Usb, {":CHAN1:STAT", ":REF3:STAT"}, Action::MemoryRecall,
     referenceCut},
};

INSTANTIATE_TEST_SUITE_P(AfterTheFirstBlock, SettingsSentFlag, ::testing::ValuesIn(kAfterTheFirstBlock),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevio
