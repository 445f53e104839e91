#include "settings/InstrumentActions.h"

#include <QElapsedTimer>

#include "core/DebugLog.h"
#include "core/ErrorTrap.h"
#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "core/ValueText.h"
#include "core/Waits.h"
#include "settings/SettingsLink.h"
#include "settings/SettingsReadback.h"

namespace trevio {

namespace {

// Holds the program busy and the link for one command. Its end closes the
// link, enables the three buttons, restores the busy flag and the pointer,
// also when the command ends by an error. When the window went away during
// the wait (abandon), the link and the buttons are not touched.
class ActionGuard {
public:
    ActionGuard(SettingsLink& link, ActionWindow& window) : link_(link), window_(window) {
        wasBusy_ = g().boCommBusy;
        g().boCommBusy = true;
        window_.setCommandButtonsEnabled(false);
    }
    ~ActionGuard() {
        if (!abandoned_) {
            try {
                link_.fnc_Communication_close();
            } catch (...) {
            }
            window_.setCommandButtonsEnabled(true);
            link_.endAction();
        }
        g().boCommBusy = wasBusy_;
    }
    ActionGuard(const ActionGuard&) = delete;
    ActionGuard& operator=(const ActionGuard&) = delete;
    void abandon() { abandoned_ = true; }

private:
    SettingsLink& link_;
    ActionWindow& window_;
    // The hourglass from the command to the last step (the fixed wait and
    // the steps that switch the pointer themselves included); it ends once
    // the guard's end has closed the link.
    BusyHold busy_;
    bool wasBusy_ = false;
    bool abandoned_ = false;
};

}  // namespace

InstrumentActions::InstrumentActions(SettingsLink& link, SettingsReadback& readback, ActionWindow& window)
    : link_(link), model_(readback.model()), window_(window) {}

std::optional<int> InstrumentActions::fncMemoryNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 1 || t.at(0) < u'1' || t.at(0) > u'9') return std::nullopt;
    return t.at(0).unicode() - u'0';
}

bool InstrumentActions::cbAutoSet_Click() {
    return run({QStringLiteral(":SYST:SET:AUTO"), kAutoSetWaitMs, QStringLiteral("****** Wait after Autoset"),
                QStringLiteral("****> Autoset & Daten zeichnen: "), QStringLiteral("cbAutoSet_Click"),
                model(model_).autoSetForm});
}

bool InstrumentActions::cbReadset_Click(const QString& box) {
    return memoryCommand(box, ":SYST:FPAN:REC ", "****** Wait after Recall Setting",
                         "****> Read Settings & Daten zeichnen: ", "cbReadset_Click");
}

bool InstrumentActions::cbSaveset_Click(const QString& box) {
    return memoryCommand(box, ":SYST:FPAN:SAVE ", "****** Wait after Save Setting",
                         "****> Save Settings & Daten zeichnen: ", "cbSaveset_Click");
}

bool InstrumentActions::cbReadRef_Click(const QString& box) {
    if (!model(model_).caps.referenceMemories) return false;
    return memoryCommand(box, ":TRAC:REF:REC ", "****** Wait after Recall Reference",
                         "****> Read Reference & Daten zeichnen: ", "cbReadRef_Click");
}

bool InstrumentActions::cbSaveRef_Click(const QString& box) {
    if (!model(model_).caps.referenceMemories) return false;
    return memoryCommand(box, ":TRAC:REF:SAVE ", "****** Wait after Save Reference",
                         "****> Save Reference & Daten zeichnen: ", "cbSaveRef_Click");
}

bool InstrumentActions::memoryCommand(const QString& box, const char* word, const char* waitLabel,
                                      const char* timingLabel, const char* procedure) {
    const std::optional<int> n = fncMemoryNumber(box);
    if (!n) {
        ui().messageBox(fncText(916), vbOKOnly | vbExclamation, QString());
        return false;
    }
    return run({QString::fromLatin1(word) + QString::number(*n), kMemoryWaitMs, QString::fromLatin1(waitLabel),
                QString::fromLatin1(timingLabel), QString::fromLatin1(procedure), model(model_).formName});
}

bool InstrumentActions::run(const Command& cmd) {
    // One command per link at a time: a click during another command's wait
    // is refused.
    if (!link_.tryBeginAction()) {
        if (link_.testRunning()) window_.refusedWhileTesting();
        return false;
    }
    const TrapSite site = TrapSite::form(cmd.procedure, cmd.form, QStringLiteral("-"));
    return errorTrap(
        site,
        [&]() -> bool {
            ActionGuard guard(link_, window_);
            if (!link_.fnc_SendTxt(cmd.text)) return false;
            if (!window_.waitMs(cmd.waitMs, cmd.waitLabel)) {
                // The window is closing: it and its link are left alone.
                guard.abandon();
                return false;
            }
            if (!window_.readAll()) return false;
            QElapsedTimer timer;
            timer.start();
            window_.reduceAndRefresh();
            const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            if (g().boDebugInfo) {
                subViewDebugInfo(cmd.timingLabel + formatNumber(seconds, QStringLiteral("0.000")),
                                 QString(), true);
            }
            return true;
        },
        false);
}

}  // namespace trevio
