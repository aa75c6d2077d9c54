#pragma once

// The tails of four hooked game functions, reached by a jump behind the game's own first bytes:
// they compute the same results as before, and for a ped of the pool they note what the game
// would see at that moment, so that a scenario can tell what the modules put in place during the
// game's call (the saved inventory, the weapon model in the hand, the HUD icon's raster).

#include <array>
#include <cstdint>
#include <vector>

#include "game/Weapons.h"

namespace gamehost {

struct SavedInventory {
    std::array<game::WeaponSlot, 13> slots;
    std::uint8_t currentSlot;
};

struct GameFunctionSightings {
    std::vector<SavedInventory> saves;
    std::vector<void*> handModelsAtPedRender;     // the ped's +0x4F4 during 0x5E7680
    std::vector<std::vector<std::uint8_t>> skinMatricesAtPedRender;  // a skinned body's node matrices then
    std::vector<void*> handModelsAtWeaponRender;  // the player's +0x4F4 during 0x732F30
    std::vector<void*> iconRastersAtHud;          // the raster of the held model's stock icon during 0x58D7D0
};
GameFunctionSightings& Sightings();

// Addresses of the tails, for the image's code.
const void* SaveTail();
const void* PedRenderTail();
const void* WeaponRenderTail();
const void* WeaponIconTail();

}  // namespace gamehost
