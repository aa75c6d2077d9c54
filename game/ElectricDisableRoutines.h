#pragma once

// The game routines behind the lightning disable: the entity reference registry and the tasks
// that make occupants leave a vehicle (1.0 US).

#include <cstdint>

#include "game/CallingConventions.h"

namespace game::electric {

inline constexpr std::uint32_t kTaskPoolPointer = 0xB744A8;

// The entity clears *slot when it is deleted, until the slot is taken off its list again.
inline void RegisterReference(void* entity, void** slot) {
    At<void(GAME_THISCALL*)(void*, void**)>(0x571B70)(entity, slot);
}
inline void CleanUpOldReference(void* entity, void** slot) {
    At<void(GAME_THISCALL*)(void*, void**)>(0x571A00)(entity, slot);
}

// Task objects come from the game's task pool.
inline void* TaskNew(std::uint32_t size) { return At<void*(GAME_CDECL*)(std::uint32_t)>(0x61A5A0)(size); }
inline void TaskDelete(void* task) { At<void(GAME_CDECL*)(void*)>(0x61A5B0)(task); }

// The task of a type in one of the task manager's primary slots, or null.
inline void* FindTaskByType(void* taskManager, std::int32_t slot, std::int32_t type) {
    return At<void*(GAME_THISCALL*)(void*, std::int32_t, std::int32_t)>(0x6817D0)(taskManager, slot, type);
}
inline void SetTask(void* taskManager, void* task, std::int32_t slot, std::uint8_t force) {
    At<void(GAME_THISCALL*)(void*, void*, std::int32_t, std::uint8_t)>(0x681AF0)(taskManager, task, slot, force);
}
inline std::int32_t ComputeTargetDoorToExit(const void* vehicle, const void* ped) {
    return At<std::int32_t(GAME_CDECL*)(const void*, const void*)>(0x64F110)(vehicle, ped);
}
inline void* ConstructLeaveCarTask(void* memory, void* vehicle, std::int32_t door, std::int32_t delay,
                                   std::uint8_t sensible, std::uint8_t forceGetOut) {
    return At<void*(GAME_THISCALL*)(void*, void*, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)>(0x63B8C0)(
        memory, vehicle, door, delay, sensible, forceGetOut);
}


// A task's virtual destructor (slot 0) with 1: destroyed and given back to the pool.
inline void DestroyTask(void* task) {
    using Destructor = void(GAME_THISCALL*)(void*, std::int32_t);
    (*reinterpret_cast<Destructor**>(task))[0](task, 1);
}

}  // namespace game::electric
