// What a settings write reads of a window's settings controls and asks of
// the window around it. The window implements it over its real controls;
// tests may put any other implementation under the write. A control is
// named as in the window ("cbTimeDivA", "txtMathExpr(0)"); an option group
// by its array name ("opScopeMode").
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace trevio {

class SettingsControls {
public:
    virtual ~SettingsControls() = default;
    // The text a control shows: a list's chosen entry, a text box's text, a
    // scroll bar's position as digits. nullopt when the window has no such
    // control or the list has no choice: the write then takes the setting
    // from the settings record (a setting the record holds no read value of
    // is then left out).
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

namespace trevio {

// The tabs of the settings panel, by role.
enum class SettingsTab { Channels, Logic, Timebase, Notes };

// What the control refresh sets of a window's settings controls. The window
// implements it over its real controls; setting a control through it starts
// no settings write and no single-value command (only user actions do). A
// control the window lacks is left alone by every call.
class SettingsControlTarget {
public:
    virtual ~SettingsControlTarget() = default;
    virtual bool has(const QString& control) const = 0;
    virtual void setVisible(const QString& control, bool visible) = 0;
    virtual void setEnabled(const QString& control, bool enabled) = 0;
    virtual void setChecked(const QString& control, bool checked) = 0;
    // Sets option `index` of an option group and clears the others; -1 clears all.
    virtual void setOption(const QString& group, int index) = 0;
    // A text box's text or a label's caption.
    virtual void setText(const QString& control, const QString& text) = 0;
    // A text box's current text (what the user typed or the last refresh wrote).
    virtual QString text(const QString& control) const = 0;
    // The out-of-range mark: light red instead of the window background.
    virtual void setMarked(const QString& control, bool marked) = 0;
    // Replaces a list's entries; none is selected afterwards.
    virtual void fillList(const QString& control, const QStringList& entries) = 0;
    // Selects the entry that equals `entry` (both trimmed, letter case
    // ignored); false when no entry does, and the list then shows none.
    virtual bool selectEntry(const QString& control, const QString& entry) = 0;
    // A scroll bar's range, and its value (set inside that range).
    virtual std::pair<int, int> barRange(const QString& bar) const = 0;
    virtual void setBarValue(const QString& bar, int value) = 0;
    virtual void setTabVisible(SettingsTab tab, bool visible) = 0;
};

}  // namespace trevio
