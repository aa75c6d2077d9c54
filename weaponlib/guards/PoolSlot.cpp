#include "weaponlib/guards/PoolSlot.h"

namespace weaponlib {

std::int32_t PoolEntryIndex(const std::uint8_t* objects, std::int32_t size, std::uint32_t entrySize,
                            const void* address) {
    if (objects == nullptr || address == nullptr || size <= 0 || entrySize == 0) return -1;
    const auto base = reinterpret_cast<std::uintptr_t>(objects);
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    if (at < base) return -1;
    const std::uintptr_t offset = at - base;
    if (offset % entrySize != 0) return -1;
    const std::uintptr_t index = offset / entrySize;
    if (index >= static_cast<std::uintptr_t>(size)) return -1;
    return static_cast<std::int32_t>(index);
}

bool IsLivePedPoolSlot(const game::PedPool& pool, const game::CPed* ped) {
    const std::int32_t index = PoolEntryIndex(pool.objects, pool.size, game::kPedSize, ped);
    if (index < 0 || pool.byteMap == nullptr) return false;
    return pool.byteMap[index] >= 0;
}

}  // namespace weaponlib
