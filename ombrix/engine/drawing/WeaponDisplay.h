#pragma once

// The two draws of the game that show the equipped built-in weapon: the hand (with the carry pose)
// and the HUD icon. Each calls the game's original draw through callOriginal(context) exactly once;
// the caller's callable records that it ran, so a failure after it never draws twice.
// 32-bit side (WeaponDisplayWin32.cpp).

#include <cstdint>

#include "game/Ped.h"

namespace ombrix {

using OriginalDrawCall = void (*)(void* context);

// The player-weapon draw (weaponRenderMode set, ped the owner) or the draw of ped: the owner's arms
// posed and the runtime's model lent to the ped for the one call.
void RenderWithCarryPose(game::CPed* ped, bool weaponRenderMode, OriginalDrawCall callOriginal, void* context);

// The game's weapon icon of ped, showing the runtime's icon through the stock icon texture.
void DrawWeaponHudIcon(game::CPed* ped, OriginalDrawCall callOriginal, void* context);

}  // namespace ombrix
