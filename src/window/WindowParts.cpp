#include "window/WindowParts.h"

#include "window/InstrumentWindow.h"
#include "window/WindowActions.h"
#include "window/WindowLink.h"

namespace trevio {

WindowParts::WindowParts() = default;

// The actions go before the link they run over, the link before the record.
WindowParts::~WindowParts() {
    overview_.reset();
    files_.reset();
    plot_.reset();
    readout_.reset();
    actions_.reset();
    link_.reset();
}

void WindowParts::assemble(InstrumentWindow& window) {
    if (link_) return;
    link_ = std::make_unique<WindowLink>(window);
    actions_ = std::make_unique<WindowActions>(window, *link_, settings_);
}

}  // namespace trevio
