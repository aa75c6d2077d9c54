#pragma once

// Where the hub reaches its settings menu: opening it, its input, its status line and the draw
// handler after the game's HUD. The menu's own code provides InstalledMenuSeams; until it does,
// DefaultMenuSeamsWin32.cpp has no menu to open and draws the wheel or the engine's HUD line.

#include "ombrix/hub/HubPorts.h"

namespace ombrix {

MenuSeams InstalledMenuSeams();

}  // namespace ombrix
