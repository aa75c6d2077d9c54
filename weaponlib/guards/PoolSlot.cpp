/*
 * Converts between addresses, indices and handles of pool entries. Lookups by address go through
 * PoolEntryIndex, whose -1 the callers turn into their own refusal; ResolvePoolHandle goes the
 * other way, from handle to address.
 */
#include "weaponlib/guards/PoolSlot.h"

namespace weaponlib {

std::int32_t PoolEntryIndex(const std::uint8_t* objects, std::int32_t size, std::uint32_t entrySize,
                            const void* address) {
    if (objects == nullptr || address == nullptr || size <= 0 || entrySize == 0) return -1;
    const auto base = reinterpret_cast<std::uintptr_t>(objects);
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    // The subtraction below is unsigned, so an address before the storage would wrap to a huge
    // offset.
    if (at < base) return -1;
    const std::uintptr_t offset = at - base;
    // Refuses addresses inside an entry: with entrySize 100, offset 250 leaves 50, while offset
    // 300 is index 3.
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

std::int32_t PoolHandleAt(const game::Pool& pool, std::int32_t index) {
    if (index < 0 || index >= pool.size || pool.byteMap == nullptr || pool.byteMap[index] < 0) return -1;
    // Index 5 with byte 3 gives 5 * 256 + 3 = 1283.
    return index * 256 + static_cast<std::uint8_t>(pool.byteMap[index]);
}

std::int32_t PoolHandleOf(const game::Pool& pool, std::uint32_t entrySize, const void* address) {
    return PoolHandleAt(pool, PoolEntryIndex(pool.objects, pool.size, entrySize, address));
}

std::int32_t PoolHandleIndex(std::int32_t handle) { return handle < 0 ? -1 : handle >> 8; }

void* ResolvePoolHandle(const game::Pool& pool, std::uint32_t entrySize, std::int32_t handle) {
    if (handle < 0 || pool.objects == nullptr || pool.byteMap == nullptr || pool.size <= 0 || entrySize == 0) {
        return nullptr;
    }
    const std::int32_t index = PoolHandleIndex(handle);
    if (index >= pool.size) return nullptr;
    const std::int8_t flag = pool.byteMap[index];
    // Comparing the low byte rejects stale handles: 1283 stops resolving once slot 5 is free or
    // its byte is no longer 3.
    if (flag < 0 || static_cast<std::uint8_t>(flag) != static_cast<std::uint8_t>(handle & 0xFF)) return nullptr;
    return pool.objects + static_cast<std::size_t>(index) * entrySize;
}

}  // namespace weaponlib
