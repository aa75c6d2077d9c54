#pragma once

// The hub module's start: the plug-in object built at load, the hub's folder, its log and the
// handlers on the game's events (game build only).

#include <string>

namespace ombrix {

// The folder that holds the hub module; empty until the plug-in object set it.
extern std::wstring pluginFolder;

class Plugin {
public:
    Plugin();
};

// Appends "[wheel] text" to the hub's log; never throws.
void LogWheel(const char* text);

// The game's side of the hub's ports (HubPortsWin32.cpp).
void InstallGamePorts();

}  // namespace ombrix
