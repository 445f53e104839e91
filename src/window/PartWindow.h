// The instrument window as its parts see it: the window members they read and
// write, its named controls, the frame procedures they run, the books of its
// running actions and its close, and the few other parts of the window a part
// reaches (the record, the samples, the identification, the overview, the plot
// host, the files and the link of its actions). InstrumentWindow implements
// it; a part includes this face, never the window, as the plot's parts see
// their window through PlotWindow.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "core/ErrorTrap.h"
#include "model/ModelDescription.h"

class QTabWidget;
class QTimer;

namespace trevio {

class PlotPicture;
class SettingsLink;
class SettingsPanel;
class TracePlotHost;
class WindowFiles;
struct InstrumentIdentity;
struct ListEntryCommon;
struct SettingsRecord;
struct TraceData;

class PartWindow : public QWidget {
    Q_OBJECT
public:
    const ModelDescription& profile() const { return profile_; }
    // The trap site of one of the window's procedures: the model's form name
    // for it, the latest identification reply as context.
    TrapSite trapSite(const QString& procedure) const {
        return TrapSite::form(procedure, profile_.errorName(procedure), sInstrumentInfo);
    }

    // A named control ("Command6", "Option1(0)"); nullptr when the window has none.
    QWidget* control(const QString& name) const { return controls_.value(name); }
    template <typename T> T* control(const QString& name) const { return qobject_cast<T*>(control(name)); }
    QStringList controlNames() const { return controls_.keys(); }
    virtual QTabWidget* tabs() const = 0;
    virtual PlotPicture* plot() const = 0;
    virtual QTimer* AutoReadTimer() const = 0;

    // The other parts of the window a part uses (the window's parts own
    // them): the instrument's settings, the samples of the traces, the
    // identification and plot title, the settings overview, the plot host;
    // the measurement and settings files (nullptr for a model without a
    // file profile); the link that the window's actions hold one at a time
    // (nullptr before the window is bound and in a view-only window).
    virtual SettingsRecord& settings() = 0;
    virtual const SettingsRecord& settings() const = 0;
    virtual TraceData& traces() = 0;
    virtual InstrumentIdentity& identity() = 0;
    virtual SettingsPanel& overview() = 0;
    virtual TracePlotHost& plotHost() = 0;
    virtual WindowFiles* files() const = 0;
    virtual SettingsLink* actionLink() const = 0;

    // Frame procedures.
    virtual void subSetUserInterface(bool bEnabled) = 0;
    // Enables or disables the instrument command buttons Command6 (Read
    // scope), Command7 (Set scope) and cbAutoSet while an action runs.
    virtual void setInstrumentCommandsEnabled(bool enabled) = 0;
    // Tells the user that an action of this window holds its link (a command
    // clicked while it runs is refused).
    void showLinkInUse();
    // The end of a command that held the link's one action: unless the
    // window is closing (its close releases the link), the link is closed,
    // the instrument command buttons come back and the action ends.
    void endLinkCommand(SettingsLink& link);
    // The window's list entry (in MeasurementList while it is view-only, in
    // InstrumentList otherwise); null while it is bound to none and once the
    // window has unloaded.
    virtual ListEntryCommon* listEntry() const = 0;
    // The token the window puts into the port and USB tables as their owner.
    intptr_t ownerToken() const { return reinterpret_cast<intptr_t>(this); }

    // Keeps a run of one of the window's actions (a read, an auto-read, a
    // wait loop) on the books: while one is held the window is not deleted,
    // and a close that comes meanwhile ends the waits and deletes the window
    // once the last one is released.
    class ActionScope {
    public:
        explicit ActionScope(PartWindow& w);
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
        QPointer<PartWindow> w_;
        bool holdsBusy_ = false;
    };
    int nestingDepth() const { return nestingDepth_; }
    // True once the window started closing; wait loops end when they see it.
    bool closing() const { return closing_; }
    // Waits lMs milliseconds with the event loop running (subWaitMs with the
    // window as owner; sText names the wait in the debug log); returns false
    // at once when the window starts closing meanwhile.
    virtual bool waitMs(long lMs, const QString& sText = QString()) = 0;

    // Window state (the names of the window members).
    QString sModelId;
    QString sInstrumentInfo = QStringLiteral("No Instrumentinfo");
    int16_t iInstListIndex = 0;
    bool boViewOnly = false;
    bool boSettingsSent = false;
    bool boSendingSettings = false;
    bool boSignalPainted = false;
    bool boGraphPainted = false;

    // Set while auto-read runs: it holds g().boCommBusy between its ticks.
    bool autoReadHoldsBusy = false;

signals:
    // The window has unloaded: its list entry is free.
    void unloaded(int iInstListIndex, bool viewOnly);

protected:
    PartWindow(const ModelDescription& profile, QWidget* parent) : QWidget(parent), profile_(profile) {}
    // The last running action of the window has returned (ActionScope's end).
    virtual void lastActionReturned() = 0;

    const ModelDescription& profile_;
    QHash<QString, QWidget*> controls_;
    int nestingDepth_ = 0;
    int commBusyHolds_ = 0;  // running actions of the window that set g().boCommBusy
    bool closing_ = false;
};

}  // namespace trevio
