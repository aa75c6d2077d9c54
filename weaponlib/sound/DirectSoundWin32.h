#pragma once

// DirectSound 8 behind the sound seam (SoundDevice.h). DSOUND.dll is loaded on the first device
// and DirectSoundCreate8 taken from it by ordinal 11, so the modules' import tables name no sound
// library and a process without one still loads them.

#include <windows.h>

#include "weaponlib/sound/SoundDevice.h"

namespace weaponlib {

SoundSystem& DirectSoundSystem();

// DirectSoundCreate8 of DSOUND.dll, or null when the library or the export is missing.
FARPROC ResolveDirectSoundCreate8();

// The visible top-level window of this process; the foreground window when it shows none.
HWND FindGameWindow();

}  // namespace weaponlib
