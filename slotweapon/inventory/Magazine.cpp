/*
 * Carries the module's ammunition through a reload: ReloadMayStart tests the weapon's rule,
 * BeginReload sets the finishing time, and a later Update moves the rounds. Nothing moves before
 * that time, so clearing the reloading flag early ends a reload with both counts unchanged.
 * BeginReload tests nothing itself, and both it and Update must be given the same clock.
 */
#include "slotweapon/inventory/Magazine.h"

#include <algorithm>

namespace slotweapon {

bool MagazineState::Update(std::uint32_t nowMs, std::uint32_t capacity) {
    if (coolingDown && TimeHasPassed(nowMs, cooldownUntilMs)) coolingDown = 0;
    if (!reloading || !TimeHasPassed(nowMs, reloadDoneAtMs)) return false;
    if (infiniteReserve) {
        rounds = capacity;
    } else {
        // The comparison keeps the unsigned difference from wrapping when the magazine holds more
        // than the capacity. With capacity 20, 5 rounds and 8 in reserve, room is 15 and 8 move,
        // leaving 13 and 0.
        const std::uint32_t room = capacity > rounds ? capacity - rounds : 0;
        const std::uint32_t moved = std::min(reserve, room);
        rounds += moved;
        reserve -= moved;
    }
    reloading = 0;
    return true;
}

void RefillMagazine(MagazineState& ammo, const SlotWeaponProfile& profile) {
    ammo.rounds = profile.magazineCapacity;
    ammo.reserve = profile.fullReserve;
    ammo.reloading = 0;
    ammo.coolingDown = 0;
    ammo.cooldownUntilMs = 0;
    ammo.reloadDoneAtMs = 0;
}

MagazineState FullMagazine(const SlotWeaponProfile& profile) {
    MagazineState ammo;
    RefillMagazine(ammo, profile);
    return ammo;
}

bool ReloadMayStart(const MagazineState& ammo, const SlotWeaponProfile& profile) {
    if (ammo.reloading) return false;
    if (!ammo.infiniteReserve && ammo.reserve == 0) return false;
    if (profile.reloadOnlyWhenEmpty) return !ammo.coolingDown && ammo.rounds == 0;
    return ammo.rounds != profile.magazineCapacity;
}

void BeginReload(MagazineState& ammo, std::uint32_t nowMs, const SlotWeaponProfile& profile) {
    ammo.reloading = 1;
    ammo.reloadDoneAtMs = nowMs + profile.reloadLengthMs;
}

}  // namespace slotweapon
