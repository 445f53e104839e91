// The instrument actions of a bound instrument window: the settings readback
// into the window's settings record and the instrument commands (Auto Set,
// the setting memories and, in the QVFosca window, the reference memories),
// wired to the window's toolbar and memory controls and run over the
// window's link. They are the commands' window (ActionWindow).
//
// The actions share the window's InstrumentIdentity with its connection (the
// identification fills it once, for the log entries of both); a read
// command's identification is staged from its first exchange and becomes the
// window's only with the read's commit. Every click runs inside a
// PartWindow::ActionScope, so that a window closed meanwhile is deleted only
// after the click has returned; its waits are the window's own, which its
// close ends. Every command that ends in the read of all instrument data
// enters it by one road (enterRead), which opens the read's stages.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "readout/TraceReadout.h"
#include "settings/InstrumentActions.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsRecord.h"
#include "window/PartWindow.h"

namespace trevio {

class ControlBindings;
class SettingsReadback;
class WindowLink;

// The window's link as the readback and the commands use it: the window's
// connection, except that no instrument command goes out once the window has
// started closing (a command that was opening the link when the window
// closed is dropped; the window's close then ends the link).
class WindowSettingsLink : public ConnectionLink {
public:
    WindowSettingsLink(Connection& connection, PartWindow& window);
    bool fnc_SendTxt(const QString& stext) override;

private:
    QPointer<PartWindow> w_;
};

class WindowActions : public QObject, public ActionWindow, public ReadoutWindow {
public:
    // Made for a bound window over its link, reading back into its record;
    // the window's parts own it.
    WindowActions(PartWindow& window, WindowLink& link, SettingsRecord& settings);
    ~WindowActions() override;

    SettingsReadback& readback() { return *readback_; }
    InstrumentActions& actions() { return *actions_; }
    // The settings controls bound to the settings write, and "Set scope".
    ControlBindings& bindings() { return *bindings_; }
    WindowSettingsLink& link() { return link_; }
    // The trace readout over the window's link, into its sample store.
    TraceReadout& readout() { return *readout_; }

    // The one road into the read of all instrument data, which every command
    // of the window that ends in it takes: Read scope, Reset, the return to
    // the plot tab, Auto Set, the memory commands and the "Auto" box's click
    // (AutoRead::ckAutoRead_Click, whose command is auto-read's start).
    // For a window that is not closing, inside one action scope:
    // start(scope) takes what the command holds (the link's one action, the
    // busy flag) and may refuse it (false); then the read's stages open
    // (ReadTransaction::Command: from the command's first exchange to its
    // end, the link's close after the read included, the identification the
    // link brings is the read's, and the window's only with the read's
    // commit) and command(scope) runs inside them. No other window code
    // opens them.
    void enterRead(const std::function<bool(PartWindow::ActionScope&)>& start,
                   const std::function<void(PartWindow::ActionScope&)>& command);

    // The read of all instrument data of "Read scope", Auto Set, the memory
    // commands and the return to the plot tab (fnc_ReadAllInstData with
    // bOnlySignal False): true leaves the link open.
    bool readAll() override;
    // subDataZoomReduce(1000) and subRefreshAll.
    void reduceAndRefresh() override;
    // The end of every read that shows what it read: the display buffers
    // reduced to lZoomSize points (subDataZoomReduce), the display refreshed
    // (subRefreshAll), and with debug information on the time it took, under
    // timingLabel when one is given.
    void finishRead(int32_t lZoomSize, const QString& timingLabel = QString());
    // The return to the plot tab after settings were sent: the read of all
    // instrument data and, when it succeeded, the reduction and repaint; the
    // link stays open.
    void readAgain();

    // ---- the handlers of the window's controls ---------------------------
    void Command6_Click();  // "Read scope"
    // "Reset": the acquisition re-armed (":ACQ:STAT RUN"), then read and shown
    // as "Read scope" does.
    void cbReset_Click();
    // "Test": 50 frames read, reduced and painted; the time and the frame
    // rate in a message box.
    void Command10_Click();
    void cbAutoSet_Click();
    void cbReadset_Click();
    void cbSaveset_Click();
    void cbReadRef_Click();
    void cbSaveRef_Click();
    // "BMP": the instrument's screen picture into a bitmap file the user names.
    void Command16_Click();

    // Enables or disables the instrument command buttons Command6, Command7
    // and cbAutoSet.
    void setCommandButtonsEnabled(bool enabled) override;
    // The window's own wait (waitLimitMs at most): its close ends it.
    bool waitMs(long lMs, const QString& sText) override;
    // The window's message that its link is in use.
    void refusedWhileTesting() override;

    // ReadoutWindow
    void subViewOnlySettings() override;
    void clearSettingsSent() override;
    void readCommitted() override;
    QString instrumentInfo() const override;

    // Upper bound of the fixed waits of the instrument commands (tests
    // shorten it; the commands' own waits apply below it).
    void setWaitLimitMs(long ms) { waitLimitMs_ = ms; }

private:
    void syncInstrumentInfo();
    template <typename F> void clicked(const char* name, F handler);
    // One read command, on the road into the read: one action on the link,
    // the busy flag held and the instrument command buttons off meanwhile;
    // before() prepares the link, then the read of all instrument data and,
    // when it succeeded, afterRead(); every way out closes the link and gives
    // the buttons and the flag back.
    template <typename Before, typename After>
    void runRead(const QString& procedure, Before before, After afterRead);
    // An instrument command that ends in the read of all instrument data
    // (Auto Set, a memory command): the command holds the link itself.
    template <typename F> void instrumentCommand(F command);
    void bindUpDown(const char* bar, const char* box);

    QPointer<PartWindow> w_;
    WindowSettingsLink link_;
    std::unique_ptr<SettingsReadback> readback_;
    std::unique_ptr<InstrumentActions> actions_;
    std::unique_ptr<TraceReadout> readout_;
    std::unique_ptr<ControlBindings> bindings_;
    long waitLimitMs_ = 1L << 30;
};

}  // namespace trevio
