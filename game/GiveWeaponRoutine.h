#pragma once

// The game's give-weapon routine (a method of the ped: type, ammunition, one flag; answers the slot
// it filled) as the inventory bridge judges and hooks it: its address, its first bytes in the 1.0 US
// executable, and where the executable's image is based.

#include <cstdint>

namespace game {

inline constexpr std::uint32_t kGiveWeaponRoutine = 0x5E6080;
inline constexpr std::uint8_t kGiveWeaponRoutineBytes[8] = {0x51, 0x53, 0x8B, 0x5C, 0x24, 0x0C, 0x55, 0x56};
inline constexpr std::uint32_t kExecutableImageBase = 0x400000;
// The highest weapon type the game has information for.
inline constexpr std::uint32_t kHighestWeaponType = 46;

}  // namespace game
