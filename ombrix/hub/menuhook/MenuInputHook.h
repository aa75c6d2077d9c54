#pragma once

// The inline hook on the game's frontend routine that keeps Escape from the pause menu while a
// hub menu is open (game build only).

#include "kit/hooks/InlineHook.h"
#include "ombrix/hub/HubPorts.h"

namespace ombrix {

// Built at load and never destroyed by the runtime's exit: only an unload while the process goes
// on takes it out (an ending process keeps its code as it is).
extern kit::InlineHook& menuInputHook;

MenuInputInstall InstallMenuInputHook();

}  // namespace ombrix
