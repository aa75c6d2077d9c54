#pragma once

// Task routines the engine calls when an entity guard turns a ped's vehicle task away from a
// disabled or held vehicle.

#include <cstdint>

#include "game/CallingConventions.h"
#include "game/Ped.h"

namespace game {

namespace vehicle_task {
inline constexpr std::uint32_t kVehicle = 0x0C;  // the task's vehicle
inline constexpr std::uint32_t kWord08 = 0x08;   // a word the guard of 0x63A890 tests
inline constexpr std::int32_t kAbortEvent = 1302;
}  // namespace vehicle_task

// The leave-car task: its type and the size of its object in the task pool.
namespace leave_car_task {
inline constexpr std::int32_t kType = 704;
inline constexpr std::uint32_t kObjectSize = 0x34;
}  // namespace leave_car_task

// The door a ped leaves the vehicle by, as the game picks it.
inline constexpr std::uint32_t kComputeTargetDoorToExit = 0x64F110;  // cdecl (vehicle, ped)
inline constexpr std::uint32_t kConstructLeaveCarTask = 0x63B8C0;    // thiscall (block, vehicle, door, delay, two flags)
inline std::int32_t ComputeTargetDoorToExit(const void* vehicle, const void* ped) {
    return At<std::int32_t(GAME_CDECL*)(const void*, const void*)>(kComputeTargetDoorToExit)(vehicle, ped);
}
inline CTask* ConstructLeaveCarTask(void* block, void* vehicle, std::int32_t door, std::int32_t delay, bool sensible,
                                    bool forceGetOut) {
    return At<CTask*(GAME_THISCALL*)(void*, void*, std::int32_t, std::int32_t, bool, bool)>(kConstructLeaveCarTask)(
        block, vehicle, door, delay, sensible, forceGetOut);
}

inline std::uint8_t MakeVehicleTaskAbortable(CTask* task, std::int32_t event, CPed* ped) {
    return At<std::uint8_t(GAME_THISCALL*)(CTask*, std::int32_t, CPed*)>(0x63E040)(task, event, ped);
}
inline std::uint8_t VehicleTaskCheck(CTask* task, CPed* ped, std::int32_t a, std::int32_t b) {
    return At<std::uint8_t(GAME_THISCALL*)(CTask*, CPed*, std::int32_t, std::int32_t)>(0x63A730)(task, ped, a, b);
}

}  // namespace game
