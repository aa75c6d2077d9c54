/*
 * Makes the Escape and menu-closing decisions on the hub's shared flags.
 */
#include "ombrix/hub/menuinput/MenuInputLatch.h"

#include "ombrix/hub/HubPorts.h"
#include "ombrix/hub/controller/Controller.h"
#include "ombrix/hub/controller/ControllerState.h"

namespace ombrix {

bool IsHubMenuActive() { return wheelOpen || settingsMenuOpen || lockedPadControls != nullptr; }

// With a menu open, the key states down, down, up return true three times, but escapeConsumed is
// set only by the first; the next call with the key up returns false.
bool LatchEscape(bool active, bool escapeDown) {
    const bool wasLatched = escapeLatched;
    if (active && escapeDown && !escapeLatched) {
        escapeLatched = true;
        escapeConsumed = true;
    }
    const bool hide = wasLatched || escapeLatched;
    if (!escapeDown) escapeLatched = false;
    return hide;
}

void CloseMenusWhenPlayerGone() {
    if (lockedPadControls != nullptr && (!Ports().isPlayerReady() || !Ports().isGameInFront())) CloseMenusNow();
}

}  // namespace ombrix
