/*
 * Builds the colour and print settings dialog and keeps it in step with the shared settings in
 * g(). The handlers write straight into the scheme table or the print options there and then call
 * a refresh method, so the widgets mirror the global state and hold none of their own, apart from
 * the text typed into the combo box. Colours are addressed by slot, and each slot has one button
 * and swatch for the screen and one for the printer, tied together by the button number. Five left
 * clicks on the bare background print the current scheme as text.
 */
#include "workspace/colordef.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/ProgramFolder.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/Waits.h"
#include "display/canvas/PrintTarget.h"
#include "workspace/Framework.h"

namespace trevio {

namespace {

TrapSite site(const QString& procedure) {
    return TrapSite::form(procedure, QStringLiteral("colordef"), QStringLiteral("ColorDef"));
}

// Print-out labels of the 14 used slots.
const char* const kPrintLabels[kColorSlotsUsed] = {
    "Grid",    "GridB",   "SignalA",         "SignalB",       "SignalC",       "SignalD",  "MemoryA",
    "MemoryB", "CursorA", "CursorB", "SignalBackgound", "ZoomBackgound", "InfoBackgound", "ZoomMask"};

// Screen button of a slot: Command1..Command13, Command27 for the zoom mask;
// printer button: Command26 down to Command14, Command28 for the zoom mask.
int screenButton(int slot) { return slot == kColorZoomMask ? 27 : slot + 1; }
int printerButton(int slot) { return slot == kColorZoomMask ? 28 : 26 - slot; }

// The lowest byte is red, then green, then blue: 0x00604020 gives red 0x20, green 0x40 and blue
// 0x60. The top byte is ignored.
QColor toQColor(ColorValue v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Pictures of the page layout: a page in either orientation, optionally with
// the settings block, and a separate settings page.
QPixmap pagePicture(bool landscape, bool withSettings, bool settingsPage) {
    const QSize size = landscape ? QSize(54, 40) : QSize(40, 54);
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    // A one-pixel outline covers one column and one row more than the rectangle's size, so the
    // size is reduced by one to keep the right and bottom edges inside the pixmap.
    p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    if (settingsPage) {
        p.setPen(QColor(120, 120, 120));
        // The y % 3 term makes the right ends ragged like text: on a page 40 wide the lines at y =
        // 6, 11 and 16 end at x = 32, 24 and 28.
        for (int y = 6; y < size.height() - 4; y += 5) p.drawLine(5, y, size.width() - 8 - (y % 3) * 4, y);
        return pm;
    }
    // With settings the plot takes 55 percent of the page height, in whole pixels: 29 of 54 in
    // portrait, 22 of 40 in landscape. Without them it fills the page up to the margins.
    const int plotHeight = withSettings ? size.height() * 55 / 100 : size.height() - 8;
    const QRect plot(4, 4, size.width() - 9, plotHeight);
    p.setBrush(QColor(235, 245, 235));
    p.drawRect(plot);
    p.setPen(QPen(QColor(0, 130, 0), 1.3));
    QPolygon wave;
    for (int x = 0; x <= plot.width(); x += 2) {
        // 6.283 is about two pi, so the wave runs through one and a half periods across the plot.
        const double phase = x * 6.283 / plot.width() * 1.5;
        wave << QPoint(plot.left() + x, plot.center().y() - int(plot.height() * 0.3 * std::sin(phase)));
    }
    p.drawPolyline(wave);
    if (withSettings) {
        p.setPen(QColor(120, 120, 120));
        // The settings lines fill what the plot leaves free: in portrait the plot ends at y = 32
        // and the lines lie at 37, 41, 45 and 49.
        for (int y = plot.bottom() + 5; y < size.height() - 3; y += 4) p.drawLine(5, y, size.width() - 10, y);
    }
    return pm;
}

}  // namespace

// Reverses screenButton and printerButton by trying every slot, so the numbering is defined in
// those two functions only. Button 3 gives slot 2 on the screen side, button 26 gives slot 0 on
// the printer side. An unknown number gives -1 and leaves *screen unchanged; screen may be null.
int ColorDef::slotOfButton(int number, bool* screen) {
    for (int slot = 0; slot < kColorSlotsUsed; ++slot) {
        if (screenButton(slot) == number) {
            if (screen) *screen = true;
            return slot;
        }
        if (printerButton(slot) == number) {
            if (screen) *screen = false;
            return slot;
        }
    }
    return -1;
}

// Creates all widgets without texts or colours; Form_Load at the end fills them from the global
// state. The child widgets belong to the dialog through their Qt parents.
ColorDef::ColorDef(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("colordef"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    // The window keeps to the layout's size hint, so it follows when subViewPrnIcons shows or
    // hides pictures and the user can't resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setSpacing(6);

    auto* top = new QHBoxLayout();
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // A typed name stays out of the list until btNew_Click has made a scheme of it and fillCombo
    // lists it.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setMinimumWidth(180);
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    btNew = new QPushButton(this);
    btNew->setObjectName(QStringLiteral("btNew"));
    connect(btNew, &QPushButton::clicked, this, [this] { btNew_Click(); });
    btDelete = new QPushButton(this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    connect(btDelete, &QPushButton::clicked, this, [this] { btDelete_Click(); });
    top->addWidget(Combo1, 1);
    top->addWidget(btNew);
    top->addWidget(btDelete);
    outer->addLayout(top);

    auto* frames = new QHBoxLayout();
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    for (int side = 0; side < 2; ++side) {
        QGroupBox* frame = side == 0 ? Frame1 : Frame2;
        auto* grid = new QGridLayout(frame);
        grid->setVerticalSpacing(2);
        grid->setHorizontalSpacing(6);
        int row = 0;
        for (int slot = 0; slot < kColorSlotsUsed; ++slot) {
            // Grouped rows: grid, signals, memories, cursors, backgrounds.
            if (slot == kColorSignal1 || slot == kColorMemoryA || slot == kColorCursorA ||
                slot == kColorSignalBackground)
                grid->setRowMinimumHeight(row++, 6);
            // The number n ties a button, its swatch and its click handler together; Command and
            // Label are indexed by it from 1 to 28, and element 0 stays null.
            const int n = side == 0 ? screenButton(slot) : printerButton(slot);
            auto* button = new QPushButton(frame);
            button->setObjectName(QStringLiteral("Command%1").arg(n));
            button->setMinimumWidth(120);
            const bool background = slot >= kColorSignalBackground;
            button->setToolTip(side == 0 || background ? QStringLiteral("Change the color")
                                                       : QStringLiteral("Change the printed color"));
            // n is captured by value because the loop variable is gone by the time of the click.
            connect(button, &QPushButton::clicked, this, [this, n] { Command_Click(n); });
            auto* swatch = new QLabel(frame);
            swatch->setObjectName(QStringLiteral("Label%1").arg(n));
            swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
            swatch->setAutoFillBackground(true);
            swatch->setFixedSize(34, 18);
            Command[n] = button;
            Label[n] = swatch;
            grid->addWidget(button, row, 0);
            grid->addWidget(swatch, row, 1);
            ++row;
        }
        frames->addWidget(frame);
    }
    outer->addLayout(frames);

    auto* bottom = new QHBoxLayout();
    auto* options = new QVBoxLayout();
    for (int i = 0; i < 2; ++i) {
        opPrnOri[i] = new QRadioButton(this);
        opPrnOri[i]->setObjectName(QStringLiteral("opPrnOri%1").arg(i));
        // The clicked signal comes from a user action, not from setChecked, so the refresh methods
        // can set buttons and check boxes without running these handlers.
        connect(opPrnOri[i], &QRadioButton::clicked, this, [this, i] { opPrnOri_Click(i); });
        options->addWidget(opPrnOri[i]);
    }
    ckPrnSett = new QCheckBox(this);
    ckPrnSett->setObjectName(QStringLiteral("ckPrnSett"));
    connect(ckPrnSett, &QCheckBox::clicked, this, [this] { ckPrnSett_Click(); });
    ckPrnNotes = new QCheckBox(this);
    ckPrnNotes->setObjectName(QStringLiteral("ckPrnNotes"));
    connect(ckPrnNotes, &QCheckBox::clicked, this, [this] { ckPrnNotes_Click(); });
    ckPrnTwoPages = new QCheckBox(this);
    ckPrnTwoPages->setObjectName(QStringLiteral("ckPrnTwoPages"));
    connect(ckPrnTwoPages, &QCheckBox::clicked, this, [this] { ckPrnTwoPages_Click(); });
    options->addWidget(ckPrnSett);
    options->addWidget(ckPrnNotes);
    options->addWidget(ckPrnTwoPages);
    bottom->addLayout(options);
    bottom->addStretch(1);
    // All the page pictures are created here once and placed side by side; subViewPrnIcons later
    // decides which are visible.
    auto makeImage = [this, bottom](const char* name, const QPixmap& pm) {
        auto* image = new QLabel(this);
        image->setObjectName(QLatin1String(name));
        image->setPixmap(pm);
        bottom->addWidget(image, 0, Qt::AlignBottom);
        return image;
    };
    imPotrait = makeImage("imPotrait", pagePicture(false, false, false));
    imPotraitSett = makeImage("imPotraitSett", pagePicture(false, true, false));
    imLandscape = makeImage("imLandscape", pagePicture(true, false, false));
    imLandscapeSett = makeImage("imLandscapeSett", pagePicture(true, true, false));
    imSettings = makeImage("imSettings", pagePicture(false, false, true));
    outer->addLayout(bottom);

    // Must come last, since it uses the combo box, the buttons, the swatches and the pictures
    // created above.
    Form_Load();
}

// Brings the whole dialog in line with the global state. subChange_Color runs before fillCombo
// because it may reset an unusable scheme number to 1, and fillCombo shows the name of that
// current scheme.
void ColorDef::Form_Load() {
    Global& s = g();
    // Each step runs on even if the one before fails.
    try { s.bHiddenClickCount = 0; } catch (...) {}
    try { subChange_Language(); subChange_Color(); } catch (...) {}
    try { fillCombo(); } catch (...) {}
    try {
        // Orientation 1 selects the first button; any other value counts as landscape.
        opPrnOri[s.bPrnOrientation == 1 ? 0 : 1]->setChecked(true);
        ckPrnSett->setChecked(s.boPrnSettings);
        ckPrnNotes->setChecked(s.boPrnNotes);
    } catch (...) {}
    try { showTwoPagesState(); } catch (...) {}
    try { subViewPrnIcons(); } catch (...) {}
}

// Lists the named schemes. Unnamed ones are skipped, so a position in the list is not a scheme
// number, and Combo1_Click has to look the scheme up by its name.
void ColorDef::fillCombo() {
    Combo1->clear();
    for (int i = 1; i < kColorSchemes; ++i) {
        const QString name = g().ColorSchemeTable[i].sName.trimmed();
        if (!name.isEmpty()) Combo1->addItem(name);
    }
    // A number outside the table falls back to scheme 1 for the display only; the stored number is
    // not changed here.
    const int current = (g().iColorScheme >= 1 && g().iColorScheme < kColorSchemes) ? g().iColorScheme : 1;
    Combo1->setEditText(g().ColorSchemeTable[current].sName.trimmed());
}

// A second page makes sense only when settings or notes are printed. With neither, the box is
// disabled and shown unticked, but boPrnTwoPages keeps its value, so the tick comes back when one
// of them is switched on again.
void ColorDef::showTwoPagesState() {
    const Global& s = g();
    const bool any = s.boPrnSettings || s.boPrnNotes;
    ckPrnTwoPages->setEnabled(any);
    ckPrnTwoPages->setChecked(any && s.boPrnTwoPages);
}

void ColorDef::subChange_Language() {
    errorTrapVoid(site(QStringLiteral("subChange_Language")), [&] {
        setWindowTitle(fncText(50));
        btNew->setText(fncText(51));
        btDelete->setText(fncText(52));
        Frame1->setTitle(fncText(53));
        Frame2->setTitle(fncText(54));
        for (int slot = 0; slot < kColorSlotsUsed; ++slot) {
            // The slot texts are consecutive from 55 on, in slot order, and both sides use the
            // same one: slot 2 takes text 57 on its screen and its printer button.
            Command[screenButton(slot)]->setText(fncText(55 + slot));
            Command[printerButton(slot)]->setText(fncText(55 + slot));
        }
        opPrnOri[0]->setText(fncText(69));
        opPrnOri[1]->setText(fncText(70));
        ckPrnTwoPages->setText(fncText(71));
        ckPrnSett->setText(fncText(72));
        ckPrnNotes->setText(fncText(90));
    });
}

// Repaints the swatches from the current scheme and enables or locks editing. It also repairs the
// current scheme number, so callers can run it right after a change to the table.
void ColorDef::subChange_Color() {
    errorTrapVoid(site(QStringLiteral("subChange_Color")), [&] {
        Global& s = g();
        // The range is tested before the name, because the number is used as a table index. A
        // scheme with a blank name counts as not existing, and scheme 1 takes its place.
        if (s.iColorScheme < 1 || s.iColorScheme >= kColorSchemes ||
            s.ColorSchemeTable[s.iColorScheme].sName.trimmed().isEmpty())
            s.iColorScheme = 1;
        const ColorScheme& scheme = s.ColorSchemeTable[s.iColorScheme];
        for (int slot = 0; slot < kColorSlotsUsed; ++slot) {
            for (int side = 0; side < 2; ++side) {
                QLabel* swatch = Label[side == 0 ? screenButton(slot) : printerButton(slot)];
                QPalette pal = swatch->palette();
                pal.setColor(QPalette::Window,
                             toQColor(side == 0 ? scheme.lScreenColor[slot] : scheme.lPrinterColor[slot]));
                swatch->setPalette(pal);
            }
        }
        // Schemes 1 and 2 are fixed: their colour buttons and Delete are disabled. User schemes
        // start at 3.
        const bool editable = s.iColorScheme > 2;
        for (int n = 1; n <= 28; ++n) Command[n]->setEnabled(editable);
        btDelete->setEnabled(editable);
        btNew->setEnabled(true);
    });
}

// Makes the scheme with the chosen name current. A text that matches no scheme changes nothing; it
// can still serve as the name for btNew_Click.
void ColorDef::Combo1_Click() {
    errorTrapVoid(site(QStringLiteral("Combo1_Click")), [&] {
        const QString text = Combo1->currentText().trimmed();
        for (int i = 1; i < kColorSchemes; ++i) {
            if (g().ColorSchemeTable[i].sName.trimmed() == text) {
                g().iColorScheme = static_cast<int16_t>(i);
                // With a main window the change is passed on to subNew_Color there; without one
                // only this dialog is repainted.
                if (Framework* fw = framework()) fw->subNew_Color();
                else subChange_Color();
                return;
            }
        }
    });
}

// Creates a user scheme under the name in the combo box, with the colours of scheme 1, and makes
// it the current one.
void ColorDef::btNew_Click() {
    errorTrapVoid(site(QStringLiteral("btNew_Click")), [&] {
        Global& s = g();
        const QString name = Combo1->currentText().trimmed();
        for (int i = 1; i < kColorSchemes; ++i) {
            // Names must be unique because Combo1_Click finds schemes by name. A blank name
            // matches an unused scheme and so is refused here as well.
            if (s.ColorSchemeTable[i].sName.trimmed() == name) {
                QApplication::beep();
                return;
            }
        }
        bool made = false;
        // The search starts at 3, since 1 and 2 are the fixed schemes; a blank name marks a free
        // place.
        for (int i = 3; i < kColorSchemes; ++i) {
            ColorScheme& scheme = s.ColorSchemeTable[i];
            if (!scheme.sName.trimmed().isEmpty()) continue;
            scheme.sName = name.left(40);
            s.iColorScheme = static_cast<int16_t>(i);
            for (int slot = 0; slot < kColorSlotsUsed; ++slot) {
                scheme.lScreenColor[slot] = s.ColorSchemeTable[1].lScreenColor[slot];
                scheme.lPrinterColor[slot] = s.ColorSchemeTable[1].lPrinterColor[slot];
            }
            made = true;
            break;
        }
        // Without a free place the table and the current scheme stay as they were.
        if (!made) ui().messageBox(fncText(80), vbOKOnly, fncText(55));
        else subChange_Color();
        // Runs in both cases: the list gains the new name, or the edit field goes back to the name
        // of the scheme still current.
        fillCombo();
    });
}

// Removes the current user scheme and returns to scheme 1. The fixed schemes are refused here too,
// besides their Delete button being disabled.
void ColorDef::btDelete_Click() {
    errorTrapVoid(site(QStringLiteral("btDelete_Click")), [&] {
        Global& s = g();
        if (s.iColorScheme <= 2 || s.iColorScheme >= kColorSchemes) return;
        // Clearing the name is the whole deletion. The colours stay in the table until btNew_Click
        // takes the place again and overwrites the used slots.
        s.ColorSchemeTable[s.iColorScheme].sName.clear();
        s.iColorScheme = 1;
        subChange_Color();
        fillCombo();
    });
}

// Lets the user pick a new colour for the button's slot and side in the current scheme, then
// repaints the swatches.
void ColorDef::Command_Click(int number) {
    bool screen = true;
    const int slot = slotOfButton(number, &screen);
    if (slot < 0) return;
    Global& s = g();
    if (s.iColorScheme < 1 || s.iColorScheme >= kColorSchemes) return;
    ColorScheme& scheme = s.ColorSchemeTable[s.iColorScheme];
    // A reference into the table, so the chosen colour is stored in the scheme itself at once.
    ColorValue& value = screen ? scheme.lScreenColor[slot] : scheme.lPrinterColor[slot];
    // A cancelled chooser keeps the value it was given.
    if (std::optional<int32_t> chosen = ui().getColor(value)) value = *chosen;
    subChange_Color();
}

void ColorDef::opPrnOri_Click(int index) {
    g().bPrnOrientation = index == 0 ? 1 : 2;
    subViewPrnIcons();
}

// The new option is stored first, because showTwoPagesState and subViewPrnIcons both read it from
// the global state.
void ColorDef::ckPrnSett_Click() {
    g().boPrnSettings = ckPrnSett->isChecked();
    showTwoPagesState();
    subViewPrnIcons();
}

void ColorDef::ckPrnNotes_Click() {
    g().boPrnNotes = ckPrnNotes->isChecked();
    showTwoPagesState();
    subViewPrnIcons();
}

// A disabled box shows no tick whatever the stored value is, so its state must not be written
// back.
void ColorDef::ckPrnTwoPages_Click() {
    if (!ckPrnTwoPages->isEnabled()) return;
    g().boPrnTwoPages = ckPrnTwoPages->isChecked();
    subViewPrnIcons();
}

// Shows how the print-out will be laid out. A single page appears with or without the settings
// block; with two pages the plain page appears beside the separate settings page. For example,
// landscape with notes and two pages shows imLandscape and imSettings.
void ColorDef::subViewPrnIcons() {
    errorTrapVoid(site(QStringLiteral("subViewPrnIcons")), [&] {
        const Global& s = g();
        const bool portrait = s.bPrnOrientation == 1;
        const bool extra = s.boPrnSettings || s.boPrnNotes;
        const bool twoPages = s.boPrnTwoPages;
        imPotrait->setVisible(portrait && (!extra || twoPages));
        imPotraitSett->setVisible(portrait && extra && !twoPages);
        imLandscape->setVisible(!portrait && (!extra || twoPages));
        imLandscapeSett->setVisible(!portrait && extra && !twoPages);
        // A stored two-page wish has no effect while neither settings nor notes are printed: only
        // the plain page shows then.
        imSettings->setVisible(extra && twoPages);
    });
}

void ColorDef::mousePressEvent(QMouseEvent* event) {
    // Only the background itself, not a frame or control that passed it on.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) Form_Click();
    QWidget::mousePressEvent(event);
}

// Builds the text of the print-out without touching a printer: the scheme name, then the screen
// colours, then the printer colours, each as the decimal number stored in the table.
QStringList ColorDef::fncSchemePrintLines() {
    const ColorScheme& scheme = g().currentScheme();
    // Pads the label so that the value starts at the given column, counted from 1: for column 20
    // the label is filled up to 19 characters. A longer label is not cut and pushes the value to
    // the right.
    auto column = [](const QString& label, int position) { return label.leftJustified(position - 1, QLatin1Char(' ')); };
    QStringList lines;
    lines << column(QStringLiteral("Farbsettings Name"), 25) + scheme.sName.leftJustified(40, QLatin1Char(' '), true);
    lines << QString() << QStringLiteral("Bildschirmfarben") << QString();
    for (int slot = 0; slot < kColorSlotsUsed; ++slot)
        lines << column(QLatin1String(kPrintLabels[slot]), 20) + QString::number(scheme.lScreenColor[slot]);
    lines << QString() << QStringLiteral("Druckerfarben") << QString();
    for (int slot = 0; slot < kColorSlotsUsed; ++slot)
        lines << column(QLatin1String(kPrintLabels[slot]), 20) + QString::number(scheme.lPrinterColor[slot]);
    return lines;
}

// Counts clicks on the bare background and prints the scheme on the fifth. Form_Load sets the
// count to 0, and so does the fifth click; clicks on controls in between leave it as it is.
void ColorDef::Form_Click() {
    Global& s = g();
    s.bHiddenClickCount = static_cast<uint8_t>(s.bHiddenClickCount + 1);
    if (s.bHiddenClickCount != 5) return;
    s.bHiddenClickCount = 0;
    subBusyOn();
    // A printer failure is logged and shown; it never ends the program.
    errorTrapVoid(site(QStringLiteral("Form_Click")), [&] { printScheme(); });
    subBusyOff();
}

// Prints the scheme lines on one page, on the chosen printer or into the PDF file. A failure is
// thrown as a ProcError, which the trap in Form_Click takes.
void ColorDef::printScheme() {
    const bool chosen = framework() && !framework()->printer().printerName().isEmpty();
    // Without an installed printer the print-out goes to a PDF file, which
    // takes the pages once they ended whole.
    PrintTarget target =
        printTargetFor(chosen ? &framework()->printer() : nullptr, writableFile(QStringLiteral("ColorSettings.pdf")));
    QPrinter& printer = target.printer();
    // Set before the painter begins, since a change made during printing would take effect only
    // from the next page.
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) throw ProcError(482, QStringLiteral("Printer error"));
    QFont font(QStringLiteral("Monospace"), 10);
    font.setStyleHint(QFont::TypeWriter);
    painter.setFont(font);
    // Measured through the painter after the font is set, so the spacing is in the printer's
    // resolution and not the screen's.
    const int lineHeight = painter.fontMetrics().lineSpacing();
    // drawText takes the baseline as y, so the first line starts one line height down; at 0 its
    // letters would lie above the page.
    int y = lineHeight;
    for (const QString& line : fncSchemePrintLines()) {
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    if (!painter.end()) throw ProcError(482, QStringLiteral("Printer error"));
    // Reached only when begin and end both succeeded; after an error the exception skips it and
    // the target is not committed.
    target.commit();
}

}  // namespace trevio
