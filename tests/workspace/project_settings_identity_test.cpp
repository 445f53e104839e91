// An instrument window that a project re-creates loads its settings file
// again with the file's title and identification; the window's next Save
// writes them as they came.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "core/Global.h"
#include "files/Container.h"
#include "link/SerialPort.h"
#include "window/InstrumentWindow.h"
#include "window/WindowFiles.h"
#include "workspace/ProjectFile.h"
#include "SettingsFiles.h"
#include "WorkspaceFixture.h"
#include "support/ErrorLogFile.h"
#include "support/InterfaceInstrument.h"

namespace trevio {
namespace {

class ProjectSettingsIdentity : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_EQ(start(), StartResult::Running);
        registerInstrumentWindows();
    }
    void TearDown() override {
        WorkspaceTest::TearDown();
        setSerialSettleMs(300);
    }
    // Opens a project whose entry 2 is the record, with the settings file
    // set; the window it re-creates there, or nullptr.
    InstrumentWindow* reopen(InstListEntry record, const QString& set) {
        ProjectData data;
        record.sFilePath = set;
        record.lWidth = 6000;
        record.lHeight = 4500;
        data.InstrumentList[2] = record;
        const QString prd = folder() + QStringLiteral("/bench.prd");
        test::writeFileBytes(prd, fncProjectToBytes(data));
        ui().answerFile(prd);
        fw->mnuproopen_Click();
        return qobject_cast<InstrumentWindow*>(g().InstrumentList[2].oWindow.data());
    }
    static QByteArray databaseOf(const QString& file) {
        QByteArray data;
        if (expandContainer(test::readFileBytes(file), data) != ContainerStatus::Ok) return {};
        return data;
    }
};

TEST_F(ProjectSettingsIdentity, TitleAndIdentificationSurviveIntoTheNextSave) {
    struct Field {
        const char* name;
        QString value;
    };
    const std::vector<Field> fields{{"sTitle", "Bench run 7"},       {"sManufactor", "Vorlan"},
                                    {"sInstrument", "QVDarvo 1008"}, {"sSerial", "051012345"},
                                    {"sHardware", "HW 3.1"},         {"sFirmware", "510802007"}};
    // A settings file of the window with its title and identification.
    MeasurementState s;
    s.record.dTimebase_A = 0.0005;
    s.record.sTrigger_A_Mode = QStringLiteral("NORM");
    s.identity.sTitle = fields[0].value;
    s.identity.sManufactor = fields[1].value;
    s.identity.sInstrument = fields[2].value;
    s.identity.sSerial = fields[3].value;
    s.identity.sHardware = fields[4].value;
    s.identity.sFirmware = fields[5].value;
    const QString set = folder() + QStringLiteral("/bench_QVDarvo.set");
    ASSERT_TRUE(test::writeSettingsFile(ModelId::QVDarvo, s, folder() + QStringLiteral("/build.mdb"), set));

    InstListEntry e = ProjectData().InstrumentList[2];
    e.sKey = QStringLiteral("2instQVDarvo");
    e.sNodeText = QStringLiteral("2 bench");
    InstrumentWindow* w = reopen(e, set);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
    ASSERT_EQ(w->settings().sTrigger_A_Mode, QStringLiteral("NORM"));

    // The window's Save command, as a settings file.
    const QString target = folder() + QStringLiteral("/next.set");
    ui().answerFile(target);
    w->parts().files()->Command3_Click();
    const QString written = folder() + QStringLiteral("/next_QVDarvo.set");
    ASSERT_TRUE(QFile::exists(written)) << test::reportedText(ui()).toStdString();
    const QByteArray saved = databaseOf(written);
    ASSERT_FALSE(saved.isEmpty());
    // Each field is stored as an 80-character text.
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(saved.contains(f.value.leftJustified(80, QLatin1Char(' ')).toLatin1()));
    }
    EXPECT_FALSE(test::errorLogText().contains(QStringLiteral("Command3_Click"))) << test::errorLogText().toStdString();
}

// A window of the QVArlen_2 design whose instrument is in analog mode:
// "Read scope" reads the settings and the identification only and enables
// the Save button, and the title that came with the settings file is saved.
TEST_F(ProjectSettingsIdentity, TheFilesTitleIsSavedAfterASettingsOnlyRead) {
    setSerialSettleMs(10);
    test::InterfaceInstrument instrument(test::Interface::Serial, ModelId::QVArlen_2, 2, folder());
    ASSERT_TRUE(instrument.ready());
    instrument.engine().setSetting(":INST:SEL", "AO");
    MeasurementState s;
    s.identity.sTitle = QStringLiteral("Bench run 7");
    s.identity.sManufactor = QStringLiteral("stored maker");
    const QString set = folder() + QStringLiteral("/bench_QVArlen-2.set");
    ASSERT_TRUE(test::writeSettingsFile(ModelId::QVArlen_2, s, folder() + QStringLiteral("/build.mdb"), set));

    // The project's record: the instrument's interface and the settings file.
    InstrumentWindow* w = reopen(g().InstrumentList[2], set);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();

    w->control<QPushButton>(QStringLiteral("Command6"))->click();
    QApplication::processEvents();
    ASSERT_FALSE(w->settings().boDigitalMode);
    auto* save = w->control<QPushButton>(QStringLiteral("Command3"));
    ASSERT_TRUE(save->isEnabled());
    ui().answerFile(folder() + QStringLiteral("/after.set"));
    save->click();
    const QString written = folder() + QStringLiteral("/after_QVArlen-2.set");
    ASSERT_TRUE(QFile::exists(written)) << test::reportedText(ui()).toStdString();
    const QByteArray saved = databaseOf(written);
    EXPECT_TRUE(saved.contains(QByteArray("Bench run 7").leftJustified(80, ' ')));
    // The identification is the instrument's own reply, in capitals.
    const QList<QByteArray> reply = instrument.engine().identification().trimmed().toUpper().split(',');
    ASSERT_EQ(reply.size(), 5);
    for (const QByteArray& field : reply)
        EXPECT_TRUE(saved.contains(field.trimmed().leftJustified(80, ' '))) << field.constData();
    EXPECT_FALSE(saved.contains("stored maker"));
}

}  // namespace
}  // namespace trevio
