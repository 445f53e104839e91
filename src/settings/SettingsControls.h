// What a settings write reads of a window's settings controls and asks of
// the window around it. The window implements it over its real controls;
// tests may put any other implementation under the write. A control is
// named as in the window ("cbTimeDivA", "txtMathExpr(0)"); an option group
// by its array name ("opScopeMode").
#pragma once

#include <QString>
#include <optional>

namespace trevio {

class SettingsControls {
public:
    virtual ~SettingsControls() = default;
    // The text a control shows: a list's chosen entry, a text box's text, a
    // scroll bar's position as digits. nullopt when the window has no such
    // control or the list has no choice: the write then takes the setting
    // from the settings record.
    virtual std::optional<QString> text(const QString& control) const = 0;
    // A check box: ticked or not; nullopt when the window has none.
    virtual std::optional<bool> checked(const QString& control) const = 0;
    // The index of the set option of an option group; nullopt when none is
    // set or the window has no such group.
    virtual std::optional<int> option(const QString& group) const = 0;
};

// The window around a settings write: its send guard, its flags and the
// refresh of its controls from the settings record.
class SettingsWriteWindow {
public:
    virtual ~SettingsWriteWindow() = default;
    // The guard boSendingSettings of the window.
    virtual bool& boSendingSettings() = 0;
    // boSettingsSent := True.
    virtual void setSettingsSent() = 0;
    // boOutOfRange := False.
    virtual void clearOutOfRange() = 0;
    // subPaintSettings(Picture2, False): the controls set from the record.
    virtual void refreshControls() = 0;
    // The context text of the window's log entries (sInstrumentInfo).
    virtual QString instrumentInfo() const = 0;
};

}  // namespace trevio
