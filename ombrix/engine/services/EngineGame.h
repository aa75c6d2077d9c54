#pragma once

// What the engine's glue reads of the game and the desktop in several places: the player's pad and
// window, the game clock, ped handles and the live player's host slot.

#include <cstdint>

#include "game/Ped.h"
#include "game/Weapons.h"
#include "ombrix/engine/runtime/WeaponRuntime.h"

namespace ombrix {

// The foreground window belongs to this process.
bool IsGameWindowInFront();
// The local player's pad exists and its controls are enabled.
bool IsPlayerPadReady();
bool IsLivePlayerPed(game::CPed* ped);
// The ped pool's handle of a ped (index x 256 + the slot's flag byte), or -1.
std::int32_t PedHandle(game::CPed* ped);
// The owner's host slot while the owner is the live player and the slot holds the host type.
game::WeaponSlot* LiveHostSlot(const WeaponRuntime& runtime);
// The reload conditions of the moment for a runtime's owner.
ReloadConditions CurrentReloadConditions(const WeaponRuntime& runtime);

}  // namespace ombrix
