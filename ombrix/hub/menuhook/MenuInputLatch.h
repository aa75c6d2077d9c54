#pragma once

// The menu-input hook's decisions: Escape is held back from the game's frontend while a hub menu
// is active and handed to the controller once per press; the menus close as soon as the player or
// the focus goes.

namespace ombrix {

// A hub menu is open, or the hub still holds the controls.
bool IsHubMenuActive();

// Latches one press for the controller; true when the game must not see Escape in this call.
bool LatchEscape(bool active, bool escapeDown);

// Closes the menus and gives the controls back when the player or the focus is gone.
void CloseMenusWhenPlayerGone();

inline bool EngineAudioPausedFor(bool userPause, bool codePause, bool frontendActive, bool gameInFront) {
    return userPause || codePause || frontendActive || !gameInFront;
}

inline constexpr const char* kMenuInputReady =
    "Menu input ready: Escape consumed before native pause; saved control flags released.";
inline constexpr const char* kMenuInputFailedSafely = "Menu input initialization failed safely.";

}  // namespace ombrix
