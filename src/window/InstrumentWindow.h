// The instrument window: one class for the eight models, each window built
// from its model description. It holds the frame of the window (toolbar strip,
// tab control, plot box, notes tab and the named settings controls), its
// binding to a list entry, the language switch and the unload.
#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "core/ChildWindow.h"
#include "core/ErrorTrap.h"
#include "display/plot/PlotPicture.h"
#include "model/ModelDescription.h"
#include "window/WindowParts.h"

class QTabWidget;
class QTimer;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;

namespace trevio {

struct ListEntryCommon;


class InstrumentWindow : public QWidget, public ChildWindow {
    Q_OBJECT
public:
    // Creates the window of a model and runs its load (Form_Load).
    InstrumentWindow(const ModelDescription& profile, QWidget* parent = nullptr);
    ~InstrumentWindow() override;

    // ChildWindow
    void subFormDataSetup(int iInstListIndex) override;
    void subChange_Language() override;
    void subChange_Color() override;
    QString modelName() const override { return profile_.tag; }
    void reopenFftWindow() override;
    bool fncLoadFileDB(const QString& sFileName) override;

    const ModelDescription& profile() const { return profile_; }
    // The trap site of one of the window's procedures: the model's form name
    // for it, the latest identification reply as context.
    TrapSite trapSite(const QString& procedure) const {
        return TrapSite::form(procedure, profile_.errorName(procedure), sInstrumentInfo);
    }
    // The window's parts: its settings record, its link and its actions.
    WindowParts& parts() { return parts_; }
    const WindowParts& parts() const { return parts_; }
    // The instrument's settings: the record of the window's parts. The
    // readback, the files and the window's own procedures all use this one.
    SettingsRecord& settings() { return parts_.settings(); }
    const SettingsRecord& settings() const { return parts_.settings(); }
    // The model's value tables, filled by the window's load.
    const ScopeModeTables& modeTables() const { return parts_.modeTables(); }
    // The link's flags, kept by the window's connection: the link is open;
    // the wait for a completed acquisition goes on. A window without a link
    // has it closed and would wait (the flags' first values).
    bool boLinkOpen() const;
    bool boWaitForData() const;

    // The USB list of the connection panel: the devices of the last USB
    // search that fit the window's model. An entry that uses USB is bound to
    // the device of its serial number, else to the first that fits (with
    // none, the set-up puts its index back to 0 and a turn to USB changes
    // nothing); the entry of another interface keeps the instrument that
    // interface found. The set-up runs it, and the panel on a turn to USB.
    void fillUsbChoice(bool turnToUsb = false);

    // Frame procedures.
    void subSetUserInterface(bool bEnabled);
    // Enables or disables the instrument command buttons Command6 (Read
    // scope), Command7 (Set scope) and cbAutoSet while an action runs.
    void setInstrumentCommandsEnabled(bool enabled);
    // Tells the user that an action of this window holds its link (a command
    // clicked while it runs is refused).
    void showLinkInUse();
    void Form_Resize();
    void SSTab1_Click();
    void Picture1_Click();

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
        // Sets g().boCommBusy for this action. When the flag was clear, the
        // action holds it: its release clears it again, and so does the
        // window's close while the action still runs. A flag that another
        // action set stays that action's.
        void holdCommBusy();
        void releaseCommBusy();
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

    QTimer* AutoReadTimer() const { return AutoReadTimer_; }

    // The window's list entry (in MeasurementList while it is view-only, in
    // InstrumentList otherwise); null while it is bound to none and once the
    // window has unloaded.
    ListEntryCommon* listEntry() const;

    // Window state (the names of the window members).
    QString sModelId;
    QString sInstrumentInfo = QStringLiteral("No Instrumentinfo");
    int16_t iInstListIndex = 0;
    bool boViewOnly = false;
    bool boSettingsSent = false;
    bool boReading = false;
    bool boSendingSettings = false;
    bool boSignalPainted = false;
    bool boGraphPainted = false;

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
    // The entry of iInstListIndex, also while the window unloads.
    ListEntryCommon* boundEntry() const;
    void Form_Load();
    void Form_Unload();
    void buildUi();
    void buildToolbar();
    void fitToolbarCaptions();
    void fitMinimumWidth();
    void fitPlacedButtons();
    void buildSettingsTab(int tabIndex, int role);
    void buildNotesTab();
    void setGroupEnabled(const QStringList& names, bool enabled);
    void Command4_Click();
    // Print: the page of the print options, its settings and notes block.
    void Command8_Click();
    // Copy: the plot box's picture onto the clipboard.
    void Command11_Click();
    void Command5_Click();
    void releaseWhileClosing(bool releaseNow);
    void releaseLink();
    void finishDeferredClose();
    QWidget* outerWindow();
    QString trapMessage(const QString& procedure) const;
    void logTrap(const QString& procedure, const std::exception& e);

    const ModelDescription& profile_;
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
    // Declared after the controls' bookkeeping: the parts let go of the
    // controls before these go.
    WindowParts parts_;
    int nestingDepth_ = 0;
    int commBusyHolds_ = 0;  // running actions of the window that set g().boCommBusy
    bool closing_ = false;
    bool unloadDone_ = false;
    bool closePending_ = false;
    bool linkReleasePending_ = false;
    bool inResize_ = false;
    // The model's caption text as the language last gave it.
    QString modelCaption_;
};

// Registers the windows of the eight models with the child-window registry.
void registerInstrumentWindows();

}  // namespace trevio
