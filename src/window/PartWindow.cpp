/*
 * Keeps count of a window's running actions and gives back what they held: a scope's end first
 * returns the busy flag, then lowers the nesting depth, and the scope that reaches zero reports to
 * the window.
 */
#include "window/PartWindow.h"

#include "core/Global.h"
#include "core/Texts.h"
#include "core/UiServices.h"
#include "settings/SettingsLink.h"

namespace trevio {

void PartWindow::showLinkInUse() {
    ui().messageBox(fncText(915), vbOKOnly | vbExclamation, windowTitle());
}

void PartWindow::endLinkCommand(SettingsLink& link) {
    if (closing_) return;
    // An exception from closing the link is swallowed, so the buttons still come back and the
    // action still ends.
    try {
        link.fnc_Communication_close();
    } catch (...) {
    }
    setInstrumentCommandsEnabled(true);
    link.endAction();
}

PartWindow::ActionScope::ActionScope(PartWindow& w) : w_(&w) { ++w.nestingDepth_; }

void PartWindow::ActionScope::holdCommBusy() {
    // A nested scope finds the flag already set, so it takes no hold and its release changes
    // nothing.
    if (!holdsBusy_ && !g().boCommBusy && w_) {
        holdsBusy_ = true;
        ++w_->commBusyHolds_;
    }
    g().boCommBusy = true;
}

void PartWindow::ActionScope::releaseCommBusy() {
    if (!holdsBusy_) return;
    holdsBusy_ = false;
    if (!w_) return;
    --w_->commBusyHolds_;
    // A closing window has given the flag back already; it may be another
    // window's by now.
    if (!w_->closing_) g().boCommBusy = false;
}

PartWindow::ActionScope::~ActionScope() {
    releaseCommBusy();
    if (!w_) return;
    if (--w_->nestingDepth_ == 0) w_->lastActionReturned();
}

}  // namespace trevio
