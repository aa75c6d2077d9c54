/*
 * Decides from the shared controller state when Escape is hidden from the game and when the hub's
 * menus must close.
 */
#include "ombrix/hub/menuhook/MenuInputLatch.h"

#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/controller/Controller.h"
#include "ombrix/hub/controller/ControllerState.h"

namespace ombrix {

bool IsHubMenuActive() {
    const ControllerState& c = Controller();
    return c.wheelOpen || c.settingsMenuOpen || c.lockedPadControls != nullptr;
}

bool LatchEscape(bool active, bool escapeDown) {
    const bool wasLatched = Controller().escapeLatched;
    if (active && escapeDown && !Controller().escapeLatched) {
        Controller().escapeLatched = true;
        Controller().escapeConsumed = true;
    }
    // Uses the value from before this call too, so the call that sees the key released is still
    // hidden, although the latch is cleared right after.
    const bool hide = wasLatched || Controller().escapeLatched;
    if (!escapeDown) Controller().escapeLatched = false;
    return hide;
}

void CloseMenusWhenPlayerGone() {
    if (Controller().lockedPadControls != nullptr && (!Ports().isPlayerReady() || !Ports().isGameInFront())) {
        CloseMenusNow();
    }
}

}  // namespace ombrix
