#pragma once

// What the host weapon's slot in the player's ped shows while a built-in weapon is equipped, and
// what happens to rounds that the game adds to that slot (a pick-up of the host weapon type): they
// belong to the weapon the slot held before, which comes back at holster.

#include <cstdint>

#include "ombrix/engine/runtime/AmmoGate.h"

namespace ombrix {

inline constexpr std::uint32_t kMaxSavedTotalAmmo = 99999;

struct SlotValues {
    std::uint32_t clip = 0;
    std::uint32_t total = 0;
    std::uint32_t state = 0;  // 1 while cooling down
    std::uint32_t timer = 0;
};

struct ThrowTiming {
    bool throwing = false;
    std::uint32_t throwStartMs = 0;
    std::uint32_t throwEndMs = 0;
};

// The slot's words for the gate's state. Clip and total are never 0, so the game never treats the
// host weapon as empty and never switches away from it by itself.
SlotValues ComputeSlotValues(const AmmoGate& gate, const ThrowTiming& throwTiming, std::uint32_t nowMs);

// Ammunition given with the host weapon at equip: the magazine and the reserve as the slot shows
// them, at least 1.
std::uint32_t HostAmmunitionToGive(const AmmoGate& gate);

struct SavedWeapon {
    std::uint32_t type = 0;
    std::uint32_t clip = 0;
    std::uint32_t total = 0;
    std::uint32_t activeSlot = 0;
};

// Moves rounds the slot gained since it was last mirrored into the saved weapon (which becomes the
// host type when the slot held nothing before). clipSizeOfHostType is the game's clip size of that
// type (1 when the game has no information). Returns the new mirrored total (the slot's total).
std::uint32_t MovePickedUpRounds(std::uint32_t slotTotal, std::uint32_t lastMirroredTotal, std::uint32_t hostWeaponType,
                                 std::uint32_t clipSizeOfHostType, SavedWeapon& saved);

// The slot to select after the host weapon is taken away: the game has 13 slots.
inline std::uint32_t SelectableSlot(std::uint32_t slot) { return slot >= 13 ? 0 : slot; }

// The clip given back with the previous weapon: never above its total.
inline std::uint32_t RestoredClip(const SavedWeapon& saved) {
    return saved.clip < saved.total ? saved.clip : saved.total;
}

}  // namespace ombrix
