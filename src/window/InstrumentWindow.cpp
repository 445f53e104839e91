#include "window/InstrumentWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QLayout>
#include <algorithm>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <unistd.h>

#include "core/DrawnIcons.h"
#include "core/ErrorLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Manual.h"
#include "core/ProgramFolder.h"
#include "core/Texts.h"
#include "core/Twips.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "core/WindowHost.h"
#include "core/WindowPlacement.h"
#include "display/overview/OverviewPrint.h"
#include "display/canvas/PainterCanvas.h"
#include "display/canvas/PrintTarget.h"
#include "link/Connection.h"
#include "link/InstrumentIdentity.h"
#include "link/SerialPort.h"
#include "link/USB_Routines.h"
#include "settings/ScopeModeTables.h"
#include "window/CaptionTable.h"
#include "window/ConnectionPanel.h"
#include "window/ControlInventory.h"
#include "window/FrameWidgets.h"
#include "window/PositionBar.h"
#include "window/ShadedButton.h"
#include "window/ToolbarTable.h"
#include "window/WindowActions.h"
#include "window/WindowFiles.h"
#include "window/WindowLink.h"

namespace trevio {

namespace {

// One about box for all windows while no workspace hosts them.
QPointer<AboutPlaceholder>& aboutBox() {
    static QPointer<AboutPlaceholder> box;
    return box;
}

}  // namespace


// ---------------------------------------------------------------- action scope

void InstrumentWindow::lastActionReturned() {
    if (closePending_)
        QTimer::singleShot(0, this, [w = QPointer<InstrumentWindow>(this)] { if (w) w->finishDeferredClose(); });
    // A zoom window chosen meanwhile is shown now.
    else if (!closing_) parts_.plot().afterWindowAction();
}

// ---------------------------------------------------------------- window

InstrumentWindow::InstrumentWindow(const ModelDescription& profile, QWidget* parent)
    : PartWindow(profile, parent) {
    setObjectName(profile.formName);
    setAttribute(Qt::WA_DeleteOnClose);
    AutoReadTimer_ = new QTimer(this);
    AutoReadTimer_->setObjectName(QStringLiteral("AutoReadTimer"));
    buildUi();
    parts_.makePanel(*this, *TxtBoxSettings_, *TxtBoxNotes_, *Picture2_, *Image1_);
    if (WindowFiles* files = parts_.files()) {
        connect(control<QPushButton>(QStringLiteral("Command1")), &QPushButton::clicked, this,
                [files] { files->Command1_Click(); });
        connect(control<QPushButton>(QStringLiteral("Command3")), &QPushButton::clicked, this,
                [files] { files->Command3_Click(); });
    }
    Form_Load();
}

void InstrumentWindow::reopenFftWindow() {
    FftHandOff& handOff = parts_.fftHandOff();
    handOff.reopen();
    // A window without "View FFT" reaches its FFT window only through the
    // project: it opens also before the window holds traces, and fills at
    // the window's next read.
    if (!profile_.printCopyVisible && !handOff.fftWindow())
        if (WindowHost* host = windowHost()) host->openFftWindow(boViewOnly, iInstListIndex);
}

bool InstrumentWindow::fncLoadFileDB(const QString& sFileName) {
    WindowFiles* files = parts_.files();
    return files && errorTrap(trapSite(QStringLiteral("fncLoadFileDB")),
                              [&] { return files->openDatabase(sFileName); }, false);
}

InstrumentWindow::~InstrumentWindow() {
    // A window destroyed without a close still gives its entry and link back.
    if (!unloadDone_) {
        unloadDone_ = true;
        closing_ = true;
        releaseWhileClosing(true);
        Form_Unload();
    }
}

QString InstrumentWindow::trapMessage(const QString& procedure) const {
    return profile_.errorText(procedure) + QStringLiteral(" - Filename: ") + g().sProjectPath;
}

void InstrumentWindow::logTrap(const QString& procedure, const std::exception& e) {
    auto [number, text] = describeException(e);
    subErrorLog(trapMessage(procedure), QString::number(number) + QStringLiteral(" -> ") + text,
                sInstrumentInfo, true);
}

QWidget* InstrumentWindow::outerWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

void InstrumentWindow::buildUi() {
    setMinimumSize(twipsToPx(profile_.layout.minWidth - 120), twipsToPx(profile_.layout.minHeight - 420));
    // The compact type size of the window design.
    QFont small = font();
    small.setPointSizeF(8.25);
    setFont(small);
    buildToolbar();

    SSTab1_ = new TabControl(this);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    controls_.insert(SSTab1_->objectName(), SSTab1_);
    const TabSet& t = profile_.tabs;
    for (int i = 0; i < t.count; ++i) SSTab1_->addTab(new QWidget, QString());

    // Tab 0: the plot.
    QWidget* page0 = SSTab1_->widget(t.signal);
    Picture2_ = new PlotPicture(page0);
    Picture2_->installEventFilter(this);
    Image1_ = new QLabel(Picture2_);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setPixmap(placeholderPicture(twipsToPx(profile_.layout.imageWidth),
                                          twipsToPx(profile_.layout.imageHeight)));
    Image1_->resize(twipsToPx(profile_.layout.imageWidth), twipsToPx(profile_.layout.imageHeight));
    auto overlay = [&](const char* name, const char* text, double pt) {
        auto* l = new QLabel(QString::fromLatin1(text), Picture2_);
        l->setObjectName(QString::fromLatin1(name));
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(pt);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: rgb(255,0,0); background: transparent;"));
        l->setAlignment(Qt::AlignCenter);
        l->hide();
        controls_.insert(l->objectName(), l);
        return l;
    };
    overlay("lbAnalogMode", "Analog Mode", 48);
    overlay("lbCTMode", "Component tester activ", 21.75);
    controls_.insert(QStringLiteral("Picture2"), Picture2_);
    controls_.insert(QStringLiteral("Image1"), Image1_);

    const char* design[] = {"Measurement", "Channels", "Logic Probe", "timebase / trigger", "Com settings",
                            "Info/Notes"};
    SSTab1_->setTabText(t.signal, QString::fromLatin1(design[0]));
    SSTab1_->setTabText(t.channels, QString::fromLatin1(design[1]));
    if (t.logic >= 0) SSTab1_->setTabText(t.logic, QString::fromLatin1(design[2]));
    SSTab1_->setTabText(t.timebase, QString::fromLatin1(design[3]));
    SSTab1_->setTabText(t.settings, QString::fromLatin1(design[4]));
    SSTab1_->setTabText(t.notes, QString::fromLatin1(design[5]));
    buildSettingsTab(t.channels, int(TabRole::Channels));
    if (t.logic >= 0) buildSettingsTab(t.logic, int(TabRole::Logic));
    buildSettingsTab(t.timebase, int(TabRole::Timebase));
    buildSettingsTab(t.settings, int(TabRole::Settings));
    buildNotesTab();

    connect(SSTab1_, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
}

void InstrumentWindow::buildToolbar() {
    Picture1_ = new QWidget(this);
    Picture1_->setObjectName(QStringLiteral("Picture1"));
    Picture1_->setAutoFillBackground(true);
    Picture1_->installEventFilter(this);
    controls_.insert(QStringLiteral("Picture1"), Picture1_);
    auto* lay = new QHBoxLayout(Picture1_);
    lay->setContentsMargins(0, 1, 2, 1);
    lay->setSpacing(2);
    const int h = twipsToPx(profile_.layout.toolbarHeight) - 2;

    for (const ToolbarEntry& e : toolbarTable()) {
        QWidget* made = nullptr;
        switch (e.item) {
        case ToolbarItem::Gap:
            lay->addSpacing(8);
            continue;
        case ToolbarItem::Stretch:
            lay->addStretch(1);
            continue;
        case ToolbarItem::PictureButton: {
            auto* b = new QPushButton(Picture1_);
            b->setIcon(drawnIcon("toolbar", int(e.icon), drawIcon));  // drawn once, shared by all windows
            b->setIconSize(QSize(18, 18));
            b->setFixedSize(h + 4, h);
            made = b;
            break;
        }
        case ToolbarItem::TextButton:
        case ToolbarItem::ShadedButton: {
            const QString caption = QString::fromLatin1(e.caption);
            auto* b = e.item == ToolbarItem::ShadedButton ? new ShadedButton(caption, Picture1_)
                                                           : new QPushButton(caption, Picture1_);
            b->setFixedHeight(h);
            made = b;
            break;
        }
        case ToolbarItem::CheckBox:
            made = new QCheckBox(QString::fromLatin1(e.caption), Picture1_);
            break;
        case ToolbarItem::Image: {
            auto* image = new QLabel(Picture1_);
            image->setPixmap(drawnIcon("toolbar", int(e.icon), drawIcon).pixmap(18, 18));
            made = image;
            break;
        }
        }
        made->setObjectName(QString::fromLatin1(e.name));
        lay->addWidget(made);
        controls_.insert(made->objectName(), made);
        if (e.groups & kStartsDisabled) made->setEnabled(false);
        if ((e.groups & kStartsHidden) || (!profile_.printCopyVisible && (e.groups & kNeedsPrintCopy)))
            made->hide();
    }
    if (auto* wait = control<ShadedButton>(QStringLiteral("buWaitfortrigger"))) wait->setFace(QColor(255, 128, 128));
    fitToolbarCaptions();
    control(QStringLiteral("imOutOfRange"))->setToolTip(QStringLiteral("Scope Error: Out of range"));

    connect(control<QPushButton>(QStringLiteral("Command4")), &QPushButton::clicked, this,
            [this] { Command4_Click(); });
    connect(control<QPushButton>(QStringLiteral("Command8")), &QPushButton::clicked, this,
            [this] { Command8_Click(); });
    connect(control<QPushButton>(QStringLiteral("Command11")), &QPushButton::clicked, this,
            [this] { Command11_Click(); });
    connect(control<QPushButton>(QStringLiteral("Command5")), &QPushButton::clicked, this,
            [this] { Command5_Click(); });
    // View FFT.
    connect(control<QPushButton>(QStringLiteral("Command14")), &QPushButton::clicked, this,
            [this] { parts_.fftHandOff().subSendDataFFT(); });
}

void InstrumentWindow::buildSettingsTab(int tabIndex, int role) {
    QWidget* page = SSTab1_->widget(tabIndex);
    auto* content = new QWidget;
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(4, 4, 4, 4);
    columns->setSpacing(4);
    std::vector<QVBoxLayout*> cols;
    auto column = [&](int i) {
        while (int(cols.size()) <= i) {
            auto* v = new QVBoxLayout;
            v->setSpacing(4);
            columns->addLayout(v, 0);
            cols.push_back(v);
        }
        return cols[size_t(i)];
    };
    QHash<QString, QButtonGroup*> groups;

    for (const FrameSpec& f : settingsFrames(profile_)) {
        if (int(f.tab) != role) continue;
        // A frame with a design place stands there on the page, its controls
        // at their places in it; the others stand in the page's columns.
        const TwipsRect framePlace = designPlace(f.name);
        const bool placed = framePlace.placed();
        QGroupBox* box = placed ? new DesignFrame(f.caption, page) : new QGroupBox(f.caption, content);
        box->setObjectName(f.name);
        controls_.insert(f.name, box);
        if (placed) box->setGeometry(panelFrameRect(framePlace));
        QGridLayout* grid = placed ? nullptr : new QGridLayout(box);
        if (grid) {
            grid->setContentsMargins(5, 2, 5, 4);
            grid->setHorizontalSpacing(4);
            grid->setVerticalSpacing(2);
        }
        int row = 0;
        QWidget* vbar = nullptr;
        for (const ControlRow& r : f.rows) {
            int col = 0;
            for (const ControlSpec& s : r) {
                QWidget* w = nullptr;
                switch (s.kind) {
                case ControlKind::Label: w = new QLabel(s.caption, box); break;
                case ControlKind::BorderLabel: {
                    auto* l = new QLabel(s.caption, box);
                    l->setFrameStyle(QFrame::Box | QFrame::Plain);
                    l->setLineWidth(1);
                    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                    w = l;
                    break;
                }
                case ControlKind::ResultLabel: w = new ResultLabel(box); break;
                case ControlKind::Button: w = new QPushButton(s.caption, box); break;
                case ControlKind::CheckBox: w = new QCheckBox(s.caption, box); break;
                case ControlKind::Option: {
                    auto* o = new QRadioButton(s.caption, box);
                    QButtonGroup*& grp = groups[baseName(s.name)];
                    if (!grp) {
                        grp = new QButtonGroup(this);
                        grp->setObjectName(baseName(s.name));
                    }
                    grp->addButton(o);
                    w = o;
                    break;
                }
                case ControlKind::ComboList:
                case ControlKind::ComboEdit: {
                    auto* cb = new QComboBox(box);
                    cb->setEditable(s.kind == ControlKind::ComboEdit);
                    if (cb->isEditable()) {
                        // A typed text stays the box's text: it is not completed
                        // from the list, and neither Enter nor leaving the box
                        // adds it to the list or picks the item of that text.
                        // Only a pick from the list raises the box's handler.
                        cb->setCompleter(nullptr);
                        cb->setInsertPolicy(QComboBox::NoInsert);
                        QObject::disconnect(cb->lineEdit(), &QLineEdit::editingFinished, cb, nullptr);
                        if (!s.caption.isEmpty()) cb->setEditText(s.caption);
                    }
                    if (!placed) {
                        if (f.tab == TabRole::Settings) cb->setMinimumWidth(110);
                        else fitWidthToItems(cb, 68);
                    }
                    w = cb;
                    break;
                }
                case ControlKind::TextBox: {
                    auto* t = new QLineEdit(s.caption, box);
                    if (!placed) {
                        if (f.tab == TabRole::Settings) t->setMinimumWidth(90);
                        else fitWidthToText(t, 50);
                    }
                    w = t;
                    break;
                }
                case ControlKind::ScrollH: {
                    auto* sb = new QScrollBar(Qt::Horizontal, box);
                    sb->setRange(0, 100);
                    sb->setPageStep(10);
                    sb->setMinimumWidth(64);
                    w = sb;
                    break;
                }
                case ControlKind::ScrollV: {
                    auto* sb = new PositionBar(box);
                    sb->setRange(-11971, 11473);
                    sb->setSingleStep(10);
                    sb->setPageStep(1000);
                    w = sb;
                    break;
                }
                case ControlKind::UpDown: {
                    auto* sb = new QScrollBar(Qt::Vertical, box);
                    sb->setFixedSize(14, 22);
                    w = sb;
                    break;
                }
                }
                w->setObjectName(s.name);
                if (!s.enabled) w->setEnabled(false);
                if (!s.visible) w->setVisible(false);
                controls_.insert(s.name, w);
                if (placed) {
                    w->setGeometry(twipsRect(designPlace(s.name)));
                    continue;
                }
                if (s.kind == ControlKind::ScrollV) { vbar = w; continue; }
                if (s.kind == ControlKind::ScrollH) {  // an intensity bar takes the rest of its row
                    grid->addWidget(w, row, col, 1, 5 - col);
                    col = 5;
                    continue;
                }
                grid->addWidget(w, row, col++);
            }
            if (col > 0) ++row;
        }
        if (!f.visible) box->setVisible(false);
        if (placed) continue;
        // Fields pack to the left; a position bar stands at the right edge.
        grid->setColumnStretch(4, 1);
        if (vbar) grid->addWidget(vbar, 0, 5, std::max(row, 1), 1);
        column(f.column)->addWidget(box);
    }
    if (cols.empty()) {  // every frame stands at its place: no columns to scroll
        delete content;
        return;
    }
    for (auto* v : cols) v->addStretch(1);
    columns->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);

    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(scroll);
}

void InstrumentWindow::buildNotesTab() {
    QWidget* page = SSTab1_->widget(profile_.tabs.notes);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(9.75);
    Label1_ = new QLabel(QStringLiteral("Notes:"), page);
    Label1_->setObjectName(QStringLiteral("Label1"));
    TxtBoxNotes_ = new QPlainTextEdit(page);
    TxtBoxNotes_->setObjectName(QStringLiteral("TxtBoxNotes"));
    TxtBoxNotes_->setFont(arial);
    TxtBoxNotes_->setPlainText(QStringLiteral("-\n"));
    TxtBoxNotes_->setLineWrapMode(QPlainTextEdit::NoWrap);
    Label7_ = new QLabel(QStringLiteral("Settings overview:"), page);
    Label7_->setObjectName(QStringLiteral("Label7"));
    TxtBoxSettings_ = new QPlainTextEdit(page);
    TxtBoxSettings_->setObjectName(QStringLiteral("TxtBoxSettings"));
    TxtBoxSettings_->setFont(arial);
    TxtBoxSettings_->setReadOnly(true);
    TxtBoxSettings_->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (QWidget* w : {static_cast<QWidget*>(Label1_), static_cast<QWidget*>(TxtBoxNotes_),
                       static_cast<QWidget*>(Label7_), static_cast<QWidget*>(TxtBoxSettings_)})
        controls_.insert(w->objectName(), w);
}

void InstrumentWindow::Form_Load() {
    errorTrapVoid(trapSite(QStringLiteral("Form_Load")), [&] {
        const TabSet& t = profile_.tabs;
        // The link's flags (boLinkOpen False, boWaitForData True) and the
        // discovery's guard start with the window's link, which keeps them.
        sModelId = requireResString(profile_.modelIdText);
        boSettingsSent = false;
        boViewOnly = g().boViewOnlyRequest;
        boReading = false;
        boSendingSettings = false;
        SSTab1_->setTabVisible(t.channels, false);
        if (t.logic >= 0) SSTab1_->setTabVisible(t.logic, false);
        SSTab1_->setTabVisible(t.timebase, false);
        SSTab1_->setTabVisible(t.notes, false);
        if (boViewOnly) {
            SSTab1_->setTabVisible(t.settings, false);
            for (const ToolbarEntry& e : toolbarTable()) {
                if (e.groups & kInstrumentOnly) controls_.value(QString::fromLatin1(e.name))->hide();
                if (e.groups & kDisabledViewOnly) controls_.value(QString::fromLatin1(e.name))->setEnabled(false);
            }
            // Command8 is the first button the strip still shows: it stands at
            // the strip's left edge.
            TxtBoxNotes_->setReadOnly(true);
        } else {
            control(QStringLiteral("Option1(2)"))->setEnabled(fncUsbDriverLoaded());
            auto* com = control<QComboBox>(QStringLiteral("Combo1"));
            for (int i = 1; i <= 16; ++i) com->addItem(QString::number(i));
            auto* baud = control<QComboBox>(QStringLiteral("Combo2"));
            for (const char* b : {"2400", "4800", "9600", "19200", "38400", "57600", "115200"})
                baud->addItem(QString::fromLatin1(b));
            com->setCurrentIndex(-1);
            baud->setCurrentIndex(-1);
        }
        SettingsRecord& s = settings();
        s.lZoom_Start = 0;
        s.lZoom_Stop = 0;
        s.boCursorOn = true;
        s.lCursorA_XPos = 100;
        s.lCursorB_XPos = 300;
        // No samples yet: the counts of A..F, Ref1..Ref9, Math1..Math5, ADD1.
        for (int32_t* count : {&s.lSignal_A_Datencount, &s.lSignal_B_Datencount, &s.lSignal_C_Datencount,
                               &s.lSignal_D_Datencount, &s.lSignal_E_Datencount, &s.lSignal_F_Datencount,
                               &s.lSignal_ADD1_Datencount})
            *count = 0;
        for (int i = 1; i <= 9; ++i) s.Ref[size_t(i)].lSignal_Datencount = 0;
        for (int i = 1; i <= 5; ++i) s.Math[size_t(i)].lSignal_Datencount = 0;
        boSignalPainted = false;
        boGraphPainted = false;
        parts_.plot().mouse().resetDrags();
        // The model's value tables, the auto-read period and the
        // identification text; tab 0 becomes the current tab. The settings
        // lists are built from the tables when the overview is first painted,
        // which also shows the tabs that hold them.
        InstrumentIdentity identity;
        identity.sInstrumentInfo = sInstrumentInfo;
        subSetDefaultModes(profile_.id, parts_.modeTables(), s, identity);
        sInstrumentInfo = identity.sInstrumentInfo;
        SSTab1_->setCurrentIndex(t.signal);
        control<QLineEdit>(QStringLiteral("txtAutoRefresh"))
            ->setText((profile_.signBlankInNumbers ? QStringLiteral(" ") : QString()) +
                      QString::number(s.lAutoRefreshTime));
        subChange_Language();
    });
}

void InstrumentWindow::setGroupEnabled(const QStringList& names, bool enabled) {
    for (const QString& n : names)
        if (QWidget* w = control(n)) w->setEnabled(enabled);
}

void InstrumentWindow::subFormDataSetup(int index) {
    errorTrapVoid(trapSite(QStringLiteral("subFormData")), [&] {
        iInstListIndex = int16_t(index);
        if (boViewOnly) return;
        if (index < 0 || index >= kListEntries) throw ProcError(9, QStringLiteral("Subscript out of range"));
        InstListEntry& e = g().InstrumentList[size_t(index)];
        const QStringList serial{QStringLiteral("Frame3"), QStringLiteral("Label4"), QStringLiteral("Label5"),
                                 QStringLiteral("Label6"), QStringLiteral("Label9"), QStringLiteral("Label10"),
                                 QStringLiteral("Combo1"), QStringLiteral("Combo2"), QStringLiteral("Check1"),
                                 QStringLiteral("Command2")};
        const QStringList usb{QStringLiteral("Frame2"), QStringLiteral("lbUSB_Test"), QStringLiteral("Command12"),
                              QStringLiteral("Command13"), QStringLiteral("CoUSBPort")};
        const QStringList eth{QStringLiteral("Frame4"), QStringLiteral("Label2"), QStringLiteral("Label3"),
                              QStringLiteral("Label8"), QStringLiteral("Text1"), QStringLiteral("Text2"),
                              QStringLiteral("Command9"), QStringLiteral("coEthInfo"), QStringLiteral("Command15")};
        auto option = [&](int mode) -> QRadioButton* {
            auto* o = control<QRadioButton>(QStringLiteral("Option1(%1)").arg(mode));
            if (!o) throw ProcError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(mode));
            return o;
        };
        // 1. The panel by the interface mode.
        const int mode = e.bInterfaceMode;
        if (mode == kInterfaceSerial) {
            setGroupEnabled(serial, true); setGroupEnabled(usb, false); setGroupEnabled(eth, false);
        } else if (mode == kInterfaceUsb) {
            option(2)->setChecked(true);
            setGroupEnabled(serial, false); setGroupEnabled(usb, true); setGroupEnabled(eth, false);
        } else {
            option(mode)->setChecked(true);
            setGroupEnabled(serial, false); setGroupEnabled(usb, false); setGroupEnabled(eth, true);
        }
        // 2. A settings file named by the entry is loaded again and shown;
        // the caption names it. A file that fails to load is reported and the
        // binding goes on.
        if (WindowFiles* files = parts_.files(); files && isSettingsFile(e.sFilePath)) files->reloadSettings(e.sFilePath);
        // 3. The port table row of the entry's port.
        if (e.bComPort >= kComPorts) throw ProcError(9, QStringLiteral("Subscript out of range"));
        ComPortEntry& port = g().ComPortTable[e.bComPort];
        port.lBaudrate = e.lBaudrate;
        port.bDataBits = e.bDataBits;
        port.bParity = e.bParity;
        port.bStopBits = e.bStopBits;
        port.boXonXoff = e.boXonXoff;
        port.boCtsRts = e.boCtsRts;
        // 4. The serial boxes.
        auto show = [](QComboBox* cb, const QString& text) {
            if (cb->isEditable()) cb->setCurrentText(text);
            else cb->setCurrentIndex(cb->findText(text));
        };
        show(control<QComboBox>(QStringLiteral("Combo1")), QString::number(e.bComPort));
        // Showing the port runs the port box's handler, as a pick does: an
        // entry without a rate takes 115200, and so does its port's row.
        if (e.lBaudrate < 1) {
            e.lBaudrate = 115200;
            port.lBaudrate = e.lBaudrate;
        }
        show(control<QComboBox>(QStringLiteral("Combo2")), QString::number(e.lBaudrate));
        option(mode)->setChecked(true);
        control<QCheckBox>(QStringLiteral("Check1"))->setChecked(e.boCtsRts);
        // 5. The USB devices of the window's model and the entry's binding.
        ConnectionPanel::fillUsbChoice(*this);
        // 6. The Ethernet boxes show defaults without storing them.
        control<QLineEdit>(QStringLiteral("Text1"))
            ->setText(e.sIPAdress.trimmed().isEmpty() ? QStringLiteral("192.168.10.10") : e.sIPAdress);
        control<QLineEdit>(QStringLiteral("Text2"))
            ->setText(e.lIPPort > 0 ? QString::number(e.lIPPort) : QStringLiteral("50000"));
        // 7. The window's link with its connection panel, and its actions
        // over that link.
        if (index >= 1) parts_.assemble(*this);
    });
}

void InstrumentWindow::subChange_Language() {
    errorTrapVoid(trapSite(QStringLiteral("subChange_Language")), [&] {
        if (g().iLanguageOffset > 2000) g().iLanguageOffset = 2000;
        for (const CaptionRow& row : captionTable(profile_)) {
            switch (row.condition) {
            case CaptionCondition::Always: break;
            case CaptionCondition::NotViewOnly: if (boViewOnly) continue; break;
            case CaptionCondition::CombotestOn: if (boViewOnly || !settings().boCombotestOn) continue; break;
            case CaptionCondition::CombotestOff: if (boViewOnly || settings().boCombotestOn) continue; break;
            }
            const QString text = requireText(row.text);
            if (row.property == CaptionProperty::TabCaption) {
                SSTab1_->setTabText(row.tab, text);
                continue;
            }
            if (row.control.isEmpty()) {
                // The model's text is the caption until the workspace gives
                // the window its own (the node text with the entry number,
                // a stored measurement's path); that one stays.
                if (windowTitle().isEmpty() || windowTitle() == modelCaption_) setWindowTitle(text);
                modelCaption_ = text;
                continue;
            }
            QWidget* w = control(row.control);
            if (!w) throw ProcError(424, QStringLiteral("Object required"));
            if (row.property == CaptionProperty::ToolTip) {
                w->setToolTip(text);
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                l->setText(text);
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                b->setText(text);
            } else if (auto* gb = qobject_cast<QGroupBox*>(w)) {
                gb->setTitle(text);
            } else if (auto* cb = qobject_cast<QComboBox*>(w); cb && row.property == CaptionProperty::ListItems) {
                cb->addItem(text);
            } else {
                throw ProcError(438, QStringLiteral("Object doesn't support this property or method"));
            }
        }
        fitToolbarCaptions();
        fitPlacedButtons();
    });
}

void InstrumentWindow::fitToolbarCaptions() {
    // A text button is as wide as its caption in the current language needs,
    // and never narrower than its design width.
    for (const ToolbarEntry& e : toolbarTable()) {
        if (e.item != ToolbarItem::TextButton && e.item != ToolbarItem::ShadedButton) continue;
        auto* b = control<QPushButton>(QString::fromLatin1(e.name));
        if (!b) continue;
        b->setFixedWidth(std::max(e.minimumWidth, captionWidth(b)));
    }
    fitMinimumWidth();
}

void InstrumentWindow::fitPlacedButtons() {
    // A button of a frame that stands at its design place (the connection
    // panel's search buttons) is as wide as its caption in the current
    // language needs, and never narrower than designed; the control after
    // it in its row begins as much later and keeps its right edge.
    for (const FrameSpec& f : settingsFrames(profile_)) {
        if (!designPlace(f.name).placed()) continue;
        for (const ControlRow& row : f.rows) {
            int pushed = 0;
            for (const ControlSpec& s : row) {
                QWidget* w = control(s.name);
                if (!w) continue;
                QRect place = twipsRect(designPlace(s.name));
                place.setLeft(place.left() + pushed);
                pushed = 0;
                if (auto* b = qobject_cast<QPushButton*>(w); b && captionWidth(b) > place.width()) {
                    pushed = captionWidth(b) - place.width();
                    place.setWidth(captionWidth(b));
                }
                w->setGeometry(place);
            }
        }
    }
}

void InstrumentWindow::fitMinimumWidth() {
    // The window is never narrower than its toolbar's shown buttons need,
    // with room kept for those the window shows by itself while it talks to
    // its instrument: when the wait button shows, the window keeps its size
    // and nothing on the strip moves out of it.
    const int design = twipsToPx(profile_.layout.minWidth - 120);
    QLayout* lay = Picture1_ ? Picture1_->layout() : nullptr;
    int strip = lay ? lay->minimumSize().width() : 0;
    if (lay) {
        for (const ToolbarEntry& e : toolbarTable()) {
            QWidget* c = e.groups & kRoomKept ? control(QString::fromLatin1(e.name)) : nullptr;
            if (!c || !c->isHidden()) continue;
            strip += (c->minimumWidth() > 0 ? c->minimumWidth() : c->sizeHint().width()) + lay->spacing();
        }
    }
    const int needed = std::max(design, strip);
    if (minimumWidth() == needed) return;
    const int before = width();
    setMinimumWidth(needed);
    // The workspace's frame around the window grows with it, so that the
    // window is never wider than the frame shows, and moves as far as it
    // must to stay inside the workspace.
    QWidget* outer = outerWindow();
    if (outer != this && needed > before && !outer->isMaximized() && !outer->isMinimized()) {
        outer->resize(outer->width() + needed - before, outer->height());
        keepInsideArea(this);
    }
}

void InstrumentWindow::subChange_Color() {
    errorTrapVoid(trapSite(QStringLiteral("subChange_Color")), [&] {
        // A shown graph is painted again in the new colours, in the view it
        // shows (X/Y or Y/T).
        if (boSignalPainted) parts_.plot().paintShownView();
    });
}

void InstrumentWindow::setInstrumentCommandsEnabled(bool enabled) {
    for (const ToolbarEntry& e : toolbarTable())
        if (e.groups & kReadSet)
            if (QWidget* b = control(QString::fromLatin1(e.name))) b->setEnabled(enabled);
}

void InstrumentWindow::subSetUserInterface(bool bEnabled) {
    errorTrapVoid(trapSite(QStringLiteral("subSetUserInterface")), [&] {
        for (int i = 1; i < profile_.tabs.count; ++i) SSTab1_->setTabVisible(i, bEnabled);
        for (const ToolbarEntry& e : toolbarTable())
            if (e.groups & kUserInterface) controls_.value(QString::fromLatin1(e.name))->setVisible(bEnabled);
    });
}

void InstrumentWindow::SSTab1_Click() {
    if (!SSTab1_) return;
    const TrapSite site = trapSite(QStringLiteral("SSTab1_Click"));
    try {
        if (profile_.tabClickResetsPointer) subBusyOff();
        WindowActions* actions = parts_.actions();
        if (SSTab1_->currentIndex() == profile_.tabs.signal && boSettingsSent && profile_.tabClickRereads &&
            actions && !closing_) {
            ActionScope scope(*this);
            actions->readAgain();
        }
    } catch (const std::exception& e) {
        subBusyOff();
        auto [number, text] = describeException(e);
        logTrappedError(site, number, text);
    }
}

void InstrumentWindow::Picture1_Click() {
    if (++g().bHiddenClickCount == 5) {
        g().bHiddenClickCount = 0;
        control(QStringLiteral("Command7"))->setVisible(true);
    }
}

ListEntryCommon* InstrumentWindow::listEntry() const {
    // A window that has unloaded has given its entry back: work of its own
    // that ends after the close (a Save or Load off the event loop) touches
    // the entry no more, which a new window may have taken meanwhile.
    return unloadDone_ ? nullptr : boundEntry();
}

ListEntryCommon* InstrumentWindow::boundEntry() const {
    if (iInstListIndex < 1 || iInstListIndex >= kListEntries) return nullptr;
    return boViewOnly ? static_cast<ListEntryCommon*>(&g().MeasurementList[size_t(iInstListIndex)])
                      : static_cast<ListEntryCommon*>(&g().InstrumentList[size_t(iInstListIndex)]);
}

void InstrumentWindow::Command8_Click() {
    errorTrapVoid(trapSite(QStringLiteral("Command8_Click")), [&] {
        // A PDF file is offered under the name of the file the window shows.
        const ListEntryCommon* e = listEntry();
        const QString shown = e ? e->shownFile() : QString();
        PrintTarget target =
            choosePrintTarget(pdfNameFor(shown, fncText(profile_.captionText), QDateTime::currentDateTime()));
        if (!target) return;
        // The Y/T plot prints itself, the settings block and the notes, and
        // ends the document; it prints also while the X/Y view is shown. A
        // PDF file takes the pages only when they ended whole.
        PrinterCanvas printer(target.printer());
        parts_.plot().subPaintGrafik(printer, true);
        if (printer.finish()) target.commit();
    });
}

void InstrumentWindow::Command11_Click() {
    // The plot box's picture as it stands, zoom mask included.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(Picture2_->picture());
}

void InstrumentWindow::Command4_Click() {
    const TrapSite site = trapSite(QStringLiteral("Command4_Click"));
    try {
        subBusyOn();
        // The manual is opened by the desktop's handler for PDF files; no shell
        // is involved, so the folder and the file name need no quoting.
        const QString file = programFolder() + QLatin1Char('/') + requireText(profile_.manualText).trimmed();
        openManual(file, QUrl::fromLocalFile(file).toString());
        subBusyOff();
    } catch (const std::exception& e) {
        subBusyOff();
        auto [number, text] = describeException(e);
        logTrappedError(site, number, text);
    }
}

void InstrumentWindow::Command5_Click() {
    const QString title = fncText(profile_.infoText) + QStringLiteral("   ") + profile_.versionText;
    if (WindowHost* host = windowHost()) {
        host->showWindowAbout(title);
        return;
    }
    if (!aboutBox()) aboutBox() = new AboutPlaceholder(window());
    aboutBox()->setTitleLine(title);
    aboutBox()->show();
    aboutBox()->raise();
}

// ---------------------------------------------------------------- layout

void InstrumentWindow::Form_Resize() {
    if (!isVisible()) return;
    QWidget* outer = outerWindow();
    if (outer->isMinimized()) return;
    const FrameLayout& L = profile_.layout;
    // The design's sizes are outer sizes: the client area plus the caption
    // bar and borders of the design (420 and 120 twips). The window frame the
    // window system or the workspace draws differs from platform to platform,
    // so the outer size is always taken as the client area plus that design
    // frame; the client area then comes out as designed.
    const int extraW = twipsToPx(120);
    const int extraH = twipsToPx(420);
    auto W = [&] { return pxToTwips(width() + extraW); };
    auto H = [&] { return pxToTwips(height() + extraH); };
    if (H() < L.minHeight) outer->resize(outer->width(), outer->height() + twipsToPx(L.minHeight - H()));
    if (W() < L.minWidth) outer->resize(outer->width() + twipsToPx(L.minWidth - W()), outer->height());

    const double P = pxToTwips(Picture1_->height());
    Picture1_->setGeometry(0, 0, width(), twipsToPx(L.toolbarHeight));
    SSTab1_->setGeometry(0, twipsToPx(L.tabTop), twipsToPx(W() - 120), twipsToPx(H() - (P + 450)));
    const double TW = pxToTwips(SSTab1_->width());
    const double TH = pxToTwips(SSTab1_->height());
    const double N = L.notesTop;

    // Positions on a tab are given from the tab control's corner, tab strip included.
    auto place = [&](QWidget* w, double left, double top) {
        const QPoint p = w->parentWidget()->mapFrom(SSTab1_, QPoint(twipsToPx(left), twipsToPx(top)));
        w->move(p);
    };
    // The plot ends 90 above the tab's lower edge, wherever the model puts
    // its top: a plot placed lower (QVFosca, top 720) is shorter by as much.
    // And it stays on its tab's page, a pixel or two inside its edges,
    // whatever margin the style keeps round the page: its picture, the
    // cursors' handles at its lower edge among it, is shown whole. The page
    // is taken where the tab control lays it out for its present size, which
    // a hidden page has not seen yet.
    constexpr int kPageGap = 2;
    const QRect page = static_cast<const TabControl*>(SSTab1_)->pageArea();
    const QPoint plotAt(std::max(twipsToPx(L.plotLeft), page.left() + kPageGap),
                        std::max(twipsToPx(L.plotTop), page.top() + kPageGap));
    const int plotWidth = std::min(twipsToPx(W() - 300), page.right() + 1 - kPageGap - plotAt.x());
    const int plotHeight = std::min(twipsToPx(std::min(H() - (P + 960), TH - 90 - L.plotTop)),
                                    page.bottom() + 1 - kPageGap - plotAt.y());
    Picture2_->move(plotAt - page.topLeft());
    Picture2_->resize(std::max(0, plotWidth), std::max(0, plotHeight));
    // On a hidden tab the box sees its resize only once the tab is shown; the
    // repaint below and every read meanwhile draw on the picture at its new
    // size.
    Picture2_->fitPictureToSize();
    place(Label1_, 120, L.notesLabelTop);
    Label1_->resize(twipsToPx(4725), twipsToPx(255));
    place(TxtBoxNotes_, 120, N);
    TxtBoxNotes_->resize(twipsToPx(TW - 250), twipsToPx(TH / 2 - 550));
    place(Label7_, 120, TH / 2 + N - 500);
    Label7_->resize(twipsToPx(4815), twipsToPx(255));
    place(TxtBoxSettings_, 120, TH / 2 + N - 250);
    TxtBoxSettings_->resize(twipsToPx(TW - 250), twipsToPx(TH / 2 - 550));
    // The placeholder shown while no graph is painted fills the plot box at
    // every size, as the graph that replaces it will: a window maximised
    // before its first read shows it at its new size at once.
    if (Image1_->size() != Picture2_->size() && !Picture2_->size().isEmpty()) {
        Image1_->setGeometry(Picture2_->rect());
        Image1_->setPixmap(placeholderPicture(Picture2_->width(), Picture2_->height()));
    }
    // The overlay labels stand over the plot: the analog notice in the middle,
    // the tester notice in the lower part.
    if (QWidget* a = control(QStringLiteral("lbAnalogMode"))) a->setGeometry(0, Picture2_->height() / 3, Picture2_->width(), 90);
    if (QWidget* c = control(QStringLiteral("lbCTMode")))
        c->setGeometry(0, Picture2_->height() * 3 / 4, Picture2_->width(), 50);

    // A shown graph is painted again at the new size, in the view it shows.
    if (boSignalPainted) parts_.plot().paintShownView();
}

void InstrumentWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (inResize_) return;
    inResize_ = true;
    Form_Resize();
    inResize_ = false;
}

void InstrumentWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Form_Resize();
}

bool InstrumentWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Picture2_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            // A press and a release reach the plot as the movements they end
            // in, so that a drag ends at the release wherever the pointer is.
            auto* me = static_cast<QMouseEvent*>(event);
            int mask = 0;
            if (me->buttons() & Qt::LeftButton) mask |= 1;
            if (me->buttons() & Qt::RightButton) mask |= 2;
            if (me->buttons() & Qt::MiddleButton) mask |= 4;
            int shift = 0;
            if (me->modifiers() & Qt::ShiftModifier) shift |= 1;
            if (me->modifiers() & Qt::ControlModifier) shift |= 2;
            if (me->modifiers() & Qt::AltModifier) shift |= 4;
            const QPointF p = Picture2_->toPlotUnits(me->position());
            TracePlotHost& plot = parts_.plot();
            plot.Picture2_MouseMove(mask, shift, float(p.x()), float(p.y()), nestingDepth_ > 0);
            if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton &&
                Picture2_->rect().contains(me->position().toPoint()))
                plot.Picture2_Click(nestingDepth_ > 0);
            return true;
        }
    }
    // A toolbar button shown, hidden or recaptioned: the strip may need more room.
    if (watched == Picture1_ && event->type() == QEvent::LayoutRequest) fitMinimumWidth();
    if (watched == Picture1_ && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && Picture1_->rect().contains(me->position().toPoint()))
            Picture1_Click();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- link, waits and close

bool InstrumentWindow::boLinkOpen() const {
    const WindowLink* link = parts_.link();
    return link && link->connection().boLinkOpen;
}

SettingsLink* InstrumentWindow::actionLink() const {
    WindowActions* actions = parts_.actions();
    return actions ? &actions->link() : nullptr;
}

bool InstrumentWindow::boWaitForData() const {
    const WindowLink* link = parts_.link();
    return !link || link->connection().boWaitForData;
}

bool InstrumentWindow::waitMs(long lMs, const QString& sText) {
    if (closing_) return false;
    ActionScope scope(*this);
    const bool waited = subWaitMs(lMs, sText, this);
    return waited && !closing_;
}

void InstrumentWindow::releaseWhileClosing(bool releaseNow) {
    // Ends whatever the window still runs: the auto-read timer, its waits
    // (the wait for the trigger among them), and the busy state its actions
    // hold. The link itself is released at once when no action of the window
    // is on the call stack, else when the last one has returned.
    AutoReadTimer_->stop();
    if (auto* ck = control<QCheckBox>(QStringLiteral("ckAutoRead"))) {
        const QSignalBlocker block(ck);
        ck->setChecked(false);
    }
    // The connection's abortWait clears its boWaitForData.
    if (WindowLink* link = parts_.link()) link->connection().abortWait();
    cancelWaits(this);
    if (releaseNow || nestingDepth_ == 0) releaseLink();
    else linkReleasePending_ = true;
    // The busy flag is given back only when an action of this window set it;
    // one that another window's action holds stays set.
    if (commBusyHolds_ > 0 || autoReadHoldsBusy) g().boCommBusy = false;
    autoReadHoldsBusy = false;
}

void InstrumentWindow::releaseLink() {
    linkReleasePending_ = false;
    // The connection's close exchange: the instrument's keys are unlocked,
    // its error list read and the port or device closed. Released here, when
    // the window closes or, when it closes during one of its actions, once
    // the last action has returned, the close exchange never runs in the
    // middle of another exchange of the window.
    if (WindowLink* link = parts_.link()) link->release(true);
    // Ports and devices still marked as this window's (a close exchange that
    // failed on the way) are closed through their modules, so that the next
    // window can open them.
    for (int i = 0; i < kComPorts; ++i) {
        ComPortEntry& port = g().ComPortTable[size_t(i)];
        if (!port.boInUse || port.lOwnerToken != ownerToken()) continue;
        if (!fnc_Com_Sio_close(i, ownerToken())) {
            if (port.lHandle >= 0) ::close(int(port.lHandle));
            port.lHandle = -1;
            port.boInUse = false;
        }
        port.lOwnerToken = 0;
    }
    for (int k = 0; k < kUsbDevices; ++k) {
        UsbDeviceEntry& dev = g().UsbDeviceTable[size_t(k)];
        if (!dev.boUsed || dev.lOwnerToken != ownerToken()) continue;
        if (!fncUsbDriverLoaded() || !fnc_Com_USB_close(k)) {
            dev.boUsed = false;
            dev.lHandle = nullptr;
        }
        dev.lOwnerToken = 0;
    }
}

void InstrumentWindow::Form_Unload() {
    const TrapSite site = trapSite(QStringLiteral("Form_Unload"));
    const int index = iInstListIndex;
    ListEntryCommon* bound = boundEntry();
    if (!bound) return;  // never bound: no entry to give back
    ListEntryCommon& entry = *bound;
    try {
        // The FFT window goes with its frame in the workspace.
        WindowSlot& fft = entry.FftWindowSlot;
        if (!fft.sKey.trimmed().isEmpty() && fft.oWindow) {
            if (QWidget* frame = windowFrame(fft.oWindow)) frame->close();
            else fft.oWindow->close();
        }
        // An entry whose key is already empty has no node any more (the
        // workspace clears it before it discards a window whose stored
        // measurement failed to load): nothing to remove, nothing to report.
        const QString k = entry.sKey.trimmed();
        if (!k.isEmpty()) {
            WindowHost* host = windowHost();
            if (host && !host->removeWindowNode(k)) throw ProcError(35601, QStringLiteral("Element not found"));
        }
    } catch (const std::exception& e) {
        auto [number, text] = describeException(e);
        logTrappedError(site, number, text);
    }
    // The entry is given back in any case: the window is gone.
    entry.sKey.clear();
    entry.sNodeText.clear();
    entry.sFilePath.clear();
    entry.fileReplaced = false;
    emit unloaded(index, boViewOnly);
}

void InstrumentWindow::closeEvent(QCloseEvent* e) {
    if (!unloadDone_) {
        unloadDone_ = true;
        closing_ = true;
        releaseWhileClosing(false);
        Form_Unload();
    }
    if (nestingDepth_ > 0) {
        // An action of this window is still on the call stack (a read waiting
        // with the event loop running): the window goes out of sight now and
        // is deleted once the action has returned.
        closePending_ = true;
        e->ignore();
        outerWindow()->hide();
        return;
    }
    e->accept();
}

void InstrumentWindow::finishDeferredClose() {
    if (nestingDepth_ > 0) return;
    closePending_ = false;
    if (linkReleasePending_) {
        // The window's actions have returned: the link is released now.
        ActionScope scope(*this);
        releaseLink();
    }
    if (closePending_) return;  // closed again during the release: its scope finishes the close
    QWidget* outer = outerWindow();
    if (outer != this) outer->close();
    else close();
}

// ---------------------------------------------------------------- registration

void registerInstrumentWindows() {
    for (ModelId id : kAllModels) {
        const ModelDescription* profile = &model(id);
        registerChildWindow(profile->tag, [profile]() -> QWidget* { return new InstrumentWindow(*profile); });
    }
}

}  // namespace trevio
