// The settings controls of an instrument window bound to its settings write:
// per model, each control that a write plan row is taken from, with the
// user action that starts a write (a list entry picked, a box or option
// clicked, Enter in a text box). Only user actions start a write, so code
// that sets a control's value starts none. The bindings are also what the
// write reads the controls and the window's flags through, and they carry
// the toolbar's "Set scope" command.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "settings/SettingsControls.h"
#include "settings/SettingsWriter.h"

namespace trevio {

class PartWindow;
class SettingsLink;
class SettingsReadback;
class Connection;
struct SettingsRecord;

// The user action of a control that starts a write.
enum class ControlEvent {
    Picked,      // a list entry picked (QComboBox::activated)
    Clicked,     // a check box or option clicked (clicked)
    Enter,       // Enter in a text box (QLineEdit::returnPressed)
    CoupledPod,  // a logic-channel box: the other box follows, then one write
    TriggerType, // a trigger-type option that only switches the trigger controls
    Released,    // a mouse button released over a mode option (not a keyboard move)
};

struct ControlBinding {
    QString control;             // the control's name in the window
    const SettingsField* field;  // the catalogue row it feeds
    ControlEvent event;
};

// The bindings of a model's write plan over the controls its window has;
// the position and intensity bars send on their own and are not listed.
std::vector<ControlBinding> controlBindings(const WritePlan& plan, const QStringList& windowControls);

// A scroll bar that sends its one setting alone on each change: a vertical
// position (in thousandths of a division, shown in its text box in
// divisions), a display intensity or the hold-off (sent as they stand).
struct SingleValueBar {
    QString bar;
    QString textBox;  // the position's text box ("" for the others)
    QString header;   // the command; the hold-off's ends in a blank
    bool holdOff = false;
};

// The single-value bars of a model's window.
std::vector<SingleValueBar> singleValueBars(const WritePlan& plan, const QStringList& windowControls);

class ControlBindings : public QObject, public SettingsControls, public SettingsWriteWindow {
public:
    // Binds the window's controls; nullptr writer() when the model has no
    // write plan yet.
    ControlBindings(PartWindow& window, Connection& connection, SettingsLink& link, SettingsReadback& readback,
                    SettingsRecord& record);
    ~ControlBindings() override;

    SettingsWriter* writer() const { return writer_.get(); }
    const std::vector<ControlBinding>& bindings() const { return bindings_; }

    // "Set scope": boCommBusy around the write, the command buttons disabled
    // meanwhile, then the link closed.
    void Command7_Click();
    // A settings control's user action: one write, unless a write runs, an
    // instrument action holds the link or boCommBusy is set.
    void controlChanged();

    // SettingsControls
    std::optional<QString> text(const QString& control) const override;
    std::optional<bool> checked(const QString& control) const override;
    std::optional<int> option(const QString& group) const override;
    // SettingsWriteWindow
    bool& boSendingSettings() override;
    void setSettingsSent() override;
    void clearOutOfRange() override;
    void refreshControls() override;
    QString instrumentInfo() const override;

protected:
    // A typed "." or "," in a number box becomes the locale's decimal
    // separator; a click on the free surface of the channel frame writes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControl(const ControlBinding& b);
    // Enables the edge (index 0) or the video (index 1) trigger controls and
    // disables the others.
    void switchTriggerControls(int index);
    void connectBar(const SingleValueBar& b);
    // A bar's change: its text box follows, then its one command on a
    // link opened and closed for it; nothing while an instrument action
    // runs (a bar the user moved then goes back), in a view-only window,
    // while a write exchanges with the instrument, or while the control
    // refresh sets the bar.
    void barChanged(size_t index);
    // Whether a bar's change is the user's to act on: not in a view-only or
    // closing window, nor while a write or the control refresh runs.
    bool barMayChange() const;
    // ... and the program is not busy with an instrument action either.
    bool barMaySend() const;
    // While an instrument action holds the link or the program is busy
    // with one, a changed control sends nothing: true then, and the control
    // goes back alone: a bar the user moved (movedBar) to where it was before
    // the move; another control with the window's settings, every bar
    // staying where it is. The settings record stays as the last readback
    // left it.
    bool refusedWhileBusy(std::optional<size_t> movedBar = std::nullopt);
    // Shows a value on bar `index` and its text box; the bar sends nothing.
    void showBar(size_t index, int value, const QString& text);
    // One bar's command on a link opened and closed for it, with the value
    // the bar has once the link is open; that value, nullopt when the link
    // did not open.
    std::optional<int> sendBar(const SingleValueBar& b);
    void setCommandButtonsEnabled(bool enabled);

    // The user has moved a bar; its value change follows.
    bool userMovesBar_ = false;
    int barBefore_ = 0;  // the value of the bar the user moves, before the move
    QPointer<PartWindow> w_;
    Connection& connection_;
    SettingsLink& link_;
    std::vector<ControlBinding> bindings_;
    QStringList podBoxes_;  // the logic "On" boxes that show the pod's one state
    std::unique_ptr<SettingsWriter> writer_;
    std::vector<SingleValueBar> bars_;
    QStringList separatorBoxes_;     // the text boxes that take the locale's separator
    QPointer<QWidget> channelFrame_;  // the frame whose own click writes
    QList<QWidget*> releaseOptions_;   // the options whose mouse release writes
    bool fallbackGuard_ = false;
    bool barExchange_ = false;          // a bar's exchange runs
    std::vector<size_t> pendingBars_;   // bars changed meanwhile, sent after it
};

}  // namespace trevio
