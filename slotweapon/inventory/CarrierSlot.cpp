/*
 * Works out what the borrowed slot shows, credits pick-ups to the weapon it displaced and decides
 * when that weapon comes back. Pick-ups are noticed only as growth of the slot's total over
 * lastSyncedTotal, so that value has to follow each total written to the slot, or the module's own
 * rounds would be credited too. PreviousWeapon carries the displaced weapon through these steps
 * and into the save, which is built on a copy and leaves the live record as it is.
 */
#include "slotweapon/inventory/CarrierSlot.h"

#include <algorithm>
#include <cmath>

#include "game/Weapons.h"

namespace slotweapon {

CarrierSlotValues ComputeCarrierSlot(const SlotWeaponProfile& profile, const MagazineState& ammo,
                                     bool presentationRunning, std::uint32_t nowMs) {
    CarrierSlotValues v{};
    v.clip = std::max<std::uint32_t>(ammo.rounds, 1);
    const std::uint32_t reserve = ammo.infiniteReserve ? profile.reserveWhileInfinite : ammo.reserve;
    // With VorthenGun's figures, an empty magazine and an infinite reserve show clip 1 and total
    // 12.
    v.total = std::max<std::uint32_t>(ammo.rounds + reserve, 1);
    switch (profile.slotStateRule) {
        case SlotStateRule::FiringWhileCoolingDown:
            v.state = (ammo.coolingDown && !ammo.reloading) ? 1 : 0;
            break;
        case SlotStateRule::ReloadAware:
            if (ammo.reloading) v.state = presentationRunning ? 0 : 2;
            else v.state = ammo.coolingDown ? 1 : 0;
            break;
    }
    if (ammo.reloading) v.timer = ammo.reloadDoneAtMs;
    else if (ammo.coolingDown) v.timer = ammo.cooldownUntilMs;
    else v.timer = nowMs;
    return v;
}

std::uint32_t PreservePickedUpRounds(PreviousWeapon& previous, std::uint32_t& lastSyncedTotal,
                                     std::uint32_t slotTotal, const SlotWeaponProfile& profile) {
    std::uint32_t credited = 0;
    if (slotTotal > lastSyncedTotal) {
        credited = slotTotal - lastSyncedTotal;
        // An empty slot takes the carrier type, so that the credited rounds belong to a weapon.
        // With Lumvex's limit of 17, 30 rounds picked up from nothing give clip 17 and total 30.
        if (previous.type == 0) {
            previous.type = profile.carrierWeaponType;
            previous.clip = std::min(credited, profile.pickupClipLimit);
        }
        // The 64-bit sum cannot wrap before the cap is applied: 99990 and 20 more end at 99999.
        const std::uint64_t sum = static_cast<std::uint64_t>(previous.total) + credited;
        previous.total = static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, kMaxPreservedRounds));
    }
    lastSyncedTotal = slotTotal;
    return credited;
}

bool IsPlayBlocked(const PlayView& v) {
    // A health that is not a number counts as none.
    if (!v.pedExists || !(v.health > 0.0f)) return true;
    if (v.pedStateFlags & game::ped::kFlagInVehicle) return true;
    return v.frontEndMenu != 0 || v.blockingByteA != 0 || v.blockingByteB != 0 || v.playerBlockingByte != 0;
}

bool IsOurWeapon(const WeaponCallView& v, const SlotWeaponProfile& profile) {
    return v.active && v.ownerIsCarrier && v.weaponIsCarrierSlot && v.weaponType == profile.carrierWeaponType;
}

HolsterCheck DecideHolster(bool carrierValid, bool playBlocked, std::uint32_t currentSlot,
                           std::uint32_t carrierSlotType, const SlotWeaponProfile& profile) {
    // These cases outrank a slot change, so the slot comparisons below count only for a valid
    // carrier in free play.
    if (!carrierValid || playBlocked) return HolsterCheck::PutAway;
    if (currentSlot != profile.carrierSlot || carrierSlotType != profile.carrierWeaponType) {
        return HolsterCheck::PutAwayKeepSlot;
    }
    return HolsterCheck::Keep;
}

SaveView NormalizeForSave(const SaveView& live, const PreviousWeapon& previous, const SlotWeaponProfile& profile) {
    // Starting from the live record keeps the slot's two extra words and, when another slot is
    // current, the player's own selection.
    SaveView saved = live;
    saved.slot.type = previous.type;
    saved.slot.clip = previous.clip;
    saved.slot.total = previous.total;
    saved.slot.state = 0;
    saved.slot.timer = 0;
    // A remembered slot that is not a slot must not reach the save either.
    if (live.currentSlot == profile.carrierSlot) saved.currentSlot = SlotToSelect(previous.slot);
    return saved;
}

}  // namespace slotweapon
