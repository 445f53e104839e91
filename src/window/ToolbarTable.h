// The controls of the instrument window's toolbar strip, in strip order, as
// data: what each control is, whether it is shown and enabled when the window
// is made, and to which of the groups that the window shows, hides, enables
// and disables together it belongs. The strip is built from it, and the
// window's view-only set-up, auto-read's hiding of the commands and the
// read and set commands' disabling all take their controls from it.
#pragma once

#include <span>

namespace trevio {

enum class ToolbarItem {
    PictureButton,  // a button with a drawn icon
    TextButton,     // a button with a caption
    ShadedButton,   // a button with a caption whose face colour the program changes
    CheckBox,
    Image,          // a picture label
    Gap,            // a small fixed space
    Stretch,        // the space that pushes what follows to the right end
};

// The drawn icons of the picture buttons.
enum class ToolbarIcon { None, Load, Store, Print, Copy, Manual, Info };

// The groups a control belongs to (bits).
enum ToolbarGroup : unsigned {
    // Disabled when the window is made.
    kStartsDisabled = 1u << 0,
    // Hidden when the window is made, and shown only by the code that needs
    // it (the wait button, the out-of-range image, the frame-rate test).
    kStartsHidden = 1u << 1,
    // Hidden in a window whose design has no print and copy buttons, with
    // the screen picture, FFT and auto-read.
    kNeedsPrintCopy = 1u << 2,
    // Hidden in a view-only window.
    kInstrumentOnly = 1u << 3,
    // Hidden while auto-read runs, shown again at its end.
    kUserInterface = 1u << 4,
    // Disabled while the window reads or sets its instrument.
    kReadSet = 1u << 5,
    // Hidden until the program shows it by itself while it talks to the
    // instrument (the wait button, the out-of-range image): the strip keeps
    // room for it, so that nothing moves out of the window when it shows.
    kRoomKept = 1u << 6,
    // Shown but disabled in a view-only window: the command takes what it
    // saves from the instrument (the screen picture), and a stored
    // measurement has none.
    kDisabledViewOnly = 1u << 7,
};

struct ToolbarEntry {
    const char* name;  // the control's name; empty for a gap or the stretch
    ToolbarItem item;
    const char* caption;  // text buttons and the check box
    ToolbarIcon icon;
    unsigned groups;
    int minimumWidth;  // text buttons: their least width in pixels
};

// The strip, left to right.
std::span<const ToolbarEntry> toolbarTable();

}  // namespace trevio
