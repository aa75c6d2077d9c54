#pragma once

// The game's routines behind a built-in weapon's shot, as the stand-in answers them: the point
// light of a muzzle (0x7000E0), the weapon hit on a ped (0x73A530) with the direction it came from
// (0x5DEF60), and the event pool that is probed before it (0x4B5570 take, 0x4B5630 give back).
// Every call is recorded. The game's event pool exists only once a scenario lays it out.

#include <cstdint>

namespace gamehost {

inline constexpr std::uint32_t kAddPointLight = 0x7000E0;
inline constexpr std::uint32_t kGenerateWeaponDamage = 0x73A530;
inline constexpr std::uint32_t kPedLocalDirection = 0x5DEF60;
inline constexpr std::uint32_t kTakeEventEntry = 0x4B5570;
inline constexpr std::uint32_t kGiveEventEntry = 0x4B5630;
inline constexpr std::uint32_t kFakeHitDirection = 2;  // what 0x5DEF60 answers

void InstallFakeShotRoutines();
// The event pool at 0xB744AC with `free` entries to take.
void LayOutShotEventPool(int free);

}  // namespace gamehost
