#pragma once

// A weapon module's own ammunition: the magazine, the reserve behind it, the shot interval and a
// running reload. The game's weapon slot only ever mirrors this record.

#include <cstdint>

#include "slotweapon/profile/SlotWeaponProfile.h"

namespace slotweapon {

// The game clock wraps after 49 days: a time has passed when the signed difference is not negative.
inline bool TimeHasPassed(std::uint32_t nowMs, std::uint32_t atMs) {
    return static_cast<std::int32_t>(nowMs - atMs) >= 0;
}

struct MagazineState {
    std::uint32_t rounds = 0;
    std::uint32_t reserve = 0;
    std::uint8_t infiniteReserve = 1;
    std::uint8_t noReload = 0;
    std::uint8_t reloading = 0;
    std::uint8_t coolingDown = 0;
    std::uint32_t cooldownUntilMs = 0;
    std::uint32_t reloadDoneAtMs = 0;

    // Ends a shot interval that has run out and completes a reload whose time has come; true when a
    // reload completed in this call.
    bool Update(std::uint32_t nowMs, std::uint32_t capacity);
};

// A full load as construction and a refilling equip give it; the two settings flags are kept.
void RefillMagazine(MagazineState& ammo, const SlotWeaponProfile& profile);
MagazineState FullMagazine(const SlotWeaponProfile& profile);

// Whether a reload may start now, by the weapon's rule (VorthenGun only when empty and idle, Lumvex
// whenever the magazine is not full).
bool ReloadMayStart(const MagazineState& ammo, const SlotWeaponProfile& profile);

void BeginReload(MagazineState& ammo, std::uint32_t nowMs, const SlotWeaponProfile& profile);

}  // namespace slotweapon
