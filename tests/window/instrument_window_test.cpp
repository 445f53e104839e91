// The instrument window of each model: its controls and tabs, the binding to
// a list entry, the layout, the hidden counter, the toolbar's manual and
// information buttons, the unload and a close while an action is running.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <memory>

#include "core/ChildWindow.h"
#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/Twips.h"
#include "link/Connection.h"
#include "link/SerialPort.h"
#include "link/USB_Routines.h"
#include "strings/StringTable.h"
#include "support/ErrorLogFile.h"
#include "support/SimPort.h"
#include "support/TestD2xx.h"
#include "support/TestEnv.h"
#include "core/WindowHost.h"
#include "window/InstrumentWindow.h"
#include "window/WindowLink.h"

namespace trevio {
namespace {

// The tag must be one that findModel knows, because its result is dereferenced without a test.
// Tags are written with an underscore, as in QVDarvo_2, unlike the window titles with a hyphen.
const ModelDescription& profile(const char* tag) { return *findModel(QString::fromLatin1(tag)); }

// A fresh instrument entry as the workspace's "New" stores it.
void newEntry(int index, const QString& model) {
    // Fills an entry of the shared global list in place. For index 1 and QVDarvo the key becomes
    // "1instQVDarvo" and the node text "1 QVDarvo". Address, serial number, USB index and file
    // path are not touched, so a test that needs them sets them after this call and before
    // subFormDataSetup reads the entry.
    InstListEntry& e = g().InstrumentList[size_t(index)];
    e.sKey = QString::number(index) + "inst" + model;
    e.sNodeText = QString::number(index) + " " + model;
    e.bInterfaceMode = kInterfaceSerial;
    // Port 2 is the link between this entry and the rest of the tests: they look for the bound
    // line settings in ComPortTable[2], and each simulated instrument is attached to the same port
    // number.
    e.bComPort = 2;
    e.lBaudrate = 115200;
    e.bDataBits = 8;
    e.bParity = 0;
    e.bStopBits = 1;
    e.boXonXoff = false;
    e.boCtsRts = true;
    e.lIPPort = 50000;
}

// True when the plot's picture holds nothing but its background.
bool blankPicture(InstrumentWindow& w) {
    const QImage& image = w.plot()->picture();
    // A picture that was never made is not counted as blank. EXPECT_TRUE(blankPicture(w))
    // therefore also proves that the plot has a picture, while EXPECT_FALSE alone does not.
    if (image.isNull()) return false;
    const QRgb background = w.plot()->palette().color(QPalette::Base).rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) return false;
    return true;
}

// A point on the toolbar strip's own surface, between its buttons.
QPoint stripPoint(InstrumentWindow& w) { return QPoint(w.control("Command14")->x() - 6, 5); }

// The workspace as the windows see it: the tree's keys (removing one takes
// it and tells whether it was there) and the last about title shown.
struct FakeWorkspace : WindowHost {
    // A test puts the keys in here that the tree is to hold. Left empty, the fake answers false
    // for every key, which is how a node unknown to the workspace is played.
    QStringList keys;
    QStringList removed;
    QString aboutTitle;
    bool removeWindowNode(const QString& key) override {
        // The key is recorded before the lookup, so a request for a key the tree does not hold
        // shows up in the list as well.
        removed << key;
        return keys.removeAll(key) > 0;
    }
    void showWindowAbout(const QString& titleLine) override { aboutTitle = titleLine; }
    QWidget* openFftWindow(bool, int) override { return nullptr; }
};

// Fixture for the window tests. It starts without a workspace: windows see the fake one after a
// test has passed its address to setWindowHost. TearDown undoes the process-wide settings a test
// may have changed, so that one test cannot alter the next.
class WindowTest : public test::TrevioTest {
protected:
    void TearDown() override {
        // The host pointer may point at the workspace member of this fixture. It is taken back
        // first, so that nothing in the rest of the teardown can call into the fake or keep its
        // address after the fixture is gone.
        setWindowHost(nullptr);
        if (usbDriver_) fnc_USB_CloseDLL();
        // Tests that talk to a simulated port lower this global delay to 10 ms to run quickly.
        // Setting 300 here gives the next test the longer delay whatever the last one did.
        setSerialSettleMs(300);
        test::TrevioTest::TearDown();
    }
    // Loads the test D2XX driver; false when it was not built.
    bool loadUsbDriver() {
        // The order of the two conditions matters: the driver file is put in place only when the
        // test library is available. Either one failing returns false with usbDriver_ still false,
        // so TearDown has nothing to close.
        if (!test::TestD2xx::instance().available() || !test::placeDriver(QStringLiteral("libQVD2XX.so")))
            return false;
        // The result is kept in the member and not just returned, because TearDown decides by it
        // whether the driver has to be closed again.
        usbDriver_ = fnc_InitUSBFunctions();
        return usbDriver_;
    }
    FakeWorkspace workspace;

private:
    bool usbDriver_ = false;
};

// ------------------------------------------------------------ models and controls

struct ModelCase {
    // The tag serves three purposes: it is the name given to createChildWindow, the value
    // modelName must return, and the suffix of the test's name.
    const char* tag;
    const char* modelId;
    const char* title;
    int tabs;
    const char* manual;
    const char* infoTitle;
    // Compared as text with its blanks: some designs show "5" and others " 5", though the settings
    // record holds the number 5 in every model.
    const char* autoRefresh;
};

// One row for each model. QVFosca is the one with six tabs. QVDarvo and QVDarvo-2 share a manual,
// as do QVBorla and QVBorla-2, while the information titles differ in each row.
const ModelCase kModels[] = {
    {"QVDarvo", "QVDarvo (DEVELOP)#########", "QVDarvo", 5, "qvdarvo_eng.pdf", "QVDarvo   V1.04", "5"},
    {"QVDarvo_2", "QVDarvo-2 (DEVELOP)#########", "QVDarvo-2", 5, "qvdarvo_eng.pdf", "QVDarvo-2   V1.05", " 5"},
    {"QVBorla", "QVBorla (DEVELOP)#########", "QVBorla", 5, "qvborla_eng.pdf", "QVBorla   V1.04", "5"},
    {"QVBorla_2", "QVBorla-2 (DEVELOP)#########", "QVBorla-2", 5, "qvborla_eng.pdf", "QVBorla-2   V1.04", "5"},
    {"QVFosca", "QVFosca (DEVELOP)#########", "QVFosca", 6, "qvfosca_eng.pdf", "QVFosca   V1.05", " 5"},
    {"QVArlen_2", "QVArlen-2 (DEVELOP)#########", "QVArlen-2", 5, "qvarlen-2_eng.pdf", "QVArlen-2   V1.02", " 5"},
    {"QVCendo_2", "QVCendo-2 (DEVELOP)#########", "QVCendo-2", 5, "qvcendo-2_eng.pdf", "QVCendo-2   V1.02", " 5"},
    {"QVElsin_2", "QVElsin-2 (DEVELOP)#########", "QVElsin-2", 5, "qvelsin-2_eng.pdf", "QVElsin-2   V1.02", " 5"},
};

// GoogleTest finds this overload by its name and argument type and prints the tag for a failed
// case. Without it the report would show the raw bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.tag; }

class WindowEveryModel : public WindowTest, public ::testing::WithParamInterface<ModelCase> {};

// The window is made here by its tag through createChildWindow, after the registration, where the
// other tests construct InstrumentWindow directly. This is the path that checks the tag, the class
// and the child window interface together.
TEST_P(WindowEveryModel, LoadsWithItsTextsTabsManualAndInformation) {
    const ModelCase& m = GetParam();
    registerInstrumentWindows();
    std::unique_ptr<QWidget> widget(createChildWindow(m.tag));
    ASSERT_TRUE(widget);
    auto* w = qobject_cast<InstrumentWindow*>(widget.get());
    ASSERT_TRUE(w);
    EXPECT_EQ(asChildWindow(widget.get())->modelName(), m.tag);
    EXPECT_EQ(w->sModelId, m.modelId);
    EXPECT_EQ(w->windowTitle(), m.title);
    // QTabWidget counts hidden tabs too, so this is the number of tabs in the design. The loop
    // below finds which of them the user can see.
    EXPECT_EQ(w->tabs()->count(), m.tabs);
    // Only the plot tab and the connection tab are shown, the plot current.
    QStringList shown;
    for (int i = 0; i < w->tabs()->count(); ++i)
        if (w->tabs()->isTabVisible(i)) shown << w->tabs()->tabText(i);
    EXPECT_EQ(shown, (QStringList{"Signal", "Settings"}));
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
    EXPECT_EQ(w->control<QLineEdit>("txtAutoRefresh")->text(), m.autoRefresh);
    // The record starts with the whole record zoomed, the cursors on at
    // 100 and 300, and the 5 s auto-read period.
    const SettingsRecord& s = w->settings();
    EXPECT_EQ(s.lZoom_Start, 0);
    EXPECT_EQ(s.lZoom_Stop, 0);
    EXPECT_TRUE(s.boCursorOn);
    EXPECT_EQ(s.lCursorA_XPos, 100);
    EXPECT_EQ(s.lCursorB_XPos, 300);
    EXPECT_EQ(s.lAutoRefreshTime, 5);
    // The load fills the model's value tables: probe factors 1 to 1000 and
    // averages 2 to 512 in every model.
    EXPECT_EQ(w->modeTables().ProbeFactors.offered(), (QStringList{"1", "10", "100", "1000"}));
    EXPECT_EQ(w->modeTables().averageItems(),
              (QStringList{"2", "4", "8", "16", "32", "64", "128", "256", "512"}));
    EXPECT_EQ(w->sInstrumentInfo, "No Instrumentinfo");
    EXPECT_FALSE(w->boLinkOpen());
    EXPECT_TRUE(w->boWaitForData());

    // Drops what the load may have recorded, so that the counts of opened addresses and messages
    // below belong to the click on the manual button alone.
    ui().clear();
    // The manual has to exist in the program folder, since a missing one is answered with a
    // message and no address is opened. A bare PDF header is enough because nothing here reads the
    // content.
    test::writeFileBytes(programFolder() + "/" + m.manual, "%PDF-1.4\n");
    QTest::mouseClick(w->control<QPushButton>("Command4"), Qt::LeftButton);
    ASSERT_EQ(ui().openedUrls().size(), 1);
    EXPECT_EQ(ui().openedUrls()[0], QUrl::fromLocalFile(programFolder() + "/" + m.manual).toString());
    EXPECT_FALSE(ui().busy());
    EXPECT_TRUE(ui().messages().isEmpty());

    // The host is set just for the information button. With a workspace present the title goes to
    // showWindowAbout, and without one the window makes its own dialog, which the next test
    // covers.
    setWindowHost(&workspace);
    QTest::mouseClick(w->control<QPushButton>("Command5"), Qt::LeftButton);
    EXPECT_EQ(workspace.aboutTitle, m.infoTitle);
    // Withdrawn before the unique_ptr destroys the window at the end of the test, so the
    // destruction runs without a workspace.
    setWindowHost(nullptr);
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised test. The
// tags meet that, whereas the titles with their hyphens would not.
INSTANTIATE_TEST_SUITE_P(AllModels, WindowEveryModel, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST_F(WindowTest, InformationWithoutWorkspaceAboutBoxShowsThePlaceholderModeless) {
    g().iLanguageOffset = 1000;
    InstrumentWindow w(profile("QVFosca"));
    QTest::mouseClick(w.control<QPushButton>("Command5"), Qt::LeftButton);
    // No host is set in this test, so the dialog is a child of the window and is found by its
    // object name.
    auto* about = w.findChild<QDialog*>("about");
    ASSERT_TRUE(about);
    // A modeless dialog lets the click return at once, which is why the test can go on to look at
    // the label and close the dialog itself. A modal one would hold the click until somebody
    // closed it.
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->findChild<QLabel*>("Label1")->text(), "QVFosca   V1.05");
    about->close();
}

TEST_F(WindowTest, ManualFollowsTheLanguage) {
    // An offset of 1000 selects the German texts and 2000 the English ones. The same value picks
    // the ending of the manual's file name, here "_ger" in place of "_eng".
    g().iLanguageOffset = 1000;
    InstrumentWindow w(profile("QVFosca"));
    test::writeFileBytes(programFolder() + "/qvfosca_ger.pdf", "%PDF-1.4\n");
    QTest::mouseClick(w.control<QPushButton>("Command4"), Qt::LeftButton);
    ASSERT_EQ(ui().openedUrls().size(), 1);
    EXPECT_TRUE(ui().openedUrls()[0].endsWith("/qvfosca_ger.pdf"));
}

// A manual that is missing, or that nothing on the desktop opens, is told in
// one box that names the file and the folder, in the interface's language.
TEST_F(WindowTest, ManualThatCannotBeOpenedIsToldWithItsFileAndFolder) {
    // The messages show the folder with the separators of the platform, so the expected text has
    // to be built from the same form.
    const QString folder = QDir::toNativeSeparators(programFolder());
    struct Case { int offset; bool present; const char* expected; };
    const Case cases[] = {
        {2000, false, "The manual \"qvdarvo_eng.pdf\" was not found in the folder \"%1\"."},
        {1000, false, "Das Handbuch \"qvdarvo_ger.pdf\" wurde im Ordner \"%1\" nicht gefunden."},
        {2000, true, "The manual \"qvdarvo_eng.pdf\" in the folder \"%1\" could not be opened: no program for "
                     "viewing PDF files is set up."},
        {1000, true, "Das Handbuch \"qvdarvo_ger.pdf\" im Ordner \"%1\" konnte nicht geöffnet werden: Es ist kein "
                     "Programm zum Anzeigen von PDF-Dateien eingerichtet."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        g().iLanguageOffset = k.offset;
        const QString file = programFolder() + (k.offset == 1000 ? "/qvdarvo_ger.pdf" : "/qvdarvo_eng.pdf");
        // All four cases use the same program folder. Removing the file first makes sure that a
        // case with present = false does not find a manual from outside its own setup.
        QFile::remove(file);
        if (k.present) test::writeFileBytes(file, "%PDF-1.4\n");
        InstrumentWindow w(profile("QVDarvo"));
        ui().clear();
        if (k.present) ui().answerUrl(false);  // no desktop handler opens it
        QTest::mouseClick(w.control<QPushButton>("Command4"), Qt::LeftButton);
        const auto shown = ui().messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(k.expected).arg(folder));
        // A missing manual is noticed before the desktop is asked, so no address is recorded. A
        // manual that exists is handed over once, and the refusal of that call leads to the second
        // kind of message.
        EXPECT_EQ(ui().openedUrls().size(), k.present ? 1 : 0);
        EXPECT_FALSE(ui().busy());
        // These failures are told to the user and not logged: the box is the whole report, and the
        // log must stay without an entry.
        EXPECT_TRUE(test::errorLogEntries().isEmpty());
    }
}

// Controls the settings and refresh code of each design names, and controls a
// design must not have.
TEST_F(WindowTest, EveryNamedControlExistsOnItsTab) {
    // Controls that all eight designs must have. A name with a number in brackets, such as
    // "Option1(2)", is one element of a group, and the brackets are part of the name that
    // control() looks up.
    const QStringList common = {
        "Picture1", "SSTab1", "Picture2", "Image1", "lbAnalogMode", "lbCTMode", "Label1", "TxtBoxNotes", "Label7",
        "TxtBoxSettings", "Command1", "Command3", "Command8", "Command11", "Command16", "Command6", "Command7",
        "cbAutoSet", "ckAutoRead", "buWaitfortrigger", "imOutOfRange", "Command14", "Command4", "Command5",
        "Frame5", "Option1(0)", "Option1(1)", "Option1(2)", "Frame3", "Combo1", "Combo2", "Check1", "Command2",
        "Label4", "Label5", "Label6", "Label9", "Label10", "Frame2", "CoUSBPort", "Command13", "Command12",
        "lbUSB_Test", "Frame4", "Text1", "Text2", "coEthInfo", "Command15", "Command9", "Label2", "Label3",
        "Label8", "Frame1", "txtAutoRefresh", "lbAutoRefresh",
        "frmChA", "frmChB", "frmChAB", "frmScopeMode", "frmDisplay", "frmTimeBaseA", "frmTimeBaseB",
        "frmTriggerEdge", "frmTriggerMode", "frmTriggerVideo", "frmSaveRecall", "cbTimeDivA", "cbTimeDivB",
        "cbTimeBState", "ckChAOn", "ckChBOn", "ckChAInv", "ckChBInv", "ckProbeAutoA", "ckProbeAutoB",
        "cbChACoupling", "cbChBCoupling", "cbProbeA", "cbProbeB", "txtVoltDivA", "txtVoltDivB",
        "txtch1YposValue", "txtch2YposValue", "scCh1YPos", "scCh2YPos", "ckCHABWLim", "ckCHBBWLim",
        "ckCHBWLim", "ckXY", "ckAddCH1CH2", "opScopeMode(0)", "opScopeMode(1)", "opScopeMode(2)",
        "cbTriggerMode", "opTriggermode(0)", "opTriggermode(1)", "txtTriggerDelay", "cbReset",
        "cbTriggerSource", "cbTriggerSlope", "cbTriggerCoupling", "txtTriggerLevel", "opTriggerEdgeFilter(0)",
        "opTriggerEdgeFilter(1)", "opTriggerEdgeFilter(2)", "cbTriggerVideoSource", "cbTriggerVideoStandard",
        "cbTriggerVideoField", "cbTriggerVideoPolarity", "txtTriggerVideoLine", "ckDisplayTextState",
        "scTextInt", "scSignalInt", "scZoomInt", "lbSaveRecall", "txtSaveRecall", "udSaveRecall", "cbReadset",
        "cbSaveset"};
    // The zoom, acquire, math and reference controls. The QVDarvo, QVBorla and QVFosca designs
    // have them, and the three designs QVArlen_2, QVCendo_2 and QVElsin_2 must not.
    const QStringList zoomAcqMath = {
        "frmZoom", "cbZoom", "txtZoomPos", "cbZoomScale", "frmAcquire", "cbAcquireType", "cbAcquireAverage",
        "ckAcquirePeakdetect", "ckAcquireRealtime", "frmMath", "ckMathOn(0)", "ckMathOn(4)", "txtMathExpr(0)",
        "txtMathExpr(4)", "frmReference", "txtreference", "udReference", "cbReadRef", "cbSaveRef",
        "cbDisplayStyle", "ckTraceMaxPoints"};
    // Builds the eleven control names of each channel from..to. The frame and the on switch carry
    // a letter and the others the number: for n = 3 the letter is 'A' + 2 = 'C', giving "frmChC"
    // and "ckChCOn" next to "cbCH3Size". The mixed spellings "CH", "Ch" and "ch" are those of the
    // designs and must stay.
    auto logic = [](int from, int to) {
        QStringList l;
        for (int n = from; n <= to; ++n) {
            const QString N = QString::number(n);
            const QChar L(u'A' + n - 1);
            l << QString("frmCh%1").arg(L) << QString("ckCh%1On").arg(L) << "cbCH" + N + "Size"
              << "cbCH" + N + "Threshold" << "cbCH" + N + "Probe" << "ckProbeCH" + N + "Auto"
              << "txtCH" + N + "LogicThreholdU1" << "txtCH" + N + "LogicThreholdU2"
              << "txtCH" + N + "LogicThreholdU3" << "txtch" + N + "YposValue" << "scCh" + N + "YPos";
        }
        return l;
    };
    const QStringList logicTrigger = {"frmTriggerLogic", "cbTriggerLogicFunction", "cbTriggerLogicWhen",
                                      "opTriggermode(2)"};
    // opScopeMode(3) stands last on purpose. QVFosca must lack the eight names before it but does
    // have this one, so its row takes arlenOwn.mid(0, 8). Append new names with that cut in mind.
    const QStringList arlenOwn = {"frmTriggerB", "ckTriggerBState", "cbTriggerBSlope", "txtTriggerBLevel",
                                  "frmMagnify", "ckMagnifyOn", "txtHorPos", "scHoldOff", "opScopeMode(3)"};
    struct Case {
        const char* tag;
        QStringList has;
        QStringList hasNot;
    };
    // The second list matters as much as the first: it holds controls that belong to other
    // designs. QVBorla, for instance, must have no logic channels and no fourth scope mode, while
    // QVBorla_2 has the mode but still no logic channels.
    const Case cases[] = {
        {"QVDarvo", zoomAcqMath + logic(3, 4) + logicTrigger +
                        QStringList{"opTrgLogCh(0)", "opTrgLogCh(1)", "cbTrgLogCh(1)", "cbTrgLogCh(2)", "cbTrgLogCh(3)"},
         arlenOwn + logic(5, 6) + QStringList{"opCHAIMP(0)", "txtCHAOffset"}},
        {"QVDarvo_2", zoomAcqMath + logic(3, 4) + logicTrigger + QStringList{"opScopeMode(3)"}, logic(5, 6)},
        {"QVBorla", zoomAcqMath, logic(3, 4) + logicTrigger + QStringList{"opScopeMode(3)", "cbTrgLogCh(1)"}},
        {"QVBorla_2", zoomAcqMath + QStringList{"opScopeMode(3)"}, logic(3, 4) + logicTrigger},
        {"QVFosca", zoomAcqMath + logic(3, 6) + logicTrigger +
                        QStringList{"opCHAIMP(0)", "opCHAIMP(1)", "opCHBIMP(0)", "opCHBIMP(1)", "txtCHAOffset",
                                    "txtCHBOffset", "cbTrgLogCh(0)", "cbTrgLogCh(3)", "opScopeMode(3)"},
         QStringList{"opTrgLogCh(0)"} + arlenOwn.mid(0, 8)},
        {"QVArlen_2", arlenOwn + QStringList{"opTriggermode(2)"}, zoomAcqMath + logic(3, 4) +
                                                                  QStringList{"frmTriggerLogic"}},
        {"QVCendo_2", arlenOwn, zoomAcqMath + logic(3, 4)},
        {"QVElsin_2", arlenOwn, zoomAcqMath + logic(3, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        InstrumentWindow w(profile(c.tag));
        for (const QString& n : common + c.has) {
            QWidget* ctl = w.control(n);
            // An assertion and not an expectation, because the next line uses the pointer.
            ASSERT_TRUE(ctl) << n.toStdString();
            // Checks that the lookup name and the Qt object name agree to the letter, so findChild
            // with the same name reaches the same control.
            EXPECT_EQ(ctl->objectName(), n);
        }
        for (const QString& n : c.hasNot) EXPECT_FALSE(w.control(n)) << n.toStdString();
    }
}

TEST_F(WindowTest, ControlsStandOnTheirTabs) {
    // The tab index is counted from 0 and includes hidden tabs. QVFosca has one tab more, so its
    // trigger frame is on tab 3 where QVDarvo has it on 2, its connection frames are on 4 instead
    // of 3 and its notes on 5 instead of 4.
    struct Case { const char* tag; const char* control; int tab; };
    const Case cases[] = {
        {"QVDarvo", "frmChC", 1}, {"QVDarvo", "frmTriggerLogic", 2}, {"QVDarvo", "Frame3", 3},
        {"QVDarvo", "TxtBoxNotes", 4}, {"QVDarvo", "Picture2", 0}, {"QVFosca", "frmChE", 2},
        {"QVFosca", "frmMath", 1}, {"QVFosca", "frmTriggerLogic", 3}, {"QVFosca", "Frame4", 4},
        {"QVFosca", "TxtBoxSettings", 5}, {"QVArlen_2", "frmTriggerB", 2}, {"QVArlen_2", "frmMagnify", 2},
        {"QVArlen_2", "Frame2", 3},
    };
    for (const auto& c : cases) {
        InstrumentWindow w(profile(c.tag));
        QWidget* ctl = w.control(c.control);
        ASSERT_TRUE(ctl) << c.control;
        // The test asks for an ancestor and not for the direct parent, since most of these
        // controls sit inside frames on the tab page.
        EXPECT_TRUE(w.tabs()->widget(c.tab)->isAncestorOf(ctl)) << c.tag << " " << c.control;
    }
}

TEST_F(WindowTest, DesignStateOfTheToolbarAndFrames) {
    // The windows of this test are built but neither bound to an entry nor shown, so what is
    // checked is the state the design itself gives.
    InstrumentWindow darvo(profile("QVDarvo"));
    EXPECT_FALSE(darvo.control("Command7")->isEnabled());
    EXPECT_FALSE(darvo.control("Command8")->isEnabled());
    EXPECT_FALSE(darvo.control("Command11")->isEnabled());
    EXPECT_FALSE(darvo.control("Command3")->isEnabled());
    EXPECT_FALSE(darvo.control("cbReset")->isEnabled());
    // isHidden tells whether the control itself was hidden. isVisible would be false for every
    // control here, because the window has not been shown.
    EXPECT_TRUE(darvo.control("buWaitfortrigger")->isHidden());
    EXPECT_TRUE(darvo.control("frmChA")->isHidden());  // until the first settings refresh
    EXPECT_FALSE(darvo.control("frmMath")->isHidden());
    EXPECT_TRUE(darvo.control("ckCHABWLim")->isHidden());
    EXPECT_FALSE(darvo.control("ckCHBWLim")->isHidden());
    EXPECT_EQ(darvo.control<QComboBox>("Combo1")->count(), 16);
    // The sixteen ports are offered with none chosen. The choice is made by subFormDataSetup from
    // the port number in the entry.
    EXPECT_EQ(darvo.control<QComboBox>("Combo1")->currentIndex(), -1);
    QStringList rates;
    for (int i = 0; i < darvo.control<QComboBox>("Combo2")->count(); ++i)
        rates << darvo.control<QComboBox>("Combo2")->itemText(i);
    EXPECT_EQ(rates, (QStringList{"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_TRUE(darvo.control<QComboBox>("Combo2")->isEditable());
    EXPECT_FALSE(darvo.control("Option1(2)")->isEnabled());  // no USB driver

    InstrumentWindow borla(profile("QVBorla"));
    // The two designs differ here: the baud rate box of QVDarvo takes typed text, that of QVBorla
    // just the rates in its list.
    EXPECT_FALSE(borla.control<QComboBox>("Combo2")->isEditable());

    InstrumentWindow fosca(profile("QVFosca"));
    // QVFosca shows ckCHABWLim and hides ckCHBWLim, the reverse of QVDarvo above. Both controls
    // exist in both designs, so code may address either one.
    EXPECT_FALSE(fosca.control("ckCHABWLim")->isHidden());
    EXPECT_TRUE(fosca.control("ckCHBWLim")->isHidden());
    EXPECT_FALSE(fosca.control("opScopeMode(3)")->isEnabled());
    EXPECT_TRUE(fosca.control("txtCH3LogicThreholdU3")->isHidden());
    EXPECT_FALSE(fosca.control("txtCH4LogicThreholdU1")->isEnabled());
    EXPECT_TRUE(fosca.control("txtCH3LogicThreholdU1")->isEnabled());

    InstrumentWindow arlen(profile("QVArlen_2"));
    // These controls are present in this design and control() finds them, but they stay hidden.
    // Code shared by the models can therefore use them without asking for the model first.
    for (const char* n : {"Command8", "Command11", "Command16", "Command14", "ckAutoRead", "Frame1",
                          "opScopeMode(0)", "opScopeMode(3)", "opTriggermode(2)", "ckCHBWLim"})
        EXPECT_TRUE(arlen.control(n)->isHidden()) << n;

    // With the USB driver loaded the USB choice is offered.
    if (!loadUsbDriver()) GTEST_SKIP() << "test D2XX library not built";
    // A new window is needed, since darvo above was built while no driver was loaded. This part
    // stands last because the skip ends the test, and the checks before it have run by then.
    InstrumentWindow withUsb(profile("QVDarvo"));
    EXPECT_TRUE(withUsb.control("Option1(2)")->isEnabled());
}

TEST_F(WindowTest, ViewOnlyWindowShowsOnlyThePlot) {
    // The constructor takes the view-only request from this global flag. It is set for the one
    // construction and cleared right after, or each window made later would be view-only too.
    g().boViewOnlyRequest = true;
    InstrumentWindow w(profile("QVDarvo_2"));
    g().boViewOnlyRequest = false;
    EXPECT_TRUE(w.boViewOnly);
    w.resize(800, 600);
    w.show();
    QApplication::processEvents();
    for (int i = 1; i < w.tabs()->count(); ++i) EXPECT_FALSE(w.tabs()->isTabVisible(i)) << i;
    for (const char* n : {"Command6", "Command7", "Command1", "Command3", "ckAutoRead", "cbAutoSet"})
        EXPECT_TRUE(w.control(n)->isHidden()) << n;
    // Print stands at the strip's left edge.
    EXPECT_EQ(w.control("Command8")->x(), 0);
    EXPECT_TRUE(w.control<QPlainTextEdit>("TxtBoxNotes")->isReadOnly());
    EXPECT_EQ(w.control<QComboBox>("Combo1")->count(), 0);
    EXPECT_EQ(w.control<QComboBox>("Combo2")->count(), 0);
    // Binding keeps the number and touches nothing else.
    newEntry(3, "QVDarvo_2");
    // Entry 3 is a complete serial entry with port 2 and 115200 baud. That the port table still
    // shows 0 baud and the address box is empty afterwards proves that the binding of a view-only
    // window took nothing but the index.
    w.subFormDataSetup(3);
    EXPECT_EQ(w.iInstListIndex, 3);
    EXPECT_EQ(g().ComPortTable[2].lBaudrate, 0);
    EXPECT_EQ(w.control<QLineEdit>("Text1")->text(), "");
    // The five hidden clicks show "Set scope", still disabled.
    for (int i = 0; i < 5; ++i) QTest::mouseClick(w.control("Picture1"), Qt::LeftButton, {}, stripPoint(w));
    EXPECT_FALSE(w.control("Command7")->isHidden());
    EXPECT_FALSE(w.control("Command7")->isEnabled());
}

// ------------------------------------------------------------ binding

TEST_F(WindowTest, NewWindowIsBoundToItsFreshEntry) {
    newEntry(1, "QVDarvo");
    InstrumentWindow w(profile("QVDarvo"));
    // The binding reads the entry, fills the connection controls from it, enables the group of the
    // chosen interface and copies the line settings to the port table. It opens nothing: boInUse
    // stays false below.
    w.subFormDataSetup(1);
    EXPECT_EQ(w.iInstListIndex, 1);
    EXPECT_EQ(w.control<QComboBox>("Combo1")->currentText(), "2");
    EXPECT_EQ(w.control<QComboBox>("Combo2")->currentText(), "115200");
    EXPECT_TRUE(w.control<QCheckBox>("Check1")->isChecked());
    EXPECT_TRUE(w.control<QRadioButton>("Option1(0)")->isChecked());
    EXPECT_EQ(w.control<QLineEdit>("Text1")->text(), "192.168.10.10");
    EXPECT_EQ(w.control<QLineEdit>("Text2")->text(), "50000");
    // The address box above shows a preset because the entry has none. The preset is for display:
    // the binding does not write it back into the entry.
    EXPECT_TRUE(g().InstrumentList[1].sIPAdress.isEmpty());
    for (const char* n : {"Frame3", "Combo1", "Command2"}) EXPECT_TRUE(w.control(n)->isEnabled()) << n;
    for (const char* n : {"Frame2", "CoUSBPort", "Frame4", "Text1", "Command15"})
        EXPECT_FALSE(w.control(n)->isEnabled()) << n;
    // The index is the entry's bComPort and not its place in the instrument list, which is 1 here.
    const ComPortEntry& port = g().ComPortTable[2];
    EXPECT_EQ(port.lBaudrate, 115200);
    EXPECT_EQ(port.bDataBits, 8);
    EXPECT_TRUE(port.boCtsRts);
    EXPECT_FALSE(port.boInUse);
    EXPECT_EQ(w.control<QComboBox>("CoUSBPort")->property("choiceText").toString(), "   ---");
}

TEST_F(WindowTest, EthernetEntryEnablesTheEthernetGroup) {
    newEntry(2, "QVFosca");
    // The mode is changed before subFormDataSetup, which decides by it which group is enabled. The
    // serial settings from newEntry remain in the entry, yet the serial frame is disabled.
    g().InstrumentList[2].bInterfaceMode = kInterfaceEthernet;
    g().InstrumentList[2].sIPAdress = "127.0.0.5";
    g().InstrumentList[2].lIPPort = 5025;
    InstrumentWindow w(profile("QVFosca"));
    w.subFormDataSetup(2);
    EXPECT_TRUE(w.control<QRadioButton>("Option1(1)")->isChecked());
    EXPECT_TRUE(w.control("Frame4")->isEnabled());
    EXPECT_FALSE(w.control("Frame3")->isEnabled());
    EXPECT_EQ(w.control<QLineEdit>("Text1")->text(), "127.0.0.5");
    EXPECT_EQ(w.control<QLineEdit>("Text2")->text(), "5025");
}

struct Device { const char* name; const char* serial; };
// One row of the USB test. The devices are written to the device table in their order,
// storedSerial is what the entry holds before the binding, and index, serial, items and choice are
// what the entry and the list box must show afterwards.
struct UsbCase {
    const char* title;
    const char* model;
    std::vector<Device> devices;
    const char* storedSerial;
    int index;
    const char* serial;
    QStringList items;
    const char* choice;
};

TEST_F(WindowTest, UsbDeviceOfTheModelIsAdoptedBySerialNumber) {
    // A device is offered when its name fits the window's model, and it keeps its row number in
    // the table: of three devices with a QVBORLA in row 1, a QVDarvo window lists "USB: 0" and
    // "USB: 2". A stored serial that matches wins, otherwise the first fitting device is taken. In
    // the rows with a match the choice has two blanks after the colon, the list item one.
    const UsbCase cases[] = {
        {"serial match, last of two", "QVFosca", {{"QVFOSCA", "1111"}, {"QVFOSCA", "2222"}}, "2222", 1, "2222",
         {"USB: 0 -> QVFOSCA  SN: 1111", "USB: 1 -> QVFOSCA  SN: 2222"}, "USB:  1 -> QVFOSCA  SN: 2222"},
        {"no match: first adopted", "QVDarvo", {{"QVDARVO", "1111"}, {"QVBORLA", "3333"}, {"QVDARVO", "2222"}},
         "9999", 0, "1111", {"USB: 0 -> QVDARVO  SN: 1111", "USB: 2 -> QVDARVO  SN: 2222"},
         "USB: 0 -> QVDARVO  SN: 1111"},
        {"containment: QVBorla device in QVBorla-2 window", "QVBorla_2", {{"QVBORLA", "77"}}, "", 0, "77",
         {"USB: 0 -> QVBORLA  SN: 77"}, "USB: 0 -> QVBORLA  SN: 77"},
        {"no device, stored serial kept", "QVDarvo", {}, "4711", 0, "4711", {}, "USB: 0 ->   SN: 4711"},
        {"empty model name matches nothing", "QVDarvo", {{"", "12"}}, "", 0, "", {}, "   ---"},
        {"text serials compare as text", "QVElsin_2", {{"QVELSIN-2", "AB12"}, {"QVELSIN-2", "CD34"}}, "CD34", 1,
         "CD34", {"USB: 0 -> QVELSIN-2  SN: AB12", "USB: 1 -> QVELSIN-2  SN: CD34"}, "USB:  1 -> QVELSIN-2  SN: CD34"},
        {"no device, stored text serial kept", "QVDarvo", {}, "FT4711", 0, "FT4711", {}, "USB: 0 ->   SN: FT4711"},
        {"no device, the 0 a search leaves", "QVDarvo", {}, "0", 0, "0", {}, "   ---"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Clears the device table and the entries of the row before. Otherwise a row without
        // devices would still meet the names and serials of its predecessor.
        resetGlobal();
        for (size_t k = 0; k < c.devices.size(); ++k) {
            g().UsbDeviceTable[k].sInstrumentName = c.devices[k].name;
            g().UsbDeviceTable[k].sInstrumentSN = c.devices[k].serial;
        }
        // This is the highest index in use and not a count: three devices give 2, and an empty
        // table gives -1.
        g().lUsbMaxIndex = int32_t(c.devices.size()) - 1;
        // An entry that uses USB takes the device up; one of another
        // interface keeps the instrument that interface recorded, and its
        // disabled list offers the devices without a choice.
        for (const uint8_t mode : {kInterfaceUsb, kInterfaceEthernet}) {
            SCOPED_TRACE(int(mode));
            newEntry(4, c.model);
            g().InstrumentList[4].bInterfaceMode = mode;
            // No row expects 7, so the value works as a marker: it must be replaced by 0 or 1 when
            // the entry uses USB, and must still be there when the entry uses Ethernet.
            g().InstrumentList[4].lUSBIndex = 7;
            g().InstrumentList[4].sSerialNo = c.storedSerial;
            const bool usb = mode == kInterfaceUsb;
            InstrumentWindow w(profile(c.model));
            w.subFormDataSetup(4);
            const InstListEntry& e = g().InstrumentList[4];
            EXPECT_EQ(e.lUSBIndex, usb ? c.index : 7);
            EXPECT_EQ(e.sSerialNo, usb ? c.serial : c.storedSerial);
            auto* box = w.control<QComboBox>("CoUSBPort");
            QStringList items;
            for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
            EXPECT_EQ(items, c.items);
            EXPECT_EQ(box->property("choiceText").toString(), usb ? c.choice : "   ---");
        }
    }
}

TEST_F(WindowTest, DamagedEntryStopsTheBindingWithTheWindowsTrapText) {
    newEntry(5, "QVFosca");
    // An interface mode the binding does not accept. The binding ends in its error trap, which
    // reports the procedure and the form, and the window itself stays usable for the checks that
    // follow.
    g().InstrumentList[5].bInterfaceMode = 5;
    InstrumentWindow w(profile("QVFosca"));
    w.subFormDataSetup(5);
    EXPECT_TRUE(test::loggedOrShown(ui(), "Error in procedure subFormData of Formular frmQVFosca"));
    EXPECT_EQ(g().ComPortTable[2].lBaudrate, 0);  // later steps not done
    EXPECT_EQ(w.control<QLineEdit>("Text1")->text(), "");

    // The second half cannot pass on the first error even if that is still in the log, because the
    // expected text names frmQVDarvo and the first one names frmQVFosca.
    ui().clear();
    newEntry(6, "QVDarvo");
    // One past the sixteen ports that the port list offers, so there is no choice to select for
    // it.
    g().InstrumentList[6].bComPort = 17;
    InstrumentWindow d(profile("QVDarvo"));
    d.subFormDataSetup(6);
    EXPECT_TRUE(test::loggedOrShown(ui(), "Error in procedure subFormData of Formular frmQVDarvo"));
}

TEST_F(WindowTest, SettingsFileOfTheEntryThatCannotBeReadLeavesTheBindingAsLoaded) {
    // Paths naming a settings file (the extension "set" in any case) that
    // does not exist, and paths naming none. The settings file is tried and
    // its failure shown; nothing is shown from it: the caption stays the
    // node text, "Set scope" stays disabled, the placeholder stays, and the
    // binding goes on.
    struct Case {
        const char* path;
        bool tried;
    };
    // The last two paths test the recognition of the extension: ".set" inside a folder name and
    // ".set" followed by another extension are both no settings file, and such paths must pass
    // without a message.
    for (const Case& c : {Case{"/data/run.set", true}, Case{"/data/RUN.SET", true}, Case{"/data/run.mes", false},
                          Case{"/data/x.settings/run.mes", false}, Case{"/data/x.set.old", false}}) {
        SCOPED_TRACE(c.path);
        ui().clear();
        newEntry(7, "QVDarvo");
        g().InstrumentList[7].sFilePath = c.path;
        InstrumentWindow w(profile("QVDarvo"));
        // Gives the window the caption that the node text of entry 7 has, so that a caption
        // replaced by a file name would be noticed.
        w.setWindowTitle("7 QVDarvo");
        w.subFormDataSetup(7);
        EXPECT_EQ(w.windowTitle(), QString("7 QVDarvo"));
        EXPECT_FALSE(w.control("Command7")->isEnabled());
        EXPECT_FALSE(w.control("Image1")->isHidden());
        EXPECT_EQ(g().ComPortTable[2].lBaudrate, 115200);  // binding goes on
        EXPECT_EQ(ui().messages().size(), c.tried ? 1 : 0);
        EXPECT_FALSE(g().boCommBusy);
    }
}

// ------------------------------------------------------------ layout, tabs, counter

TEST_F(WindowTest, ResizeKeepsTheMinimumAndLaysOutByTheDesignFormulas) {
    InstrumentWindow w(profile("QVDarvo"));
    // Deliberately below the minimum, so that the size found afterwards is the one the window
    // enforces.
    w.resize(200, 200);
    w.show();
    QApplication::processEvents();
    // The outer size (the client area and the design's caption bar and
    // borders, 420 and 120 twips) is the minimum: 8000 twips high, and 9500
    // wide, or as wide as the toolbar needs with room for its wait button.
    const double W = w.width() * 15.0 + 120;
    EXPECT_EQ(w.width(), w.minimumWidth());
    // One pixel is 15 twips, so a width rounded to whole pixels may miss the limit by less than
    // 15. For 9500 twips the client area is 9380 / 15 = 625.3 pixels, and 625 pixels give W =
    // 9495.
    EXPECT_GE(W, 9500 - 15);
    // The caption bar is part of the 8000 twips: 8000 - 420 leaves 7580 twips of client height,
    // about 505 pixels. The tolerance of 15 twips is one pixel of rounding.
    EXPECT_NEAR(w.height() * 15.0 + 420, 8000, 15);
    // At the minimum: SSTab1 W - 120 x 7175 twips, Picture2 W - 300 x 6665,
    // the notes box W - 370 x 3037.5.
    EXPECT_EQ(w.tabs()->y(), 27);
    EXPECT_NEAR(w.tabs()->width(), (W - 120) / 15.0, 1);
    // The expected sizes are divided by 15 as floating-point numbers, here 478.33 pixels, and
    // compared within one pixel, so either direction of rounding is accepted.
    EXPECT_NEAR(w.tabs()->height(), 7175 / 15.0, 1);
    EXPECT_NEAR(w.plot()->width(), (W - 300) / 15.0, 1);
    EXPECT_NEAR(w.plot()->height(), 6665 / 15.0, 1);
    EXPECT_NEAR(w.control("TxtBoxNotes")->width(), (W - 370) / 15.0, 1);
    EXPECT_NEAR(w.control("TxtBoxNotes")->height(), 3037.5 / 15, 1);
    // Positions on the tab are given from the tab control's corner; pixel
    // rounding may move them by one.
    const QPoint label7 = w.control("Label7")->mapTo(w.tabs(), QPoint(0, 0));
    const QPoint settings = w.control("TxtBoxSettings")->mapTo(w.tabs(), QPoint(0, 0));
    EXPECT_NEAR(label7.y(), 3747.5 / 15, 1);
    EXPECT_NEAR(settings.y(), 3997.5 / 15, 1);
    EXPECT_NEAR(settings.x(), 120 / 15, 1);
    // The placeholder fills the plot box.
    EXPECT_EQ(w.control("Image1")->geometry(), w.plot()->rect());

    // No graph is drawn on resizing without a graph shown; with one shown
    // the view shown is drawn again, the X/Y plot while the X/Y view is on.
    w.resize(900, 700);
    // The layout and the repaint are judged after the pending events have been handled.
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(900, 700));
    EXPECT_TRUE(blankPicture(w));
    w.parts().plot().paintScreen();
    ASSERT_TRUE(w.boSignalPainted);
    // The picture is emptied before the next resize. If it holds more than the background
    // afterwards, the resize itself has drawn it and it is not left over from paintScreen.
    w.plot()->clearPicture();
    w.settings().boViewSignal_XY = true;
    w.resize(950, 700);
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(950, 700));
    EXPECT_EQ(w.plot()->picture().size(), w.plot()->size());
    EXPECT_FALSE(blankPicture(w));
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(WindowTest, TabZeroAfterASettingsSendReadsAgainExceptInTheArlenDesign) {
    setSerialSettleMs(10);
    struct Case { const char* tag; bool rereads; };
    for (const Case& k : {Case{"QVDarvo", true}, Case{"QVArlen_2", false}}) {
        SCOPED_TRACE(k.tag);
        newEntry(11, k.tag);
        // Line settings for the simulated port. They must be changed before subFormDataSetup,
        // which copies them from the entry to the port table.
        g().InstrumentList[11].bStopBits = 0;
        g().InstrumentList[11].boCtsRts = false;
        // Declared before the window, so it is destroyed after it: the instrument is still there
        // while the window goes away. The last argument is the port number that newEntry stores.
        test::SimPort instrument(test::simModelOf(QString::fromLatin1(k.tag)), folder(), 2);
        ASSERT_TRUE(instrument.isReady()) << instrument.errorString().toStdString();
        InstrumentWindow w(profile(k.tag));
        w.subFormDataSetup(11);
        // A read of all instrument data asks the instrument's mode once.
        auto reads = [&] {
            const auto lines = instrument.engine().receivedLines();
            return std::count(lines.begin(), lines.end(), QByteArray(":INST:SEL?"));
        };
        // Nothing has been sent yet, so going to a settings tab and back must not cause a read.
        // This separates a plain tab change from one after "Set scope".
        w.tabs()->setCurrentIndex(1);
        w.tabs()->setCurrentIndex(0);
        EXPECT_EQ(reads(), 0);
        // "Read scope" fills the controls; "Set scope" sends them and reads back.
        w.control<QPushButton>("Command6")->click();
        // "Set scope" is disabled until settings have been read, and click() on a disabled button
        // does nothing. The read before it is therefore required, not just convenient.
        w.control<QPushButton>("Command7")->click();
        ASSERT_TRUE(ui().messages().isEmpty()) << ui().messages().front().text.toStdString();
        const auto sent = reads();
        // One read from "Read scope" and one from reading back after "Set scope". The count is
        // kept as the base for the tab changes that follow.
        EXPECT_EQ(sent, 2);
        EXPECT_FALSE(w.boLinkOpen());
        w.tabs()->setCurrentIndex(2);
        EXPECT_EQ(reads(), sent);
        w.tabs()->setCurrentIndex(0);
        // Returning to the plot tab gives a third read for QVDarvo and leaves the count at 2 for
        // QVArlen_2. Going to tab 2 just before must not read in either design.
        EXPECT_EQ(reads(), sent + (k.rereads ? 1 : 0));
        // The re-read ends as "Read scope" does: the link is closed again.
        EXPECT_FALSE(w.boLinkOpen());
        EXPECT_FALSE(g().boCommBusy);
        // The information text is "No Instrumentinfo" after the load. A text from the instrument
        // in its place shows that the replies have reached the window.
        EXPECT_TRUE(w.sInstrumentInfo.startsWith("VORLAN,")) << w.sInstrumentInfo.toStdString();
        EXPECT_TRUE(ui().messages().isEmpty());
    }
}

TEST_F(WindowTest, ReducedUserInterfaceHidesTabsAndTheEightCommands) {
    InstrumentWindow w(profile("QVFosca"));
    // A freshly loaded window shows just the plot tab and the connection tab. The settings are
    // painted first because the test expects all six tabs back once the full interface is switched
    // on again.
    w.parts().overview().subPaintSettings();
    w.subSetUserInterface(false);
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(w.tabs()->isTabVisible(i)) << i;
    for (const char* n : {"Command6", "Command7", "Command1", "Command3", "Command8", "Command11", "Command16",
                          "cbAutoSet"})
        EXPECT_TRUE(w.control(n)->isHidden()) << n;
    EXPECT_FALSE(w.control("Command4")->isHidden());
    EXPECT_FALSE(w.control("ckAutoRead")->isHidden());
    w.subSetUserInterface(true);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(w.tabs()->isTabVisible(i)) << i;
    EXPECT_FALSE(w.control("Command7")->isHidden());
}

TEST_F(WindowTest, HiddenClickCounterIsSharedAndActsAtFive) {
    InstrumentWindow w(profile("QVDarvo"));
    w.resize(800, 600);
    w.show();
    // Hides "Set scope", so that its return after the clicks shows that the counter has acted.
    w.subSetUserInterface(false);
    // The counter is one global value for all windows and not a member of each. With 4 already
    // counted, a single click here is the fifth, which brings the full interface back and sets the
    // counter to 0.
    g().bHiddenClickCount = 4;  // four clicks counted elsewhere
    QTest::mouseClick(w.control("Picture1"), Qt::LeftButton, {}, stripPoint(w));
    EXPECT_FALSE(w.control("Command7")->isHidden());
    EXPECT_EQ(g().bHiddenClickCount, 0);
    w.subSetUserInterface(false);
    // Six clicks from 0: the fifth acts and resets the counter, and the sixth starts a new count,
    // which leaves 1.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(w.control("Picture1"), Qt::LeftButton, {}, stripPoint(w));
    EXPECT_EQ(g().bHiddenClickCount, 1);
    // A click on a button of the strip does not count.
    QTest::mouseClick(w.control<QPushButton>("Command5"), Qt::LeftButton);
    EXPECT_EQ(g().bHiddenClickCount, 1);
}

// ------------------------------------------------------------ unload and close

TEST_F(WindowTest, UnloadFreesTheEntryAndRemovesItsNodes) {
    newEntry(8, "QVDarvo");
    workspace.keys = {"8instQVDarvo"};
    setWindowHost(&workspace);
    auto* fft = new QWidget;
    // With this attribute Qt deletes the widget when it is closed. The null QPointer later on
    // proves that unloading the instrument window has closed its FFT window too.
    fft->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> fftAlive(fft);
    fft->show();
    // The slot in the entry is what ties the FFT window to the instrument window. It has to be
    // filled before the close, as the unload finds the window to close there.
    g().InstrumentList[8].FftWindowSlot.sKey = "8fft";
    g().InstrumentList[8].FftWindowSlot.oWindow = fft;
    g().InstrumentList[8].sFilePath = "/p/run.mes";
    // Made with new and never deleted here: the window deletes itself after the close. The test
    // keeps a QPointer, which turns null then, and must not use w any more.
    auto* w = new InstrumentWindow(profile("QVDarvo"));
    QPointer<InstrumentWindow> alive(w);
    w->subFormDataSetup(8);
    w->show();
    w->close();
    EXPECT_TRUE(test::waitForDeletion(alive, fftAlive));
    EXPECT_FALSE(alive);
    EXPECT_FALSE(fftAlive);
    // Exactly one node is asked for, that of the instrument. The key "8fft" of the FFT window is
    // not passed to the workspace.
    EXPECT_EQ(workspace.removed, QStringList{"8instQVDarvo"});
    EXPECT_TRUE(workspace.keys.isEmpty());
    const InstListEntry& e = g().InstrumentList[8];
    EXPECT_TRUE(e.sKey.isEmpty());
    EXPECT_TRUE(e.sNodeText.isEmpty());
    EXPECT_TRUE(e.sFilePath.isEmpty());
    EXPECT_EQ(e.lBaudrate, 115200);  // interface settings stay
    EXPECT_TRUE(ui().messages().isEmpty());
}

TEST_F(WindowTest, ViewOnlyUnloadFreesOnlyItsMeasurementEntry) {
    // Both lists get an entry with the same number 2. A view-only window belongs to the
    // measurement list, and if the unload picked the wrong list the instrument's key would be
    // lost.
    newEntry(2, "QVFosca");
    g().MeasurementList[2].sKey = "2measQVFosca";
    g().MeasurementList[2].sNodeText = "run.mes";
    g().MeasurementList[2].sFilePath = "/p/run.mes";
    g().boViewOnlyRequest = true;
    auto* w = new InstrumentWindow(profile("QVFosca"));
    g().boViewOnlyRequest = false;
    w->subFormDataSetup(2);
    w->close();
    // Checked directly after close() without waiting for the deletion: the entry has to be free as
    // soon as the close returns.
    EXPECT_TRUE(g().MeasurementList[2].sKey.isEmpty());
    EXPECT_TRUE(g().MeasurementList[2].sFilePath.isEmpty());
    EXPECT_EQ(g().InstrumentList[2].sKey, "2instQVFosca");
}

TEST_F(WindowTest, FailedMeasurementWindowIsDiscardedWithoutAnErrorBox) {
    // The workspace has cleared the entry's key before it discards the window.
    setWindowHost(&workspace);  // its tree holds no node of these windows
    // The key stays empty while the text and path are filled. The unload must still clear those
    // two, although it has no node to remove.
    g().MeasurementList[3].sNodeText = "bad.mes";
    g().MeasurementList[3].sFilePath = "/p/bad.mes";
    g().boViewOnlyRequest = true;
    auto* w = new InstrumentWindow(profile("QVDarvo"));
    g().boViewOnlyRequest = false;
    w->subFormDataSetup(3);
    w->close();
    EXPECT_TRUE(ui().messages().isEmpty());
    EXPECT_TRUE(g().MeasurementList[3].sNodeText.isEmpty());
    EXPECT_TRUE(g().MeasurementList[3].sFilePath.isEmpty());
    EXPECT_TRUE(workspace.removed.isEmpty());  // no key: no node asked for

    // A key the tree does not hold is reported, and the entry is freed all the same.
    g().MeasurementList[4].sKey = "4measQVDarvo";
    g().boViewOnlyRequest = true;
    auto* v = new InstrumentWindow(profile("QVDarvo"));
    g().boViewOnlyRequest = false;
    v->subFormDataSetup(4);
    v->close();
    // The fake tree holds no keys, so removeWindowNode answers false and the unload reports that.
    // Clearing the entry must not depend on the answer.
    EXPECT_TRUE(test::loggedOrShown(ui(), "Error in procedure Form_Unload of Formular frmQVDarvo"));
    EXPECT_EQ(workspace.removed, QStringList{"4measQVDarvo"});
    EXPECT_TRUE(g().MeasurementList[4].sKey.isEmpty());
}

// Closes a window from inside a wait of its own action. The wait must end early, the window must
// outlive the action, and link, ports, timer and busy flag must all be released afterwards, the
// close exchange being sent just once.
TEST_F(WindowTest, CloseDuringANestedWaitEndsItAndDeletesTheWindowAfterwards) {
    newEntry(9, "QVBorla");
    g().InstrumentList[9].bStopBits = 0;
    g().InstrumentList[9].boCtsRts = false;
    test::SimPort instrument(sim::ModelTag::QVBorla, folder(), 2);
    ASSERT_TRUE(instrument.isReady()) << instrument.errorString().toStdString();
    setSerialSettleMs(10);
    auto* w = new InstrumentWindow(profile("QVBorla"));
    QPointer<InstrumentWindow> alive(w);
    w->subFormDataSetup(9);
    w->show();
    // The window's link is open, and another port is still marked as the
    // window's (a close exchange that failed on the way).
    Connection& connection = w->parts().link()->connection();
    // Opening marks port 2 as in use and gives the window a live link, so the close has a real
    // exchange to do with the simulated instrument.
    ASSERT_TRUE(connection.fnc_Communication_open());
    ASSERT_TRUE(g().ComPortTable[2].boInUse);
    // A real descriptor from the system stands in for the handle of an open port, so releasing the
    // stale port has something valid to close.
    const int fd = ::open("/dev/null", O_RDWR);
    ASSERT_GE(fd, 0);
    // The owner token marks the port as this window's, though the window is bound to port 2. The
    // release therefore has to go through the port table by token and not just close the port of
    // the current link.
    ComPortEntry& stale = g().ComPortTable[5];
    stale.boInUse = true;
    stale.lOwnerToken = w->ownerToken();
    stale.lHandle = fd;
    // The automatic read is set up as running and as holding the busy flag. The close has to stop
    // the timer and give the flag back, not merely end the action.
    w->AutoReadTimer()->start(500);
    w->autoReadHoldsBusy = true;
    // Counts the unlock commands the instrument has received. They are part of the close exchange,
    // so the number tells whether that ran too early, once or twice.
    auto unlocks = [&] {
        const auto lines = instrument.engine().receivedLines();
        return std::count(lines.begin(), lines.end(), QByteArray(":SYST:LOCK OFF"));
    };

    bool waitResult = true;
    bool aliveAfterWait = false;
    {
        // While this object lives, the window counts as being in an action and its deletion is put
        // off. The closing brace of the block ends the action, which is what the checks after it
        // rely on.
        InstrumentWindow::ActionScope action(*w);
        action.holdCommBusy();
        // The timer fires in the event loop that waitMs runs, so the close arrives in the middle
        // of the wait and not before or after it.
        QTimer::singleShot(20, w, [w] { w->close(); });
        // A nested wait inside the action (the wait for the trigger, a reply).
        waitResult = w->waitMs(5000);
        // Copied to a plain flag, since the window is gone by the time the flag is checked after
        // the block.
        aliveAfterWait = alive;
        EXPECT_TRUE(alive);
        EXPECT_TRUE(w->closing());
        EXPECT_FALSE(w->boWaitForData());
        EXPECT_FALSE(w->AutoReadTimer()->isActive());
        // The link is released once the action has returned, not during it.
        EXPECT_EQ(unlocks(), 0);
        EXPECT_TRUE(w->boLinkOpen());
        EXPECT_TRUE(g().ComPortTable[2].boInUse);
    }
    // waitMs returns false when the window is closed while it waits. Callers have to take that as
    // the order to stop and not as a time that has run out.
    EXPECT_FALSE(waitResult);
    EXPECT_TRUE(aliveAfterWait);
    EXPECT_TRUE(test::waitForDeletion(alive));
    // The close exchange ran once, and both ports are free.
    EXPECT_EQ(unlocks(), 1);
    EXPECT_FALSE(instrument.engine().keysLocked());
    EXPECT_FALSE(g().ComPortTable[2].boInUse);
    EXPECT_FALSE(stale.boInUse);
    // A released port has the handle -1. Port 2 was freed by closing the link, and this one by the
    // search for ports with the window's token.
    EXPECT_EQ(stale.lHandle, -1);
    EXPECT_FALSE(g().boCommBusy);
    EXPECT_TRUE(g().InstrumentList[9].sKey.isEmpty());
}

TEST_F(WindowTest, WorkspaceSubWindowClosedDuringAReadStaysUntilTheReadReturns) {
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    newEntry(10, "QVDarvo_2");
    auto* w = new InstrumentWindow(profile("QVDarvo_2"));
    QMdiSubWindow* sub = area.addSubWindow(w);
    // The subwindow is the parent of the instrument window, so deleting it would delete the child
    // in the middle of its action. The close must hold back both of them, not just the inner
    // window.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<InstrumentWindow> alive(w);
    QPointer<QMdiSubWindow> subAlive(sub);
    w->subFormDataSetup(10);
    sub->show();
    {
        InstrumentWindow::ActionScope action(*w);
        // Here the frame is closed and not the instrument window itself, as a user does in the
        // workspace. The request has to reach the inner window through the frame.
        QTimer::singleShot(10, sub, [sub] { sub->close(); });
        EXPECT_FALSE(w->waitMs(3000));
        EXPECT_TRUE(alive);
        EXPECT_TRUE(subAlive);
        // The user sees the window vanish at once, though both objects remain until the block is
        // left.
        EXPECT_FALSE(sub->isVisible());
    }
    EXPECT_TRUE(test::waitForDeletion(alive, subAlive));
    EXPECT_FALSE(alive);
    EXPECT_FALSE(subAlive);
    EXPECT_TRUE(g().InstrumentList[10].sKey.isEmpty());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(WindowTest, ColourSwitchRepaintsAShownPlotInTheNewScheme) {
    InstrumentWindow w(profile("QVDarvo"));
    w.resize(800, 600);
    w.show();
    QApplication::processEvents();
    // Without a graph the colour switch paints nothing.
    w.subChange_Color();
    EXPECT_TRUE(blankPicture(w));

    // Two user schemes whose fourteen screen colours are all different.
    auto scheme = [](int index, int base) {
        // Slot k gets base + k * 0x0A0B03, so slot 1 of scheme 6 is 0x102030 + 0x0A0B03 =
        // 0x1A2B33. No byte overflows within the fourteen slots, and the two bases are chosen such
        // that the schemes share no colour.
        ColorScheme& s = g().ColorSchemeTable[std::size_t(index)];
        s.sName = QStringLiteral("Bench %1").arg(index);
        for (int k = 0; k < 14; ++k) s.lScreenColor[std::size_t(k)] = ColorValue(base + k * 0x0A0B03);
    };
    scheme(6, 0x102030);
    scheme(7, 0x405060);
    g().iColorScheme = 6;
    w.parts().plot().paintScreen();
    // A copy with its own pixels, which the repaint in the new colours cannot change.
    const QImage before = w.plot()->picture().copy();
    g().iColorScheme = 7;
    w.subChange_Color();
    const QImage after = w.plot()->picture();
    // The same pixel positions are read from both images below, so the sizes have to agree before
    // the loop starts.
    ASSERT_EQ(before.size(), after.size());
    // Every pixel in one of scheme 6's colours shows the same slot's colour of
    // scheme 7: grids, frames and backgrounds all follow the scheme.
    auto qrgb = [](ColorValue c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    int grid = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            for (int k : {0, 1, 10, 11, 12}) {
                // A colour value has red in its lowest byte: 0x102030 is red 0x30, green 0x20 and
                // blue 0x10. It is turned into Qt's order before the comparison. Pixels of other
                // colours are passed over.
                if (before.pixel(x, y) != qrgb(ColorValue(0x102030 + k * 0x0A0B03))) continue;
                ASSERT_EQ(after.pixel(x, y), qrgb(ColorValue(0x405060 + k * 0x0A0B03))) << x << "," << y;
                if (k == 0) ++grid;
            }
    // Without this check the loop would also pass if no pixel had a scheme colour. More than 100
    // pixels of slot 0 show that something was drawn and compared.
    EXPECT_GT(grid, 100);
    EXPECT_TRUE(ui().messages().isEmpty());
}

}  // namespace
}  // namespace trevio
