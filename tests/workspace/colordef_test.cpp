// The colour and print settings dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/ProgramFolder.h"
#include "core/Texts.h"
#include "strings/StringTable.h"
#include "workspace/colordef.h"
#include "WorkspaceFixture.h"

namespace trevio {
namespace {

using test::windowCalls;

// Drives the dialog that the workspace owns. The helpers look controls up by object name on
// fw->colorDialog(), so open() has to run before any of them. Settings a test needs are written to
// g() before open(), because the dialog takes its first state from there.
class ColorDefTest : public test::WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test goes on with
        // a workspace that did not start.
        ASSERT_EQ(start(), StartResult::Running);
        fw->show();
    }
    // Goes through the menu handler, so the dialog under test is the one the workspace keeps and
    // later reaches for a language switch.
    ColorDef* open() {
        fw->mnuViewColorSetting_Click();
        return fw->colorDialog();
    }
    template <typename T>
    T* control(const QString& name) const {
        // findChild gives null when name or type does not match, so the strings used here have to
        // follow the dialog's object names.
        return fw->colorDialog()->findChild<T*>(name);
    }
    QPushButton* button(int n) const { return control<QPushButton>(QStringLiteral("Command%1").arg(n)); }
    // A swatch has the number of its button: Label4 shows the colour that Command4 edits.
    QLabel* swatch(int n) const { return control<QLabel>(QStringLiteral("Label%1").arg(n)); }
    QComboBox* combo() const { return control<QComboBox>(QStringLiteral("Combo1")); }
    QStringList comboItems() const {
        QStringList out;
        for (int i = 0; i < combo()->count(); ++i) out << combo()->itemText(i);
        return out;
    }
    // Picks a listed scheme by index and otherwise leaves the name as typed text. Setting the
    // index that is already current emits no signal, so the handler is called directly and runs in
    // either case.
    void choose(const QString& name) {
        const int index = combo()->findText(name);
        if (index >= 0) combo()->setCurrentIndex(index);
        else combo()->setEditText(name);
        fw->colorDialog()->Combo1_Click();
    }
    void typeNew(const QString& name) {
        combo()->setEditText(name);
        control<QPushButton>(QStringLiteral("btNew"))->click();
    }
    // Uses isHidden(), which tells whether the label itself was hidden, whatever the state of the
    // window around it. The names come out in the order of the array, and the expected lists rely
    // on that order.
    QStringList shownImages() const {
        QStringList out;
        for (const char* n : {"imPotrait", "imPotraitSett", "imLandscape", "imLandscapeSett", "imSettings"}) {
            if (!control<QLabel>(QLatin1String(n))->isHidden()) out << QLatin1String(n);
        }
        return out;
    }
};

// The cases fit three rules: buttons 1 to 13 edit screen slot n - 1, buttons 14 to 26 edit printer
// slot 26 - n (16 gives 10), and 27 and 28 are the screen and printer side of slot 13.
TEST_F(ColorDefTest, ButtonsMapToTheirSlotsAndSides) {
    const struct {
        int button;
        int slot;
        bool screen;
    } cases[] = {{1, 0, true},   {13, 12, true},  {27, 13, true}, {26, 0, false},
                 {14, 12, false}, {28, 13, false}, {16, 10, false}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected side, so a call that leaves the out parameter
        // untouched fails the check below.
        bool screen = !c.screen;
        EXPECT_EQ(ColorDef::slotOfButton(c.button, &screen), c.slot) << c.button;
        EXPECT_EQ(screen, c.screen) << c.button;
    }
    open();
    EXPECT_EQ(button(14)->toolTip(), QStringLiteral("Change the color"));
    EXPECT_EQ(button(17)->toolTip(), QStringLiteral("Change the printed color"));
    EXPECT_EQ(button(3)->toolTip(), QStringLiteral("Change the color"));
    EXPECT_EQ(button(3)->text(), fncText(57));
}

TEST_F(ColorDefTest, OpeningShowsTheCurrentSchemeAndResetsTheHiddenCounter) {
    // Slot 3 stays empty, so Lab is the third item of the list but scheme 4 of the table: a list
    // position is not a slot number.
    g().ColorSchemeTable[4].sName = QStringLiteral("Lab");
    // Colours keep red in the lowest byte: 0x00332211 is red 0x11, green 0x22 and blue 0x33, as
    // the swatch check below spells out.
    g().ColorSchemeTable[4].lScreenColor[kColorSignal2] = 0x00332211;
    g().iColorScheme = 4;
    g().bHiddenClickCount = 3;
    open();
    EXPECT_EQ(g().bHiddenClickCount, 0);
    EXPECT_EQ(comboItems(), (QStringList{g().ColorSchemeTable[1].sName, g().ColorSchemeTable[2].sName,
                                         QStringLiteral("Lab")}));
    EXPECT_EQ(combo()->currentText(), QStringLiteral("Lab"));
    EXPECT_EQ(swatch(4)->palette().color(QPalette::Window), QColor(0x11, 0x22, 0x33));
    EXPECT_TRUE(button(4)->isEnabled());
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("btDelete"))->isEnabled());
    // The built-in schemes cannot be edited.
    choose(g().ColorSchemeTable[1].sName);
    EXPECT_EQ(g().iColorScheme, 1);
    for (int n = 1; n <= 28; ++n) EXPECT_FALSE(button(n)->isEnabled()) << n;
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("btDelete"))->isEnabled());
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("btNew"))->isEnabled());
}

// Slot 6 has no name, so it cannot be shown as the current scheme. The stored index itself has to
// become 1, not just the text in the list.
TEST_F(ColorDefTest, CurrentSchemeWithoutNameFallsBackToOne) {
    g().iColorScheme = 6;  // a settings file may name a free slot
    open();
    EXPECT_EQ(g().iColorScheme, 1);
}

TEST_F(ColorDefTest, ChoosingASchemeRepaintsEveryOpenWindow) {
    const int entry = newWindow(QStringLiteral("QVDarvo"));
    g().ColorSchemeTable[3].sName = QStringLiteral("Night");
    open();
    // Drops the calls recorded while the window and the dialog were opened, so the comparison
    // below sees nothing but the repaint.
    windowCalls().clear();
    choose(QStringLiteral("Night"));
    EXPECT_EQ(g().iColorScheme, 3);
    EXPECT_EQ(windowCalls(),
              QStringList{test::fake(g().InstrumentList[entry].oWindow)->tag() + QStringLiteral(":color 3")});
    EXPECT_TRUE(button(1)->isEnabled());
}

TEST_F(ColorDefTest, NewSchemeTakesTheLowestFreeSlotAndTheColoursOfSchemeOne) {
    // Slots 3, 4, 6 and 7 are taken, which leaves 5 as the lowest gap. A search that appended
    // after the last named slot would give 8.
    for (int i : {3, 4, 6, 7}) g().ColorSchemeTable[i].sName = QStringLiteral("S%1").arg(i);
    // A mark in the scheme that is current when New is pressed. If the colours were copied from
    // the current scheme instead of scheme 1, slot 0 would differ below.
    g().ColorSchemeTable[4].lScreenColor[0] = 0x123456;
    g().ColorSchemeTable[5].lScreenColor[15] = 0x777;  // reserved slot, not copied
    g().iColorScheme = 4;
    open();
    windowCalls().clear();
    // Two blanks, 45 letters, two blanks. The expected 40 letters need the trim to come before the
    // cut; cutting first would keep the leading blanks and leave 38 letters.
    const QString longName = QStringLiteral("  ") + QString(45, QLatin1Char('x')) + QStringLiteral("  ");
    typeNew(longName);
    const ColorScheme& made = g().ColorSchemeTable[5];
    EXPECT_EQ(made.sName, QString(40, QLatin1Char('x')));
    EXPECT_EQ(g().iColorScheme, 5);
    for (int slot = 0; slot < kColorSlotsUsed; ++slot) {
        EXPECT_EQ(made.lScreenColor[slot], g().ColorSchemeTable[1].lScreenColor[slot]) << slot;
        EXPECT_EQ(made.lPrinterColor[slot], g().ColorSchemeTable[1].lPrinterColor[slot]) << slot;
    }
    EXPECT_EQ(made.lScreenColor[15], 0x777);
    EXPECT_TRUE(button(1)->isEnabled());
    EXPECT_EQ(combo()->currentText(), QString(40, QLatin1Char('x')));
    EXPECT_TRUE(windowCalls().isEmpty());  // no broadcast
}

TEST_F(ColorDefTest, DuplicateNameOnlyBeepsAndAFullTableIsReported) {
    open();
    // The blanks around the name show that it is trimmed before it is compared with the existing
    // ones.
    typeNew(QStringLiteral(" ") + g().ColorSchemeTable[2].sName + QStringLiteral(" "));
    EXPECT_TRUE(ui().messages().isEmpty());
    for (int i = 3; i <= 10; ++i) EXPECT_TRUE(g().ColorSchemeTable[i].sName.isEmpty());
    // Differing only in case is another name.
    typeNew(g().ColorSchemeTable[2].sName.toUpper());
    EXPECT_FALSE(g().ColorSchemeTable[3].sName.isEmpty());
    // Together with the scheme just made in slot 3 this fills slots 1 to 10, so the next New finds
    // no free one.
    for (int i = 4; i <= 10; ++i) g().ColorSchemeTable[i].sName = QStringLiteral("T%1").arg(i);
    choose(QStringLiteral("T8"));
    typeNew(QStringLiteral("one more"));
    ASSERT_EQ(ui().messages().size(), 1);
    EXPECT_EQ(ui().messages()[0].text, fncText(80));
    EXPECT_EQ(ui().messages()[0].title, fncText(55));
    EXPECT_EQ(g().iColorScheme, 8);
    // The refused name was typed into the list's edit field, so the dialog has to put the name of
    // the current scheme back.
    EXPECT_EQ(combo()->currentText(), QStringLiteral("T8"));
    EXPECT_EQ(combo()->count(), 10);
}

TEST_F(ColorDefTest, DeleteFreesTheSlotAndReturnsToSchemeOne) {
    for (int i = 3; i <= 7; ++i) g().ColorSchemeTable[i].sName = QStringLiteral("S%1").arg(i);
    open();
    choose(QStringLiteral("S5"));
    control<QPushButton>(QStringLiteral("btDelete"))->click();
    EXPECT_TRUE(g().ColorSchemeTable[5].sName.isEmpty());
    EXPECT_EQ(g().iColorScheme, 1);
    EXPECT_EQ(combo()->currentText(), g().ColorSchemeTable[1].sName);
    EXPECT_FALSE(comboItems().contains(QStringLiteral("S5")));
    // Deleting leaves a gap and moves nothing: S6 stays in slot 6, and the next new scheme fills
    // slot 5. Shifting would change the scheme that a stored index means.
    EXPECT_EQ(g().ColorSchemeTable[6].sName, QStringLiteral("S6"));
    typeNew(QStringLiteral("fresh"));
    EXPECT_EQ(g().ColorSchemeTable[5].sName, QStringLiteral("fresh"));
}

TEST_F(ColorDefTest, ColourButtonsEditTheirSlotAndACancelKeepsIt) {
    g().ColorSchemeTable[3].sName = QStringLiteral("Edit");
    g().iColorScheme = 3;
    g().ColorSchemeTable[3].lPrinterColor[kColorZoomMask] = 0x010203;
    open();
    // The answer is set before the click, because the click runs the colour chooser and stores its
    // result before it returns. 0x0000FF is pure red here, the lowest byte being red.
    ui().answerColor(0x0000FF);
    button(3)->click();  // screen Signal 1
    EXPECT_EQ(g().ColorSchemeTable[3].lScreenColor[kColorSignal1], 0x0000FF);
    EXPECT_EQ(swatch(3)->palette().color(QPalette::Window), QColor(255, 0, 0));
    ui().answerColor(std::nullopt);
    button(28)->click();  // printer zoom mask, cancelled
    EXPECT_EQ(g().ColorSchemeTable[3].lPrinterColor[kColorZoomMask], 0x010203);
    // The chooser opened with the slot's colour.
    const auto& shown = ui().shown();
    // Both clicks are recorded, also the cancelled one, so index 1 is the chooser of button 28.
    // Its text is the colour in decimal, 66051 for 0x010203.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].kind, RecordedDialog::Color);
    EXPECT_EQ(shown[1].text, QString::number(0x010203));
}

// Follows the pictures through the options. Notes or settings on the same page give the "Sett"
// picture, on a second page the plain picture plus imSettings, and with neither of them the plain
// picture alone.
TEST_F(ColorDefTest, PrintOptionsAndTheirPagePictures) {
    open();
    EXPECT_EQ(shownImages(), QStringList{QStringLiteral("imPotrait")});
    auto* twoPages = control<QCheckBox>(QStringLiteral("ckPrnTwoPages"));
    auto* notes = control<QCheckBox>(QStringLiteral("ckPrnNotes"));
    auto* settings = control<QCheckBox>(QStringLiteral("ckPrnSett"));
    EXPECT_FALSE(twoPages->isEnabled());

    notes->click();
    EXPECT_TRUE(g().boPrnNotes);
    EXPECT_TRUE(twoPages->isEnabled());
    EXPECT_EQ(shownImages(), QStringList{QStringLiteral("imPotraitSett")});
    twoPages->click();
    EXPECT_TRUE(g().boPrnTwoPages);
    EXPECT_EQ(shownImages(), (QStringList{QStringLiteral("imPotrait"), QStringLiteral("imSettings")}));
    // Clearing notes disables and clears the box but keeps the choice.
    notes->click();
    EXPECT_FALSE(twoPages->isEnabled());
    EXPECT_FALSE(twoPages->isChecked());
    EXPECT_TRUE(g().boPrnTwoPages);
    // Either of the two options enables the two-page box. It comes back checked because it is
    // filled from g().boPrnTwoPages, which was kept while the box was disabled.
    settings->click();
    EXPECT_TRUE(twoPages->isChecked());

    // The stored orientation is the radio button's index plus one: opPrnOri1 stores 2 and
    // opPrnOri0 stores 1.
    control<QRadioButton>(QStringLiteral("opPrnOri1"))->click();
    EXPECT_EQ(g().bPrnOrientation, 2);
    EXPECT_EQ(shownImages(), (QStringList{QStringLiteral("imLandscape"), QStringLiteral("imSettings")}));
    twoPages->click();
    EXPECT_EQ(shownImages(), QStringList{QStringLiteral("imLandscapeSett")});
    control<QRadioButton>(QStringLiteral("opPrnOri0"))->click();
    EXPECT_EQ(g().bPrnOrientation, 1);
}

TEST_F(ColorDefTest, OpeningShowsTheStoredOptionsWithoutChangingThem) {
    g().bPrnOrientation = 2;
    g().boPrnSettings = false;
    g().boPrnNotes = false;
    // Two pages are stored although there is nothing to put on the second one. The box has to show
    // unchecked, and setting it up must not write that state back to g().
    g().boPrnTwoPages = true;
    open();
    EXPECT_TRUE(control<QRadioButton>(QStringLiteral("opPrnOri1"))->isChecked());
    EXPECT_FALSE(control<QCheckBox>(QStringLiteral("ckPrnTwoPages"))->isChecked());
    EXPECT_TRUE(g().boPrnTwoPages);
    EXPECT_EQ(shownImages(), QStringList{QStringLiteral("imLandscape")});
}

TEST_F(ColorDefTest, FifthBackgroundClickPrintsTheScheme) {
    ColorDef* dialog = open();
    const QString pdf = writableFile(QStringLiteral("ColorSettings.pdf"));
    // The point close to the corner lies on the dialog's background, where clicks are counted.
    for (int i = 0; i < 4; ++i) QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(g().bHiddenClickCount, 4);
    EXPECT_FALSE(QFile::exists(pdf));
    // A click on a control does not count.
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_EQ(g().bHiddenClickCount, 4);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    // Printing sets the counter back to 0, so the next background click counts as the first again.
    EXPECT_EQ(g().bHiddenClickCount, 0);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(ui().busy());
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(g().bHiddenClickCount, 1);
}

TEST_F(ColorDefTest, PrintOutListsEverySlotOfTheCurrentScheme) {
    g().ColorSchemeTable[3].sName = QStringLiteral("Lab");
    g().ColorSchemeTable[3].lScreenColor[kColorGrid] = 0x7F7F7F;
    g().ColorSchemeTable[3].lPrinterColor[kColorZoomMask] = -1;
    g().iColorScheme = 3;
    // A static call that takes the scheme from g().iColorScheme, so no dialog is opened here.
    const QStringList lines = ColorDef::fncSchemePrintLines();
    ASSERT_EQ(lines.size(), 1 + 3 + 14 + 3 + 14);
    // The name is padded to 40 characters: three letters and 37 blanks.
    EXPECT_EQ(lines[0], QStringLiteral("Farbsettings Name       Lab") + QString(37, QLatin1Char(' ')));
    EXPECT_EQ(lines[2], QStringLiteral("Bildschirmfarben"));
    // Colours are printed as signed decimals: 0x7F7F7F gives 8355711, and the -1 of the zoom mask
    // stays -1.
    EXPECT_EQ(lines[4], QStringLiteral("Grid               8355711"));
    EXPECT_EQ(lines[14], QStringLiteral("SignalBackgound    ") + QString::number(g().ColorSchemeTable[3].lScreenColor[10]));
    EXPECT_EQ(lines[19], QStringLiteral("Druckerfarben"));
    EXPECT_EQ(lines[34], QStringLiteral("ZoomMask           -1"));
}

TEST_F(ColorDefTest, LanguageSwitchRecaptionsTheOpenDialog) {
    open();
    fw->mnul_deutsch_Click();
    // LoadResString is called after the switch, so the expected captions are those of the newly
    // chosen language.
    EXPECT_EQ(fw->colorDialog()->windowTitle(), LoadResString(1050));
    EXPECT_EQ(control<QPushButton>(QStringLiteral("btNew"))->text(), LoadResString(1051));
    EXPECT_EQ(control<QCheckBox>(QStringLiteral("ckPrnNotes"))->text(), LoadResString(1090));
    EXPECT_EQ(button(27)->text(), LoadResString(1068));
}

}  // namespace
}  // namespace trevio
