// An instrument window that a project re-creates loads its settings file
// again with the file's title and identification; the window's next Save
// writes them as they came.
#include <QDir>
#include <QFile>

#include "core/Global.h"
#include "files/Container.h"
#include "window/InstrumentWindow.h"
#include "window/WindowFiles.h"
#include "workspace/ProjectFile.h"
#include "SettingsFiles.h"
#include "WorkspaceFixture.h"
#include "support/ErrorLogFile.h"

namespace trevio {
namespace {

class ProjectSettingsIdentity : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_EQ(start(), StartResult::Running);
        registerInstrumentWindows();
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

    ProjectData data;
    InstListEntry& e = data.InstrumentList[2];
    e.sKey = QStringLiteral("2instQVDarvo");
    e.sNodeText = QStringLiteral("2 bench");
    e.lWidth = 6000;
    e.lHeight = 4500;
    e.sFilePath = set;
    const QString prd = folder() + QStringLiteral("/bench.prd");
    test::writeFileBytes(prd, fncProjectToBytes(data));
    ui().answerFile(prd);
    fw->mnuproopen_Click();
    auto* w = qobject_cast<InstrumentWindow*>(g().InstrumentList[2].oWindow.data());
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

}  // namespace
}  // namespace trevio
