#pragma once

// VorthenGun's sounds, in the order the module plays them by index.

#include <cstdint>
#include <iterator>

#include "slotweapon/sound/SoundSetEntry.h"

namespace vorthen {

enum SoundIndex : std::uint32_t {
    kFireSound = 0,
    kLastShotFireSound = 1,  // the shot that empties the magazine while reloading is on
    kAmmoEjectSound = 2,
    kAmmoFallSound = 3,
    kAmmoHitFloorSound = 4,
    kReloadSound = 5,
    kReloadBeepSound = 6,    // loaded with the others, never played
    kReloadLastShotBeepSound = 7,
    kIdleSound = 8,
    kGeneratorSound = 9,
};

// The shell and reload sounds (2 to 7) belong to the reload and stop together when it ends early.
inline constexpr slotweapon::SoundSetEntry kSoundSet[] = {
    {L"vorthengun_fire_01.wav", 8, false, false},
    {L"vorthengun_fire_02.wav", 8, false, false},
    {L"vorthengun_ammo_eject_00.wav", 2, false, true},
    {L"vorthengun_ammo_fall.wav", 2, false, true},
    {L"vorthengun_ammo_hitfloor.wav", 2, false, true},
    {L"vorthengun_reload.wav", 2, false, true},
    {L"vorthengun_reload_beep.wav", 2, false, true},
    {L"vorthengun_reload_beep_lastshot.wav", 2, false, true},
    {L"vorthengun_idle.wav", 1, true, false},
    {L"vorthengun_gen_00.wav", 1, false, false},
};
static_assert(std::size(kSoundSet) <= slotweapon::kMaxSoundSetSize);

}  // namespace vorthen
