/*
 * Builds and runs the main window: a tree pane on the left, an MDI area on the right and the menus
 * that act on both. The constructor makes the widgets and registers hooks for the project,
 * settings and info box code; MDIForm_Load then takes the instance lock, sets the globals, makes
 * the tree roots and loads the settings. Keys stored in the tree nodes lead to entries of the
 * lists in g(), so clicks and label edits start from the selected key. Windows added by
 * addToWorkspace are kept in loaded_, which the language and colour broadcasts and the closing
 * code walk.
 */
#include "workspace/Framework.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QStandardPaths>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVariant>
#include <algorithm>

#include "core/ChildWindow.h"
#include "core/DrawnIcons.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Manual.h"
#include "core/ProgramFolder.h"
#include "core/QtTranslations.h"
#include "core/TempFolder.h"
#include "core/Texts.h"
#include "core/Twips.h"
#include "core/UiServices.h"
#include "core/Version.h"
#include "core/Waits.h"
#include "link/SerialPort.h"
#include "link/USB_Routines.h"
#include "window/InstrumentWindow.h"
#include "workspace/AboutBox.h"
#include "workspace/colordef.h"
#include "workspace/InfoBox.h"
#include "workspace/IniFile.h"
#include "workspace/ProjectFile.h"
#include "workspace/WindowLists.h"

namespace trevio {

namespace {

// A function-local static exists from its first use on, whatever the order in which other statics
// are set up. The constructor of Framework sets it, and the destructor clears it.
Framework*& currentFramework() {
    static Framework* fw = nullptr;
    return fw;
}

// Empty means that no path was set; instanceLockPath then works one out itself.
QString& lockPathOverride() {
    static QString path;
    return path;
}

// While this is empty, the fifth double-click in MDIForm_DblClick falls back to showInfoBox.
std::function<void()>& infoBoxOpener() {
    static std::function<void()> opener;
    return opener;
}

const QColor kRootGrey(192, 192, 192);
// Lengths in twips, converted to pixels where they are used. The tree starts 45 twips inside the
// pane and is 75 narrower: at the design width of 2640 it is 2565 wide, which leaves about 30
// twips at the right edge where the pane itself gets the mouse and can be dragged.
constexpr int kPaneDesignWidthTwips = 2640;
constexpr int kTreeOffsetTwips = 45;
constexpr int kTreeMarginTwips = 75;
constexpr int kSplitterGripTwips = 100;
constexpr int kPaneMinWidthTwips = 2000;

// The pictures of the tree's image list, drawn at 16 x 16 pixels.
QIcon drawTreePicture(int picture) {
    QPixmap pm(16, 16);
    // A new QPixmap has undefined content, so it is cleared before drawing. A picture number
    // without a case below ends up as this fully transparent icon.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
        case kPicInstrumentRoot: {  // an oscilloscope with a trace on its screen
            p.setPen(QColor(40, 40, 40));
            p.setBrush(QColor(210, 210, 215));
            // The half-pixel coordinates put the middle of a one-pixel pen line on the middle of a
            // pixel, which keeps the outlines sharp although antialiasing is on.
            p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 1.5, 1.5);
            p.setBrush(QColor(20, 60, 30));
            p.drawRect(QRectF(2.5, 4.5, 8, 7));
            QPainterPath wave;
            // Two Bézier pieces make one period around the middle line y = 8. The control points
            // at y = 4 pull the first half up and those at y = 12 pull the second half down, since
            // y grows downwards.
            wave.moveTo(3, 8);
            wave.cubicTo(4.5, 4, 6, 4, 6.7, 8);
            wave.cubicTo(7.5, 12, 9, 12, 10.5, 8);
            p.setPen(QPen(QColor(90, 255, 120), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(wave);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 60, 60));
            p.drawEllipse(QRectF(12, 5, 2.5, 2.5));
            p.drawEllipse(QRectF(12, 9, 2.5, 2.5));
            break;
        }
        case kPicMeasurementRoot: {  // a folder
            p.setPen(QColor(150, 110, 20));
            p.setBrush(QColor(250, 205, 90));
            QPainterPath folder;
            folder.moveTo(0.5, 3.5);
            folder.lineTo(6, 3.5);
            folder.lineTo(7.5, 5);
            folder.lineTo(15.5, 5);
            folder.lineTo(15.5, 13.5);
            folder.lineTo(0.5, 13.5);
            folder.closeSubpath();
            p.drawPath(folder);
            p.setPen(QPen(QColor(200, 60, 40), 1.2));
            p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(6, 8), QPointF(9, 10), QPointF(13, 7)}));
            break;
        }
        case kPicWindow: {  // a small window with a title bar
            p.setPen(QColor(50, 70, 110));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            p.setBrush(QColor(70, 110, 190));
            p.drawRect(QRectF(1.5, 2.5, 13, 3));
            p.setPen(QPen(QColor(0, 140, 60), 1.1));
            p.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(5, 8), QPointF(7, 10), QPointF(9, 7),
                                      QPointF(11, 11), QPointF(13, 8)}));
            break;
        }
        case kPicFft: {  // spectrum bars
            p.setPen(Qt::NoPen);
            const int heights[] = {10, 5, 12, 3, 7, 2};
            // Bar i starts at x = 1 + 2.5 * i and is 2 wide, so the last one (i = 5) covers 13.5
            // to 15.5 and still fits into 16 pixels. Starting at 14 minus the height puts the foot
            // of each bar on y = 14, just above the base line.
            for (int i = 0; i < 6; ++i) {
                p.setBrush(QColor(40 + i * 25, 90, 200 - i * 20));
                p.drawRect(QRectF(1 + i * 2.5, 14 - heights[i], 2, heights[i]));
            }
            p.setPen(QColor(60, 60, 60));
            p.drawLine(QPointF(0.5, 14.5), QPointF(15.5, 14.5));
            break;
        }
        default:
            break;
    }
    return QIcon(pm);
}

// Drawn once; every node and window frame shares it.
QIcon treePicture(int picture) { return drawnIcon("tree", picture, drawTreePicture); }

// Menu items whose captions come from the string table, by text number.
struct CaptionEntry {
    const char* name;
    int text;
};
// The names must match the object names given in buildMenus exactly. subChange_Language looks each
// one up with menuItem and skips a name it does not find, so a misspelt entry would silently keep
// its built-in caption.
constexpr CaptionEntry kMenuCaptions[] = {
    {"mnuproject", 1},           {"mnupronew", 2},
    {"mnuproopen", 3},           {"mnuprosave", 4},
    {"mnuprosaveas", 5},         {"mnuproclose", 6},
    {"mnuproexit", 7},           {"mnusettings", 20},
    {"mnuViewComSettings", 16},  {"mnuViewColorSetting", 21},
    {"mnuPrinterSettings", 22},  {"mnul_language", 15},
    {"mnumanual", 17},           {"mnuAbout", 19},
    {"ctmOpen", 8},              {"ctmClose", 9},
    {"ctmInstClose", 12},
};

// Lets a node's label be edited only where the workspace allows it, and
// hands the edited text to the workspace instead of writing it directly.
class LabelDelegate : public QStyledItemDelegate {
public:
    LabelDelegate(Framework* fw, QObject* parent) : QStyledItemDelegate(parent), fw_(fw) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Without an editor the view does not start editing. The nodes carry the editable flag,
        // the two roots included, so the decision is made here; it is taken from the tree's
        // selected key and not from index.
        if (!fw_->TreeView1_BeforeLabelEdit()) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // The model is deliberately left alone: TreeView1_AfterLabelEdit changes the node, the list
    // entry and the window title together.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) fw_->TreeView1_AfterLabelEdit(line->text());
    }

private:
    Framework* fw_;
};

// Null when the window does not sit in an MDI frame; callers then treat it as a window of its own.
QMdiSubWindow* frameOf(const QWidget* window) {
    return qobject_cast<QMdiSubWindow*>(windowFrame(window));
}

}  // namespace

// The left pane: holds the tree and is resized by dragging its right edge.
class WorkspacePane : public QWidget {
public:
    WorkspacePane(Framework* fw, QWidget* parent) : QWidget(parent), fw_(fw) {
        // Child widgets inherit this cursor, which is why buildTree gives the tree its own arrow.
        // The size cursor is left for the strip of the pane that the tree does not cover.
        setCursor(Qt::SizeHorCursor);
        setAutoFillBackground(true);
    }

protected:
    // Positions are handed on in twips from the pane's left edge. Qt keeps sending the moves to
    // the widget that got the press, even when the pointer has left it, so a drag can also widen
    // the pane.
    void mousePressEvent(QMouseEvent* e) override {
        fw_->splitterMouseDown(e->button(), pxToTwips(e->position().toPoint().x()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        fw_->splitterMouseMove(pxToTwips(e->position().toPoint().x()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override { fw_->splitterMouseUp(e->button()); }
    // The tree is not in a layout, so its height has to be set again whenever the pane's height
    // changes.
    void resizeEvent(QResizeEvent*) override { fw_->MDIForm_Resize(); }

private:
    Framework* fw_;
};

Framework* framework() { return currentFramework(); }

// Has an effect on a start only when called before MDIForm_Load, which reads the path once. An
// empty path brings back the default.
void setInstanceLockPath(const QString& path) { lockPathOverride() = path; }

// Takes the path that was set, else the user's runtime folder, else the temporary folder; a
// runtime folder /run/user/1000 gives /run/user/1000/trevio.lock. Two copies notice each other
// only when both arrive at the same path.
QString instanceLockPath() {
    if (!lockPathOverride().isEmpty()) return lockPathOverride();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QStringLiteral("/trevio.lock");
}

void Framework::setInfoBoxOpener(std::function<void()> opener) { infoBoxOpener() = std::move(opener); }

Framework::Framework(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Framework"));
    // From here on framework() returns this object, although its widgets and menus are not built
    // yet.
    currentFramework() = this;
    ui().setDialogParent(this);
    setWindowIcon(treePicture(kPicInstrumentRoot));

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Picture1 = new WorkspacePane(this, central);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // The fixed width, with the stretch factor given to mdi_ below, sends all extra room to the
    // MDI area when the window grows. The pane changes only when code sets another fixed width, as
    // splitterMouseMove and fitPaneToRoots do.
    Picture1->setFixedWidth(twipsToPx(kPaneDesignWidthTwips));
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    mdi_->setBackground(palette().brush(QPalette::Dark));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Mouse events on the background of a scroll area go to its viewport and not to the area
    // itself, so the filter has to sit there. The same holds for the tree in buildTree.
    mdi_->viewport()->installEventFilter(this);
    // Each window keeps the state it was given or the user chose: activating
    // another window does not maximise it in place of a maximised one.
    mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    layout->addWidget(Picture1);
    layout->addWidget(mdi_, 1);
    setCentralWidget(central);

    buildTree();
    buildMenus();
    resize(1024, 720);

    // The project and settings files reach the workspace through these.
    WorkspaceHooks hooks;
    hooks.subTreeStructClear = [] { trevio::subTreeStructClear(); };
    hooks.subProSetup = [this] {
        setupRan_ = true;
        subProSetup();
    };
    hooks.subProOpened = [this] {
        subSetProjectState(ProjectState::Loaded);
        subSetCaption();
    };
    hooks.subProClose = [this] { return subProClose(); };
    hooks.showHistoryItems = [this](const std::array<QString, kHistoryEntries>& captions) {
        // Hiding each item first makes an entry disappear when its caption has become empty. Items
        // are not moved up to fill a gap, because mnuhistory_Click gets the fixed index k from
        // buildMenus.
        for (int k = 0; k < kHistoryEntries && k < history_.size(); ++k) {
            history_[k]->setVisible(false);
            if (captions[k].isEmpty()) continue;
            history_[k]->setText(captions[k]);
            history_[k]->setVisible(true);
        }
    };
    hooks.subChange_Language = [this] { subChange_Language(); };
    hooks.windowGeometry = [](QWidget* window) -> std::optional<WindowGeometry> {
        if (!window) return std::nullopt;
        const WindowPlacement p = fncWindowPlacement(window);
        return WindowGeometry{double(p.lLeft), double(p.lTop), double(p.lWidth), double(p.lHeight), p.bWindowState};
    };
    setWorkspaceHooks(std::move(hooks));
    // keepInsideWorkspace has to come second, as it corrects the place the area has given the
    // frame in addToWorkspace.
    setInfoBoxHost([this](InfoBox* box) {
        addToWorkspace(box, true);
        keepInsideWorkspace(box);
    });

    setWindowHost(this);
}

Framework::~Framework() {
    // Another Framework may have registered itself in the meantime; its pointer, hooks and hosts
    // must then stay. When this one is still current they have to go, because the hooks capture
    // this and would outlive it.
    if (currentFramework() == this) {
        currentFramework() = nullptr;
        setWorkspaceHooks({});
        setInfoBoxHost({});
        setWindowHost(nullptr);
    }
    if (ui().dialogParent() == this) ui().setDialogParent(nullptr);
    // The QPrinter dies with printer_, so the program must not keep pointing to it. A printer that
    // was registered from elsewhere is left in place.
    if (printer_ && programPrinter() == printer_.get()) setProgramPrinter(nullptr);
    // The windows still loaded go with the workspace's widgets, after its
    // own members: they no longer report to the list.
    for (const QPointer<QWidget>& w : std::as_const(loaded_)) {
        if (w) disconnect(w, &QObject::destroyed, this, nullptr);
    }
}

void Framework::buildTree() {
    TreeView1 = new QTreeWidget(Picture1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setCursor(Qt::ArrowCursor);
    // With this policy a right click reaches the tree as plain press and release events, and
    // eventFilter opens the matching menu on the release.
    TreeView1->setContextMenuPolicy(Qt::PreventContextMenu);
    // A click starts an edit only on a node that is already selected, and the edit key works on
    // the current node. The label methods rely on this, since they read the current item and not
    // the one being edited.
    TreeView1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    TreeView1->setItemDelegate(new LabelDelegate(this, TreeView1));
    TreeView1->setIconSize(QSize(16, 16));
    TreeView1->setRootIsDecorated(true);
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->move(twipsToPx(kTreeOffsetTwips), twipsToPx(kTreeOffsetTwips));
    // TreeView1_DblClick works from the selected key, so the clicked item is made current first.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item) TreeView1->setCurrentItem(item);
        TreeView1_DblClick();
    });
}

// The object name is how menuItem finds the action again. It searches everything below this window
// and takes the first match, so names must be unique among all actions.
QAction* Framework::addItem(QMenu* menu, const QString& name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    menu->addAction(action);
    return action;
}

void Framework::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* project = bar->addMenu(QStringLiteral("&Project"));
    project->setObjectName(QStringLiteral("mnuproject_menu"));
    // The caption of a top-level menu belongs to its menuAction. Naming that action lets
    // kMenuCaptions translate it like any other item, while the menu object itself carries a
    // different name.
    project->menuAction()->setObjectName(QStringLiteral("mnuproject"));
    connect(addItem(project, QStringLiteral("mnupronew"), QStringLiteral("&New")), &QAction::triggered, this,
            [this] { mnupronew_Click(); });
    connect(addItem(project, QStringLiteral("mnuproopen"), QStringLiteral("&Open")), &QAction::triggered, this,
            [this] { mnuproopen_Click(); });
    QAction* save = addItem(project, QStringLiteral("mnuprosave"), QStringLiteral("&Save"));
    // Save, Save as and Close start disabled because no project is open yet.
    save->setEnabled(false);
    connect(save, &QAction::triggered, this, [this] { mnuprosave_Click(); });
    QAction* saveAs = addItem(project, QStringLiteral("mnuprosaveas"), QStringLiteral("Save &as"));
    saveAs->setEnabled(false);
    connect(saveAs, &QAction::triggered, this, [this] { mnuprosaveas_Click(); });
    QAction* close = addItem(project, QStringLiteral("mnuproclose"), QStringLiteral("&Close"));
    close->setEnabled(false);
    connect(close, &QAction::triggered, this, [this] { mnuproclose_Click(); });
    project->addSeparator()->setObjectName(QStringLiteral("mnuline1"));
    for (int k = 0; k < kHistoryEntries; ++k) {
        QAction* item = addItem(project, QStringLiteral("mnuhistory%1").arg(k), QStringLiteral("History%1").arg(k));
        item->setVisible(false);
        // k is captured by value, so each action keeps its own index after the loop has moved on.
        connect(item, &QAction::triggered, this, [this, k] { mnuhistory_Click(k); });
        history_ << item;
    }
    project->addSeparator()->setObjectName(QStringLiteral("mnuline6"));
    connect(addItem(project, QStringLiteral("mnuproexit"), QStringLiteral("E&xit")), &QAction::triggered, this,
            [this] { mnuproexit_Click(); });

    QMenu* settings = bar->addMenu(QStringLiteral("&Settings"));
    settings->menuAction()->setObjectName(QStringLiteral("mnusettings"));
    connect(addItem(settings, QStringLiteral("mnuViewComSettings"), QStringLiteral("&View com settings")),
            &QAction::triggered, this, [] { mnuViewComSettings_Click(); });
    settings->addSeparator()->setObjectName(QStringLiteral("mnuline2"));
    connect(addItem(settings, QStringLiteral("mnuViewColorSetting"), QStringLiteral("View color settings")),
            &QAction::triggered, this, [this] { mnuViewColorSetting_Click(); });
    settings->addSeparator()->setObjectName(QStringLiteral("mnuline5"));
    connect(addItem(settings, QStringLiteral("mnuPrinterSettings"), QStringLiteral("View printer settings")),
            &QAction::triggered, this, [this] { mnuPrinterSettings_Click(); });

    QMenu* language = bar->addMenu(QStringLiteral("&Language"));
    language->menuAction()->setObjectName(QStringLiteral("mnul_language"));
    QAction* english = addItem(language, QStringLiteral("mnul_english"), QStringLiteral("&English"));
    english->setCheckable(true);
    english->setChecked(true);
    connect(english, &QAction::triggered, this, [this] { mnul_english_Click(); });
    QAction* deutsch = addItem(language, QStringLiteral("mnul_deutsch"), QStringLiteral("&Deutsch"));
    deutsch->setCheckable(true);
    connect(deutsch, &QAction::triggered, this, [this] { mnul_deutsch_Click(); });

    QMenu* help = bar->addMenu(QStringLiteral("?"));
    help->menuAction()->setObjectName(QStringLiteral("mnuhelp"));
    connect(addItem(help, QStringLiteral("mnumanual"), QStringLiteral("&Manual")), &QAction::triggered, this,
            [this] { mnumanual_Click(); });
    help->addSeparator()->setObjectName(QStringLiteral("mnuline4"));
    connect(addItem(help, QStringLiteral("mnuAbout"), QStringLiteral("&About")), &QAction::triggered, this,
            [this] { mnuAbout_Click(); });

    // The tree's context menus, not on the menu bar.
    auto makeMenu = [this](const QString& name) {
        // As a child of the window the menu is found by contextMenu through its name and is
        // deleted with the window.
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        return menu;
    };
    QMenu* measMain = makeMenu(QStringLiteral("ctmMeasMainoptionen"));
    connect(addItem(measMain, QStringLiteral("ctmOpen"), QStringLiteral("Open")), &QAction::triggered, this,
            [this] { ctmOpen_Click(); });
    QMenu* measChild = makeMenu(QStringLiteral("ctmMeasChildoptionen"));
    connect(addItem(measChild, QStringLiteral("ctmClose"), QStringLiteral("Close Measurement")),
            &QAction::triggered, this, [this] { ctmClose_Click(); });
    QMenu* instMain = makeMenu(QStringLiteral("ctmInstMainoptionen"));
    for (ModelId id : newItemModels()) {
        // The new local hides the function model() even within its own initialiser, hence the
        // qualifier.
        const QString model = trevio::model(id).tag;
        // MDIForm_Load and subChange_Language put this name together in the same way from the
        // prefix and the tag. A change here must be made in both, or MDIForm_Load would call
        // setEnabled on a null action.
        QAction* item = addItem(instMain, QStringLiteral("ctmInstNew") + model, QStringLiteral("New ") + model);
        item->setIcon(treePicture(kPicWindow));
        connect(item, &QAction::triggered, this, [this, model] { ctmInstNew(model); });
    }
    QMenu* instChild = makeMenu(QStringLiteral("ctmInstChildoptionen"));
    connect(addItem(instChild, QStringLiteral("ctmInstClose"), QStringLiteral("Close Intrument")),
            &QAction::triggered, this, [this] { ctmInstClose_Click(); });
}

QAction* Framework::menuItem(const QString& name) const { return findChild<QAction*>(name); }

QMenu* Framework::contextMenu(const QString& name) const { return findChild<QMenu*>(name); }

QWidget* Framework::leftPane() const { return Picture1; }

QMenu* Framework::lastContextMenu() const { return lastContextMenu_; }

ColorDef* Framework::colorDialog() const { return colordef_; }

AboutBox* Framework::aboutBox() const { return about_; }

QPrinter& Framework::printer() {
    // Made at the first call and registered as the program's printer. Later calls return the same
    // object, so what the printer dialog changes in it stays for them.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        setProgramPrinter(printer_.get());
    }
    return *printer_;
}

// ---------------------------------------------------------------- start-up

StartResult Framework::MDIForm_Load() {
    // Steps 2 and 3 run with failures ignored.
    try {
        fnc_InitUSBFunctions();
    } catch (...) {
    }
    {
        // The marker only has to open; its content is not read. The check comes before the lock
        // and the globals, so a first start returns without having touched either.
        QFile marker(programFile(kFirstStartMarker));
        if (!marker.open(QIODevice::ReadOnly)) {
            // On this platform the build installs the marker; there is no
            // archive to start, so the user is only told.
            ui().messageBox(QStringLiteral("Data extracted! Please start again"), vbOKOnly,
                            QStringLiteral("First start"));
            return StartResult::FirstStart;
        }
    }

    StartResult result = StartResult::Running;
    // Returning from the lambda ends only the lambda, so result carries the outcome out of it. An
    // exception is logged by the trap and leaves result at Running.
    errorTrapVoid(frameworkSite(QStringLiteral("MDIForm_Load")), [&] {
        // A second copy ends at once and silently.
        const QString lockPath = instanceLockPath();
        // QLockFile cannot create its file in a folder that does not exist.
        QDir().mkpath(QFileInfo(lockPath).absolutePath());
        auto lock = std::make_unique<QLockFile>(lockPath);
        // Zero means that a lock does not become stale by age, so a copy may run for days without
        // losing it. A lock left by a process that is gone from this machine can still be taken
        // over.
        lock->setStaleLockTime(0);
        // The timeout of zero makes the attempt fail at once instead of waiting for the other copy
        // to end.
        if (!lock->tryLock(0)) {
            result = StartResult::SecondInstance;
            return;
        }
        // The local object would release the lock at the end of the lambda, so it moves into the
        // member and is held until MDIForm_Unload. Taking the lock before the clean-up below also
        // keeps a second copy from deleting folders the running one is using.
        instanceLock_ = std::move(lock);
        // What a killed save or load left in the temporary folder goes now.
        removeStaleTempFolders(QDir::tempPath());

        // These defaults must be in place before subIniLoad runs; set after it, they would
        // overwrite any value it has loaded.
        Global& s = g();
        s.bUsbLatency = 2;
        s.sCrLf = QStringLiteral("\r\n");
        s.sCr = QStringLiteral("\r");
        s.sLf = QStringLiteral("\n");
        // Stores the character code of the decimal sign, 44 for a comma and 46 for a point. A
        // German locale formats the zero as "0,0" and gives 44; an English one gives "0.0" and 46.
        s.bDecimalSeparator = QLocale().toString(0.0, 'f', 1).contains(QLatin1Char(',')) ? 44 : 46;
        s.boDebugInfo = false;
        s.iColorScheme = 1;
        subBuildColorSchemes();
        for (QString& h : s.HistoryList) h.clear();
        s.boSplitterDrag = false;

        TreeView1->setFixedWidth(twipsToPx(pxToTwips(Picture1->width()) - kTreeMarginTwips));
        TreeView1->clear();
        auto* instRoot = new QTreeWidgetItem(TreeView1, QStringList(QStringLiteral("Intrument list")));
        // The key in Qt::UserRole identifies a node for findNode and selectedKey. The caption
        // cannot serve for that, as it changes with the language.
        instRoot->setData(0, Qt::UserRole, kInstrumentRootKey);
        instRoot->setIcon(0, treePicture(kPicInstrumentRoot));
        instRoot->setFlags(instRoot->flags() | Qt::ItemIsEditable);
        auto* measRoot = new QTreeWidgetItem(TreeView1, QStringList(QStringLiteral("Stored measurements")));
        measRoot->setData(0, Qt::UserRole, kMeasurementRootKey);
        measRoot->setIcon(0, treePicture(kPicMeasurementRoot));
        measRoot->setFlags(measRoot->flags() | Qt::ItemIsEditable);

        menuItem(QStringLiteral("ctmOpen"))->setEnabled(false);
        for (ModelId id : newItemModels())
            menuItem(QStringLiteral("ctmInstNew") + model(id).tag)->setEnabled(false);

        subSetPrintDefaults();
        s.sProjectPath.clear();
        s.iLanguageOffset = 2000;

        subIniLoad();
        subTreeStructClear();
        if (fncUsbDriverLoaded()) subUSB_FindAllDevices();

        // Has to follow both subIniLoad and the creation of the roots: it applies the language
        // offset now in g(), writes the captions and colours the two root nodes.
        subChange_Language();
        // Stays the last step, because it marks a complete load. After an error above, or in a
        // second copy, it is not reached, and MDIForm_Unload then does not save settings that were
        // never fully loaded.
        loaded_ok_ = true;
    });
    return result;
}

void Framework::MDIForm_Unload() {
    // The flag is set before the work starts, so a second close event, even one that arrives
    // during the saving, finds nothing left to do.
    if (!loaded_ok_ || unloaded_) return;
    unloaded_ = true;
    errorTrapVoid(frameworkSite(QStringLiteral("MDIForm_Unload")), [&] {
        subIniSave();
        fnc_USB_CloseDLL();
    });
    // Released last, so that a new copy cannot start and read the settings while this one is still
    // writing them. It stands outside the trap and is therefore reached after a failed save as
    // well.
    instanceLock_.reset();
}

void Framework::closeEvent(QCloseEvent* event) {
    // The refusal comes before anything is torn down, so the workspace stays fully usable after an
    // ignored close.
    if (refusedWhileOpening()) {
        event->ignore();
        return;
    }
    // The child windows close (and run their unload) before the workspace.
    if (loaded_ok_ && !unloaded_) {
        // The MDI windows go first, then closeAllOtherForms takes what is still listed, such as
        // windows without a frame. Both run before MDIForm_Unload, so the windows' own closing
        // code runs before the settings are saved and fnc_USB_CloseDLL is called.
        mdi_->closeAllSubWindows();
        closeAllOtherForms();
    }
    MDIForm_Unload();
    event->accept();
}

void Framework::MDIForm_Resize() {
    // Covers a resize event that arrives before both widgets exist. Below, a pane lower than the
    // tree's top offset would give a negative height, which is raised to 0.
    if (!TreeView1 || !Picture1) return;
    // The tree fills the pane's height below its top offset.
    TreeView1->setFixedHeight(std::max(0, Picture1->height() - twipsToPx(kTreeOffsetTwips)));
}

void Framework::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void Framework::MDIForm_DblClick() {
    Global& s = g();
    s.bHiddenClickCount = static_cast<uint8_t>(s.bHiddenClickCount + 1);
    // The count runs 1, 2, 3, 4; the fifth double-click switches the debug output on, opens the
    // box and starts again from 0. No time limit applies, so the clicks may be far apart.
    if (s.bHiddenClickCount == 5) {
        s.bHiddenClickCount = 0;
        s.boDebugInfo = true;
        if (infoBoxOpener()) infoBoxOpener()();
        else showInfoBox();
    }
}

bool Framework::eventFilter(QObject* watched, QEvent* event) {
    // The constructor installs this filter on the MDI viewport before buildTree has made the tree,
    // which is why the other branch tests TreeView1 first. A double-click is only counted here and
    // then passed on as usual.
    if (watched == mdi_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Only the background counts, not a child window that passed the click on.
        if (!mdi_->viewport()->childAt(e->position().toPoint())) MDIForm_DblClick();
    } else if (TreeView1 && watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton) {
            // The view has already handled the press and made the clicked node current, so the
            // menu matches the node under the pointer. Returning true ends the handling of the
            // release here.
            TreeView1_MouseUp(e->button(), e->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- splitter

void Framework::splitterMouseDown(Qt::MouseButton button, int xTwips) {
    if (button != Qt::LeftButton) return;
    // Only a press less than 100 twips from the right edge starts a drag: with a pane of 2640
    // twips, x = 2541 does and x = 2540 does not.
    if (pxToTwips(Picture1->width()) - xTwips < kSplitterGripTwips) g().boSplitterDrag = true;
}

void Framework::splitterMouseMove(int xTwips) {
    if (!g().boSplitterDrag) return;
    const int paneTwips = pxToTwips(Picture1->width());
    if (xTwips == paneTwips) return;
    // Outside these limits the pane keeps its last width while the drag goes on. The upper limit
    // is half the window, so in a window narrower than 4000 twips no width is accepted. Pane and
    // tree are set together to keep the margin between them.
    if (xTwips >= kPaneMinWidthTwips && xTwips <= pxToTwips(width()) / 2) {
        Picture1->setFixedWidth(twipsToPx(xTwips));
        TreeView1->setFixedWidth(twipsToPx(xTwips - kTreeMarginTwips));
    }
}

void Framework::splitterMouseUp(Qt::MouseButton button) {
    if (button == Qt::LeftButton && g().boSplitterDrag) g().boSplitterDrag = false;
}

// ---------------------------------------------------------------- tree

QTreeWidgetItem* Framework::findNode(const QString& key) const {
    // A node without a key would read as an empty string too, so an empty key must not reach the
    // comparison.
    if (key.isEmpty()) return nullptr;
    // The iterator visits the nodes of all levels, so a key has to be unique in the whole tree and
    // not just below its parent.
    QTreeWidgetItemIterator it(TreeView1);
    while (*it) {
        if ((*it)->data(0, Qt::UserRole).toString() == key) return *it;
        ++it;
    }
    return nullptr;
}

QTreeWidgetItem* Framework::addTreeNode(const QString& parentKey, const QString& key, const QString& text,
                                        int picture) {
    QTreeWidgetItem* parent = findNode(parentKey);
    // Both checks come before the item is made, so a failed call leaves the tree unchanged. The
    // failure is thrown and not returned; a caller needs a trap around it, and a returned item is
    // never null.
    if (!parent) throw ProcError(35601, QStringLiteral("Element not found"));
    if (findNode(key)) throw ProcError(35602, QStringLiteral("Key is not unique in collection"));
    auto* item = new QTreeWidgetItem(parent, QStringList(text));
    item->setData(0, Qt::UserRole, key);
    item->setIcon(0, treePicture(picture));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

// Deleting the item takes it out of the tree together with its children. For an unknown key this
// deletes a null pointer, which does nothing.
void Framework::removeTreeNode(const QString& key) { delete findNode(key); }

void Framework::expandNode(const QString& key) {
    if (QTreeWidgetItem* item = findNode(key)) item->setExpanded(true);
}

bool Framework::selectNode(const QString& key) {
    QTreeWidgetItem* item = findNode(key);
    if (!item) return false;
    TreeView1->setCurrentItem(item);
    return true;
}

QString Framework::selectedKey() const {
    QTreeWidgetItem* item = TreeView1->currentItem();
    // Without a current node the result is an empty string, which fails the contains tests of the
    // callers.
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void Framework::applyRootColors() {
    // Grey while no project is open, black while one is. The menus' state
    // decides: a file that broke off while it was read leaves its path set
    // but opens no project.
    const QColor color = projectState_ == ProjectState::None ? kRootGrey : QColor(Qt::black);
    for (const QString& key : {kInstrumentRootKey, kMeasurementRootKey}) {
        // The roots exist only once MDIForm_Load has made them; until then there is nothing to
        // colour.
        if (QTreeWidgetItem* item = findNode(key)) item->setForeground(0, color);
    }
}

void Framework::TreeView1_MouseUp(Qt::MouseButton button, const QPoint& globalPos) {
    if (button != Qt::RightButton) return;
    // The choice depends on the selected node and not on the mouse position. A key that fits none
    // of the four tests, or no selection at all, opens no menu.
    const QString key = selectedKey();
    QMenu* menu = nullptr;
    if (key == kMeasurementRootKey) menu = contextMenu(QStringLiteral("ctmMeasMainoptionen"));
    else if (key.contains(QStringLiteral("instMeasure"))) menu = contextMenu(QStringLiteral("ctmMeasChildoptionen"));
    else if (key == kInstrumentRootKey) menu = contextMenu(QStringLiteral("ctmInstMainoptionen"));
    else if (key.contains(QStringLiteral("instQV"))) menu = contextMenu(QStringLiteral("ctmInstChildoptionen"));
    // Stored even when it is null, so it always tells what the last right click led to.
    lastContextMenu_ = menu;
    // A position of (0, 0) counts as not given and is replaced by the pointer's place. popup
    // returns at once; the menu's actions run later from the event loop.
    if (menu) menu->popup(globalPos.isNull() ? QCursor::pos() : globalPos);
}

void Framework::TreeView1_DblClick() {
    const QString key = selectedKey();
    struct Target {
        const char* part;
        bool measurement;
        bool fft;
        bool viewOnly;
    };
    // Each part of a key leads to one of the two lists, to the window itself or its FFT window,
    // and to the view-only flag. The rows are tried in order and the first hit ends the search, so
    // their order decides for a key that contains two of the parts.
    static const Target targets[] = {{"instMeasure", true, false, true},
                                     {"FFT-Meas", true, true, true},
                                     {"instQV", false, false, false},
                                     {"FFT-Inst", false, true, true}};
    for (const Target& t : targets) {
        if (!key.contains(QLatin1String(t.part))) continue;
        const int n = fncKeyIndex(key);
        // The number goes straight into an array as index. Slot 0 is not used for nodes, so valid
        // numbers run from 1 to kListEntries - 1.
        if (n <= 0 || n >= kListEntries) return;
        QWidget* window = nullptr;
        if (t.measurement) {
            auto& e = g().MeasurementList[n];
            window = t.fft ? e.FftWindowSlot.oWindow.data() : e.oWindow.data();
        } else {
            auto& e = g().InstrumentList[n];
            window = t.fft ? e.FftWindowSlot.oWindow.data() : e.oWindow.data();
        }
        // Set before the window is shown and activated, so code that runs on the activation
        // already sees the new value.
        g().boViewOnlyRequest = t.viewOnly;
        if (!window) return;
        QWidget* frame = frameOf(window);
        if (frame) {
            // show() alone leaves a minimised frame minimised. showNormal is kept to that case,
            // because it would also shrink a maximised window.
            if (frame->isMinimized()) frame->showNormal();
            frame->show();
            if (auto* sub = qobject_cast<QMdiSubWindow*>(frame)) mdi_->setActiveSubWindow(sub);
        } else {
            // A window without an MDI frame is activated by itself, as the MDI area does not know
            // it.
            if (window->isMinimized()) window->showNormal();
            window->show();
            window->activateWindow();
        }
        window->setFocus();
        return;
    }
}

// Accepts just the two kinds of node whose text TreeView1_AfterLabelEdit can store.
bool Framework::TreeView1_BeforeLabelEdit() {
    const QString key = selectedKey();
    return key.contains(QStringLiteral("instMeasure")) || key.contains(QStringLiteral("instQV"));
}

void Framework::TreeView1_AfterLabelEdit(const QString& newText) {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) return;
    const QString key = item->data(0, Qt::UserRole).toString();
    const QString text = newText.trimmed();
    // Will point at the text field of the list entry. That field gets the text after fncFixedText
    // with 80, while the node and the window title get the trimmed text itself.
    QString* nodeText = nullptr;
    QWidget* window = nullptr;
    const int n = fncKeyIndex(key);
    const bool measurement = key.contains(QStringLiteral("instMeasure"));
    // Tested before the index, so other nodes are passed over silently and only a measurement or
    // instrument node with an unusable number brings up the message.
    if (!measurement && !key.contains(QStringLiteral("instQV"))) return;
    if (n <= 0 || n >= kListEntries) {
        ui().messageBox(QStringLiteral("Can't find Window"), vbOKOnly, QString());
        return;
    }
    if (measurement) {
        nodeText = &g().MeasurementList[n].sNodeText;
        window = g().MeasurementList[n].oWindow;
    } else {
        nodeText = &g().InstrumentList[n].sNodeText;
        window = g().InstrumentList[n].oWindow;
    }
    *nodeText = fncFixedText(text, 80);
    if (window) window->setWindowTitle(text);
    item->setText(0, text);
}

// ---------------------------------------------------------------- windows

QMdiSubWindow* Framework::addToWorkspace(QWidget* window, bool visible, Qt::WindowFlags frameFlags) {
    if (!window) return nullptr;
    QMdiSubWindow* frame = frameOf(window);
    // The method may be called again for a window that is already here: its frame is found and
    // reused, frameFlags is then ignored, and only the visible state changes.
    if (!frame) {
        // Without flags the area chooses its standard frame. Given flags replace that choice, so
        // Qt::SubWindow has to be added to them.
        frame = frameFlags ? mdi_->addSubWindow(window, frameFlags | Qt::SubWindow) : mdi_->addSubWindow(window);
        // Closing the frame deletes it together with the window inside, so a plain pointer to
        // either would dangle afterwards; loaded_ therefore holds QPointers.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        if (window->windowIcon().isNull()) frame->setWindowIcon(treePicture(kPicWindow));
    }
    // Keeps a repeated call from listing the window twice and from connecting its destroyed signal
    // a second time.
    if (!loaded_.contains(window)) {
        loaded_.append(window);
        // A window closed by any path (its frame's close button too) leaves
        // the list when it is destroyed.
        connect(window, &QObject::destroyed, this, [this](QObject* gone) {
            // The QPointer of the dying window may already read as null at this point, so null
            // entries are removed as well as a match by address.
            loaded_.removeIf([gone](const QPointer<QWidget>& w) { return w.isNull() || w.data() == gone; });
        });
    }
    if (visible) {
        // The inner window has a visible state of its own, so showing only the frame could leave
        // it empty. Hiding the frame is enough, as that hides its content too.
        frame->show();
        window->show();
    } else {
        frame->hide();
    }
    return frame;
}

void Framework::keepInsideWorkspace(QWidget* window) {
    // The area's own placement puts a window that does not fit beside the
    // others partly above or left of the visible area, or past its far edges.
    keepInsideArea(window);
}

void Framework::unloadWindow(QWidget* window) {
    if (!window) return;
    loaded_.removeAll(window);
    // A default QPointer equals every entry whose window has already been deleted, so this clears
    // those out as well.
    loaded_.removeAll(QPointer<QWidget>());
    // Out of the list, the window no longer reports its end to it: a closed
    // frame goes when the event loop next runs, which may be after the
    // workspace and its list are gone.
    disconnect(window, &QObject::destroyed, this, nullptr);
    if (QMdiSubWindow* frame = frameOf(window)) frame->close();
    else window->close();
}

QList<QWidget*> Framework::loadedWindows() const {
    // The workspace itself comes first, so the broadcasts reach it before its windows. The
    // pointers are plain ones; a caller that runs window code while walking the list has to guard
    // them, as subNew_Language does.
    QList<QWidget*> out{const_cast<Framework*>(this)};
    for (const QPointer<QWidget>& w : loaded_) {
        if (!w) continue;
        if (w) out << w.data();
    }
    return out;
}

void Framework::closeAllOtherForms() {
    // Works on a copy, because unloadWindow removes each window from loaded_ while the loop runs.
    const QList<QPointer<QWidget>> windows = loaded_;
    for (const QPointer<QWidget>& w : windows) {
        if (w) unloadWindow(w);
    }
    // Closes the frames that are still there because their windows were not in loaded_.
    for (QMdiSubWindow* frame : mdi_->subWindowList()) frame->close();
}

// ---------------------------------------------------------------- broadcasts

namespace {
// Calls the language or the colour method of one window: directly for the workspace and for a
// ChildWindow, otherwise by name through Qt's meta-object.
void callOnWindow(Framework* fw, QWidget* window, bool language) {
    if (window == fw) {
        if (language) fw->subChange_Language();
        else fw->subChange_Color();
        return;
    }
    if (ChildWindow* child = asChildWindow(window)) {
        if (language) child->subChange_Language();
        else child->subChange_Color();
        return;
    }
    const char* name = language ? "subChange_Language" : "subChange_Color";
    // Only slots and invokable methods are found this way, and the signature must have no
    // parameters. A window without the method is skipped; the direct connection makes the call
    // finish before the next window's turn.
    if (window->metaObject()->indexOfMethod(QByteArray(name) + "()") >= 0)
        QMetaObject::invokeMethod(window, name, Qt::DirectConnection);
}
}  // namespace

void Framework::subNew_Language() {
    errorTrapVoid(frameworkSite(QStringLiteral("subNew_Language")), [&] {
        // The count is taken once: windows loaded during the loop are not visited.
        const QList<QWidget*> windows = loadedWindows();
        // A window may close another one while it changes its texts. The QPointer then reads as
        // null and the loop passes over it, where a plain pointer would dangle.
        QList<QPointer<QWidget>> guarded;
        for (QWidget* w : windows) guarded << w;
        for (const QPointer<QWidget>& w : guarded) {
            if (w) callOnWindow(this, w, true);
        }
    });
}

void Framework::subNew_Color() {
    errorTrapVoid(frameworkSite(QStringLiteral("subNew_Color"), QStringLiteral("-")), [&] {
        // Same guarded walk as in subNew_Language; false selects the colour method.
        const QList<QWidget*> windows = loadedWindows();
        QList<QPointer<QWidget>> guarded;
        for (QWidget* w : windows) guarded << w;
        for (const QPointer<QWidget>& w : guarded) {
            if (w) callOnWindow(this, w, false);
        }
    });
}

// Reads the text, version and path anew at each call and is not told of changes, so it has to be
// called after the language or the project path has changed.
void Framework::subSetCaption() {
    setWindowTitle(fncText(0) + QStringLiteral(" - ") + QLatin1String(kProgramVersion) + QStringLiteral(" - ") +
                   g().sProjectPath);
}

void Framework::subChange_Language() {
    errorTrapVoid(frameworkSite(QStringLiteral("subChange_Language")), [&] {
        Global& s = g();
        // 1000 stands for German and 2000 for English, and anything larger is cut to 2000. Another
        // value below that would leave both menu ticks as they are.
        if (s.iLanguageOffset > 2000) s.iLanguageOffset = 2000;
        // Qt's own dialogs and buttons speak the interface's language too.
        useQtTranslations(s.iLanguageOffset);
        if (s.iLanguageOffset == 1000) {
            menuItem(QStringLiteral("mnul_deutsch"))->setChecked(true);
            menuItem(QStringLiteral("mnul_english"))->setChecked(false);
        } else if (s.iLanguageOffset == 2000) {
            menuItem(QStringLiteral("mnul_deutsch"))->setChecked(false);
            menuItem(QStringLiteral("mnul_english"))->setChecked(true);
        }
        subSetCaption();
        for (const CaptionEntry& c : kMenuCaptions) {
            if (QAction* item = menuItem(QLatin1String(c.name))) item->setText(fncText(c.text));
        }
        for (ModelId id : newItemModels()) {
            const ModelDescription& m = model(id);
            if (QAction* item = menuItem(QStringLiteral("ctmInstNew") + m.tag)) item->setText(fncText(m.newItemText));
        }
        if (QTreeWidgetItem* root = findNode(kInstrumentRootKey)) root->setText(0, fncText(13));
        TreeView1->setToolTip(fncText(910));
        // The roots stay black while a project is open.
        applyRootColors();
        // Comes last because it measures the captions that were just written.
        fitPaneToRoots();
    });
}

void Framework::fitPaneToRoots() {
    int needed = 0;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = TreeView1->topLevelItem(i);
        const QSize caption = TreeView1->sizeHintForIndex(TreeView1->indexFromItem(root));
        // left() already includes the indentation and the expander, so adding the width of the
        // caption gives its right end. The widest root decides.
        needed = std::max(needed, TreeView1->visualItemRect(root).left() + caption.width());
    }
    // The tree's frame and, while it shows one, its vertical scroll bar.
    QScrollBar* bar = TreeView1->verticalScrollBar();
    // With roots that end at 170 pixels, a frame 1 pixel wide and no scroll bar the tree needs
    // 172: a tree of 165 grows to 172, one of 200 stays.
    const int tree = needed + 2 * TreeView1->frameWidth() + (bar->isVisible() ? bar->width() : 0);
    // The pane only grows here, so a wider setting dragged by the user is kept. The new width is
    // not checked against the limits of splitterMouseMove.
    if (tree <= TreeView1->width()) return;
    TreeView1->setFixedWidth(tree);
    Picture1->setFixedWidth(tree + twipsToPx(kTreeMarginTwips));
}

void Framework::mnul_deutsch_Click() {
    // Qt has already toggled the clicked item, which unticks it when its language was active
    // before. Setting both ticks keeps exactly one of them on.
    menuItem(QStringLiteral("mnul_deutsch"))->setChecked(true);
    menuItem(QStringLiteral("mnul_english"))->setChecked(false);
    // Must be set before the broadcast, because subChange_Language reads the offset from g().
    g().iLanguageOffset = 1000;
    subNew_Language();
}

void Framework::mnul_english_Click() {
    menuItem(QStringLiteral("mnul_deutsch"))->setChecked(false);
    menuItem(QStringLiteral("mnul_english"))->setChecked(true);
    g().iLanguageOffset = 2000;
    subNew_Language();
}

// ---------------------------------------------------------------- menus

void Framework::mnumanual_Click() {
    errorTrapVoid(frameworkSite(QStringLiteral("mnumanual_Click")), [&] {
        subBusyOn();
        // The document is opened by the desktop's handler; no shell runs.
        const QString file = programFolder() + QLatin1Char('/') + fncText(18).trimmed();
        // The file name comes from the string table, so it can differ from one language to the
        // other.
        openManual(file, file);
        subBusyOff();
    });
}

bool Framework::removeWindowNode(const QString& key) {
    // Looked up before the removal, since removeTreeNode does not report whether the node existed.
    const bool found = findNode(key) != nullptr;
    removeTreeNode(key);
    return found;
}

void Framework::showWindowAbout(const QString& titleLine) { showAboutBox(titleLine); }

AboutBox* Framework::showAboutBox(const QString& title) {
    // A box that is still open is reused and only gets the new title line, so there is one at a
    // time.
    if (!about_) {
        about_ = new AboutBox();
        // No control box: "OK" closes it.
        addToWorkspace(about_, true, Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    } else {
        addToWorkspace(about_, true);
    }
    about_->setTitleLine(title);
    if (QMdiSubWindow* frame = frameOf(about_)) mdi_->setActiveSubWindow(frame);
    return about_;
}

void Framework::mnuAbout_Click() {
    showAboutBox(fncText(0) + QStringLiteral("   ") + QLatin1String(kProgramVersion));
}

void Framework::mnuPrinterSettings_Click() {
    try {
        ui().selectPrinter(&printer());
    } catch (...) {
        // A cancel or a failure of the printer dialog is ignored.
    }
}

void Framework::mnuViewColorSetting_Click() {
    if (!colordef_) {
        colordef_ = new ColorDef();
        // A fixed border without a maximise button.
        addToWorkspace(colordef_, true, kFrameWithoutMaximise);
        keepInsideWorkspace(colordef_);
    }
    // On the first opening this finds the frame made above and changes nothing; later it brings
    // back a dialog that was hidden.
    addToWorkspace(colordef_, true);
    if (QMdiSubWindow* frame = frameOf(colordef_)) mdi_->setActiveSubWindow(frame);
    colordef_->setFocus();
}

// The qualifier selects the free function; without it the method would call itself without end.
void Framework::subHistoryRefresh() { trevio::subHistoryRefresh(); }

}  // namespace trevio
