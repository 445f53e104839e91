// The named controls on the settings tabs of an instrument window, per model:
// the frames, the controls in each frame by row, their design captions and
// their design state. The window builds its tabs from this list, so a control
// that a model has exists with its name and later work only adds behaviour.
#pragma once

#include <QString>
#include <vector>

#include "model/ModelDescription.h"

namespace trevio {

enum class ControlKind {
    Label, Button, CheckBox, Option, ComboList, ComboEdit, TextBox, ScrollH, ScrollV, UpDown,
    BorderLabel,  // a label with a single border
    ResultLabel,  // a label with a single border on the tooltip colours that shows a long text cut
};

// A design position and size in twips; an empty one (width 0) leaves the
// control or frame to the row layout of its tab.
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool placed() const { return width > 0; }
};

// The tab a frame sits on, by role (the profile gives the tab index).
enum class TabRole { Channels, Logic, Timebase, Settings };

struct ControlSpec {
    QString name;     // control name; array members are written "Option1(0)"
    ControlKind kind;
    QString caption;  // design caption (a text box: its design text)
    bool visible = true;
    bool enabled = true;
};

using ControlRow = std::vector<ControlSpec>;

struct FrameSpec {
    QString name;
    TabRole tab;
    int column = 0;        // column of the tab page the frame stands in
    QString caption;       // design caption
    bool visible = true;   // false: hidden until the first settings refresh shows it
    std::vector<ControlRow> rows;
};

// The name of member `index` of a control array ("opScopeMode(2)").
QString arrayMember(const QString& name, int index);
// More members than any option group of the windows has.
inline constexpr int kMaxOptionMembers = 8;

// The frames of a model's settings tabs and of its connection panel, in
// design order.
std::vector<FrameSpec> settingsFrames(const ModelDescription& profile);

// The design place of a frame of the connection panel (on its tab, from the
// tab control's corner) or of a control in such a frame (in its frame); an
// empty place for the frames and controls that stand in the tab's columns.
TwipsRect designPlace(const QString& name);

}  // namespace trevio
