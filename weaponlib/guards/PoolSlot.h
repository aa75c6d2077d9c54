#pragma once

// Whether an address is a live entry of one of the game's entity pools: it must be the start of
// an entry inside the pool's storage whose byte in the pool's map is not negative (free entries
// carry the sign bit).

#include <cstdint>

#include "game/Ped.h"

namespace weaponlib {

// The entry's index, or -1 when the address is not the start of an entry of the pool.
std::int32_t PoolEntryIndex(const std::uint8_t* objects, std::int32_t size, std::uint32_t entrySize,
                            const void* address);

bool IsLivePedPoolSlot(const game::PedPool& pool, const game::CPed* ped);

}  // namespace weaponlib
