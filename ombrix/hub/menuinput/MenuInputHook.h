#pragma once

// The inline hook on the game's frontend routine that keeps Escape from the pause menu while a
// hub menu is open (game build only).

#include "kit/InlineHook.h"
#include "ombrix/hub/HubPorts.h"

namespace ombrix {

extern kit::InlineHook menuInputHook;

MenuInputInstall InstallMenuInputHook();

}  // namespace ombrix
