#pragma once

// The game's frontend (pause menu) routine, run once per frame on the frontend object: it begins
// with the game's own bytes, records its call and, like the game's, opens the pause menu when
// Escape is down in the keyboard record the frontend reads.

#include <cstdint>

namespace gamehost {

void InstallFakeFrontend();
// The game's per-frame call of the routine.
void RunFrontend();
bool PauseMenuOpen();

}  // namespace gamehost
