/*
 * Filters the windows fed in by handle, visibility and process, and keeps the first one with an
 * owner and the first one without.
 */
#include "weaponlib/sound/GameWindow.h"

namespace weaponlib {

void GameWindowChoice::Consider(const WindowCandidate& window) {
    if (window.handle == 0 || !window.visible || window.processId != ownProcessId_) return;
    std::uintptr_t& slot = window.owned ? ownedWindow_ : mainWindow_;
    // Only an empty slot is filled, so a later window never displaces an earlier one.
    if (slot == 0) slot = window.handle;
}

std::uintptr_t GameWindowChoice::Result(std::uintptr_t foregroundWindow) const {
    if (mainWindow_ != 0) return mainWindow_;
    if (ownedWindow_ != 0) return ownedWindow_;
    return foregroundWindow;
}

}  // namespace weaponlib
