#pragma once

// The game's entity pools beside the ped pool: vehicles, objects and dummies, each a CPool whose
// flag bytes mark free slots with the sign bit; and the event pool, probed before damage events.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/Pool.h"

namespace game {

using EntityPool = Pool;

inline constexpr std::uint32_t kVehiclePoolPointer = 0xB74494;
inline constexpr std::uint32_t kVehicleSize = 2584;
inline constexpr std::uint32_t kVehiclePoolMaxSize = 4096;
inline constexpr std::uint32_t kObjectPoolPointer = 0xB7449C;
inline constexpr std::uint32_t kObjectSize = 412;
inline constexpr std::uint32_t kDummyPoolPointer = 0xB744A0;
inline constexpr std::uint32_t kDummySize = 56;
inline constexpr std::uint32_t kEventPoolPointer = 0xB744AC;

inline EntityPool* PoolAt(std::uint32_t pointerAddress) {
    return *reinterpret_cast<EntityPool**>(static_cast<std::uintptr_t>(pointerAddress));
}

struct EventPool;
struct CEvent;

// Takes one entry of the event pool; null when it is full.
inline CEvent* TakeEventPoolEntry(EventPool* pool) {
    return At<CEvent*(GAME_THISCALL*)(EventPool*)>(0x4B5570)(pool);
}
inline void GiveEventPoolEntry(CEvent* entry) {
    At<void(GAME_CDECL*)(CEvent*)>(0x4B5630)(entry);
}

}  // namespace game
