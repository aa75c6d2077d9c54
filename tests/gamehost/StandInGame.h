#pragma once

// The whole stand-in game: the image (GameImage.h), its data and every fake routine, and the
// game's frame as the modules see it.

#include <cstdint>

#include "tests/gamehost/image/GameImage.h"

namespace gamehost {

// Lays out the image of the executable and installs the game's data and fake routines.
bool StartStandInGame(Executable executable = Executable::UsCompact);

inline constexpr std::uint32_t kHudDrawSite = 0x53E4FF;
inline constexpr std::uint32_t kWorldDrawSite = 0x53E222;

inline constexpr std::uint32_t kHudIconX = 1400;
inline constexpr std::uint32_t kHudIconY = 50;

// One game frame of ms milliseconds: the clock and the system ticks move on, the animations play,
// then the frontend's routine (0x57B440), the per-frame event, the update of the player's weapon in hand (0x73DB40), the player's
// rendering (0x5E7680, 0x732F30), the world drawing event, the HUD icon (0x58D7D0) and the HUD
// drawing event.
void RunFrame(std::uint32_t ms = 16);
void RunFrames(int count, std::uint32_t ms = 16);

}  // namespace gamehost
