// Start-up, shutdown, the hidden debug switch, the window lists and the tree
// of the workspace window.
#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QLockFile>
#include <QMdiArea>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <map>

#include "core/ProgramFolder.h"
#include "core/Texts.h"
#include "support/ModelParams.h"
#include "window/InstrumentWindow.h"
#include "workspace/AboutBox.h"
#include "workspace/colordef.h"
#include "workspace/InfoBox.h"
#include "workspace/WindowLists.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

using test::fake;
using test::windowCalls;

// Google Test cases drive one workspace window through a shared fixture: they seed the global
// state behind g(), queue answers for the dialogs, call a command handler or send a mouse event,
// and then read back the globals, the tree and the recorded dialogs. StartupTest cases call
// start() themselves, because they first have to spoil the globals, the program folder or the
// lock. TreeTest cases find the workspace already running. Closing a window completes in the event
// loop, so a test that looks for the window's end calls flush() first, or destroys the workspace
// to see what happens without it.
class StartupTest : public test::WorkspaceTest {};

// One New command per model, by object name. The tests below spell the models out again, in the
// expected menu order and in the map of node texts, so a change to the set of models has to reach
// those places as well.
const char* const kNewItems[] = {"ctmInstNewQVBorla",   "ctmInstNewQVBorla_2", "ctmInstNewQVDarvo",
                                 "ctmInstNewQVDarvo_2", "ctmInstNewQVFosca",   "ctmInstNewQVElsin_2",
                                 "ctmInstNewQVCendo_2", "ctmInstNewQVArlen_2"};

// Seeds the globals with values that differ from the defaults, then starts. A check on a seeded
// field can therefore pass only because start-up wrote that field, not because it held the right
// value beforehand.
TEST_F(StartupTest, StartsWithTwoGreyRootsDefaultsAndWindowCommandsOff) {
    // Leftovers that start-up must replace.
    g().bUsbLatency = 9;
    g().boDebugInfo = true;
    g().iColorScheme = 7;
    g().iLanguageOffset = 1000;
    // One filled slot is enough here, since the loop after start-up looks at the whole list and
    // fails on an entry that is still set.
    g().HistoryList[2] = QStringLiteral("old.prd");
    g().bPrnOrientation = 2;
    g().boPrnNotes = true;
    g().iPrnSpare = 5;
    g().sProjectPath = QStringLiteral("x.prd");
    g().InstrumentList[4].sKey = QStringLiteral("4instQVDarvo");
    g().InstrumentList[4].bDataBits = 5;
    g().MeasurementList[2].bFftWindowFunction = 3;
    // Emptied so that the later comparison with "\r" proves that start-up fills the line-end
    // strings itself.
    g().sCr.clear();

    // An assertion rather than an expectation, because the checks below read the tree and the
    // menus that a completed start-up builds.
    ASSERT_EQ(start(), StartResult::Running);
    EXPECT_TRUE(ui().messages().isEmpty());

    const Global& s = g();
    EXPECT_EQ(s.bUsbLatency, 2);
    EXPECT_FALSE(s.boDebugInfo);
    EXPECT_EQ(s.iColorScheme, 1);
    EXPECT_EQ(s.iLanguageOffset, 2000);
    for (const QString& h : s.HistoryList) EXPECT_TRUE(h.isEmpty());
    EXPECT_EQ(s.bPrnOrientation, 1);
    EXPECT_FALSE(s.boPrnTwoPages || s.boPrnSettings || s.boPrnNotes);
    EXPECT_EQ(s.iPrnSpare, -1);
    EXPECT_TRUE(s.sProjectPath.isEmpty());
    EXPECT_EQ(s.sCrLf, QStringLiteral("\r\n"));
    EXPECT_EQ(s.sCr, QStringLiteral("\r"));
    EXPECT_EQ(s.sLf, QStringLiteral("\n"));
    EXPECT_FALSE(s.ColorSchemeTable[1].sName.isEmpty());
    // Both lists are reset.
    EXPECT_TRUE(s.InstrumentList[4].sKey.isEmpty());
    // The entry was seeded with 5 data bits above, so 8 shows that the reset restores the port
    // defaults as well as clearing the key.
    EXPECT_EQ(s.InstrumentList[4].bDataBits, 8);
    EXPECT_TRUE(s.InstrumentList[4].boCtsRts);
    EXPECT_EQ(s.MeasurementList[2].bFftWindowFunction, 1);
    EXPECT_EQ(s.MeasurementList[2].FftWindowSlot.lWidth, 8000);

    // Only the two roots, in order, grey.
    QTreeWidget* tree = fw->tree();
    // Has to stop the test on failure: the following lines dereference top-level items 0 and 1
    // without a null check.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("Intrument_List"));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), fncText(13));
    EXPECT_EQ(tree->topLevelItem(1)->data(0, Qt::UserRole).toString(), QStringLiteral("Stored_Measurements"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Stored measurements"));
    // No children may be left under either root, and both must have the grey text (192, 192, 192)
    // of a tree without an open project.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tree->topLevelItem(i)->childCount(), 0);
        EXPECT_EQ(tree->topLevelItem(i)->foreground(0).color(), QColor(192, 192, 192));
    }
    EXPECT_EQ(tree->toolTip(), fncText(910));

    EXPECT_FALSE(fw->menuItem(QStringLiteral("ctmOpen"))->isEnabled());
    // The name is streamed into the failure message, since the line number is the same for the
    // whole loop.
    for (const char* item : kNewItems) EXPECT_FALSE(fw->menuItem(QLatin1String(item))->isEnabled()) << item;
    EXPECT_FALSE(fw->menuItem(QStringLiteral("mnuprosave"))->isEnabled());
    EXPECT_FALSE(fw->menuItem(QStringLiteral("mnuprosaveas"))->isEnabled());
    EXPECT_FALSE(fw->menuItem(QStringLiteral("mnuproclose"))->isEnabled());
    // New is the one project command checked here that stays enabled, as it works without an open
    // project.
    EXPECT_TRUE(fw->menuItem(QStringLiteral("mnupronew"))->isEnabled());
    EXPECT_TRUE(fw->menuItem(QStringLiteral("mnul_english"))->isChecked());
    EXPECT_FALSE(fw->menuItem(QStringLiteral("mnul_deutsch"))->isChecked());
    // The history was emptied by start-up, and a history item without a file name is hidden rather
    // than shown blank.
    for (int k = 0; k < kHistoryEntries; ++k)
        EXPECT_FALSE(fw->menuItem(QStringLiteral("mnuhistory%1").arg(k))->isVisible());

    // The caption ends in " - " while no project is open.
    EXPECT_EQ(fw->windowTitle(), fncText(0) + QStringLiteral(" - V1.08 - "));
    // The captions are compared twice on purpose. The check against fncText() ties a caption to
    // its entry in the text table, while the literal pins the English wording, so a wrong language
    // offset or an altered table entry cannot satisfy both.
    EXPECT_EQ(fw->windowTitle(), QStringLiteral("Trevio - V1.08 - "));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Virtual instruments"));
    EXPECT_EQ(fw->menuItem(QStringLiteral("mnuViewColorSetting"))->text(), QStringLiteral("&Color and print settings"));
    EXPECT_EQ(fw->menuItem(QStringLiteral("ctmInstNewQVBorla_2"))->text(), QStringLiteral("New QVBorla-2"));
}

// Without trevio.dat in the program folder start() returns FirstStart after one message. The
// language offset of 1000 serves as a tripwire: a start-up step that ran would have replaced it
// with 2000, as the test above shows.
TEST_F(StartupTest, MissingMarkerTellsTheUserAndEndsWithoutTouchingAnything) {
    QFile::remove(folder() + QStringLiteral("/trevio.dat"));
    g().iLanguageOffset = 1000;
    EXPECT_EQ(start(), StartResult::FirstStart);
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_EQ(ui().messages()[0].text, QStringLiteral("Data extracted! Please start again"));
    EXPECT_EQ(ui().messages()[0].title, QStringLiteral("First start"));
    EXPECT_EQ(ui().messages()[0].style, vbOKOnly);
    EXPECT_EQ(g().iLanguageOffset, 1000);           // no start-up step ran
    EXPECT_EQ(fw->tree()->topLevelItemCount(), 0);
    // Closing has to cope with a workspace whose start was broken off: the tree is still empty,
    // and neither the settings file nor a lock file may be found afterwards.
    fw->close();                                    // and no shutdown step either
    EXPECT_FALSE(QFile::exists(writableFile(QStringLiteral("Trevio.ini"))));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/run/trevio.lock")));
}

// The test plays the first copy by holding the lock file itself. The two seeded globals must
// survive, which shows that the lock is tried before start-up begins to reset the shared state.
TEST_F(StartupTest, SecondCopyEndsSilentlyBeforeChangingAnything) {
    // QLockFile does not create missing directories, so the run folder has to exist before the
    // lock can be taken.
    QDir().mkpath(folder() + QStringLiteral("/run"));
    QLockFile other(folder() + QStringLiteral("/run/trevio.lock"));
    // A timeout of 0 makes tryLock() answer at once instead of waiting. If the test could not get
    // the lock, the refusal below would prove nothing.
    ASSERT_TRUE(other.tryLock(0));
    g().bUsbLatency = 9;
    g().iLanguageOffset = 1000;
    EXPECT_EQ(start(), StartResult::SecondInstance);
    EXPECT_TRUE(ui().shown().isEmpty());
    EXPECT_EQ(g().bUsbLatency, 9);
    EXPECT_EQ(g().iLanguageOffset, 1000);
    // Drops the refused workspace, so that the next start() begins afresh with the same folder and
    // a free lock.
    fw.reset();
    // Once the first copy has ended, the next start runs.
    other.unlock();
    EXPECT_EQ(start(), StartResult::Running);
}

// A second QLockFile on the same path acts as a probe: it fails while the workspace runs and
// succeeds directly after close(). The lock is thus given up by the shutdown, without waiting for
// the Framework object to be destroyed.
TEST_F(StartupTest, RunningWorkspaceHoldsTheLockUntilItEnds) {
    ASSERT_EQ(start(), StartResult::Running);
    QLockFile second(instanceLockPath());
    EXPECT_FALSE(second.tryLock(0));
    fw->close();
    EXPECT_TRUE(second.tryLock(0));
}

// The separator is held as a character code: 44 is the comma of the German locale, 46 the full
// stop of the English one. The locale is read during start-up, so each pass needs a new workspace.
TEST_F(StartupTest, DecimalSeparatorFollowsTheLocale) {
    const QLocale saved;
    for (auto [locale, expected] : {std::pair{QLocale::German, 44}, std::pair{QLocale::English, 46}}) {
        QLocale::setDefault(QLocale(locale));
        fw.reset();
        ASSERT_EQ(start(), StartResult::Running);
        EXPECT_EQ(g().bDecimalSeparator, expected);
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(saved);
}

TEST_F(StartupTest, ShutdownWritesNoProjectAndAsksNothing) {
    ASSERT_EQ(start(), StartResult::Running);
    const int entry = newWindow(QStringLiteral("QVDarvo"));
    ASSERT_GT(entry, 0);
    // Forgets the dialogs recorded so far, so that the emptiness check after close() speaks for
    // the shutdown alone.
    ui().clear();
    fw->close();
    flush();
    EXPECT_TRUE(ui().shown().isEmpty());
    // The fake windows log their calls as model, serial number and call. Finding the unload entry
    // shows that shutdown unloads an open child window properly instead of just destroying it with
    // its parent.
    EXPECT_TRUE(windowCalls().contains(QStringLiteral("QVDarvo#%1:unload").arg(test::windowSerial())));
}

// ---------------------------------------------------------------- debug switch

TEST_F(StartupTest, FifthBackgroundDoubleClickOpensTheDebugLog) {
    ASSERT_EQ(start(), StartResult::Running);
    fw->show();
    // The area is a scroll area, so clicks on its empty background arrive at the viewport and not
    // at the QMdiArea itself. The test sends them there to cover the route from the event to the
    // handler.
    QWidget* background = fw->mdiArea()->viewport();
    for (int i = 0; i < 4; ++i) QTest::mouseDClick(background, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(g().bHiddenClickCount, 4);
    EXPECT_FALSE(g().boDebugInfo);
    EXPECT_EQ(infoBoxShown, 0);
    QTest::mouseDClick(background, Qt::LeftButton, {}, QPoint(50, 50));
    // The fifth click both switches debugging on and sets the counter back to 0, so another five
    // clicks are needed to trigger the switch again.
    EXPECT_EQ(g().bHiddenClickCount, 0);
    EXPECT_TRUE(g().boDebugInfo);
    EXPECT_EQ(infoBoxShown, 1);
}

TEST_F(StartupTest, DebugLogWindowOpensInsideTheWorkspace) {
    Framework::setInfoBoxOpener({});
    ASSERT_EQ(start(), StartResult::Running);
    // Calls the handler directly, as the way from the mouse to the handler is covered by the test
    // above.
    for (int i = 0; i < 5; ++i) fw->MDIForm_DblClick();
    ASSERT_NE(infoBox(), nullptr);
    EXPECT_TRUE(fw->loadedWindows().contains(infoBox()));
    // The parent must be a QMdiSubWindow, which shows that the log was placed in the workspace
    // area and is not a separate top-level window.
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(infoBox()->parentWidget()), nullptr);
    // A second switch brings the same window to the front.
    InfoBox* first = infoBox();
    for (int i = 0; i < 5; ++i) fw->MDIForm_DblClick();
    EXPECT_EQ(infoBox(), first);
    // Closing a project unloads it with the other forms.
    fw->subProNew();
    // The answer must be queued before subProClose(), because the question is asked and answered
    // inside that call.
    ui().answerMessage(vbNo);
    fw->subProClose();
    flush();
    EXPECT_EQ(infoBox(), nullptr);
    // Closing the project also switches debugging off, so the flag does not outlive the log window
    // it belongs to.
    EXPECT_FALSE(g().boDebugInfo);
}

// Qt passes a mouse event that a widget ignores on to its parent, so a double click in a child
// window could travel up to the area's background. The counter must stay at 0 even so.
TEST_F(StartupTest, DoubleClickOnAChildWindowDoesNotCount) {
    ASSERT_EQ(start(), StartResult::Running);
    fw->show();
    const int entry = newWindow(QStringLiteral("QVFosca"));
    QWidget* window = g().InstrumentList[entry].oWindow;
    QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    // Moves the frame to the corner of the area, so that the click position inside the window lies
    // in the visible part.
    frame->move(0, 0);
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(g().bHiddenClickCount, 0);
}

// The count lives in the globals and the Framework keeps no copy. After four clicks here, a fifth
// from elsewhere and the reset to 0, the next background click must count as 1; a private counter
// would have reached 5 and opened the log.
TEST_F(StartupTest, HiddenClickCounterIsSharedWithOtherSurfaces) {
    ASSERT_EQ(start(), StartResult::Running);
    for (int i = 0; i < 4; ++i) fw->MDIForm_DblClick();
    // Another surface (a window's toolbar strip) brings it to 5 and acts.
    ++g().bHiddenClickCount;
    ASSERT_EQ(g().bHiddenClickCount, 5);
    g().bHiddenClickCount = 0;
    fw->MDIForm_DblClick();
    EXPECT_EQ(g().bHiddenClickCount, 1);
    EXPECT_FALSE(g().boDebugInfo);
    EXPECT_EQ(infoBoxShown, 0);
}

// ---------------------------------------------------------------- window lists

TEST(WindowListsTest, KeyIndexReadsTheLeadingDigits) {
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // "20instQVArlen_2" gives 20 and the 2 at its end has no effect. Without a leading number the
    // result is 0, which cannot be mistaken for an entry because the entries used for windows
    // start at 1.
    const std::pair<const char*, int> cases[] = {{"3instQVDarvo", 3},   {"12instMeasure", 12}, {"3 FFT-Inst", 3},
                                                 {"instQVBorla", 0},    {"", 0},               {"Intrument_List", 0},
                                                 {"  7instQVFosca", 7}, {"20instQVArlen_2", 20}};
    for (auto [key, expected] : cases) EXPECT_EQ(fncKeyIndex(QLatin1String(key)), expected) << key;
}

// "QVBorla" is also contained in "1instQVBorla_2", so a search that tried the short name first
// would return the wrong model. The last cases show that the comparison respects upper and lower
// case, and that an unknown model or a measurement key gives a null pointer.
TEST(WindowListsTest, ModelFromKeyTestsTheLongerNamesFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {"1instQVBorla_2", "QVBorla_2"}, {"1instQVBorla", "QVBorla"},     {"2instQVDarvo_2", "QVDarvo_2"},
        {"2instQVDarvo", "QVDarvo"},     {"3instQVFosca", "QVFosca"},     {"4instQVElsin_2", "QVElsin_2"},
        {"5instQVCendo_2", "QVCendo_2"}, {"6instQVArlen_2", "QVArlen_2"}, {"7instqvdarvo", nullptr},
        {"8instQVZeta", nullptr},        {"9instMeasure", nullptr}};
    for (auto [key, model] : cases) {
        const ModelDescription* m = modelFromKey(QLatin1String(key));
        if (!model) {
            EXPECT_EQ(m, nullptr) << key;
        } else {
            // Guards the dereference in the next line; a missing model ends the test here with the
            // key in the message.
            ASSERT_NE(m, nullptr) << key;
            EXPECT_EQ(m->tag, QLatin1String(model)) << key;
        }
    }
}

class TreeTest : public test::WorkspaceTest {
protected:
    // The base set-up comes first, because start() belongs to it and works on what it prepares. A
    // fatal failure in SetUp() makes Google Test skip the test body, so the tests derived from
    // this class may rely on a running workspace.
    void SetUp() override {
        WorkspaceTest::SetUp();
        ASSERT_EQ(start(), StartResult::Running);
    }
};

// The roots' captions are shown whole in both languages, chosen in the
// language menu, with the workspace at its start size.
TEST_F(TreeTest, TheRootsCaptionsFitThePaneInBothLanguages) {
    fw->show();
    QTreeWidget* tree = fw->tree();
    // The workspace starts in English, so this order covers the change in both directions, and
    // German a second time after a change back.
    for (const char* item : {"mnul_deutsch", "mnul_english", "mnul_deutsch"}) {
        fw->menuItem(QLatin1String(item))->trigger();
        QCoreApplication::processEvents();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* root = tree->topLevelItem(i);
            SCOPED_TRACE(std::string(item) + " \"" + root->text(0).toStdString() + "\"");
            const QRect shown = tree->visualItemRect(root);
            // The first check catches a caption with less room than its size hint asks for, the
            // second one that runs past the pane. QRect::right() is the last pixel inside the
            // rectangle, hence the width less 1.
            EXPECT_GE(shown.width(), tree->sizeHintForIndex(tree->indexFromItem(root)).width());
            EXPECT_LE(shown.right(), tree->viewport()->width() - 1);
        }
    }
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QString::fromUtf8(u8"Virtuelle Instrumente"));
    // Sets the shared offset back to the English value that start-up uses, because the loop ends
    // in German.
    g().iLanguageOffset = 2000;
}

// Entries 1 and 3 are taken merely by giving them a key, since a non-empty sKey is what marks an
// entry as used. New must then choose 2, reset its serial port settings and leave the interface
// choice, address and serial number as they were.
TEST_F(TreeTest, NewTakesTheFirstFreeEntryAndBindsItsWindow) {
    fw->subProNew();
    g().InstrumentList[1].sKey = QStringLiteral("1instQVDarvo");
    g().InstrumentList[3].sKey = QStringLiteral("3instQVDarvo");
    // Entry 2 held an Ethernet instrument before: its interface choice stays.
    InstListEntry& e = g().InstrumentList[2];
    e.bInterfaceMode = kInterfaceEthernet;
    e.sIPAdress = QStringLiteral("192.0.2.7");
    e.sSerialNo = QStringLiteral("SN77");
    e.bComPort = 9;
    e.lBaudrate = 9600;
    e.boCtsRts = false;
    e.lIPPort = 1234;
    e.bDataBits = 7;
    // A leftover request for a view-only window. The New command must not pass it on, which the
    // check of boViewOnly below confirms.
    g().boViewOnlyRequest = true;

    fw->ctmInstNewQVDarvo_2_Click();
    // The key is the entry number, "inst" and the model's tag: entry 2 and QVDarvo_2 give
    // "2instQVDarvo_2". fncKeyIndex() and modelFromKey() take the two parts out again, so the
    // format has to match what they read.
    EXPECT_EQ(e.sKey, QStringLiteral("2instQVDarvo_2"));
    EXPECT_EQ(e.sNodeText, QStringLiteral("2 ") + fncText(300));
    QTreeWidgetItem* item = node(QStringLiteral("2instQVDarvo_2"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), node(QStringLiteral("Intrument_List")));
    EXPECT_TRUE(item->parent()->isExpanded());
    EXPECT_EQ(item->text(0), e.sNodeText.trimmed());
    auto* window = fake(e.oWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->modelName(), QStringLiteral("QVDarvo_2"));
    EXPECT_FALSE(window->boViewOnly);
    EXPECT_EQ(window->iInstListIndex, 2);
    EXPECT_EQ(window->windowTitle(), e.sNodeText.trimmed());
    EXPECT_TRUE(window->isVisibleTo(fw.get()));
    EXPECT_EQ(e.bComPort, 2);
    EXPECT_EQ(e.lBaudrate, 115200);
    EXPECT_EQ(e.bDataBits, 8);
    EXPECT_EQ(e.bParity, 0);
    EXPECT_EQ(e.bStopBits, 0);
    EXPECT_FALSE(e.boXonXoff);
    EXPECT_TRUE(e.boCtsRts);
    EXPECT_EQ(e.lIPPort, 50000);
    EXPECT_EQ(e.bInterfaceMode, kInterfaceEthernet);
    EXPECT_EQ(e.sIPAdress, QStringLiteral("192.0.2.7"));
    EXPECT_EQ(e.sSerialNo, QStringLiteral("SN77"));
    // Set-up is the last call, after the window exists.
    EXPECT_TRUE(windowCalls().last().endsWith(QStringLiteral(":setup 2")));
}

// Combines the started workspace with a ModelId parameter, so the test below runs once per model,
// with a new workspace each time.
class TreeEveryModel : public TreeTest, public ::testing::WithParamInterface<ModelId> {};

TEST_P(TreeEveryModel, NewGivesTheKeySuffixAndNodeText) {
    // The model's text of the node: 0 for the fixed " QVBorla".
    const std::map<QString, int> nodeText = {{"QVDarvo", 100},   {"QVDarvo_2", 300}, {"QVBorla", 0},
                                             {"QVBorla_2", 600}, {"QVFosca", 500},   {"QVArlen_2", 640},
                                             {"QVCendo_2", 620}, {"QVElsin_2", 630}};
    const QString tag = model(GetParam()).tag;
    fw->subProNew();
    const int entry = newWindow(tag);
    ASSERT_GT(entry, 0);
    const InstListEntry& e = g().InstrumentList[entry];
    EXPECT_EQ(e.sKey, QString::number(entry) + QStringLiteral("inst") + tag);
    EXPECT_TRUE(e.sKey.contains(QStringLiteral("instQV")));
    // at() throws for a tag that is not in the map, so a model added without its text number fails
    // here instead of being compared with a default of 0.
    const int text = nodeText.at(tag);
    // QVBorla is the exception with a fixed text: entry 1 becomes "1 QVBorla". The other models
    // take their text from the table, so QVDarvo in entry 1 becomes "1 " followed by fncText(100).
    EXPECT_EQ(e.sNodeText, QString::number(entry) + (text == 0 ? QStringLiteral(" QVBorla")
                                                                : QLatin1Char(' ') + fncText(text)));
    EXPECT_EQ(fake(e.oWindow)->modelName(), tag);
}

INSTANTIATE_TEST_SUITE_P(AllModels, TreeEveryModel, test::everyModel(), test::modelName);

TEST_F(TreeTest, TwentyWindowsAreTheMaximum) {
    fw->subProNew();
    // Fills entries 1 to 20. No message may appear up to here, so the limit is neither reached
    // early nor reported with the last window that still fits.
    for (int i = 1; i <= 20; ++i) fw->ctmInstNewQVFosca_Click();
    EXPECT_TRUE(ui().messages().isEmpty());
    const int children = node(kInstrumentRootKey)->childCount();
    fw->ctmInstNewQVBorla_Click();
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_EQ(ui().messages()[0].text, QStringLiteral("Maximum Files selected"));
    EXPECT_TRUE(ui().messages()[0].title.isEmpty());
    EXPECT_EQ(node(kInstrumentRootKey)->childCount(), children);
    EXPECT_EQ(children, 20);
    // The refused QVBorla must not have overwritten an existing entry, so each key still has to
    // name QVFosca.
    for (int i = 1; i <= 20; ++i) EXPECT_TRUE(g().InstrumentList[i].sKey.contains(QStringLiteral("QVFosca")));
}

TEST_F(TreeTest, ModelWithoutWindowLeavesTheEntryFree) {
    // Replaces the model's factory with one that yields no window. The New command then has to
    // report it and leave neither a key nor a tree node behind, or the entry would be blocked for
    // later windows.
    registerChildWindow(QStringLiteral("QVElsin_2"), [] { return static_cast<QWidget*>(nullptr); });
    fw->subProNew();
    fw->ctmInstNewQVElsin_2_Click();
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Instrument is not supported by this Version")});
    EXPECT_TRUE(g().InstrumentList[1].sKey.isEmpty());
    EXPECT_EQ(node(kInstrumentRootKey)->childCount(), 0);
}

TEST_F(TreeTest, CloseCommandsUnloadTheWindowOfTheSelectedNode) {
    const int entry = newWindow(QStringLiteral("QVBorla"));
    // QPointer turns null when its widget is deleted, which lets the test observe the deletion
    // without touching freed memory.
    QPointer<QWidget> window = g().InstrumentList[entry].oWindow.data();
    ASSERT_TRUE(fw->selectNode(g().InstrumentList[entry].sKey));
    fw->ctmInstClose_Click();
    flush();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(g().InstrumentList[entry].sKey.isEmpty());
    // The key is built anew from the entry number, because the entry's own sKey is empty by now.
    EXPECT_EQ(node(QStringLiteral("%1instQVBorla").arg(entry)), nullptr);
    EXPECT_TRUE(ui().messages().isEmpty());
    // The entry is free again and the next New takes it.
    EXPECT_EQ(newWindow(QStringLiteral("QVDarvo")), entry);
}

// A window closed through the tree goes when the event loop next runs; a
// workspace that ends before then (the program's end right after a close),
// another window still open, takes both windows with it, and their going
// touches nothing the workspace held.
TEST_F(TreeTest, TheWorkspaceEndsBeforeAClosedWindowHasGone) {
    const int entry = newWindow(QStringLiteral("QVBorla"));
    const QPointer<QWidget> closed = g().InstrumentList[entry].oWindow.data();
    const QPointer<QWidget> open = g().InstrumentList[newWindow(QStringLiteral("QVDarvo"))].oWindow.data();
    ASSERT_TRUE(open);
    ASSERT_TRUE(fw->selectNode(g().InstrumentList[entry].sKey));
    fw->ctmInstClose_Click();
    // Without this check the test could pass for the wrong reason: the closed window must still
    // exist here, waiting for the event loop, when the workspace is destroyed in the next step.
    ASSERT_FALSE(closed.isNull());
    fw.reset();
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(open.isNull());
}

TEST_F(TreeTest, RealInstrumentWindowOpensAndClosesThroughTheTree) {
    // Registers the real instrument windows in place of the fakes, so the cast to InstrumentWindow
    // below can succeed.
    registerInstrumentWindows();
    fw->show();
    const int entry = newWindow(QStringLiteral("QVDarvo"));
    ASSERT_EQ(entry, 1);
    QPointer<QWidget> window = g().InstrumentList[entry].oWindow.data();
    ASSERT_NE(qobject_cast<InstrumentWindow*>(window), nullptr);
    EXPECT_NE(node(QStringLiteral("1instQVDarvo")), nullptr);
    // Its information button writes its title line into the workspace's about box.
    auto* info = qobject_cast<InstrumentWindow*>(window)->control<QPushButton>(QStringLiteral("Command5"));
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info, Qt::LeftButton);
    ASSERT_NE(fw->aboutBox(), nullptr);
    EXPECT_EQ(fw->aboutBox()->titleLine(), QStringLiteral("QVDarvo   V1.04"));
    // The about box belongs to the workspace; the instrument window must not have created one of
    // its own as a child.
    EXPECT_EQ(window->findChild<QDialog*>(QStringLiteral("about")), nullptr);
    // Closing its frame runs the window's unload, which frees entry and node.
    qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
    flush();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(node(QStringLiteral("1instQVDarvo")), nullptr);
    EXPECT_TRUE(g().InstrumentList[entry].sKey.isEmpty());
    EXPECT_TRUE(ui().messages().isEmpty());
}

// In a workspace smaller than the windows' own size the area's placement
// would put them partly left of or above the visible area, or past its far
// edges; each opens inside it, as far as it fits.
TEST_F(TreeTest, NewWindowsTheDebugLogAndTheColourDialogOpenInsideTheVisibleArea) {
    registerInstrumentWindows();
    Framework::setInfoBoxOpener({});
    fw->resize(800, 560);
    fw->show();
    // Checks one frame against the visible area. The assertions return from the lambda only, so a
    // failure in one window does not keep the following ones from being checked, and the trace
    // names the window concerned.
    auto expectInside = [&](QWidget* window, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_NE(window, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
        const QSize area = fw->mdiArea()->viewport()->size();
        const QRect r = frame->geometry();
        EXPECT_GE(r.x(), 0);
        EXPECT_GE(r.y(), 0);
        // The far edge is tested only where the frame fits in that direction. A frame wider or
        // higher than the area cannot satisfy it, and then just its left and top edges have to be
        // inside.
        if (r.width() <= area.width()) {
            EXPECT_LE(r.right(), area.width() - 1);
        }
        if (r.height() <= area.height()) {
            EXPECT_LE(r.bottom(), area.height() - 1);
        }
    };
    // Several windows are opened without closing the earlier ones, because the position the area
    // proposes depends on the windows already there.
    for (int k = 0; k < 6; ++k) {
        const int entry = newWindow(QStringLiteral("QVDarvo"));
        expectInside(g().InstrumentList[entry].oWindow, "instrument window");
    }
    for (int i = 0; i < 5; ++i) fw->MDIForm_DblClick();
    expectInside(infoBox(), "debug log");
    fw->mnuViewColorSetting_Click();
    expectInside(fw->colorDialog(), "colour dialog");
    EXPECT_TRUE(ui().messages().isEmpty());
}

// A workspace that reaches past the screen's edges (as a window system may
// leave it at the start): a new window of every model, and a second one
// beside the first, lies wholly inside what the screen shows of the area.
TEST_F(TreeTest, NewWindowsOpenWhollyInsideWhatTheScreenShowsOfTheArea) {
    registerInstrumentWindows();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    fw->show();
    // Hangs the workspace over three screen edges: 250 pixels past the left, 300 - 250 = 50 past
    // the right, and 200 past the bottom, as it is as high as the screen but starts 200 lower.
    fw->setGeometry(screen.left() - 250, screen.top() + 200, screen.width() + 300, screen.height());
    QCoreApplication::processEvents();
    QWidget* viewport = fw->mdiArea()->viewport();
    // Maps the screen's corner into the viewport's coordinates and intersects the result with the
    // viewport. The frames are children of the viewport, so their geometry() can be compared with
    // this rectangle directly.
    const QRect shown = viewport->rect() & QRect(viewport->mapFromGlobal(screen.topLeft()), screen.size());
    auto expectInside = [&](int entry) {
        ASSERT_GT(entry, 0);
        QWidget* window = g().InstrumentList[entry].oWindow;
        ASSERT_NE(window, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
        // If the shown part were smaller than the frame, no position could pass the check below,
        // so that case is reported separately.
        ASSERT_GE(shown.width(), frame->width());
        ASSERT_GE(shown.height(), frame->height());
        EXPECT_TRUE(shown.contains(frame->geometry()))
            << "frame at " << frame->x() << "," << frame->y() << " size " << frame->width() << " x "
            << frame->height() << "; shown " << shown.x() << "," << shown.y() << " " << shown.width() << " x "
            << shown.height();
    };
    for (ModelId id : kAllModels) {
        SCOPED_TRACE(model(id).tag.toStdString());
        const int entry = newWindow(model(id).tag);
        expectInside(entry);
        // Unloads the window before the next model is opened, so each model is placed in an
        // otherwise empty area. The pair of windows that share the area follows after the loop.
        fw->unloadWindow(g().InstrumentList[entry].oWindow);
        flush();
    }
    SCOPED_TRACE("a second QVDarvo");
    const int first = newWindow(QStringLiteral("QVDarvo"));
    const int second = newWindow(QStringLiteral("QVDarvo"));
    expectInside(first);
    expectInside(second);
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(TreeTest, OpenMeasurementAsksForTheFileFirstThenForAFreeEntry) {
    fw->subProNew();
    // No file answer has been queued, so the dialog counts as cancelled. One recorded dialog in
    // total means that no message follows a cancelled choice.
    fw->ctmOpen_Click();  // cancelled
    ASSERT_EQ(ui().shown().size(), 1);
    EXPECT_EQ(ui().shown()[0].kind, RecordedDialog::OpenFile);
    EXPECT_EQ(ui().shown()[0].title, QStringLiteral("Load measurements / settings"));
    EXPECT_EQ(ui().shown()[0].filter, QStringLiteral("Measurements (*.mes) | *.mes"));
    EXPECT_EQ(ui().shown()[0].text, QStringLiteral("*.mes"));
    ui().clear();
    // Marks the 20 measurement entries as used by their keys alone; no windows are needed for the
    // search for a free entry.
    for (int i = 1; i <= 20; ++i) g().MeasurementList[i].sKey = QStringLiteral("%1instMeasure").arg(i);
    ui().answerFile(folder() + QStringLiteral("/a.mes"));
    fw->ctmOpen_Click();
    // The file dialog still appears although no entry is free, and the refusal comes second.
    // Looking for an entry first would give one dialog here.
    EXPECT_EQ(ui().shown().size(), 2);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("Maximum Files selected")});
}

TEST_F(TreeTest, MeasurementFilesThatCannotBeReadAreRefused) {
    fw->subProNew();
    // The two accepted spellings are all lower and all upper case. "x.Mes" is refused by its name
    // just like "x.set", before its content matters.
    for (const char* name : {"x.Mes", "x.mes", "x.MES", "x.set"}) {
        const QString path = folder() + QLatin1Char('/') + QLatin1String(name);
        test::writeFileBytes(path, QByteArray("not a measurement"));
        ui().clear();
        ui().answerFile(path);
        fw->ctmOpen_Click();
        ASSERT_EQ(ui().messages().size(), 1) << name;
        // A name of the measurement type is read and found to be no
        // measurement; another name is refused as it stands.
        const bool measurementName = path.endsWith(QLatin1String("mes")) || path.endsWith(QLatin1String("MES"));
        if (measurementName) {
            EXPECT_EQ(ui().messages()[0].text,
                      "The file is damaged or is not a measurement file that this program can read:\n" + path);
            EXPECT_EQ(ui().messages()[0].title, QStringLiteral("Load measurements / settings")) << name;
        } else {
            EXPECT_EQ(ui().messages()[0].text, QStringLiteral("Bad filename or filetype")) << name;
            EXPECT_EQ(ui().messages()[0].title, QStringLiteral("Save measurements / settings")) << name;
        }
        // After either refusal the first entry must still be free, the tree without a measurement
        // node, and the busy state ended even though the load broke off.
        EXPECT_TRUE(g().MeasurementList[1].sKey.isEmpty()) << name;
        EXPECT_EQ(node(kMeasurementRootKey)->childCount(), 0) << name;
        EXPECT_FALSE(ui().busy());
    }
}

// The node's key has no number, so fncKeyIndex() gives 0 and there is no entry whose window could
// be closed. Both close commands must say so instead of acting on another window.
TEST_F(TreeTest, CloseOnAKeyWithoutNumberCannotFindTheWindow) {
    fw->subProNew();
    fw->addTreeNode(kInstrumentRootKey, QStringLiteral("instQVDarvo"), QStringLiteral("odd"), kPicWindow);
    fw->selectNode(QStringLiteral("instQVDarvo"));
    fw->ctmInstClose_Click();
    fw->ctmClose_Click();
    EXPECT_EQ(messageTexts(), (QStringList{QStringLiteral("Can't find Window"), QStringLiteral("Can't find Window")}));
}

TEST_F(TreeTest, RightClickMenuFollowsTheSelectedNode) {
    fw->subProNew();
    const int entry = newWindow(QStringLiteral("QVDarvo"));
    g().MeasurementList[4].sKey = QStringLiteral("4instMeasure");
    fw->addTreeNode(kMeasurementRootKey, QStringLiteral("4instMeasure"), QStringLiteral("4 a.mes"), kPicWindow);
    // An FFT node hangs below its instrument and has the key form "1 FFT-Inst". It also starts
    // with the entry number, so the menu choice cannot go by the number alone.
    fw->addTreeNode(QStringLiteral("%1instQVDarvo").arg(entry), QStringLiteral("%1 FFT-Inst").arg(entry),
                    QStringLiteral("FFT"), kPicFft);
    const std::pair<QString, const char*> cases[] = {
        {kMeasurementRootKey, "ctmMeasMainoptionen"},
        {QStringLiteral("4instMeasure"), "ctmMeasChildoptionen"},
        {kInstrumentRootKey, "ctmInstMainoptionen"},
        {QStringLiteral("%1instQVDarvo").arg(entry), "ctmInstChildoptionen"},
        {QStringLiteral("%1 FFT-Inst").arg(entry), nullptr},
    };
    // Other buttons do nothing.
    fw->selectNode(kInstrumentRootKey);
    fw->TreeView1_MouseUp(Qt::LeftButton);
    EXPECT_EQ(fw->lastContextMenu(), nullptr);
    for (const auto& [key, menu] : cases) {
        ASSERT_TRUE(fw->selectNode(key));
        fw->TreeView1_MouseUp(Qt::RightButton);
        if (!menu) {
            // This case follows one that did open a menu, so the null pointer also shows that the
            // earlier menu is not reported again.
            EXPECT_EQ(fw->lastContextMenu(), nullptr) << key.toStdString();
            continue;
        }
        ASSERT_NE(fw->lastContextMenu(), nullptr) << key.toStdString();
        EXPECT_EQ(fw->lastContextMenu()->objectName(), QLatin1String(menu));
        fw->lastContextMenu()->close();
    }
    // The New items follow the design's order.
    QStringList names;
    for (QAction* a : fw->contextMenu(QStringLiteral("ctmInstMainoptionen"))->actions()) names << a->objectName();
    EXPECT_EQ(names, (QStringList{"ctmInstNewQVArlen_2", "ctmInstNewQVBorla", "ctmInstNewQVBorla_2",
                                  "ctmInstNewQVCendo_2", "ctmInstNewQVDarvo", "ctmInstNewQVDarvo_2",
                                  "ctmInstNewQVElsin_2", "ctmInstNewQVFosca"}));
}

TEST_F(TreeTest, RightMouseReleaseOnTheTreeOpensTheMenu) {
    fw->show();
    QTreeWidget* tree = fw->tree();
    const QRect rect = tree->visualItemRect(node(kInstrumentRootKey));
    // Item views take mouse events at their viewport. Sending a press and then a release there
    // covers the whole route, from selecting the root under the pointer to opening its menu.
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, rect.center());
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, rect.center());
    ASSERT_NE(fw->lastContextMenu(), nullptr);
    EXPECT_EQ(fw->lastContextMenu()->objectName(), QStringLiteral("ctmInstMainoptionen"));
    fw->lastContextMenu()->close();
}

TEST_F(TreeTest, DoubleClickRestoresAMinimisedWindowAndKeepsAMaximisedOne) {
    fw->show();
    const int a = newWindow(QStringLiteral("QVDarvo"));
    const int b = newWindow(QStringLiteral("QVBorla_2"));
    QWidget* frameA = g().InstrumentList[a].oWindow->parentWidget();
    QWidget* frameB = g().InstrumentList[b].oWindow->parentWidget();
    frameA->showMinimized();
    // Set so that the double click has something to clear: bringing up an instrument window must
    // end a pending view-only request.
    g().boViewOnlyRequest = true;
    fw->selectNode(g().InstrumentList[a].sKey);
    ASSERT_TRUE(frameA->isMinimized());
    fw->TreeView1_DblClick();
    EXPECT_FALSE(frameA->isMinimized());
    EXPECT_FALSE(frameA->isMaximized());
    EXPECT_FALSE(g().boViewOnlyRequest);
    EXPECT_EQ(fw->mdiArea()->activeSubWindow(), frameA);
    frameB->showMaximized();
    fw->selectNode(g().InstrumentList[b].sKey);
    fw->TreeView1_DblClick();
    // A maximised window is only activated. Restoring it unconditionally, as the minimised one
    // needs, would shrink it.
    EXPECT_TRUE(frameB->isMaximized());
    EXPECT_EQ(fw->mdiArea()->activeSubWindow(), frameB);
}

TEST_F(TreeTest, DoubleClickOnAnFftNodeBringsUpTheFftWindow) {
    fw->show();
    const int a = newWindow(QStringLiteral("QVDarvo"));
    // The FFT window is assembled by hand: its key and window go into the instrument's slot, and
    // its node goes below the instrument's. The double click needs these to get from the selected
    // key to the window.
    WindowSlot& slot = g().InstrumentList[a].FftWindowSlot;
    slot.sKey = QStringLiteral("%1 FFT-Inst").arg(a);
    QWidget* fft = createChildWindow(kFftWindowModel);
    slot.oWindow = fft;
    fw->addToWorkspace(fft, true);
    fw->addTreeNode(g().InstrumentList[a].sKey, slot.sKey, QStringLiteral("FFT"), kPicFft);
    // Works only after addToWorkspace(), which gives the window the frame that parentWidget()
    // returns here.
    fft->parentWidget()->showMinimized();
    g().boViewOnlyRequest = false;
    fw->selectNode(slot.sKey);
    fw->TreeView1_DblClick();
    EXPECT_FALSE(fft->parentWidget()->isMinimized());
    // The reverse of an instrument node: an FFT node sets the view-only request, and an instrument
    // node clears it.
    EXPECT_TRUE(g().boViewOnlyRequest);
    // A root does nothing.
    fw->selectNode(kInstrumentRootKey);
    g().boViewOnlyRequest = false;
    fw->TreeView1_DblClick();
    EXPECT_FALSE(g().boViewOnlyRequest);
}

TEST_F(TreeTest, LabelEditTrimsAndRenamesTheWindow) {
    fw->show();
    const int entry = newWindow(QStringLiteral("QVFosca"));
    const QString key = g().InstrumentList[entry].sKey;
    QTreeWidgetItem* item = node(key);
    fw->selectNode(key);
    // Edit the label as the user does: open the editor, type, press Enter.
    fw->tree()->editItem(item);
    // The tree creates the line edit when editing starts, so it can be looked up as a child only
    // after editItem().
    auto* editor = fw->tree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("   Bench scope  "));
    QTest::keyClick(editor, Qt::Key_Return);
    flush();
    // The trimmed text has to arrive in three places: the node, the list entry and the window's
    // title. If one were left out, the tree and the window would show different names.
    EXPECT_EQ(item->text(0), QStringLiteral("Bench scope"));
    EXPECT_EQ(g().InstrumentList[entry].sNodeText, QStringLiteral("Bench scope"));
    EXPECT_EQ(g().InstrumentList[entry].oWindow->windowTitle(), QStringLiteral("Bench scope"));
}

TEST_F(TreeTest, RootsAndFftNodesCannotBeRenamed) {
    fw->show();
    const int entry = newWindow(QStringLiteral("QVFosca"));
    fw->addTreeNode(g().InstrumentList[entry].sKey, QStringLiteral("%1 FFT-Inst").arg(entry), QStringLiteral("FFT"),
                    kPicFft);
    for (const QString& key : {kInstrumentRootKey, kMeasurementRootKey, QStringLiteral("%1 FFT-Inst").arg(entry)}) {
        fw->selectNode(key);
        // The handler's answer is checked first, then its effect: no line edit may exist after
        // editItem() on such a node.
        EXPECT_FALSE(fw->TreeView1_BeforeLabelEdit()) << key.toStdString();
        fw->tree()->editItem(node(key));
        EXPECT_EQ(fw->tree()->findChild<QLineEdit*>(), nullptr) << key.toStdString();
    }
    fw->selectNode(g().InstrumentList[entry].sKey);
    // The counter-check with an instrument node. Without it, a handler that refused every node
    // would pass.
    EXPECT_TRUE(fw->TreeView1_BeforeLabelEdit());
}

TEST_F(TreeTest, SplitterMovesOnlyWithinItsLimits) {
    fw->resize(1200, 700);
    fw->show();
    QWidget* pane = fw->leftPane();
    const int start = pane->width();
    // The design width, or wider where a root's caption needs more room.
    ASSERT_GE(start, 2640 / 15);
    // A press away from the right edge does not start a drag.
    QTest::mousePress(pane, Qt::LeftButton, {}, QPoint(start - 10, 300));
    EXPECT_FALSE(g().boSplitterDrag);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(start - 10, 300));
    // Near the edge it does; the pane follows the pointer.
    QTest::mousePress(pane, Qt::LeftButton, {}, QPoint(start - 3, 300));
    EXPECT_TRUE(g().boSplitterDrag);
    // The move is built by hand because it has to carry the held left button, which
    // QTest::mouseMove() offers no argument for. A move event names no button of its own, hence
    // Qt::NoButton before the set of held buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 300), pane->mapToGlobal(QPointF(250, 300)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pane, &move);
    EXPECT_EQ(pane->width(), 250);
    // The tree leaves 5 pixels free at the right edge, where the pane itself receives the press: a
    // pane of 250 gives a tree of 245.
    EXPECT_EQ(fw->tree()->width(), 250 - 5);
    // Below 2000 twips or beyond half the window: no change.
    for (int x : {120, 700}) {
        QMouseEvent out(QEvent::MouseMove, QPointF(x, 300), pane->mapToGlobal(QPointF(x, 300)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane, &out);
        EXPECT_EQ(pane->width(), 250) << x;
    }
    QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(250, 300));
    EXPECT_FALSE(g().boSplitterDrag);
}

}  // namespace
}  // namespace trevio
