#pragma once

// Lumvex's sounds, in the order the module plays them by index.

#include <cstdint>
#include <iterator>

#include "slotweapon/sound/SoundSetEntry.h"

namespace lumvex {

enum SoundIndex : std::uint32_t {
    kFireSound = 0,
    kReloadSound = 1,  // a reload without the animated presentation
    kEquipSound = 2,
    kImpactSound = 3,
    kReloadOpenSound = 4,
    kReloadCellsOutSound = 5,
    kReloadCellsInSound = 6,
    kReloadCloseSound = 7,
};

// Impacts get many voices: projectiles may land in quick succession.
inline constexpr slotweapon::SoundSetEntry kSoundSet[] = {
    {L"fire.wav", 8, false, false},
    {L"reload.wav", 2, false, true},
    {L"equip.wav", 2, false, false},
    {L"impact.wav", 24, false, false},
    {L"reload_open.wav", 1, false, true},
    {L"reload_cells_out.wav", 1, false, true},
    {L"reload_cells_in.wav", 1, false, true},
    {L"reload_close.wav", 1, false, true},
};
static_assert(std::size(kSoundSet) <= slotweapon::kMaxSoundSetSize);

}  // namespace lumvex
