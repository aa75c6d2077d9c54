#pragma once

// The game routines behind the lightning disable: the entity reference registry and the tasks
// that make occupants leave a vehicle (1.0 US).

#include <cstdint>

#include "game/CallingConventions.h"

namespace game::electric {

inline constexpr std::uint32_t kTaskPoolPointer = 0xB744A8;
inline constexpr std::uint32_t kRegisterReference = 0x571B70;      // thiscall entity, slot
inline constexpr std::uint32_t kCleanUpOldReference = 0x571A00;    // thiscall entity, slot
inline constexpr std::uint32_t kTaskNew = 0x61A5A0;                // cdecl size
inline constexpr std::uint32_t kTaskDelete = 0x61A5B0;             // cdecl task
inline constexpr std::uint32_t kFindTaskByType = 0x6817D0;         // thiscall manager, slot, type
inline constexpr std::uint32_t kSetTask = 0x681AF0;                // thiscall manager, task, slot, force
inline constexpr std::uint32_t kComputeTargetDoorToExit = 0x64F110;  // cdecl vehicle, ped
inline constexpr std::uint32_t kConstructLeaveCarTask = 0x63B8C0;  // thiscall memory, vehicle, door, delay, two flags

// The entity clears *slot when it is deleted, until the slot is taken off its list again.
inline void RegisterReference(void* entity, void** slot) {
    At<void(GAME_THISCALL*)(void*, void**)>(kRegisterReference)(entity, slot);
}
inline void CleanUpOldReference(void* entity, void** slot) {
    At<void(GAME_THISCALL*)(void*, void**)>(kCleanUpOldReference)(entity, slot);
}

// Task objects come from the game's task pool.
inline void* TaskNew(std::uint32_t size) { return At<void*(GAME_CDECL*)(std::uint32_t)>(kTaskNew)(size); }
inline void TaskDelete(void* task) { At<void(GAME_CDECL*)(void*)>(kTaskDelete)(task); }

// The task of a type in one of the task manager's primary slots, or null.
inline void* FindTaskByType(void* taskManager, std::int32_t slot, std::int32_t type) {
    return At<void*(GAME_THISCALL*)(void*, std::int32_t, std::int32_t)>(kFindTaskByType)(taskManager, slot, type);
}
inline void SetTask(void* taskManager, void* task, std::int32_t slot, std::uint8_t force) {
    At<void(GAME_THISCALL*)(void*, void*, std::int32_t, std::uint8_t)>(kSetTask)(taskManager, task, slot, force);
}
inline std::int32_t ComputeTargetDoorToExit(const void* vehicle, const void* ped) {
    return At<std::int32_t(GAME_CDECL*)(const void*, const void*)>(kComputeTargetDoorToExit)(vehicle, ped);
}
inline void* ConstructLeaveCarTask(void* memory, void* vehicle, std::int32_t door, std::int32_t delay,
                                   std::uint8_t sensible, std::uint8_t forceGetOut) {
    return At<void*(GAME_THISCALL*)(void*, void*, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)>(kConstructLeaveCarTask)(
        memory, vehicle, door, delay, sensible, forceGetOut);
}


// A task's virtual destructor (slot 0) with 1: destroyed and given back to the pool.
inline void DestroyTask(void* task) {
    using Destructor = void(GAME_THISCALL*)(void*, std::int32_t);
    (*reinterpret_cast<Destructor**>(task))[0](task, 1);
}

}  // namespace game::electric
