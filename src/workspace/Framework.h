// The workspace window Framework: the program's main window with the tree of
// instrument windows and stored measurements in its left pane and the child
// windows in a multiple-document area. It runs start-up and shutdown, keeps
// the tree in step with the window lists, broadcasts language and colour
// changes and carries the project commands.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "core/WindowPlacement.h"
#include "core/WindowHost.h"

class QAction;
class QLockFile;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QTreeWidget;
class QTreeWidgetItem;

namespace trevio {

class AboutBox;
struct ListEntryCommon;
class ColorDef;
class Framework;
class WorkspacePane;

// The workspace window while it exists (nullptr before and after).
Framework* framework();

// Outcome of the start-up sequence.
enum class StartResult {
    Running,         // the workspace is ready
    FirstStart,      // the first-start marker was missing: the program ends
    SecondInstance,  // another copy runs: the program ends silently
};

// Lock file of the second-instance test; an empty text restores the default
// (a file in the user's runtime folder). Tests point it at a private file.
void setInstanceLockPath(const QString& path);
QString instanceLockPath();
// The frame of a child window without a maximise button: title bar, system
// menu, minimise and close buttons.
inline constexpr Qt::WindowFlags kFrameWithoutMaximise = Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                                                         Qt::CustomizeWindowHint;
// Name of the first-start marker in the program folder.
inline const QString kFirstStartMarker = QStringLiteral("trevio.dat");

class Framework : public QMainWindow, public WindowHost {
    Q_OBJECT

public:
    explicit Framework(QWidget* parent = nullptr);
    ~Framework() override;

    // Start-up (MDIForm_Load) and shutdown (MDIForm_Unload).
    StartResult MDIForm_Load();
    void MDIForm_Unload();
    // Double click on the workspace background: the hidden debug switch.
    void MDIForm_DblClick();
    // Sets the tree's height after the window changed its size.
    void MDIForm_Resize();

    // Language and colour broadcasts over every loaded window.
    void subNew_Language();
    void subNew_Color();
    Q_INVOKABLE void subChange_Language();
    Q_INVOKABLE void subChange_Color() {}

    // Menu handlers.
    void mnul_deutsch_Click();
    void mnul_english_Click();
    void mnumanual_Click();
    void mnuAbout_Click();
    void mnuPrinterSettings_Click();
    void mnuViewColorSetting_Click();
    void mnuhistory_Click(int index);
    void subHistoryRefresh();

    // Project commands.
    void mnupronew_Click() { subProNew(); }
    void mnuproopen_Click() { subProOpen(); }
    void mnuprosave_Click();
    void mnuprosaveas_Click() { subProSaveAs(); }
    void mnuproclose_Click() { subProClose(); }
    void mnuproexit_Click();
    void subProNew();
    void subProOpen();
    // True when a name was chosen and the project saved under it.
    bool subProSaveAs();
    // Closes the open project after asking whether to save it; false when
    // the project stays open: the question left without an answer, or a
    // Yes whose save was cancelled or failed.
    bool subProClose();
    // Re-creates the windows of a project whose lists were just read.
    void subProSetup();
    // The FFT window recorded in a re-created window's entry, opened by
    // that window with its spectra.
    void reopenFftWindow(const ListEntryCommon& entry);
    // Puts the menus and the tree roots into the state of a project that is
    // open (new: no file yet, or loaded from a file) or of no project.
    enum class ProjectState { None, New, Loaded };
    void subSetProjectState(ProjectState state);
    // Caption: product name, " - ", version, " - " and the project path.
    void subSetCaption();

    // New commands of the instrument root (one per model), Close commands.
    void ctmInstNew(const QString& model);
    void ctmInstNewQVArlen_2_Click() { ctmInstNew(QStringLiteral("QVArlen_2")); }
    void ctmInstNewQVBorla_Click() { ctmInstNew(QStringLiteral("QVBorla")); }
    void ctmInstNewQVBorla_2_Click() { ctmInstNew(QStringLiteral("QVBorla_2")); }
    void ctmInstNewQVCendo_2_Click() { ctmInstNew(QStringLiteral("QVCendo_2")); }
    void ctmInstNewQVDarvo_Click() { ctmInstNew(QStringLiteral("QVDarvo")); }
    void ctmInstNewQVDarvo_2_Click() { ctmInstNew(QStringLiteral("QVDarvo_2")); }
    void ctmInstNewQVElsin_2_Click() { ctmInstNew(QStringLiteral("QVElsin_2")); }
    void ctmInstNewQVFosca_Click() { ctmInstNew(QStringLiteral("QVFosca")); }
    void ctmClose_Click();
    void ctmInstClose_Click();
    // "Open" of the measurement root, and opening a measurement file into a
    // MeasurementList entry (sFile receives a path chosen anew).
    void ctmOpen_Click();
    bool fnc_ViewMeasurement(QString& sFile, int iIndex, bool boFormVisible);
    // The model tag in the head row of a measurement database; an empty
    // text (the failure logged and shown) when it cannot be read.
    // refused, when given, tells whether the file was refused as damaged
    // (its one box shown).
    QString fncGetInstType(const QString& sFile, bool* refused = nullptr);

    // Tree events.
    void TreeView1_MouseUp(Qt::MouseButton button, const QPoint& globalPos = QPoint());
    void TreeView1_DblClick();
    bool TreeView1_BeforeLabelEdit();
    void TreeView1_AfterLabelEdit(const QString& newText);

    // The tree: nodes are found by their key.
    QTreeWidget* tree() const { return TreeView1; }
    QTreeWidgetItem* findNode(const QString& key) const;
    QTreeWidgetItem* addTreeNode(const QString& parentKey, const QString& key, const QString& text,
                                 int picture);
    void removeTreeNode(const QString& key);
    void expandNode(const QString& key);
    bool selectNode(const QString& key);
    QString selectedKey() const;

    // Child windows: every window the workspace shows goes into the
    // multiple-document area and into the list of loaded windows, which
    // keeps the order in which they were loaded (the broadcasts follow it).
    QMdiArea* mdiArea() const { return mdi_; }
    // frameFlags, when given, replace the frame's window flags (dialogs).
    QMdiSubWindow* addToWorkspace(QWidget* window, bool visible, Qt::WindowFlags frameFlags = {});
    // Unloads a window: closes it (its unload runs) and lets it go.
    void unloadWindow(QWidget* window);
    // The loaded windows, the workspace first.
    QList<QWidget*> loadedWindows() const;
    // Entries of the list of loaded windows; a window leaves it when it is
    // destroyed, whatever closed it.
    qsizetype trackedWindowCount() const { return loaded_.size(); }

    // Menu items and context menus by their names.
    QAction* menuItem(const QString& name) const;
    QMenu* contextMenu(const QString& name) const;
    // The context menu the last right click opened (nullptr: none).
    QMenu* lastContextMenu() const;

    // The printer that print-outs use, chosen with the printer item.
    QPrinter& printer();

    // The pane that holds the tree, and its splitter state.
    QWidget* leftPane() const;

    ColorDef* colorDialog() const;
    AboutBox* aboutBox() const;
    // Opens the about box with a title line (the workspace's or a window's).
    AboutBox* showAboutBox(const QString& title);

    // WindowHost: the instrument windows' node removal and about box.
    bool removeWindowNode(const QString& key) override;
    void showWindowAbout(const QString& titleLine) override;
    QWidget* openFftWindow(bool measurement, int index) override;

    // Replaces the opening of the debug log window (tests); empty restores it.
    static void setInfoBoxOpener(std::function<void()> opener);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WorkspacePane;
    void buildMenus();
    void buildTree();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption);
    void applyRootColors();
    void splitterMouseDown(Qt::MouseButton button, int xTwips);
    void splitterMouseMove(int xTwips);
    void splitterMouseUp(Qt::MouseButton button);
    void closeAllOtherForms();
    void freeRemainingEntries();
    // The one routine that opens an entry's FFT window, for the first
    // hand-off and for a project's set-up.
    QWidget* subOpenFftWindow(bool measurement, int index);
    // Moves a window that was just opened at the workspace's placement so
    // that it lies inside the visible area, where it fits.
    void keepInsideWorkspace(QWidget* window);
    // Widens the tree's pane where a root's caption (in the language shown)
    // would not fit it whole.
    void fitPaneToRoots();
    // While a stored measurement is opened (fnc_ViewMeasurement runs with
    // the event loop going), a command that would take its entry or close
    // the project says so in one box and does not run: true then.
    bool refusedWhileOpening();
    int opening_ = 0;  // opens of stored measurements that run
    bool setupRan_ = false;
    ProjectState projectState_ = ProjectState::None;

    QMdiArea* mdi_ = nullptr;
    WorkspacePane* Picture1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QList<QAction*> history_;
    QList<QPointer<QWidget>> loaded_;
    QPointer<QMenu> lastContextMenu_;
    QPointer<ColorDef> colordef_;
    QPointer<AboutBox> about_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QLockFile> instanceLock_;
    bool loaded_ok_ = false;
    bool unloaded_ = false;
};

}  // namespace trevio
