#pragma once

// The game's weapons as a ped carries them: the 28-byte weapon record of each of the ped's 13
// slots, the weapon information table, and the ped routines that give, select and take weapons.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/FieldAccess.h"
#include "game/GiveWeaponRoutine.h"
#include "game/Ped.h"

namespace game {

// One weapon slot of a ped (CWeapon).
struct WeaponSlot {
    std::uint32_t type;
    std::uint32_t state;
    std::uint32_t clip;
    std::uint32_t total;
    std::uint32_t timer;
    std::uint32_t extra[2];
};
static_assert(sizeof(WeaponSlot) == ped::kWeaponSlotSize);

namespace ped {
inline constexpr std::uint32_t kWeaponModel = 0x4F4;      // RpClump* drawn in the hand, or null
inline constexpr std::uint32_t kWeaponModelAux = 0x4F8;   // a word the player weapon's draw reads beside it
}  // namespace ped

namespace weapon_info {
inline constexpr std::uint32_t kModel = 0x0C;  // int32, -1 without a model
inline constexpr std::uint32_t kSlot = 0x14;   // int32
}  // namespace weapon_info

// Weapon states of a slot record as the game shows them.
inline constexpr std::uint32_t kWeaponStateReady = 0;
inline constexpr std::uint32_t kWeaponStateFiring = 1;
inline constexpr std::uint32_t kWeaponStateReloading = 2;

inline WeaponSlot* PedWeaponSlot(CPed* ped, std::uint32_t slot) {
    return &FieldAt<WeaponSlot>(ped, ped::kWeaponSlots + slot * ped::kWeaponSlotSize);
}

// Gives a weapon with ammunition; answers the slot it went into.
inline std::int32_t GiveWeapon(CPed* ped, std::uint32_t type, std::uint32_t ammo, bool likeUnused) {
    return At<std::int32_t(GAME_THISCALL*)(CPed*, std::uint32_t, std::uint32_t, bool)>(kGiveWeaponRoutine)(
        ped, type, ammo, likeUnused);
}
// Makes the slot of a weapon type the current one.
inline void SetCurrentWeaponType(CPed* ped, std::uint32_t type) {
    At<void(GAME_THISCALL*)(CPed*, std::uint32_t)>(0x5E6280)(ped, type);
}
// Empties the slot that holds a weapon type.
inline void ClearWeapon(CPed* ped, std::uint32_t type) {
    At<void(GAME_THISCALL*)(CPed*, std::uint32_t)>(0x5E62B0)(ped, type);
}
// Makes a slot the current one.
inline void SetCurrentWeaponSlot(CPed* ped, std::int32_t slot) {
    At<void(GAME_THISCALL*)(CPed*, std::int32_t)>(0x5E61F0)(ped, slot);
}

inline std::int32_t WeaponInfoSlot(const CWeaponInfo* info) {
    return FieldAt<std::int32_t>(info, weapon_info::kSlot);
}
inline std::int32_t WeaponInfoModel(const CWeaponInfo* info) {
    return FieldAt<std::int32_t>(info, weapon_info::kModel);
}

}  // namespace game

namespace game {
namespace weapon_info {
inline constexpr std::uint32_t kClipSize = 0x20;  // int16
}  // namespace weapon_info

inline std::int16_t WeaponInfoClipSize(const CWeaponInfo* info) {
    return FieldAt<std::int16_t>(info, weapon_info::kClipSize);
}
}  // namespace game
