#pragma once

// The game's weapon information and the ped's weapon routines, behaving like the game's where the
// modules depend on it: giving a weapon goes into the slot its information names (a weapon of the
// same type gains the rounds; another type is replaced, with the clip filled from the rounds),
// clearing empties the type's slot, and selecting changes the current slot. Every call is recorded.

#include <cstdint>

#include "game/GiveWeaponRoutine.h"
#include "game/Weapons.h"

namespace gamehost {

struct WeaponInfoRecord {
    std::int32_t model;
    std::int32_t slot;
    std::uint32_t clipSize;
};

// The stock records for unarmed and the types 22 to 34 (pistols in slot 2, shotguns in slot 3, ...).
void InstallFakeWeapons();

// The stock model object that the game puts in the ped's hand (+0x4F4) for a weapon type when it
// becomes current; null for a type without a model.
void* StockHandModel(std::uint32_t type);

// Changes one type's record at every skill (for a scenario whose game was altered by another mod).
void SetWeaponInfo(std::uint32_t type, const WeaponInfoRecord& record);
game::CWeaponInfo* WeaponInfoAt(std::uint32_t type, std::uint8_t skill);

inline constexpr std::uint32_t kGiveWeapon = game::kGiveWeaponRoutine;
inline constexpr std::uint32_t kSetCurrentWeaponType = 0x5E6280;
inline constexpr std::uint32_t kClearWeapon = 0x5E62B0;
inline constexpr std::uint32_t kSelectSlot = 0x5E61F0;
inline constexpr std::uint32_t kGetWeaponInfo = 0x743C60;
inline constexpr std::uint32_t kGetWeaponSkill = 0x5E3B60;

}  // namespace gamehost
