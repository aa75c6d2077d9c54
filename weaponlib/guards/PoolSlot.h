#pragma once

// Whether an address is a live entry of one of the game's entity pools: it must be the start of
// an entry inside the pool's storage whose byte in the pool's map is not negative (free entries
// carry the sign bit).

#include <cstdint>

#include "game/Ped.h"
#include "game/Pool.h"

namespace weaponlib {

// The entry's index, or -1 when the address is not the start of an entry of the pool.
std::int32_t PoolEntryIndex(const std::uint8_t* objects, std::int32_t size, std::uint32_t entrySize,
                            const void* address);

bool IsLivePedPoolSlot(const game::PedPool& pool, const game::CPed* ped);

// Pool handles as the game forms them: the entry's index times 256 plus the entry's byte in the
// pool's map. A free entry (sign bit set in its byte) has no handle.
// The handle of the live entry at index, or -1 (an index outside the pool included).
std::int32_t PoolHandleAt(const game::Pool& pool, std::int32_t index);
// The handle of the live entry at address, or -1.
std::int32_t PoolHandleOf(const game::Pool& pool, std::uint32_t entrySize, const void* address);
// The index of the entry a handle names, or -1 for no handle (a negative one).
std::int32_t PoolHandleIndex(std::int32_t handle);
// The entry a handle names while its slot still holds it (live, same byte), else null.
void* ResolvePoolHandle(const game::Pool& pool, std::uint32_t entrySize, std::int32_t handle);

}  // namespace weaponlib
