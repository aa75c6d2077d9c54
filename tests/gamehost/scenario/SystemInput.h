#pragma once

// The modules' view of the system, under the scenario's control. Under Wine there is no desktop
// input, so a loaded module's import-address-table entries of GetAsyncKeyState,
// GetForegroundWindow, GetWindowThreadProcessId and GetTickCount are pointed at stand-ins here: a
// scenario presses and releases keys, puts the game in front or behind and advances the tick count.

#include <windows.h>

#include <cstdint>

namespace gamehost {

// Redirects one imported function of a module, found by walking its import descriptors (by name,
// or by address for an import by ordinal). Returns the number of entries changed.
int PatchImport(HMODULE module, const char* dll, const char* function, const void* replacement);

// All four; true when each was found in the module's imports.
bool TakeOverSystemInput(HMODULE module);

void PressKey(int virtualKey);
void ReleaseKey(int virtualKey);
// Pressed for one frame of the stand-in game, then released for the next.
void TapKey(int virtualKey);
void SetGameInFront(bool inFront);
void AdvanceTicks(DWORD ms);
DWORD Ticks();

}  // namespace gamehost
