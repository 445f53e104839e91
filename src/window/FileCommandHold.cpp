/*
 * Marks the window's scope as comm-busy, takes the link's action and disables the read-set toolbar
 * buttons; the destructor undoes the last two while the window is still open.
 */
#include "window/FileCommandHold.h"

#include "settings/SettingsLink.h"
#include "window/ToolbarTable.h"

namespace trevio {

FileCommandHold::FileCommandHold(PartWindow& window) : scope_(window), w_(&window) {
    scope_.holdCommBusy();
    // A refused tryBeginAction leaves link_ null, so the destructor ends no action begun
    // elsewhere.
    if (SettingsLink* link = window.actionLink())
        if (link->tryBeginAction()) link_ = link;
    for (const ToolbarEntry& e : toolbarTable())
        if (e.groups & kReadSet)
            if (QWidget* b = window.control(QString::fromLatin1(e.name))) {
                buttons_.emplace_back(b, b->isEnabled());
                b->setEnabled(false);
            }
}

FileCommandHold::~FileCommandHold() {
    // A window that closed meanwhile gives its link and buttons back itself.
    if (!w_ || w_->closing()) return;
    for (const auto& [button, enabled] : buttons_)
        if (button) button->setEnabled(enabled);
    if (link_) link_->endAction();
}

}  // namespace trevio
