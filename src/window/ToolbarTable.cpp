/*
 * Lays out the toolbar strip as one constant table and hands it out as a read-only view, so the
 * order of the rows is the order on screen.
 */
#include "window/ToolbarTable.h"

#include <array>

namespace trevio {

namespace {
using I = ToolbarItem;
using C = ToolbarIcon;

// The array takes its length from the rows, so each must be spelled out as a ToolbarEntry. Group
// bits add up: Command7 carries 1 + 8 + 16 + 32 = 57. ckAutoRead lacks kUserInterface, so it is
// not hidden with the commands while auto-read runs. Command10 starts hidden without kRoomKept, so
// the strip reserves no space for it.
constexpr std::array kStrip{
    ToolbarEntry{"Command1", I::PictureButton, "", C::Load, kInstrumentOnly | kUserInterface, 0},
    ToolbarEntry{"Command3", I::PictureButton, "", C::Store, kStartsDisabled | kInstrumentOnly | kUserInterface, 0},
    ToolbarEntry{"Command8", I::PictureButton, "", C::Print, kStartsDisabled | kNeedsPrintCopy | kUserInterface, 0},
    ToolbarEntry{"Command11", I::PictureButton, "", C::Copy, kStartsDisabled | kNeedsPrintCopy | kUserInterface, 0},
    ToolbarEntry{"Command16", I::TextButton, "BMP", C::None, kNeedsPrintCopy | kUserInterface | kDisabledViewOnly, 40},
    ToolbarEntry{"", I::Gap, "", C::None, 0, 0},
    ToolbarEntry{"Command6", I::TextButton, "Read scope", C::None, kInstrumentOnly | kUserInterface | kReadSet, 60},
    ToolbarEntry{"Command7", I::TextButton, "Set scope", C::None,
                 kStartsDisabled | kInstrumentOnly | kUserInterface | kReadSet, 60},
    ToolbarEntry{"cbAutoSet", I::TextButton, "Auto Set", C::None, kInstrumentOnly | kUserInterface | kReadSet, 60},
    ToolbarEntry{"ckAutoRead", I::CheckBox, "Auto", C::None, kNeedsPrintCopy | kInstrumentOnly, 0},
    ToolbarEntry{"buWaitfortrigger", I::ShadedButton, "Stop waiting?", C::None, kStartsHidden | kRoomKept, 60},
    ToolbarEntry{"imOutOfRange", I::Image, "", C::Info, kStartsHidden | kRoomKept, 0},
    ToolbarEntry{"Command10", I::TextButton, "Test", C::None, kStartsHidden, 60},
    ToolbarEntry{"", I::Stretch, "", C::None, 0, 0},
    ToolbarEntry{"Command14", I::TextButton, "View FFT", C::None, kNeedsPrintCopy, 60},
    ToolbarEntry{"Command4", I::PictureButton, "", C::Manual, 0, 0},
    ToolbarEntry{"Command5", I::PictureButton, "", C::Info, 0, 0},
};
}  // namespace

// The span points into static storage, so it stays valid while the program runs.
std::span<const ToolbarEntry> toolbarTable() { return kStrip; }

}  // namespace trevio
