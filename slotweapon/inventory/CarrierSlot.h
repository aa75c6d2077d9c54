#pragma once

// The borrowed weapon slot: what the game's slot shows while the weapon is equipped, the weapon it
// held before, rounds picked up meanwhile, and when the weapon must be put away. Plain records in,
// plain decisions out; the glue reads them from the game and writes the results back.

#include <cstdint>

#include "slotweapon/inventory/Magazine.h"
#include "slotweapon/profile/SlotWeaponProfile.h"

namespace slotweapon {

inline constexpr std::uint32_t kPedWeaponSlotCount = 13;
inline constexpr std::uint32_t kMaxPreservedRounds = 99999;

struct PreviousWeapon {
    std::uint32_t type = 0;  // 0: the slot was empty
    std::uint32_t clip = 0;
    std::uint32_t total = 0;
    std::uint32_t slot = 0;  // the ped's current slot at equip
};

// The seven words of a ped's weapon slot.
struct SlotWords {
    std::uint32_t type = 0;
    std::uint32_t state = 0;
    std::uint32_t clip = 0;
    std::uint32_t total = 0;
    std::uint32_t timer = 0;
    std::uint32_t extra[2] = {0, 0};
};

// The clip, total, state and timer the game is shown for the carrier weapon. Neither clip nor total
// is ever 0, so the game never switches the empty slot away by itself.
struct CarrierSlotValues {
    std::uint32_t clip;
    std::uint32_t total;
    std::uint32_t state;
    std::uint32_t timer;
};
CarrierSlotValues ComputeCarrierSlot(const SlotWeaponProfile& profile, const MagazineState& ammo,
                                     bool presentationRunning, std::uint32_t nowMs);

// Credits rounds that the game added to the slot since the module last wrote it to the weapon that
// was there before; the module's own ammunition never grows from pick-ups. Returns the rounds
// credited (0 when none), and lastSyncedTotal becomes the slot's total in every case.
std::uint32_t PreservePickedUpRounds(PreviousWeapon& previous, std::uint32_t& lastSyncedTotal,
                                     std::uint32_t slotTotal, const SlotWeaponProfile& profile);

// A remembered slot number that is not a slot selects the first one.
inline std::uint32_t SlotToSelect(std::uint32_t slot) { return slot < kPedWeaponSlotCount ? slot : 0; }

// The clip given back with the previous weapon: never more than its total.
inline std::uint32_t RestoredClip(const PreviousWeapon& previous) {
    return previous.clip < previous.total ? previous.clip : previous.total;
}

// What keeps the player from holding the weapon: no ped, no health, a state flag, the game's menu
// or a cut-scene-like state of the game or of the player.
struct PlayView {
    bool pedExists = false;
    float health = 0.0f;
    std::uint8_t pedStateFlags = 0;      // bit 0x01 blocks
    std::uint8_t frontEndMenu = 0;
    std::uint8_t blockingByteA = 0;
    std::uint8_t blockingByteB = 0;
    std::uint8_t playerBlockingByte = 0;
};
bool IsPlayBlocked(const PlayView& view);

// The weapon a game routine was called for is ours: equipped, on the carrier, in the carrier's
// slot and of the carrier type.
struct WeaponCallView {
    bool active = false;
    bool ownerIsCarrier = false;
    bool weaponIsCarrierSlot = false;
    std::uint32_t weaponType = 0;
};
bool IsOurWeapon(const WeaponCallView& view, const SlotWeaponProfile& profile);

// The per-frame holster checks while equipped.
enum class HolsterCheck {
    Keep,
    PutAway,            // give the previous weapon back and select its slot
    PutAwayKeepSlot,    // give it back but leave the slot the player chose selected
};
HolsterCheck DecideHolster(bool carrierValid, bool playBlocked, std::uint32_t currentSlot,
                           std::uint32_t carrierSlotType, const SlotWeaponProfile& profile);

// What a save writes while the weapon is equipped: the previous weapon in the slot, and its slot as
// the current one when the carrier slot was current.
struct SaveView {
    SlotWords slot;
    std::uint32_t currentSlot;
};
SaveView NormalizeForSave(const SaveView& live, const PreviousWeapon& previous, const SlotWeaponProfile& profile);

}  // namespace slotweapon
