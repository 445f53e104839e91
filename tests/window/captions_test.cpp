// The texts every named control of the eight instrument windows shows, in
// both languages, checked against an expected table of string-table numbers
// written from the window designs (the reference window's table and the
// differences of the other windows), independent of the window's own table.
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QTabWidget>
#include <map>
#include <memory>
#include <set>

#include "core/Global.h"
#include "strings/StringTable.h"
#include "support/CaptionFit.h"
#include "support/ErrorLogFile.h"
#include "support/ModelParams.h"
#include "support/TestEnv.h"
#include "window/CaptionTable.h"
#include "window/InstrumentWindow.h"

namespace trevio {
namespace {

using Receivers = std::vector<std::string>;
using Expected = std::map<int, Receivers>;  // text number -> receivers

// Receivers: a control name (its caption), "name#tip" (its tooltip),
// "@i" (tab i of SSTab1), "" (the window's own caption).
Expected darvoTable() {
    // The numbers are relative: the language offset is added to them, so 112 is read as string
    // 2112 in English and 1112 in German. A number with several receivers is expected on each of
    // them. Entry 93 is only listed here; the test treats it apart, because its text can depend on
    // a flag.
    return {
        {40, {"Label9"}}, {41, {"Label10"}}, {42, {"Command13", "Command15"}},
        {92, {"lbAnalogMode"}}, {93, {"lbCTMode"}}, {100, {""}}, {101, {"@0"}}, {102, {"@1"}},
        {103, {"@2"}}, {105, {"Label1"}}, {106, {"Label7"}}, {107, {"@3"}}, {108, {"Label5"}},
        {109, {"Label6"}}, {110, {"Check1"}}, {111, {"Frame3", "Option1(0)"}}, {112, {"Command6"}},
        {113, {"Command7"}}, {115, {"Frame4", "Option1(1)"}}, {117, {"Command1#tip"}},
        {118, {"Command3#tip"}}, {119, {"Command8#tip"}}, {120, {"Command11#tip"}},
        {121, {"Command6#tip"}}, {122, {"Command7#tip"}}, {123, {"Command4#tip"}},
        {124, {"Command5#tip"}}, {125, {"frmChA"}}, {126, {"frmChB"}}, {127, {"frmChC"}},
        {128, {"frmChD"}},
        {129, {"ckChAOn", "ckChBOn", "ckChCOn", "ckChDOn", "ckMathOn(0)", "ckMathOn(1)", "ckMathOn(2)",
               "ckMathOn(3)", "ckMathOn(4)"}},
        {130, {"lbVDiv(0)", "lbVDiv(1)"}}, {131, {"lbProbe(0)", "lbProbe(1)", "lbProbe(2)", "lbProbe(3)"}},
        {132, {"ckProbeAutoA", "ckProbeAutoB", "ckProbeCH3Auto", "ckProbeCH4Auto"}},
        {133, {"ckChAInv", "ckChBInv"}}, {134, {"frmTimeBaseA"}}, {135, {"frmTimeBaseB"}},
        {136, {"lbTimeDiv(0)", "lbTimeDiv(1)", "lbZoomScale"}}, {137, {"frmTriggerEdge", "opTriggermode(0)"}},
        {138, {"lbTriggerSource", "lbTriggerVideoSource"}}, {139, {"lbTriggerSlope"}},
        {140, {"lbTriggerCoupling"}}, {141, {"frmTriggerMode"}}, {142, {"frmTriggerVideo", "opTriggermode(1)"}},
        {143, {"lbTriggerVideoStandard"}}, {144, {"lbTriggerVideoField"}}, {145, {"lbTriggerVideoLine"}},
        {146, {"lbTriggerVideoPolarity"}}, {147, {"frmTriggerLogic", "opTriggermode(2)"}},
        {148, {"lbCH3Threshold", "lbCH4Threshold"}}, {149, {"lbCH3Size", "lbCH4Size"}},
        {150, {"frmScopeMode"}}, {151, {"opScopeMode(0)"}}, {152, {"opScopeMode(1)"}},
        {153, {"opScopeMode(2)"}}, {155, {"lbAutoRefresh"}},
        {156, {"lbch1YposInfo", "lbch2YposInfo", "lbch3YposInfo", "lbch4YposInfo"}},
        {157, {"lbTriggerdelay"}}, {158, {"lbTriggerLevel"}}, {159, {"buWaitfortrigger"}},
        {160, {"Frame2", "Option1(2)"}}, {161, {"Frame5"}}, {162, {"ckCHABWLim", "ckCHBBWLim", "ckCHBWLim"}},
        {163, {"lbTimeBState", "lbZoomState"}}, {164, {"lbZoomPos"}}, {165, {"lbTriggerLogicFunction"}},
        {166, {"opTriggerEdgeFilter(1)"}}, {167, {"opTriggerEdgeFilter(2)"}}, {168, {"lbTriggerLogicWhen"}},
        {171, {"frmDisplay"}}, {172, {"lbDisplayStyle"}}, {174, {"ckDisplayTextState"}},
        {175, {"lbSignalInt"}}, {176, {"lbZoomInt"}}, {177, {"ckTraceMaxPoints"}}, {178, {"frmZoom"}},
        {179, {"lbAcquireAverage"}}, {180, {"ckAcquirePeakdetect"}}, {181, {"ckAcquireRealtime"}},
        {182, {"frmAcquire"}}, {183, {"opTriggerEdgeFilter(0)"}}, {184, {"frmMath"}},
        {188, {"frmSaveRecall"}}, {189, {"lbSaveRecall", "lbReference"}}, {190, {"cbReadset", "cbReadRef"}},
        {191, {"cbSaveset", "cbSaveRef"}}, {192, {"frmReference"}},
    };
}

// Takes the named receivers out of every list by exact match, so "lbProbe(2)" leaves "lbProbe(0)"
// alone. A number that loses its last receiver stays in the map with an empty list, which the test
// loops over without checking anything.
void drop(Expected& t, const std::set<std::string>& controls) {
    for (auto& [n, r] : t)
        r.erase(std::remove_if(r.begin(), r.end(), [&](const std::string& s) { return controls.count(s) > 0; }),
                r.end());
}

// The receivers that both the QVBorla and the QVBorla_2 table do without. Where a text is shared,
// as 131 is by the four probe labels, the other receivers stay expected.
const std::set<std::string> kLogicControls = {
    "lbProbe(2)", "lbProbe(3)", "lbCH3Threshold", "lbCH4Threshold", "lbCH3Size", "lbCH4Size",
    "lbch3YposInfo", "lbch4YposInfo", "lbTriggerLogicFunction", "lbTriggerLogicWhen", "ckChCOn", "ckChDOn",
    "ckProbeCH3Auto", "ckProbeCH4Auto", "frmChC", "frmChD", "frmTriggerLogic", "opTriggermode(2)"};

// The expected table of a model; the pair says whether lbCTMode depends on
// the component-tester flag (93 when set, 99 otherwise).
std::pair<Expected, bool> expectedTable(const QString& model) {
    // Each call starts from a fresh copy of the reference table. The assignments below replace a
    // whole list and never add to it, so a changed list has to repeat the receivers it keeps.
    Expected t = darvoTable();
    const int caption = findModel(model)->captionText;
    // The window's own caption moves to the model's text number. The old entry has to go, or the
    // title would be expected to show two different texts at once.
    if (caption != 100) { t[caption] = t[100]; t.erase(100); }
    if (model == "QVDarvo") return {t, false};
    if (model == "QVDarvo_2") { t[193] = {"opScopeMode(3)"}; return {t, true}; }
    if (model == "QVBorla_2") { drop(t, kLogicControls); t[193] = {"opScopeMode(3)"}; return {t, true}; }
    if (model == "QVBorla") {
        drop(t, kLogicControls);
        // The first drop took channels 3 and 4 out of text 156 and this one takes 1 and 2, so
        // nothing is left to check for that number.
        drop(t, {"lbch1YposInfo", "lbch2YposInfo"});
        return {t, false};
    }
    if (model == "QVFosca") {
        // This model has a further tab at index 2, with text 187, which pushes the texts 103 and
        // 107 one place on, to the tabs 3 and 4.
        t[103] = {"@3"};
        t[107] = {"@4"};
        t[187] = {"@2"};
        t[129] = {"ckChAOn", "ckChBOn", "ckChCOn", "ckChDOn", "ckChEOn", "ckChFOn", "ckMathOn(0)", "ckMathOn(1)",
                  "ckMathOn(2)", "ckMathOn(3)", "ckMathOn(4)"};
        t[131] = {"lbProbe(0)", "lbProbe(1)", "lbProbe(2)", "lbProbe(3)", "lbProbe(4)", "lbProbe(5)"};
        t[132] = {"ckProbeAutoA", "ckProbeAutoB", "ckProbeCH3Auto", "ckProbeCH4Auto", "ckProbeCH5Auto",
                  "ckProbeCH6Auto"};
        t[148] = {"lbCH3Threshold", "lbCH4Threshold", "lbCH5Threshold", "lbCH6Threshold"};
        t[149] = {"lbCH3Size", "lbCH4Size", "lbCH5Size", "lbCH6Size"};
        t[156] = {"lbch1YposInfo", "lbch2YposInfo", "lbch3YposInfo", "lbch4YposInfo", "lbch5YposInfo",
                  "lbch6YposInfo"};
        t[185] = {"frmChE"};
        t[186] = {"frmChF"};
        t[193] = {"opScopeMode(3)"};
        return {t, true};
    }
    // The QVArlen_2 design.
    t[127] = {}; t[128] = {};
    // Any model name not handled above ends up here, so QVCendo_2 and QVElsin_2 share this design
    // with QVArlen_2; only the caption number, set at the top, can tell them apart.
    t[129] = {"ckChAOn", "ckChBOn"};
    t[131] = {"lbProbe(0)", "lbProbe(1)"};
    t[132] = {"ckProbeAutoA", "ckProbeAutoB"};
    t[136] = {"lbTimeDiv(0)", "lbTimeDiv(1)"};
    t[139] = {"lbTriggerSlope", "lbTriggerBSlope"};
    // The option button keeps the text, while the frame that carries it in the reference window is
    // no longer expected.
    t[147] = {"opTriggermode(2)"};
    t[148] = {}; t[149] = {};
    t[156] = {"lbch1YposInfo", "lbch2YposInfo"};
    t[158] = {"lbTriggerLevel", "lbTriggerBLevel"};
    t[163] = {"lbTimeBState"};
    // An empty list means that the text is not looked for. It does not prove that the window lacks
    // such a control.
    for (int n : {164, 165, 168, 172, 177, 178, 179, 180, 181, 182, 184, 192}) t[n] = {};
    t[189] = {"lbSaveRecall"};
    t[190] = {"cbReadset"};
    t[191] = {"cbSaveset"};
    t[193] = {"opScopeMode(3)"};
    t[194] = {"ckMagnifyOn"};
    t[195] = {"lbHorPos"};
    t[196] = {"lbHoldOff"};
    t[197] = {"frmMagnify"};
    t[198] = {"ckTriggerBState", "frmTriggerB"};
    return {t, true};
}

// Turns a receiver into the text on screen: "@3" reads tab 3, and "Command1#tip" loses its last
// four characters and reads the tooltip of Command1. These forms are handled before the plain
// lookup, as no control bears such a name. A missing control gives a marker text instead of a
// crash, so the comparison fails with a readable message.
QString shownText(InstrumentWindow& w, const std::string& receiver) {
    const QString r = QString::fromStdString(receiver);
    if (r.isEmpty()) return w.windowTitle();
    if (r.startsWith('@')) return w.tabs()->tabText(r.mid(1).toInt());
    if (r.endsWith("#tip")) {
        QWidget* c = w.control(r.chopped(4));
        return c ? c->toolTip() : QStringLiteral("<missing control>");
    }
    QWidget* c = w.control(r);
    if (!c) return QStringLiteral("<missing control>");
    // Check boxes, option buttons and push buttons all derive from QAbstractButton, so one cast
    // serves them. The three classes are unrelated to each other, and the order of the casts has
    // no effect.
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(c)) return g->title();
    return QStringLiteral("<no caption>");
}

class CaptionTest : public test::TrevioTest, public ::testing::WithParamInterface<const char*> {};

// Builds a new window for each of the four pairings of language and component-tester flag, so that
// no text can be left over from the pairing before, and compares each receiver in the model's
// table with the string table.
TEST_P(CaptionTest, EveryNamedControlShowsItsTextInBothLanguages) {
    const QString model = QString::fromLatin1(GetParam());
    auto [table, ctByFlag] = expectedTable(model);
    for (int offset : {2000, 1000}) {
        for (bool combotest : {false, true}) {
            g().iLanguageOffset = int16_t(offset);
            InstrumentWindow w(*findModel(model));
            // The flag is set on the finished window, so subChange_Language has to run after it
            // for the text of lbCTMode to follow.
            w.settings().boCombotestOn = combotest;
            w.subChange_Language();
            for (const auto& [n, receivers] : table) {
                // The table's fixed number would be wrong whenever 99 is due, so lbCTMode is
                // checked on its own below.
                if (n == 93) continue;
                for (const auto& r : receivers)
                    EXPECT_EQ(shownText(w, r), LoadResString(offset + n))
                        << model.toStdString() << " text " << n << " on " << r << " offset " << offset;
            }
            // For a model that goes by the flag, a cleared flag in German gives 1000 + 99 = 1099
            // and a set one 1093. For QVDarvo and QVBorla it is 93 either way.
            const int ct = ctByFlag && !combotest ? 99 : 93;
            EXPECT_EQ(shownText(w, "lbCTMode"), LoadResString(offset + ct)) << model.toStdString();
            // The last tab keeps its design caption in both languages.
            EXPECT_EQ(w.tabs()->tabText(w.tabs()->count() - 1), "Info/Notes");
        }
    }
    // The text after << is evaluated only when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(ui().messages().isEmpty()) << ui().messages().first().text.toStdString();
}

// The model names serve as test names too, which works because they hold only letters, digits and
// underscores. Each must be known to findModel, whose result the tests dereference directly.
INSTANTIATE_TEST_SUITE_P(AllModels, CaptionTest,
                         ::testing::Values("QVDarvo", "QVDarvo_2", "QVBorla", "QVBorla_2", "QVFosca", "QVArlen_2",
                                           "QVCendo_2", "QVElsin_2"),
                         [](const auto& info) { return std::string(info.param); });

// Every caption of the toolbar's buttons and of the tabs is shown whole, in
// both languages and after a switch either way, with the window at its
// smallest size, the tabs of a read window shown and the wait button up.
TEST_P(CaptionTest, ToolbarButtonsAndTabsShowTheirWholeCaption) {
    const QString model = QString::fromLatin1(GetParam());
    g().iLanguageOffset = 2000;
    InstrumentWindow w(*findModel(model));
    // isVisible is false for every child until the window itself is shown, and the button loop
    // would then find nothing.
    w.show();
    for (int i = 0; i < w.tabs()->count(); ++i) w.tabs()->setTabVisible(i, true);
    w.control(QStringLiteral("buWaitfortrigger"))->show();
    // Three rounds cover English to German, German to English and German again on the same window,
    // so a width kept from the shorter language would be noticed.
    for (int offset : {1000, 2000, 1000}) {
        g().iLanguageOffset = int16_t(offset);
        w.subChange_Language();
        // Events run twice: first so that the layouts take in the new texts before the minimum
        // size is read, then so that the resize reaches the buttons and tabs before they are
        // measured.
        QApplication::processEvents();
        w.resize(w.minimumSize());
        QApplication::processEvents();
        SCOPED_TRACE(model.toStdString() + " offset " + std::to_string(offset));
        int buttons = 0;
        for (QAbstractButton* b : w.control(QStringLiteral("Picture1"))->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text().isEmpty()) continue;
            ++buttons;
            EXPECT_GE(b->width(), test::captionWidthNeeded(b)) << b->objectName().toStdString() << " \"" << b->text().toStdString() << "\"";
            EXPECT_LE(b->geometry().right(), w.width()) << b->objectName().toStdString();
        }
        EXPECT_GE(buttons, 2);
        QTabBar* bar = w.tabs()->tabBar();
        for (int i = 0; i < w.tabs()->count(); ++i) {
            EXPECT_GE(bar->tabRect(i).width(), test::tabWidthNeeded(bar, i))
                << "tab " << i << " \"" << w.tabs()->tabText(i).toStdString() << "\"";
            // Wide enough tabs are not sufficient: together they must also end within the tab
            // widget, or the last ones could be reached only by scrolling the bar.
            EXPECT_LE(bar->tabRect(i).right(), w.tabs()->width()) << "tab " << i;
        }
    }
}

// Every text a text box, list box or label of the setting tabs shows fits it
// whole, in both languages, at the window's smallest size and maximised
// (large): the math functions the instrument holds among them.
TEST_P(CaptionTest, EveryFieldListAndLabelOfTheSettingTabsShowsItsWholeText) {
    const QString model = QString::fromLatin1(GetParam());
    g().iLanguageOffset = 2000;
    InstrumentWindow w(*findModel(model));
    SettingsRecord& s = w.settings();
    s.sMathfunction_1 = "CH1+CH2";
    s.sMathfunction_2 = "  CH1*CH2";
    s.sMathfunction_3 = "-CH1";
    s.sMathfunction_4 = "CH2-CH1";
    s.sMathfunction_5 = "INT(CH1)";
    // The record is filled before this call, which brings the functions into the controls; the
    // widths measured later are then those of real contents and not of empty boxes.
    w.parts().overview().subPaintSettings();
    w.show();
    for (int i = 0; i < w.tabs()->count(); ++i) w.tabs()->setTabVisible(i, true);
    // Counts over both languages, both sizes and all the pages visited, so that a filter that
    // skips too much cannot let the test pass unnoticed.
    int checked = 0;
    for (int offset : {1000, 2000}) {
        g().iLanguageOffset = int16_t(offset);
        w.subChange_Language();
        // The list is built after the language change, so the minimum size belongs to the texts
        // now shown.
        for (const QSize size : {w.minimumSize(), QSize(1600, 1100)}) {
            w.resize(size);
            QApplication::processEvents();
            for (int i = 0; i < w.tabs()->count(); ++i) {
                if (i == 0 || i == w.tabs()->count() - 1) continue;  // the plot and the notes
                // Qt lays out a page when it is shown, so each one is made current and its events
                // are run before its widths are read.
                w.tabs()->setCurrentIndex(i);
                QApplication::processEvents();
                QWidget* page = w.tabs()->widget(i);
                SCOPED_TRACE(model.toStdString() + " offset " + std::to_string(offset) + " tab " + std::to_string(i) +
                             " width " + std::to_string(w.width()));
                for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
                    // isVisibleTo asks whether the box would show if the page did, which leaves
                    // out controls the model hides. The line edit inside an editable list box is
                    // passed over here, since the list box is measured by its own rule below.
                    if (!e->isVisibleTo(page) || qobject_cast<QComboBox*>(e->parentWidget())) continue;
                    ++checked;
                    EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), test::textBoxRoom(e))
                        << e->objectName().toStdString() << " \"" << e->text().toStdString() << "\"";
                }
                for (QComboBox* c : page->findChildren<QComboBox*>()) {
                    if (!c->isVisibleTo(page)) continue;
                    ++checked;
                    // Each entry is measured, not just the chosen one, because the user can pick
                    // any of them.
                    for (int k = 0; k < c->count(); ++k)
                        EXPECT_LE(c->fontMetrics().horizontalAdvance(c->itemText(k)), test::listBoxRoom(c))
                            << c->objectName().toStdString() << " \"" << c->itemText(k).toStdString() << "\"";
                }
                for (QLabel* l : page->findChildren<QLabel*>()) {
                    // A label with word wrap may break its text over several lines, so the length
                    // on one line says nothing about whether it fits.
                    if (!l->isVisibleTo(page) || l->text().isEmpty() || l->wordWrap()) continue;
                    ++checked;
                    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                        << l->objectName().toStdString() << " \"" << l->text().toStdString() << "\"";
                }
            }
        }
    }
    EXPECT_GT(checked, 20);
}

// Every button of the connection panel shows its whole caption, in both
// languages and after a switch back, at the window's smallest size: it
// stands inside its frame, and clear of every other control there.
TEST_P(CaptionTest, EveryButtonOfTheConnectionPanelShowsItsWholeCaptionInItsFrame) {
    const QString model = QString::fromLatin1(GetParam());
    g().iLanguageOffset = 2000;
    InstrumentWindow w(*findModel(model));
    w.show();
    // The index of this tab is taken from the model's description, since the tabs do not stand at
    // the same place in every window.
    const int tab = findModel(model)->tabs.settings;
    w.tabs()->setCurrentIndex(tab);
    QWidget* page = w.tabs()->widget(tab);
    for (int offset : {1000, 2000, 1000}) {
        g().iLanguageOffset = int16_t(offset);
        w.subChange_Language();
        w.resize(w.minimumSize());
        QApplication::processEvents();
        SCOPED_TRACE(model.toStdString() + " offset " + std::to_string(offset));
        int buttons = 0;
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(page) || b->text().isEmpty()) continue;
            ++buttons;
            const std::string name = b->objectName().toStdString() + " \"" + b->text().toStdString() + "\"";
            EXPECT_GE(b->width(), test::captionWidthNeeded(b)) << name;
            QWidget* frame = b->parentWidget();
            // Both rectangles are in the frame's coordinates, the frame's own starting at 0,0. In
            // a frame 100 wide, a button at 90 with a width of 20 sticks out and fails.
            EXPECT_TRUE(frame->rect().contains(b->geometry())) << name;
            // Only direct children are compared: their geometry has the same origin as the
            // button's. A deeper child is placed relative to its own parent, and the comparison
            // would mean nothing.
            for (QWidget* other : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == b || !other->isVisibleTo(page)) continue;
                EXPECT_FALSE(other->geometry().intersects(b->geometry()))
                    << name << " overlaps " << other->objectName().toStdString();
            }
        }
        EXPECT_GE(buttons, 5);  // the three Test buttons and the two searches
    }
}

// A row stands for one assignment and the set keeps each text number once, so 125 rows with 88
// numbers mean that 37 rows use a text already given elsewhere. Adding or removing a row for this
// model changes these figures.
TEST(CaptionTableTest, ReferenceWindowMakes125AssignmentsFrom88Texts) {
    const auto rows = captionTable(*findModel("QVDarvo"));
    std::set<int> numbers;
    for (const auto& r : rows) numbers.insert(r.text);
    EXPECT_EQ(rows.size(), 125u);
    EXPECT_EQ(numbers.size(), 88u);
}

class CaptionTableEveryModel : public ::testing::TestWithParam<ModelId> {};

// Looks up each control name of the window's own table in a real window, so that a mistyped name
// is found here and does not just leave a control without its text.
TEST_P(CaptionTableEveryModel, EveryRowNamesAControlTheWindowHas) {
    const ModelDescription& p = model(GetParam());
    InstrumentWindow w(p);
    for (const auto& r : captionTable(p)) {
        // Tab captions go by the tab and the window's title has no control name, so neither can be
        // looked up.
        if (r.property == CaptionProperty::TabCaption || r.control.isEmpty()) continue;
        EXPECT_NE(w.control(r.control), nullptr) << r.control.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(AllModels, CaptionTableEveryModel, test::everyModel(), test::modelName);

class LanguageTest : public test::TrevioTest {};

// The view-only request is raised before the window is built. The texts that must stay are read
// from the window while it is English and compared after the switch to German, and those that must
// change are compared with their German wording.
TEST_F(LanguageTest, ViewOnlyWindowChangesOnlyTitleTabZeroAndNotesLabels) {
    g().boViewOnlyRequest = true;
    g().iLanguageOffset = 2000;
    InstrumentWindow w(*findModel("QVFosca"));
    const QString logicTab = w.tabs()->tabText(2);
    const QString channel = shownText(w, "frmChA");
    g().iLanguageOffset = 1000;
    w.subChange_Language();
    EXPECT_EQ(w.windowTitle(), "QVFosca");
    EXPECT_EQ(w.tabs()->tabText(0), "Messung");
    EXPECT_EQ(shownText(w, "Label1"), "Notizen:");
    // 1155 is the German offset 1000 plus text 155, the number this label has in the expected
    // table.
    EXPECT_EQ(shownText(w, "lbAutoRefresh"), LoadResString(1155));
    EXPECT_EQ(w.tabs()->tabText(2), logicTab);
    EXPECT_EQ(shownText(w, "frmChA"), channel);
}

TEST_F(LanguageTest, OffsetAbove2000IsClampedAndAnUnknownOffsetLogsOnce) {
    g().iLanguageOffset = 2500;
    InstrumentWindow w(*findModel("QVDarvo"));
    // No call to subChange_Language stands between the constructor and this check: building the
    // window already applies the language, and the clamped value is written back to the global.
    EXPECT_EQ(g().iLanguageOffset, 2000);
    EXPECT_EQ(w.windowTitle(), "QVDarvo");
    EXPECT_EQ(shownText(w, "Command6"), "Read scope");

    // The title is changed by hand first, so that a failed switch which still touched it would be
    // seen. With offset 0 the call reports one error and leaves both the title and the button as
    // they were.
    w.setWindowTitle("1 QVDarvo");
    g().iLanguageOffset = 0;
    w.subChange_Language();
    // The count is exact: building the window with 2500 must not have reported anything, and the
    // failed call must report only once.
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_TRUE(test::loggedOrShown(ui(), "Error in procedure subChange_Language of Formular frmQVDarvo"));
    EXPECT_EQ(w.windowTitle(), "1 QVDarvo");
    EXPECT_EQ(shownText(w, "Command6"), "Read scope");
}

// The error comes from the constructor alone, as the offset is already 0 when the window is built.
// The expected form name is frmQVGaldo and not one made from QVBorla, so a message put together
// from the model name would fail here.
TEST_F(LanguageTest, BorlaTrapNamesTheWindowItWasMadeFrom) {
    g().iLanguageOffset = 0;
    InstrumentWindow w(*findModel("QVBorla"));
    ASSERT_FALSE(ui().messages().isEmpty());
    EXPECT_TRUE(test::loggedOrShown(ui(), "subChange_Language of Formular frmQVGaldo"));
}

}  // namespace
}  // namespace trevio
