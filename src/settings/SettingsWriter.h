// The settings write of an instrument window (fnc_SendSettings): it builds
// the commands of the model's write plan from the window's settings
// controls, opens the link, sends them in the plan's order, reads the
// complete set back, closes the link and has the window refresh its
// controls from the record. Every command is built before the link is
// opened: a control that gives no command (a text that is no number, a text
// with a line break, another control character or ";", a logic level other
// than H, L or X, a math expression with unbalanced quotes) ends the write on
// its error road with nothing sent.
#pragma once

#include <QString>
#include <vector>

#include "settings/WritePlans.h"

namespace trevio {

class SettingsLink;
class SettingsReadback;
class SettingsControls;
class SettingsWriteWindow;
struct SettingsRecord;

class SettingsWriter {
public:
    SettingsWriter(SettingsLink& link, SettingsReadback& readback, SettingsRecord& record,
                   const SettingsControls& controls, SettingsWriteWindow& window, const WritePlan& plan);

    // The write. False when the guard or a running write stops it at once,
    // when the link does not open, after a failed send and after a control
    // that gives no command; otherwise the result of the final close.
    bool fnc_SendSettings();

    // True from the start of a write to its very end (its close included):
    // a control event meanwhile starts no write.
    bool running() const { return running_; }

    // The commands a write would send after the error list, from the
    // controls as they stand; throws ProcError for a control that gives no
    // command.
    std::vector<QString> buildCommands() const;

    const WritePlan& plan() const { return plan_; }

private:
    void appendCommands(const WriteStep& step, std::vector<QString>& out) const;
    void failureSteps(bool refresh);

    SettingsLink& link_;
    SettingsReadback& readback_;
    SettingsRecord& s_;
    const SettingsControls& controls_;
    SettingsWriteWindow& window_;
    const WritePlan& plan_;
    bool running_ = false;
};

}  // namespace trevio
