// The messages of the workspace come from the string table in the chosen
// language: in German the refusal of a project name, the question before a
// project file is replaced, the damaged records of a project opened and the
// homepage that no browser opens are told in German.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "core/Global.h"
#include "workspace/AboutBox.h"
#include "workspace/ProjectFile.h"
#include "WorkspaceFixture.h"
#include "support/ErrorLogFile.h"

namespace trevio {
namespace {

class GermanWorkspaceMessages : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_EQ(start(), StartResult::Running);
        fw->mnul_deutsch_Click();
        ASSERT_EQ(g().iLanguageOffset, 1000);
        ui().clear();
    }
};

TEST_F(GermanWorkspaceMessages, SaveAsRefusesANameAndAsksBeforeReplacing) {
    fw->subProNew();
    const QString lab = folder() + QStringLiteral("/lab.prd");
    ui().answerFile(lab);
    fw->mnuprosaveas_Click();
    ASSERT_TRUE(QFile::exists(lab)) << messageTexts().join('\n').toStdString();

    ui().clear();
    ui().answerFile(folder() + QStringLiteral("/lab.txt"));
    fw->mnuprosaveas_Click();
    ui().answerFile(folder() + QStringLiteral("/lab"));
    ui().answerMessage(vbNo);
    fw->mnuprosaveas_Click();
    EXPECT_EQ(messageTexts(), (QStringList{
                                  "Ein Projektdateiname muss auf \".prd\" enden: " + folder() + "/lab.txt",
                                  lab + " existiert bereits.\r\nMöchten Sie die Datei ersetzen?",
                              }));
}

TEST_F(GermanWorkspaceMessages, DamagedRecordsOfAProject) {
    ProjectData data;
    InstListEntry& e = data.InstrumentList[4];
    e.sKey = QStringLiteral("4instQVDarvo");
    e.sNodeText = QStringLiteral("4 bench");
    e.bComPort = 77;  // no such port
    const QString path = folder() + QStringLiteral("/damaged.prd");
    test::writeFileBytes(path, fncProjectToBytes(data));
    ui().answerFile(path);
    fw->mnuproopen_Click();
    ASSERT_FALSE(messageTexts().isEmpty());
    EXPECT_EQ(messageTexts()[0], QStringLiteral("Beschädigte Projekteinträge wurden nicht geöffnet: Instrument 4 "
                                                "(4instQVDarvo)"));
}

TEST_F(GermanWorkspaceMessages, AHomepageThatNoBrowserOpens) {
    fw->mnuAbout_Click();
    AboutBox* box = fw->aboutBox();
    ASSERT_NE(box, nullptr);
    ui().answerUrl(false);
    QTest::mouseClick(box->label(12), Qt::LeftButton);
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].startsWith("429 -> Der Webbrowser konnte nicht gestartet werden\r\n\r\n"))
        << messageTexts()[0].toStdString();
    EXPECT_TRUE(test::errorLogText().contains("429 -> The web browser could not be started"))
        << test::errorLogText().toStdString();
}

}  // namespace
}  // namespace trevio
