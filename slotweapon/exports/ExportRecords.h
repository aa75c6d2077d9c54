#pragma once

// The weapon module's side of the two export records: what a state query reports and which
// settings records it takes.

#include <cstdint>

#include "slotweapon/inventory/Magazine.h"
#include "weaponlib/records/WeaponRecords.h"

namespace slotweapon {

// The facts a state query reports, read from the runtime and the game.
struct WeaponStateView {
    bool available = false;  // ready, the player in free play, the assets loaded
    bool inHands = false;    // equipped, the carrier valid, its current slot the carrier slot holding the carrier type
    MagazineState ammo;
    std::uint32_t iconRaster = 0;
};

// Fills words 2 to 9 of a record that IsFillableStateRequest accepted.
void FillWeaponState(weaponlib::WeaponStateV1& record, const WeaponStateView& view);

// The weapon modules take exactly version 1's size.
bool IsAcceptableModuleSettings(const weaponlib::WeaponSettingsV1* record);

}  // namespace slotweapon
