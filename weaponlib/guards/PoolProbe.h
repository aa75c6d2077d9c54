#pragma once

// Room in one of the game's pools: the entries a later game call may need are taken one by one and
// all given back at once, newest first, so the pool ends exactly as it was.

#include <cstdint>

namespace weaponlib {

// The largest probe any caller asks for (the bomb's explosion over a full blast list).
inline constexpr std::uint32_t kMaxPoolProbe = 528;
// The probe before one damage event.
inline constexpr std::uint32_t kEventPoolProbe = 16;

// True when `need` entries could be taken; a null pool or a need above kMaxPoolProbe is refused.
// The entries are held in a fixed array: nothing is allocated.
bool ProbePoolRoom(void* (*take)(void* pool), void (*give)(void* entry), void* pool, std::uint32_t need);

inline bool ProbeEventPool(void* (*take)(void* pool), void (*give)(void* entry), void* pool) {
    return ProbePoolRoom(take, give, pool, kEventPoolProbe);
}

}  // namespace weaponlib
