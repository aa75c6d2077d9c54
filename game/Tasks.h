#pragma once

// The game's ped tasks as the weapons hand them out: the task pool, the go-to-point task, the task
// manager's primary slots and the two virtual operations read of any task.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/Ped.h"
#include "game/RenderWare.h"

namespace game {

struct CTask;
struct CTaskManager;
struct TaskPool;

inline constexpr std::uint32_t kTaskPoolPointer = 0xB744A8;
inline TaskPool* GetTaskPool() {
    return *reinterpret_cast<TaskPool**>(static_cast<std::uintptr_t>(kTaskPoolPointer));
}

// Every task block of the pool has this size.
inline constexpr std::uint32_t kTaskBlockSize = 0x28;

// CTask's operator new and delete: one block of the task pool, null when it is full.
inline constexpr std::uint32_t kTakeTaskBlock = 0x61A5A0;  // cdecl (size)
inline constexpr std::uint32_t kGiveTaskBlock = 0x61A5B0;  // cdecl (block)
inline void* TakeTaskBlock(std::uint32_t size) { return At<void*(GAME_CDECL*)(std::uint32_t)>(kTakeTaskBlock)(size); }
inline void GiveTaskBlock(void* block) { At<void(GAME_CDECL*)(void*)>(kGiveTaskBlock)(block); }

namespace task_manager {
// The primary slots, one task pointer each, from the start of the manager.
inline constexpr std::uint32_t kPrimarySlot0 = 0x00;
inline constexpr std::uint32_t kPrimarySlot1 = 0x04;
}  // namespace task_manager

namespace task {
inline constexpr std::uint32_t kVtableNext = 0x08;          // CTask* (this): the next task of a chain
inline constexpr std::uint32_t kVtableGetType = 0x10;       // int32 (this)
inline constexpr std::uint32_t kVtableMakeAbortable = 0x18; // bool (this, ped, priority, event)
inline constexpr std::int32_t kAbortUrgent = 2;
}  // namespace task

namespace go_to_point_task {
inline constexpr std::int32_t kType = 0x387;
inline constexpr std::uint32_t kMoveState = 0x0C;  // int32
inline constexpr std::uint32_t kTarget = 0x10;     // RwV3d
inline constexpr std::int32_t kMoveStateSprint = 6;
}  // namespace go_to_point_task

// Builds the go-to-point-and-stand-still task in a task block.
inline CTask* ConstructGoToPointTask(void* block, std::int32_t moveState, const RwV3d& point, float radius,
                                     float moveStateRadius, bool overshoot, bool goToPoint) {
    return At<CTask*(GAME_THISCALL*)(void*, std::int32_t, const RwV3d*, float, float, bool, bool)>(0x668120)(
        block, moveState, &point, radius, moveStateRadius, overshoot, goToPoint);
}

// The task of a type in one of the manager's primary slots, or null.
inline constexpr std::uint32_t kFindTaskByType = 0x6817D0;  // thiscall (manager, slot, type)
inline CTask* FindTaskByType(CTaskManager* manager, std::int32_t slot, std::int32_t type) {
    return At<CTask*(GAME_THISCALL*)(CTaskManager*, std::int32_t, std::int32_t)>(kFindTaskByType)(manager, slot, type);
}
// A task's virtual destructor (slot 0) with 1: destroyed and its block given back to the pool.
inline void DestroyTask(CTask* task) {
    Virtual<void(GAME_THISCALL*)(CTask*, std::int32_t)>(task, 0)(task, 1);
}

// Puts a task (or none) in a primary slot; the manager owns it from then on.
inline constexpr std::uint32_t kSetPrimaryTask = 0x681AF0;  // thiscall (manager, task, slot, unused)
inline void SetPrimaryTask(CTaskManager* manager, CTask* task, std::int32_t slot, bool unused) {
    At<void(GAME_THISCALL*)(CTaskManager*, CTask*, std::int32_t, bool)>(kSetPrimaryTask)(manager, task, slot, unused);
}

inline CTask* TaskNext(CTask* t) {
    return Virtual<CTask*(GAME_THISCALL*)(CTask*)>(t, task::kVtableNext)(t);
}

inline std::int32_t TaskType(CTask* t) {
    return Virtual<std::int32_t(GAME_THISCALL*)(CTask*)>(t, task::kVtableGetType)(t);
}

// Asks the task to stop; true when it agrees.
inline bool MakeTaskAbortable(CTask* t, CPed* ped, std::int32_t priority, const void* event) {
    return Virtual<bool(GAME_THISCALL*)(CTask*, CPed*, std::int32_t, const void*)>(t, task::kVtableMakeAbortable)(
        t, ped, priority, event);
}

}  // namespace game
