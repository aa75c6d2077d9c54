#pragma once

// Where the hub reaches its settings menu: opening it, its input, its status line and the draw
// handler after the game's HUD. The menu's own code provides them (game build only).

#include "ombrix/hub/HubPorts.h"

namespace ombrix {

MenuSeams InstalledMenuSeams();

// The draw handler after the game's HUD: the settings menu, the wheel or the engine's HUD line.
void OnDraw();

}  // namespace ombrix
