// "Open" on the measurement root: a stored measurement opens in a view-only
// window of the model that wrote it, with its node below the root; a file
// that is refused or fails to load leaves no window, no node and the entry
// as it was.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "core/Global.h"
#include "files/Container.h"
#include "files/Database.h"
#include "files/FileSchema.h"
#include "files/MeasurementFile.h"
#include "model/ModelDescription.h"
#include "readout/TraceSizing.h"
#include "support/ErrorLogFile.h"
#include "support/HostileFiles.h"
#include "window/InstrumentWindow.h"
#include "workspace/WindowLists.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

class MeasurementOpenTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_EQ(start(), StartResult::Running);
        registerInstrumentWindows();
        fw->subProNew();
    }

    // A measurement file of the model: channel 1 shown with 20 samples (or
    // as many as given); extra SQL applied to the database before it is
    // packed.
    QString measurement(ModelId id, const QString& name, const QStringList& extra = {}, int samples = 20) {
        const FileProfile& p = *fileProfile(id);
        MeasurementState s;
        s.record.boViewSignal_A = true;
        s.record.lSignal_A_Datencount = samples;
        s.record.dTimebase_A = 0.002;
        s.record.dTimebase_B = 0.001;
        SettingsRecord& r = s.record;
        r.dSignal_A_VoltMult = r.dSignal_B_VoltMult = 1;
        r.dSignal_A_Probe = r.dSignal_B_Probe = r.dSignal_C_Probe = r.dSignal_D_Probe = 1;
        r.iSignal_A_YResolution = r.iSignal_B_YResolution = r.iSignal_ADD1_YResolution = 25;
        r.dSignal_A_XIncrement = r.dSignal_B_XIncrement = 1e-5;
        r.dHorizontal_Zoom_Scale = 0.5;
        r.lZoom_Stop = 4000;
        s.record.lZoomDatencount = std::min(samples, 4000);
        s.identity.sTitle = "stored title";
        s.notes = "stored notes";
        EXPECT_TRUE(subRedimDataFields(s.record, s.traces, model(id)));
        for (int i = 0; i <= samples; ++i) s.traces.iInstData_Signal_A[std::size_t(i)] = int16_t(100 + i % 100);
        const QString db = QDir(folder()).filePath("build.mdb");
        EXPECT_TRUE(fncGenerateDB(p, db, {}));
        EXPECT_TRUE(fncSaveDataDB(p, db, s, {}));
        EXPECT_TRUE(fncSaveSetDB(p, db, s, {}));
        EXPECT_TRUE(fncSaveHeadDB(p, db, s, {}));
        if (!extra.isEmpty()) {
            auto edit = Database::openExisting(db);
            for (const QString& sql : extra) edit->exec(sql);
        }
        QFile f(db);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray container;
        EXPECT_EQ(compressContainer(f.readAll(), container), ContainerStatus::Ok);
        const QString file = QDir(folder()).filePath(name);
        test::writeFileBytes(file, container);
        return file;
    }
    void open(const QString& file) {
        ui().answerFile(file);
        fw->ctmOpen_Click();
    }
};

TEST_F(MeasurementOpenTest, AStoredMeasurementOpensViewOnlyWithItsNode) {
    for (ModelId id : {ModelId::QVDarvo, ModelId::QVFosca, ModelId::QVBorla, ModelId::QVDarvo_2, ModelId::QVBorla_2}) {
        SCOPED_TRACE(model(id).tag.toStdString());
        const QString file = measurement(id, "run_" + model(id).tag + ".mes");
        ui().clear();
        open(file);
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        const int n = 1;
        MeasListEntry& e = g().MeasurementList[n];
        EXPECT_EQ(e.sKey, "1instMeasure");
        EXPECT_EQ(e.sNodeText, ("1 " + file).left(80));
        EXPECT_EQ(e.sFilePath, file);
        QTreeWidgetItem* item = node("1instMeasure");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parent(), node(kMeasurementRootKey));
        auto* w = qobject_cast<InstrumentWindow*>(e.oWindow.data());
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->boViewOnly);
        EXPECT_EQ(w->modelName(), model(id).tag);
        EXPECT_EQ(w->settings().dTimebase_A, 0.002);
        EXPECT_EQ(w->parts().traces().iInstData_Signal_A[20], 120);
        EXPECT_EQ(w->findChild<QPlainTextEdit*>("TxtBoxNotes")->toPlainText(), "stored notes");
        EXPECT_EQ(w->windowTitle(), ("1 " + file).left(80).trimmed());
        EXPECT_FALSE(g().boCommBusy);
        // The view-only window's own Load button reads the file again and
        // still offers neither Save nor Set scope.
        ui().answerFile(file);
        w->control<QPushButton>(QStringLiteral("Command1"))->click();
        EXPECT_TRUE(ui().messages().isEmpty()) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(w->parts().traces().iInstData_Signal_A[20], 120);
        EXPECT_FALSE(w->control(QStringLiteral("Command3"))->isEnabled());
        EXPECT_FALSE(w->control(QStringLiteral("Command7"))->isEnabled());
        EXPECT_FALSE(ui().busy());
        EXPECT_FALSE(g().boCommBusy);
        fw->unloadWindow(w);
        QCoreApplication::processEvents();
        EXPECT_TRUE(g().MeasurementList[n].sKey.isEmpty());
    }
}

// The "BMP" button fetches the screen picture of the window's instrument. A
// stored measurement opened with "Open" on the measurement root has no
// instrument: its window shows the button disabled, and a click on it asks
// for no file and tells nothing, also after the window's own Load. An
// instrument window beside it keeps its button, which asks for the
// picture's file.
TEST_F(MeasurementOpenTest, TheViewOnlyWindowOffersNoScreenPicture) {
    const QString file = measurement(ModelId::QVDarvo, "bench_QVDarvo.mes");
    ui().clear();
    ui().answerFile(file);
    fw->menuItem(QStringLiteral("ctmOpen"))->trigger();
    auto* w = qobject_cast<InstrumentWindow*>(g().MeasurementList[1].oWindow.data());
    ASSERT_NE(w, nullptr) << test::reportedText(ui()).toStdString();
    ASSERT_TRUE(w->boViewOnly);
    auto* bmp = w->control<QPushButton>(QStringLiteral("Command16"));
    ASSERT_NE(bmp, nullptr);
    auto offersNothing = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(bmp->isVisibleTo(w));
        EXPECT_EQ(bmp->text(), QStringLiteral("BMP"));
        EXPECT_FALSE(bmp->isEnabled());
        ui().clear();
        QTest::mouseClick(bmp, Qt::LeftButton);
        EXPECT_TRUE(ui().shown().isEmpty()) << test::reportedText(ui()).toStdString();
    };
    offersNothing("opened");
    ui().answerFile(file);
    w->control<QPushButton>(QStringLiteral("Command1"))->click();
    offersNothing("loaded again");

    const int i = newWindow(QStringLiteral("QVDarvo"));
    auto* instrument = qobject_cast<InstrumentWindow*>(g().InstrumentList[size_t(i)].oWindow.data());
    ASSERT_NE(instrument, nullptr);
    auto* own = instrument->control<QPushButton>(QStringLiteral("Command16"));
    ASSERT_TRUE(own->isVisibleTo(instrument));
    ASSERT_TRUE(own->isEnabled());
    ui().clear();
    QTest::mouseClick(own, Qt::LeftButton);
    ASSERT_EQ(ui().shown().size(), 1);
    EXPECT_EQ(ui().shown()[0].kind, RecordedDialog::SaveFile);
    EXPECT_EQ(ui().shown()[0].title, QStringLiteral("Save Hardcpoy"));
}

// "Open" of a long stored measurement keeps the workspace's event loop
// running, as the window's Load does: a timer of the program fires while the
// file is expanded and loaded; "Open" and "Close" of the project chosen
// meanwhile each say in one box that the running command has to end first,
// and neither takes an entry nor closes anything; the measurement opens
// whole into one window with its node.
TEST_F(MeasurementOpenTest, ALongMeasurementOpensWithTheEventLoopRunning) {
    constexpr int kSamples = 400000;
    const QString file = measurement(ModelId::QVDarvo, "long.mes", {}, kSamples);
    ui().clear();
    test::clearErrorLog();
    ui().answerFile(file);
    // A second Open that ran would take this answer.
    ui().answerFile(measurement(ModelId::QVDarvo, "other.mes"));
    QAction* item = fw->menuItem(QStringLiteral("ctmOpen"));
    ASSERT_TRUE(item->isEnabled());
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks != 1) return;
        item->trigger();
        fw->menuItem(QStringLiteral("mnuproclose"))->trigger();
    });
    timer.start();
    item->trigger();
    timer.stop();
    EXPECT_GT(ticks, 0);
    ASSERT_EQ(ui().messages().size(), 2) << test::reportedText(ui()).toStdString();
    for (const RecordedDialog& box : ui().messages()) {
        EXPECT_EQ(box.text, "This window is busy. Please wait until its running command has ended, then try again.");
        EXPECT_EQ(box.title, "Load measurements / settings");
    }
    EXPECT_EQ(g().sProjectPath, "New_Project");
    // The fixture's blank settings are logged as the window shows them; the
    // open itself logs nothing.
    for (const char* step : {"subViewMeasurement", "fncGetInstType", "fncLoad", "Form_Unload"})
        EXPECT_FALSE(test::errorLogText().contains(step)) << test::errorLogText().toStdString();
    int dialogs = 0;
    for (const RecordedDialog& d : ui().shown())
        if (d.kind == RecordedDialog::OpenFile) ++dialogs;
    EXPECT_EQ(dialogs, 1);
    auto* w = qobject_cast<InstrumentWindow*>(g().MeasurementList[1].oWindow.data());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisibleTo(fw->mdiArea()));
    EXPECT_EQ(g().MeasurementList[1].sFilePath, file);
    EXPECT_EQ(w->settings().lSignal_A_Datencount, kSamples);
    EXPECT_EQ(w->parts().traces().iInstData_Signal_A[kSamples - 1], int16_t(100 + (kSamples - 1) % 100));
    EXPECT_TRUE(g().MeasurementList[2].sKey.isEmpty());
    EXPECT_EQ(node(kMeasurementRootKey)->childCount(), 1);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_FALSE(ui().busy());
}

TEST_F(MeasurementOpenTest, RefusedOrFailedFilesLeaveNoWindowAndTheEntryAsItWas) {
    struct Case {
        const char* what;
        QString file;
        QString shown;
    };
    const std::vector<Case> cases{
        {"a settings-only model's tag",
         measurement(ModelId::QVDarvo, "arlen.mes", {"UPDATE head SET sDBInstrument = 'QVArlen_2'"}),
         "Bad filename or filetype"},
        {"a tag in other letters", measurement(ModelId::QVDarvo, "lower.mes", {"UPDATE head SET sDBInstrument = 'qvdarvo'"}),
         "Bad filename or filetype"},
        {"a QVCendo_2 measurement", measurement(ModelId::QVCendo_2, "cendo.mes"), "Bad filename or filetype"},
        {"a QVArlen_2 measurement", measurement(ModelId::QVArlen_2, "arlen2.mes"), "Bad filename or filetype"},
        {"a QVElsin_2 measurement", measurement(ModelId::QVElsin_2, "elsin.mes"), "Bad filename or filetype"},
        {"a Null sample", measurement(ModelId::QVDarvo, "null.mes", {"UPDATE data SET iInstData_Signal_A = NULL WHERE lIndex = 4"}),
         "Error in procedure fncLoadDataDB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui().clear();
        test::clearErrorLog();
        open(c.file);
        EXPECT_TRUE(test::loggedOrShown(ui(), c.shown)) << test::reportedText(ui()).toStdString();
        EXPECT_TRUE(g().MeasurementList[1].sKey.isEmpty());
        EXPECT_TRUE(g().MeasurementList[1].oWindow.isNull());
        EXPECT_EQ(node(kMeasurementRootKey)->childCount(), 0);
        EXPECT_FALSE(g().boCommBusy);
    }
}

// Files that are no measurement file at all (a device, a FIFO, a sparse
// giant, a container that expands past any measurement, another program's
// database, a damaged container) get one box under the Load title that
// names the user's file, quickly and with bounded memory, and one log entry
// that names it too.
TEST_F(MeasurementOpenTest, FilesThatAreNoMeasurementGetOneBoxNamingThem) {
    for (const test::HostileFile& f : test::makeHostileFiles(folder())) {
        SCOPED_TRACE(f.what);
        ui().clear();
        test::clearErrorLog();
        test::FifoWatchdog watchdog(f.path, 3000);
        {
            test::MemoryCeiling ceiling(qint64(256) << 20);
            ui().answerFile(f.path);
            fw->ctmOpen_Click();
        }
        EXPECT_FALSE(watchdog.fired()) << "the open waited on the FIFO";
        ASSERT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
        EXPECT_EQ(ui().messages()[0].text, f.reason + ":\n" + f.path);
        EXPECT_EQ(ui().messages()[0].title, "Load measurements / settings");
        const QStringList entries = test::errorLogEntries();
        ASSERT_EQ(entries.size(), 1) << test::errorLogText().toStdString();
        EXPECT_TRUE(entries[0].contains("\tError in procedure subViewMeasurement of Formular Framework - Filename: "))
            << entries[0].toStdString();
        EXPECT_TRUE(entries[0].contains(" -> " + f.reason + ": " + f.path + "\t")) << entries[0].toStdString();
        EXPECT_TRUE(g().MeasurementList[1].sKey.isEmpty());
        EXPECT_TRUE(g().MeasurementList[1].oWindow.isNull());
        EXPECT_EQ(node(kMeasurementRootKey)->childCount(), 0);
        EXPECT_FALSE(g().boCommBusy);
        EXPECT_FALSE(ui().busy());
    }
}

// A measurement whose database pages after the first are garbled: one box
// and one entry name the user's file as damaged, never the engine's text.
TEST_F(MeasurementOpenTest, AMeasurementWithDamagedDatabasePagesIsNamedAsDamaged) {
    const QString good = measurement(ModelId::QVDarvo_2, "good.mes");
    const QByteArray garbled = test::withGarbledPages(test::readFileBytes(good));
    ASSERT_FALSE(garbled.isEmpty());
    const QString file = QDir(folder()).filePath("garbled_pages.mes");
    test::writeFileBytes(file, garbled);
    ui().clear();
    test::clearErrorLog();
    open(file);
    const QString reason = "The file is damaged or is not a measurement file that this program can read";
    ASSERT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
    EXPECT_EQ(ui().messages()[0].text, reason + ":\n" + file);
    EXPECT_EQ(ui().messages()[0].title, "Load measurements / settings");
    const QStringList entries = test::errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << test::errorLogText().toStdString();
    EXPECT_TRUE(entries[0].contains(" -> " + reason + ": " + file + "\t")) << entries[0].toStdString();
    EXPECT_FALSE(test::reportedText(ui()).contains("malformed"));
    EXPECT_TRUE(g().MeasurementList[1].sKey.isEmpty());
    EXPECT_EQ(node(kMeasurementRootKey)->childCount(), 0);
    EXPECT_FALSE(ui().busy());
}

// A measurement whose samples cannot be loaded is reported once, by the
// loader that found the cause; discarding its window reports nothing more.
TEST_F(MeasurementOpenTest, AFailedLoadShowsOnlyItsCause) {
    const QString file =
        measurement(ModelId::QVDarvo, "nullrow.mes", {"UPDATE data SET iInstData_Signal_A = NULL WHERE lIndex = 7"});
    ui().clear();
    test::clearErrorLog();
    open(file);
    ASSERT_EQ(ui().messages().size(), 1) << test::reportedText(ui()).toStdString();
    EXPECT_TRUE(ui().messages()[0].text.contains("Invalid use of Null")) << ui().messages()[0].text.toStdString();
    const QStringList entries = test::errorLogEntries();
    ASSERT_EQ(entries.size(), 1) << entries.join('\n').toStdString();
    EXPECT_TRUE(entries[0].contains("Error in procedure fncLoadDataDB of Formular frmQVDarvo"));
    EXPECT_FALSE(test::errorLogText().contains("35601")) << test::errorLogText().toStdString();
    EXPECT_FALSE(test::errorLogText().contains("Element not found"));
    EXPECT_FALSE(test::errorLogText().contains("Form_Unload"));
    EXPECT_TRUE(g().MeasurementList[1].sKey.isEmpty());
    EXPECT_TRUE(g().MeasurementList[1].oWindow.isNull());
    EXPECT_EQ(node(kMeasurementRootKey)->childCount(), 0);
}

TEST_F(MeasurementOpenTest, AProjectRecordWhoseFileFailsKeepsItsPlace) {
    MeasListEntry& e = g().MeasurementList[3];
    e.sKey = "3instMeasure";
    e.sNodeText = "3 /gone/run.mes";
    e.sFilePath = "/gone/run.mes";
    QString file = measurement(ModelId::QVDarvo, "null3.mes", {"UPDATE data SET iInstData_Signal_A = NULL"});
    EXPECT_FALSE(fw->fnc_ViewMeasurement(file, 3, false));
    EXPECT_EQ(e.sKey, "3instMeasure");
    EXPECT_EQ(e.sNodeText, "3 /gone/run.mes");
    EXPECT_TRUE(e.oWindow.isNull());
    EXPECT_EQ(node("3instMeasure"), nullptr);
}

}  // namespace
}  // namespace trevio
