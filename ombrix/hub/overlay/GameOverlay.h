#pragma once

// The overlay drawn through the game's own routines (GameOverlayWin32.cpp, game build only).

#include "ombrix/hub/overlay/Overlay.h"

namespace ombrix {

struct ScreenSize {
    float width = 0;
    float height = 0;
};

// The backend over the game's render states, 2D primitives, font and sprite routines; its depth
// and reciprocal w are read from the game on every call, so take it once per drawn frame.
const OverlayBackend& GameOverlayBackend();
ScreenSize ReadGameScreenSize();

}  // namespace ombrix
