// The instrument window: one class for the eight models, each window built
// from its model description. It holds the frame of the window (toolbar strip,
// tab control, plot box, notes tab and the named settings controls), its
// binding to a list entry, the language switch and the unload. Its parts see
// it through its face (PartWindow).
#pragma once

#include <QImage>
#include <QWidget>

#include "core/ChildWindow.h"
#include "core/ErrorTrap.h"
#include "display/plot/PlotPicture.h"
#include "model/ModelDescription.h"
#include "window/PartWindow.h"
#include "window/WindowParts.h"

class QTabWidget;
class QTimer;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;

namespace trevio {

struct ListEntryCommon;

class InstrumentWindow : public PartWindow, public ChildWindow {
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

    // The window's parts: its settings record, its link and its actions.
    WindowParts& parts() { return parts_; }
    const WindowParts& parts() const { return parts_; }
    // The instrument's settings: the record of the window's parts. The
    // readback, the files and the window's own procedures all use this one.
    SettingsRecord& settings() override { return parts_.settings(); }
    const SettingsRecord& settings() const override { return parts_.settings(); }
    // PartWindow: the parts that the window's parts use.
    TraceData& traces() override { return parts_.traces(); }
    InstrumentIdentity& identity() override { return parts_.identity(); }
    SettingsPanel& overview() override { return parts_.overview(); }
    TracePlotHost& plotHost() override { return parts_.plot(); }
    WindowFiles* files() const override { return parts_.files(); }
    SettingsLink* actionLink() const override;
    // The model's value tables, filled by the window's load.
    const ScopeModeTables& modeTables() const { return parts_.modeTables(); }
    // The link's flags, kept by the window's connection: the link is open;
    // the wait for a completed acquisition goes on. A window without a link
    // has it closed and would wait (the flags' first values).
    bool boLinkOpen() const;
    bool boWaitForData() const;

    // Frame procedures.
    void subSetUserInterface(bool bEnabled) override;
    void setInstrumentCommandsEnabled(bool enabled) override;
    void Form_Resize();
    void SSTab1_Click();
    void Picture1_Click();

    QTabWidget* tabs() const override { return SSTab1_; }
    PlotPicture* plot() const override { return Picture2_; }

    bool waitMs(long lMs, const QString& sText = QString()) override;
    QTimer* AutoReadTimer() const override { return AutoReadTimer_; }
    ListEntryCommon* listEntry() const override;

    // Window state the parts do not share.
    bool boReading = false;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The last running action returned: a close that came meanwhile is
    // finished, else a zoom window chosen meanwhile is shown.
    void lastActionReturned() override;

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
