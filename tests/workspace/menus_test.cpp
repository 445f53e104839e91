// Language and colour broadcasts, the help and settings menu items and the
// about box.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/ProgramFolder.h"
#include "link/SerialPort.h"
#include "strings/StringTable.h"
#include "workspace/AboutBox.h"
#include "workspace/colordef.h"
#include "WorkspaceFixture.h"
#include "support/ErrorLogFile.h"

namespace trevio {
namespace {

using test::fake;
using test::windowCalls;

// Drives a running workspace through its menu items and click handlers and reads the effects from
// what the test support records. Broadcasts show up as text entries in windowCalls(). Message
// boxes, opened addresses and busy changes are kept by the scripted ui(), and the language and
// colour scheme live in g(), which some tests set directly. Both records accumulate, so a test
// clears them or notes a count before the step it measures. Answers to questions are queued before
// the command that asks.
class MenusTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_EQ(start(), StartResult::Running);
    }
    bool checked(const char* item) const { return fw->menuItem(QLatin1String(item))->isChecked(); }
    // Keeps the recorded order and any repeats, so comparing the result with an exact list proves
    // both the visiting order and that each window was called once.
    QStringList callsOf(const QString& what) const {
        QStringList out;
        for (const QString& c : windowCalls()) {
            if (c.contains(what)) out << c;
        }
        return out;
    }
};

TEST_F(MenusTest, LanguageSwitchReachesEveryWindowInLoadingOrder) {
    const int a = newWindow(QStringLiteral("QVDarvo"));
    // The colour dialog is opened between the two windows so that it exists when the language
    // changes and its caption can be checked below.
    fw->mnuViewColorSetting_Click();
    const int b = newWindow(QStringLiteral("QVBorla"));
    auto* first = fake(g().InstrumentList[a].oWindow);
    auto* second = fake(g().InstrumentList[b].oWindow);
    // Drops whatever the windows recorded while loading, leaving just the calls of the switch.
    windowCalls().clear();

    fw->menuItem(QStringLiteral("mnul_deutsch"))->trigger();
    EXPECT_EQ(g().iLanguageOffset, 1000);
    EXPECT_TRUE(checked("mnul_deutsch"));
    EXPECT_FALSE(checked("mnul_english"));
    EXPECT_EQ(callsOf(QStringLiteral("language")),
              (QStringList{first->tag() + QStringLiteral(":language 1000"),
                           second->tag() + QStringLiteral(":language 1000")}));
    // The workspace and the colour dialog were re-captioned too.
    EXPECT_EQ(fw->menuItem(QStringLiteral("mnupronew"))->text(), LoadResString(1002));
    // String numbers are the language offset plus the item's own number: 1000 + 13 here, and 2000
    // + 7 for the Exit item after the switch to English.
    EXPECT_EQ(node(kInstrumentRootKey)->text(0), LoadResString(1013));
    // Unlike the instrument root, this root is compared with a fixed text, not with a string of
    // the 1000 block.
    EXPECT_EQ(node(kMeasurementRootKey)->text(0), QStringLiteral("Stored measurements"));
    EXPECT_EQ(fw->colorDialog()->windowTitle(), LoadResString(1050));
    EXPECT_EQ(fw->windowTitle(), LoadResString(1000) + QStringLiteral(" - V1.08 - New_Project"));

    fw->menuItem(QStringLiteral("mnul_english"))->trigger();
    EXPECT_EQ(g().iLanguageOffset, 2000);
    EXPECT_FALSE(checked("mnul_deutsch"));
    EXPECT_TRUE(checked("mnul_english"));
    EXPECT_EQ(fw->menuItem(QStringLiteral("mnuproexit"))->text(), LoadResString(2007));
}

TEST_F(MenusTest, LanguageSwitchKeepsTheRootsBlackWhileAProjectIsOpen) {
    fw->subProNew();
    fw->mnul_deutsch_Click();
    EXPECT_EQ(node(kInstrumentRootKey)->foreground(0).color(), QColor(Qt::black));
    EXPECT_EQ(node(kMeasurementRootKey)->foreground(0).color(), QColor(Qt::black));
    // The New items stay usable.
    EXPECT_TRUE(fw->menuItem(QStringLiteral("ctmInstNewQVDarvo"))->isEnabled());
    // Closing asks about the new project, so the No has to be waiting before subProClose runs.
    // With the project closed the root turns grey.
    ui().answerMessage(vbNo);
    fw->subProClose();
    fw->mnul_english_Click();
    EXPECT_EQ(node(kInstrumentRootKey)->foreground(0).color(), QColor(192, 192, 192));
}

TEST_F(MenusTest, OutOfRangeLanguageOffsets) {
    g().iLanguageOffset = 3000;
    fw->mnul_deutsch_Click();  // ticks Deutsch first
    // The click has replaced the 3000 set above, so it is set again. Deutsch being ticked makes
    // the fallback visible: 3000 becomes 2000 and the tick moves to English.
    g().iLanguageOffset = 3000;
    fw->subChange_Language();
    EXPECT_EQ(g().iLanguageOffset, 2000);
    EXPECT_TRUE(checked("mnul_english"));
    EXPECT_FALSE(checked("mnul_deutsch"));
    // 1500 lies between the two language blocks and is not corrected: the offset stays 1500 and
    // English stays ticked.
    g().iLanguageOffset = 1500;
    fw->subChange_Language();
    EXPECT_EQ(g().iLanguageOffset, 1500);
    EXPECT_TRUE(checked("mnul_english"));
    EXPECT_FALSE(checked("mnul_deutsch"));
}

TEST_F(MenusTest, ColourBroadcastVisitsTheWindowsInLoadingOrderOnly) {
    const int a = newWindow(QStringLiteral("QVFosca"));
    // QVFosca is loaded before QVArlen_2, so a visit in order of name would give the wrong list.
    const int b = newWindow(QStringLiteral("QVArlen_2"));
    auto* first = fake(g().InstrumentList[a].oWindow);
    auto* second = fake(g().InstrumentList[b].oWindow);
    windowCalls().clear();
    g().iColorScheme = 2;
    fw->subNew_Color();
    EXPECT_EQ(callsOf(QStringLiteral("color")),
              (QStringList{first->tag() + QStringLiteral(":color 2"), second->tag() + QStringLiteral(":color 2")}));
    EXPECT_TRUE(callsOf(QStringLiteral("language")).isEmpty());
    // A closed window is no longer visited.
    fw->unloadWindow(first);
    flush();
    windowCalls().clear();
    fw->subNew_Color();
    EXPECT_EQ(callsOf(QStringLiteral("color")), QStringList{second->tag() + QStringLiteral(":color 2")});
}

TEST_F(MenusTest, ManualOpensTheDocumentOfTheLanguageWithoutAShell) {
    // Both manuals must exist, because a missing one brings up a message instead of being opened.
    // 2018 is the English file name and 1018 the German one.
    for (int n : {2018, 1018}) test::writeFileBytes(programFolder() + QLatin1Char('/') + LoadResString(n).trimmed(), "%PDF");
    const int busyBefore = ui().busyChanges();
    fw->mnumanual_Click();
    // Setting the offset without the menu shows that the manual is chosen from g() at each click.
    g().iLanguageOffset = 1000;
    fw->mnumanual_Click();
    EXPECT_EQ(ui().openedUrls(), (QStringList{programFolder() + QLatin1Char('/') + LoadResString(2018).trimmed(),
                                              programFolder() + QLatin1Char('/') + LoadResString(1018).trimmed()}));
    EXPECT_FALSE(ui().busy());
    // Two clicks, each turning the busy state on and off again, make four changes.
    EXPECT_EQ(ui().busyChanges() - busyBefore, 4);
}

TEST_F(MenusTest, ManualThatIsMissingIsToldWithItsFileAndFolder) {
    const QString file = LoadResString(2018).trimmed();
    // The result is ignored, since the file may not be there in the first place.
    QFile::remove(programFolder() + QLatin1Char('/') + file);
    fw->menuItem(QStringLiteral("mnumanual"))->trigger();
    const auto shown = ui().messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("The manual \"%1\" was not found in the folder \"%2\".")
                                 .arg(file, QDir::toNativeSeparators(programFolder())));
    EXPECT_TRUE(ui().openedUrls().isEmpty());
    EXPECT_FALSE(ui().busy());
}

TEST_F(MenusTest, ComSettingsItemShowsTheReport) {
    QAction* item = fw->menuItem(QStringLiteral("mnuViewComSettings"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    const auto shown = ui().messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, QStringLiteral("View com settings"));
    // Compared with the report function's own output, so this checks that the report reaches the
    // box, not its wording.
    EXPECT_EQ(shown[0].text, fncComSettingsText());
}

TEST_F(MenusTest, PrinterItemShowsThePrinterDialog) {
    ui().answerPrinter(false);
    fw->mnuPrinterSettings_Click();
    ASSERT_EQ(ui().shown().size(), 1);
    EXPECT_EQ(ui().shown()[0].kind, RecordedDialog::Printer);
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(MenusTest, AboutBoxShowsTheTitleLineAndTheContactLines) {
    fw->mnuAbout_Click();
    AboutBox* box = fw->aboutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->titleLine(), LoadResString(2000) + QStringLiteral("   V1.08"));
    EXPECT_EQ(box->label(5)->text(), QStringLiteral("Support:"));
    // The contact strings are optional in the string table, so each line is checked only if its
    // string is there.
    if (hasResString(10006)) {
        EXPECT_EQ(box->label(11)->text(), QStringLiteral("eMail: ") + LoadResString(10006));
    }
    if (hasResString(10007)) {
        EXPECT_EQ(box->label(12)->text(), QStringLiteral("Homepage: ") + LoadResString(10007));
    }
    const QString contact = box->label(11)->text();
    // A window's information button writes its own title line into the same box.
    fw->showAboutBox(QStringLiteral("QVDarvo   V1.04"));
    // The same box is reused: only its title line changes, while the contact line stays.
    EXPECT_EQ(fw->aboutBox(), box);
    EXPECT_EQ(box->titleLine(), QStringLiteral("QVDarvo   V1.04"));
    EXPECT_EQ(box->label(11)->text(), contact);
    // The language does not change it.
    fw->mnul_deutsch_Click();
    EXPECT_EQ(box->titleLine(), QStringLiteral("QVDarvo   V1.04"));
    EXPECT_EQ(box->label(11)->text(), contact);
    // OK closes it.
    QPointer<AboutBox> guard = box;
    box->okButton()->click();
    flush();
    // A QPointer turns null when its object is destroyed, so this proves that OK deletes the box
    // and does not merely hide it.
    EXPECT_TRUE(guard.isNull());
}

TEST_F(MenusTest, AboutBoxLinksOpenMailAndBrowser) {
    fw->mnuAbout_Click();
    fw->show();
    AboutBox* box = fw->aboutBox();
    // Sends mouse events to the labels instead of calling their handlers, so the link between
    // label and handler is tested too.
    QTest::mouseClick(box->label(11), Qt::LeftButton);
    QTest::mouseClick(box->label(12), Qt::LeftButton);
    ASSERT_EQ(ui().openedUrls().size(), 2);
    EXPECT_EQ(ui().openedUrls()[0], QStringLiteral("mailto:") + LoadResString(10006));
    // Only the end is compared, which leaves room for a prefix before the stored address; the mail
    // address above must match whole.
    EXPECT_TRUE(ui().openedUrls()[1].endsWith(LoadResString(10007).trimmed()));
    EXPECT_TRUE(ui().messages().isEmpty());
}

// A desktop without mail client or browser.
class NoHandlerUi : public ScriptedUi {
public:
    // Records the address as the base class does, then reports failure whatever the base returned.
    bool openUrl(const QString& url) override {
        ScriptedUi::openUrl(url);
        return false;
    }
};

TEST_F(MenusTest, WebLineWithoutBrowserIsLoggedAndShownButTheMailLineIsSilent) {
    auto* noHandler = new NoHandlerUi();
    // The service takes ownership; the raw pointer is kept to read the messages and is valid as
    // long as this service stays installed.
    setUiServices(std::unique_ptr<UiServices>(noHandler));
    fw->mnuAbout_Click();
    fw->aboutBox()->Label11_Click();
    // Checked before the homepage click, because that click adds a message and a log entry and
    // would hide one made by the mail line.
    EXPECT_TRUE(noHandler->messages().isEmpty());
    EXPECT_FALSE(test::errorLogExists());
    fw->aboutBox()->Label12_Click();
    ASSERT_EQ(noHandler->messages().size(), 1);
    const QString log = test::errorLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in procedure open Homepage of Formular about")));
    EXPECT_TRUE(log.contains(QStringLiteral("About")));
}

}  // namespace
}  // namespace trevio
