// The instrument window: one class for the eight models, each window built
// from its model profile. It holds the frame of the window (toolbar strip,
// tab control, plot box, notes tab and the named settings controls), its
// binding to a list entry, the language switch and the unload.
#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "core/ChildWindow.h"
#include "core/ErrorTrap.h"
#include "display/PlotPicture.h"
#include "window/ModelProfile.h"

class QTabWidget;
class QTimer;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;

namespace trevio {

// What the instrument windows need of the workspace; the workspace installs
// them when it starts. Each has a harmless default.
struct InstrumentWindowHooks {
    // Removes the tree node with this key (and the nodes below it); false when
    // the tree holds no such node.
    std::function<bool(const QString& key)> removeTreeNode;
    // Shows the about box, modeless, with this title line.
    std::function<void(const QString& titleLine)> showAbout;
    // True when the USB driver library is loaded (fncUsbDriverLoaded).
    std::function<bool()> usbDriverLoaded;
};
void setInstrumentWindowHooks(InstrumentWindowHooks hooks);
const InstrumentWindowHooks& instrumentWindowHooks();

class InstrumentWindow : public QWidget, public ChildWindow {
    Q_OBJECT
public:
    // Creates the window of a model and runs its load (Form_Load).
    InstrumentWindow(const ModelProfile& profile, QWidget* parent = nullptr);
    ~InstrumentWindow() override;

    // ChildWindow
    void subFormDataSetup(int iInstListIndex) override;
    void subChange_Language() override;
    void subChange_Color() override;
    QString modelName() const override { return profile_.modelTag; }

    const ModelProfile& profile() const { return profile_; }

    // Frame procedures.
    void subSetUserInterface(bool bEnabled);
    void Form_Resize();
    void SSTab1_Click();
    void Picture1_Click();
    // Shows the tabs and frames that the first settings refresh brings up.
    void showSettingsPanels();

    // A named control ("Command6", "Option1(0)"); nullptr when the window has none.
    QWidget* control(const QString& name) const { return controls_.value(name); }
    template <typename T> T* control(const QString& name) const { return qobject_cast<T*>(control(name)); }
    QStringList controlNames() const { return controls_.keys(); }
    QTabWidget* tabs() const { return SSTab1_; }
    PlotPicture* plot() const { return Picture2_; }

    // Keeps a run of one of the window's actions (a read, an auto-read, a
    // wait loop) on the books: while one is held the window is not deleted,
    // and a close that comes meanwhile ends the waits and deletes the window
    // once the last one is released.
    class ActionScope {
    public:
        explicit ActionScope(InstrumentWindow& w);
        ~ActionScope();
        ActionScope(const ActionScope&) = delete;
        ActionScope& operator=(const ActionScope&) = delete;
        // Marks g().boCommBusy as set by this action: it is cleared when the
        // window closes while the action still runs.
        void holdCommBusy();
    private:
        QPointer<InstrumentWindow> w_;
        bool holdsBusy_ = false;
    };
    int nestingDepth() const { return nestingDepth_; }
    // True once the window started closing; wait loops end when they see it.
    bool closing() const { return closing_; }
    // Waits lMs milliseconds with the event loop running (subWaitMs with the
    // window as owner; sText names the wait in the debug log); returns false
    // at once when the window starts closing meanwhile.
    bool waitMs(long lMs, const QString& sText = QString());

    // The token the window puts into the port and USB tables as their owner.
    intptr_t ownerToken() const { return reinterpret_cast<intptr_t>(this); }
    // The connection layer registers how to release the window's open link
    // (unlock the instrument, close the port); called when the window closes,
    // or, when it closes during one of its actions, once the last action has
    // returned, so that the close exchange never runs in the middle of
    // another exchange of the window.
    void setLinkReleaseHook(std::function<void()> hook) { linkRelease_ = std::move(hook); }

    QTimer* AutoReadTimer() const { return AutoReadTimer_; }

    // Window state (the names of the window members).
    QString sModelId;
    QString sInstrumentInfo = QStringLiteral("No Instrumentinfo");
    int16_t iInstListIndex = 0;
    bool boViewOnly = false;
    bool boLinkOpen = false;
    bool boSettingsSent = false;
    bool boReading = false;
    bool boSendingSettings = false;
    bool boWaitForData = true;
    bool boDiscoveryBusy = false;
    bool boSignalPainted = false;
    bool boGraphPainted = false;
    bool boOutOfRange = false;
    uint8_t bDragZoom = 0, bDragCursorA = 0, bDragCursorB = 0;
    // Settings-record fields the frame reads; the settings record takes them over.
    int32_t lAutoRefreshTime = 5;
    int32_t lZoom_Start = 0, lZoom_Stop = 0;
    bool boCursorOn = true;
    int32_t lCursorA_XPos = 100, lCursorB_XPos = 300;
    bool boCombotestOn = false;
    bool boViewSignal_XY = false;
    bool boDigitalMode = true;
    // Sample counts of the traces A..F, Ref1..Ref9, Math1..Math5, ADD1.
    std::array<int32_t, 21> lDatencount{};

    // Repaint of the plot onto Picture2 (Y/T or X/Y); installed by the display work.
    std::function<void(bool xy)> repaintPlot;
    // Re-read of the instrument for the tab-0 click; true when it succeeded.
    std::function<bool()> rereadInstrument;
    // Settings-file reload of the binding: expands the file and loads its head
    // and settings; true when all three succeeded. Installed by the files work.
    std::function<bool(const QString& path)> loadSettingsFile;
    // Paints the settings overview and fills the settings controls.
    std::function<void()> paintSettings;
    // Set while auto-read runs: it holds g().boCommBusy between its ticks.
    bool autoReadHoldsBusy = false;

signals:
    // The window has unloaded: its list entry is free.
    void unloaded(int iInstListIndex, bool viewOnly);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void buildUi();
    void buildToolbar();
    void buildSettingsTab(int tabIndex, int role);
    void buildNotesTab();
    void setGroupEnabled(const QStringList& names, bool enabled);
    void Command4_Click();
    void Command5_Click();
    void releaseWhileClosing(bool releaseNow);
    void releaseLink();
    void finishDeferredClose();
    QWidget* outerWindow();
    QString trapMessage(const QString& procedure) const;
    void logTrap(const QString& procedure, const std::exception& e);

    const ModelProfile& profile_;
    QHash<QString, QWidget*> controls_;
    QWidget* Picture1_ = nullptr;
    QTabWidget* SSTab1_ = nullptr;
    PlotPicture* Picture2_ = nullptr;
    QLabel* Image1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label7_ = nullptr;
    QPlainTextEdit* TxtBoxNotes_ = nullptr;
    QPlainTextEdit* TxtBoxSettings_ = nullptr;
    QTimer* AutoReadTimer_ = nullptr;
    std::function<void()> linkRelease_;
    int nestingDepth_ = 0;
    bool closing_ = false;
    bool unloadDone_ = false;
    bool closePending_ = false;
    bool linkReleasePending_ = false;
    bool inResize_ = false;
};

// Registers the windows of the eight models with the child-window registry.
void registerInstrumentWindows();

}  // namespace trevio
